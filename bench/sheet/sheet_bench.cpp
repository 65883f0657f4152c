// The DDE grid fills a 60000 x 21 sheet row by row; the patrol and report
// workbooks are saved, loaded and exported whole. Goals: under 20 us per
// 21-cell row and under 48 bytes per filled cell; save and load of 100,000
// rows x 10 columns under 1 s each; Excel export of a full DDE sheet under
// 3 s.

#include "platform/sheet/workbook.h"

#include <malloc.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using plat::sheet::Sheet;
using plat::sheet::Workbook;

constexpr int kDdeRows = 60000;
constexpr int kDdeCols = 21;

// Distinct 10-character texts, made before the clock runs.
const std::vector<QString>& Texts() {
  static const std::vector<QString> texts = [] {
    std::vector<QString> t;
    for (int i = 0; i < 4096; ++i) t.push_back(QStringLiteral("%1").arg(i * 7919 % 10000000, 10, 10, QChar('0')));
    return t;
  }();
  return texts;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void FillDde(Sheet& s) {
  const auto& texts = Texts();
  std::size_t i = 0;
  for (int r = 1; r <= kDdeRows; ++r)
    for (int c = 1; c <= kDdeCols; ++c) s.SetText(c, r, texts[i++ % texts.size()]);
}

void BM_FillDdeSheet(benchmark::State& state) {
  Texts();
  double seconds = 0, bytes = 0;
  for (auto _ : state) {
    Workbook wb;
    Sheet& s = wb.Addressed();
    s.SetColumns(kDdeCols);
    s.SetRows(kDdeRows);
    const std::size_t before = HeapInUse();
    const auto start = std::chrono::steady_clock::now();
    FillDde(s);
    seconds += Seconds(start);
    bytes += double(HeapInUse() - before);
    benchmark::DoNotOptimize(s.StoredCells());
  }
  const double n = double(state.iterations());
  state.counters["us_per_row"] = seconds / n / kDdeRows * 1e6;
  state.counters["goal_us_per_row"] = 20;
  state.counters["bytes_per_cell"] = bytes / n / (double(kDdeRows) * kDdeCols);
  state.counters["goal_bytes_per_cell"] = 48;
}
BENCHMARK(BM_FillDdeSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

void FillPatrol(Workbook& wb) {
  Sheet& s = wb.Addressed();
  s.SetColumns(10);
  s.SetRows(1000000);
  const auto& texts = Texts();
  std::size_t i = 0;
  for (int r = 1; r <= 100000; ++r)
    for (int c = 1; c <= 10; ++c) s.SetText(c, r, texts[i++ % texts.size()]);
}

void BM_SaveWorkbook100k(benchmark::State& state) {
  QTemporaryDir dir;
  Workbook wb;
  FillPatrol(wb);
  const QString path = dir.filePath("patrol.ss7");
  for (auto _ : state)
    if (!wb.Save(path)) state.SkipWithError("save failed");
  state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_SaveWorkbook100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadWorkbook100k(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("patrol.ss7");
  {
    Workbook wb;
    FillPatrol(wb);
    if (!wb.Save(path)) {
      state.SkipWithError("save failed");
      return;
    }
  }
  for (auto _ : state) {
    Workbook wb;
    if (!wb.Load(path)) state.SkipWithError("load failed");
  }
  state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_LoadWorkbook100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportExcelDde(benchmark::State& state) {
  QTemporaryDir dir;
  Workbook wb;
  Sheet& s = wb.Addressed();
  s.SetColumns(kDdeCols);
  s.SetRows(kDdeRows);
  for (int c = 1; c <= kDdeCols; ++c) s.SetText(c, 0, QStringLiteral("p%1:").arg(c));
  FillDde(s);
  const QString path = dir.filePath("dde.xlsx");
  for (auto _ : state)
    if (!wb.ExportExcel(path)) state.SkipWithError("export failed");
  state.counters["goal_ms"] = 3000;
}
BENCHMARK(BM_ExportExcelDde)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
