// The harmonic pages' own costs. ComputeHarmonics runs on the GUI thread
// between a reply and the next request, whose reply is waited for in 5 ms
// steps: one block must cost well under 5 ms so that the analysis never
// delays the next request. A chart repaint at the size the 6503 and the
// RA6116/DO6117 pages give their charts shows what every reply costs on the
// screen.

#include "controls/curvechart.h"
#include "pages/sum/harmonics.h"
#include "pages/sum/tk1617.h"
#include "pages/sum/tk6503.h"
#include "platform/window/msgbox.h"

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

namespace {

constexpr double kReplyStepMs = 5.0;

std::array<std::int32_t, 256> Block() {
  std::array<std::int32_t, 256> s{};
  for (int n = 0; n < 128; ++n) {
    const double x = 2 * std::numbers::pi * n / 128;
    s[static_cast<std::size_t>(n)] =
        static_cast<std::int32_t>(std::lround(10000 * std::sin(x) + 500 * std::sin(3 * x)));
    s[static_cast<std::size_t>(128 + n)] =
        static_cast<std::int32_t>(std::lround(2000 * std::sin(x) + 200 * std::sin(5 * x) + 100 * std::sin(7 * x)));
  }
  return s;
}

void BM_ComputeHarmonics(benchmark::State& state) {
  const auto block = Block();
  for (auto _ : state) {
    HarmonicResult r = ComputeHarmonics(block, false);
    benchmark::DoNotOptimize(r);
  }
  state.counters["reply_step_ms"] = kReplyStepMs;
}

BENCHMARK(BM_ComputeHarmonics)->Unit(benchmark::kMicrosecond);

// Argument: 0 the 6503's voltage chart, 1 the RA6116's waveform chart, 2 its bars.
void BM_ChartRepaint(benchmark::State& state) {
  QMainWindow frame;
  frame.resize(800, 600);
  frame.setCentralWidget(new QWidget(&frame));
  frame.show();
  std::unique_ptr<CPollPage> page;
  CCurveChart* chart = nullptr;
  if (state.range(0) == 0) {
    auto p = std::make_unique<tk6503>();
    if (p->Create(193, frame.centralWidget())) chart = &p->m_chartVolt;
    page = std::move(p);
  } else {
    auto p = std::make_unique<tk1617>();
    if (p->Create(206, frame.centralWidget())) chart = state.range(0) == 1 ? &p->m_chartWave : &p->m_chartBars;
    page = std::move(p);
  }
  if (!chart) {
    state.SkipWithError("template missing");
    return;
  }
  const auto block = Block();
  for (int i = 0; i < chart->GetPointCount(); ++i)
    (void)chart->SetPoint(0, i, block[static_cast<std::size_t>(i % 128)] / (state.range(0) == 2 ? 100.0 : 1.0));
  QApplication::processEvents();
  for (auto _ : state) chart->repaint();
  state.counters["width"] = chart->width();
  state.counters["height"] = chart->height();
}

BENCHMARK(BM_ChartRepaint)->ArgName("chart")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  plat::win::SetBoxResponder([](const plat::win::BoxCall&) { return plat::win::kIdOk; });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
