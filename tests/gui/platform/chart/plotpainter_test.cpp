// The drawing core's arithmetic: the steps of the axes and the mapping
// between pixels and graph units that zoom and the cursor read-out rely on.

#include "platform/chart/plotpainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using plat::chart::NiceStep;
using plat::chart::PlotLayout;
using plat::chart::PlotLook;
using plat::chart::Range;
using plat::chart::Ticks;

struct StepCase {
  double span;
  int steps;
  double step;
};

class NiceSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(NiceSteps, CutTheSpanIntoAtMostTheStepsAsked) {
  const StepCase c = GetParam();
  EXPECT_DOUBLE_EQ(NiceStep(c.span, c.steps), c.step);
  EXPECT_LE(c.span / NiceStep(c.span, c.steps), c.steps + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Axes, NiceSteps,
                         ::testing::Values(StepCase{1000, 5, 200}, StepCase{1000, 8, 200}, StepCase{50000, 5, 10000},
                                           StepCase{25, 5, 5}, StepCase{1, 4, 0.5}, StepCase{19999, 6, 5000},
                                           StepCase{7, 7, 1}, StepCase{0.03, 3, 0.01}));

TEST(NiceSteps, NoRangeStillGivesAStep) {
  EXPECT_DOUBLE_EQ(NiceStep(0, 5), 1);
  EXPECT_DOUBLE_EQ(NiceStep(-3, 5), 1);
  EXPECT_DOUBLE_EQ(NiceStep(10, 0), 10);
}

TEST(PlotLayout, TheRangesCornersAreThePlotsCorners) {
  PlotLook look;
  const PlotLayout l(QRect(0, 0, 720, 230), look, Range{1, 20000}, Range{0, 1000});
  EXPECT_EQ(l.ToPixel(1, 1000), l.Plot().topLeft());
  EXPECT_EQ(l.ToPixel(20000, 0), l.Plot().bottomRight());
  EXPECT_TRUE(QRectF(0, 0, 720, 230).contains(l.Plot()));
  const QPointF g = l.ToGraph(l.Plot().center());
  EXPECT_NEAR(g.x(), 10000.5, 1e-9);
  EXPECT_NEAR(g.y(), 500, 1e-9);
}

// A meter may send any float; its pixel stays one the painter can take.
TEST(PlotLayout, HugeValuesArePinnedNearThePlot) {
  const PlotLayout l(QRect(0, 0, 720, 230), PlotLook{}, Range{1, 10}, Range{0, 1000});
  EXPECT_LT(std::abs(l.ToPixel(5, 1e38).y()), 5000);
  EXPECT_LT(std::abs(l.ToPixel(5, -1e38).y()), 5000);
  EXPECT_LT(std::abs(l.ToPixel(1e30, 5).x()), 5000);
}

TEST(PlotLayout, AnEmptyOrReversedRangeIsWidened) {
  const PlotLayout l(QRect(0, 0, 300, 200), PlotLook{}, Range{5, 5}, Range{10, 0});
  EXPECT_EQ(l.X(), (Range{5, 6}));
  EXPECT_EQ(l.Y(), (Range{0, 10}));
}

// A meter may send the same huge value for every point, where min + 1 is min.
TEST(PlotLayout, AnEmptyRangeOfHugeValuesIsWidenedSoItsEndsDiffer) {
  for (double v : {1e17, -7.5e37, 3.4e38, 1.7e308}) {
    SCOPED_TRACE(v);
    const PlotLayout l(QRect(0, 0, 300, 200), PlotLook{}, Range{1, 2}, Range{v, v});
    EXPECT_LT(l.Y().min, l.Y().max);
    EXPECT_TRUE(std::isfinite(l.Y().min) && std::isfinite(l.Y().max));
    EXPECT_LE(l.Y().min, v);
    EXPECT_GE(l.Y().max, v);
  }
}

TEST(Ticks, AreTheMultiplesOfTheStepWithinTheRange) {
  struct Case {
    double min, limit, step;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {0, 10, 2, {0, 2, 4, 6, 8, 10}},
      {-3, 3.5, 2, {-2, 0, 2}},
      {0.05, 0.31, 0.1, {0.1, 0.2, 0.30000000000000004}},
      {5, 4, 1, {}},
      {0, 10, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.min);
    EXPECT_EQ(Ticks(c.min, c.limit, c.step), c.ticks);
  }
}

// A step that cannot move numbers that large would have drawn the same tick
// for ever: the chart froze.
TEST(Ticks, EndWhereTheStepCannotMoveTheNumbers) { EXPECT_EQ(Ticks(1e17, 1e17 + 1000, 5), std::vector<double>{1e17}); }

}  // namespace
