// The single-address patrol's trend chart at the page's size (720 x 230
// pixels), eight series with 20000 points held: one point comes in and the
// chart is painted again. Goal: under 5 ms per repaint, whatever the number
// of points, because what is drawn is cut down to the pixel columns.

#include "platform/chart/linegraph.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using plat::chart::LineGraph;

constexpr int kSeries = 8;
constexpr int kPoints = 20000;
constexpr double kGoalMs = 5.0;

// Values that move like readings: each series its own slow wave with noise.
std::vector<float> Reading(long n) {
  std::vector<float> v(kSeries);
  for (int s = 0; s < kSeries; ++s)
    v[static_cast<std::size_t>(s)] =
        static_cast<float>(100 * (s + 1) + 50 * std::sin(n * 0.001 * (s + 1)) + 5 * std::sin(n * 0.37 + s));
  return v;
}

// Argument: the points held when the clock starts.
void BM_AppendAndRepaint(benchmark::State& state) {
  LineGraph graph;
  graph.resize(720, 230);
  graph.SetSeriesCount(kSeries);
  graph.SetPointCapacity(kPoints);
  graph.SetValueRange(0, 1000);
  std::vector<int> all(kSeries);
  for (int s = 0; s < kSeries; ++s) {
    all[static_cast<std::size_t>(s)] = s;
    graph.SetSeriesColour(s, QColor::fromHsv(s * 45, 255, 255));
    graph.SetSeriesWidth(s, s < 3 ? 2 : 1);
  }
  graph.SetShownSeries(all);
  long n = 0;
  for (; n < state.range(0); ++n) graph.AppendPoint(Reading(n), QStringLiteral("12:00:00"));

  QImage screen(graph.size(), QImage::Format_RGB32);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    graph.AppendPoint(Reading(n++), QStringLiteral("12:00:01"));
    // What the window's paint event does: the whole chart onto its surface.
    graph.render(&screen);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(screen.constBits());
  }
  state.counters["ms_per_repaint"] = seconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(BM_AppendAndRepaint)->ArgName("held")->Arg(100)->Arg(kPoints)->Unit(benchmark::kMillisecond);

// The picture of the chart that saved and printed sheets carry (600 x 200).
void BM_PictureForTheSheet(benchmark::State& state) {
  LineGraph graph;
  graph.resize(720, 230);
  graph.SetSeriesCount(kSeries);
  graph.SetPointCapacity(kPoints);
  std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7};
  graph.SetShownSeries(all);
  for (long n = 0; n < kPoints; ++n) graph.AppendPoint(Reading(n), QStringLiteral("12:00:00"));
  for (auto _ : state) benchmark::DoNotOptimize(graph.Render(QSize(600, 200)));
}
BENCHMARK(BM_PictureForTheSheet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
