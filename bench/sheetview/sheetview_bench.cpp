// Page breaks of a 10,000-row DDE-sized sheet (21 columns, header row, a few
// joined cells), as the preview computes them each time it is bound. Goal:
// under 200 ms.

#include "platform/sheetview/pagination.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using plat::sheet::Sheet;

void BM_Paginate10kRows(benchmark::State& state) {
  Sheet s;
  s.SetColumns(21);
  s.SetRows(10000);
  s.SetColumnWidth(1, 15);
  for (int c = 1; c <= 21; ++c) s.SetText(c, 0, QStringLiteral("p%1:").arg(c));
  for (int r = 1; r <= 10000; ++r)
    for (int c = 1; c <= 21; ++c) s.SetText(c, r, QStringLiteral("%1").arg(r * 100 + c, 10, 10, QChar('0')));
  for (int r = 100; r < 10000; r += 500) s.AddSpan(1, r, 4, 3);
  int pages = 0;
  for (auto _ : state) {
    auto layout = plat::sheetview::Paginate(s, plat::sheet::PrintOptions{});
    pages = layout.Count();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
  state.counters["goal_ms"] = 200;
}
BENCHMARK(BM_Paginate10kRows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
