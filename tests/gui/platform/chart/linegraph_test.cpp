// The line graph as the operator sees it: which series are drawn, where a
// value lands against the value axis, zoom by dragging and back, and a point
// that stands out among thousands still drawn.

#include "platform/chart/linegraph.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using plat::chart::LineGraph;
using plat::chart::Range;

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

bool HasColour(const QImage& image, const QColor& c) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == c) return true;
  return false;
}

// The pixel rows of column x painted in colour c.
std::vector<int> RowsOf(const QImage& image, int x, const QColor& c) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y)
    if (image.pixelColor(x, y) == c) rows.push_back(y);
  return rows;
}

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g.resize(720, 230);
    g.Look().legend = false;  // the legend's swatches would show hidden colours too
    ASSERT_TRUE(g.SetSeriesCount(3));
    ASSERT_TRUE(g.SetPointCapacity(100));
    g.SetSeriesColour(0, kRed);
    g.SetSeriesColour(1, kGreen);
    g.SetSeriesColour(2, kBlue);
    g.SetValueRange(0, 1000);
  }
  void Fill(int n, float a, float b, float c) {
    for (int i = 0; i < n; ++i) {
      const float v[] = {a, b, c};
      g.AppendPoint(v, QString::number(i));
    }
  }
  LineGraph g;
};

TEST_F(GraphTest, OnlyTheShownSeriesAreDrawn) {
  Fill(20, 200, 500, 800);
  const int shown[] = {2, 0, 7};
  g.SetShownSeries(shown);
  EXPECT_EQ(g.ShownSeries(), (std::vector<int>{2, 0})) << "a series that does not exist is left out";
  const QImage image = g.Render(g.size());
  EXPECT_TRUE(HasColour(image, kRed));
  EXPECT_TRUE(HasColour(image, kBlue));
  EXPECT_FALSE(HasColour(image, kGreen));
  g.SetShownSeries({});
  EXPECT_FALSE(HasColour(g.Render(g.size()), kRed));
}

// The drawn line maps back to its value through the pixel conversion, at the
// manual range and after it changed.
TEST_F(GraphTest, AValueIsDrawnWhereTheManualRangePutsIt) {
  Fill(50, 500, 0, 0);
  const int shown[] = {0};
  g.SetShownSeries(shown);
  for (double top : {1000.0, 600.0, 25.0 * 40}) {
    g.SetValueRange(0, top);
    const QImage image = g.Render(g.size());
    const int x = 360;
    const std::vector<int> rows = RowsOf(image, x, kRed);
    ASSERT_FALSE(rows.empty()) << "top " << top;
    const double y = g.PixelToGraph(QPoint(x, rows.front())).y();
    EXPECT_NEAR(y, 500.0, top / 150) << "top " << top;
  }
  g.SetValueRange(0, 400);  // 500 lies above the range: clipped, not drawn on the axis
  const QImage clipped = g.Render(g.size());
  EXPECT_TRUE(RowsOf(clipped, 360, kRed).empty());
}

TEST_F(GraphTest, PixelsAndGraphUnitsConvertBothWays) {
  Fill(100, 0, 0, 0);
  for (QPoint p : {QPoint(100, 40), QPoint(700, 200), QPoint(360, 115)}) {
    const QPointF gpt = g.PixelToGraph(p);
    const plat::chart::PlotLayout layout(g.rect(), g.Look(), g.ViewX(), g.ViewY());
    const QPointF back = layout.ToPixel(gpt.x(), gpt.y());
    EXPECT_NEAR(back.x(), p.x(), 1e-6);
    EXPECT_NEAR(back.y(), p.y(), 1e-6);
  }
  const plat::chart::PlotLayout layout(g.rect(), g.Look(), g.ViewX(), g.ViewY());
  const QPointF first = g.PixelToGraph(layout.ToPixel(1, 0).toPoint());
  EXPECT_NEAR(first.x(), 1.0, 0.01) << "the first point lies at x = 1";
}

TEST_F(GraphTest, ADragZoomsIntoItsRectangleAndAClickDoesNot) {
  Fill(100, 500, 0, 0);
  g.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  QTest::mousePress(&g, Qt::LeftButton, {}, QPoint(300, 100));
  QTest::mouseRelease(&g, Qt::LeftButton, {}, QPoint(302, 101));
  EXPECT_FALSE(g.IsZoomed()) << "a click is no choice of a rectangle";

  const QPointF from = g.PixelToGraph(QPoint(200, 50));
  const QPointF to = g.PixelToGraph(QPoint(400, 150));
  QTest::mousePress(&g, Qt::LeftButton, {}, QPoint(200, 50));
  QTest::mouseMove(&g, QPoint(300, 100));
  QTest::mouseRelease(&g, Qt::LeftButton, {}, QPoint(400, 150));
  ASSERT_TRUE(g.IsZoomed());
  EXPECT_NEAR(g.ViewX().min, from.x(), 1e-9);
  EXPECT_NEAR(g.ViewX().max, to.x(), 1e-9);
  EXPECT_NEAR(g.ViewY().min, to.y(), 1e-9);
  EXPECT_NEAR(g.ViewY().max, from.y(), 1e-9);
  g.Unzoom();
  EXPECT_EQ(g.ViewX(), (Range{1, 100}));
  EXPECT_EQ(g.ViewY(), (Range{0, 1000}));
}

// New points push old ones out; a zoomed view stays on the points it shows.
TEST_F(GraphTest, AZoomedViewFollowsItsPointsAsTheRingMoves) {
  Fill(100, 0, 0, 0);
  const plat::chart::PlotLayout layout(g.rect(), g.Look(), g.ViewX(), g.ViewY());
  const QPointF a = layout.ToPixel(40, 900), b = layout.ToPixel(60, 100);
  ASSERT_TRUE(g.ZoomTo(QRectF(a, b).toRect()));
  const Range before = g.ViewX();
  Fill(10, 0, 0, 0);
  EXPECT_NEAR(g.ViewX().min, before.min - 10, 1e-9);
  EXPECT_NEAR(g.ViewX().max, before.max - 10, 1e-9);
}

// 20000 points in 600-odd pixel columns: a single point far off the others
// must still show, however many points share its column.
TEST_F(GraphTest, APointThatStandsOutIsDrawnAmongThousands) {
  ASSERT_TRUE(g.SetPointCapacity(20000));
  const int shown[] = {0};
  g.SetShownSeries(shown);
  for (int i = 0; i < 20000; ++i) {
    const float v[] = {i == 12345 ? 900.0f : 100.0f, 0, 0};
    g.AppendPoint(v, QString());
  }
  const QImage image = g.Render(g.size());
  int highest = image.height();
  for (int x = 0; x < image.width(); ++x)
    for (int y : RowsOf(image, x, kRed)) highest = std::min(highest, y);
  ASSERT_LT(highest, image.height());
  EXPECT_NEAR(g.PixelToGraph(QPoint(0, highest)).y(), 900.0, 10.0);
}

TEST_F(GraphTest, CountsOutsideTheKitsBoundsAreRefused) {
  EXPECT_FALSE(g.SetSeriesCount(0));
  EXPECT_FALSE(g.SetSeriesCount(plat::chart::kMaxSeries + 1));
  EXPECT_FALSE(g.SetPointCapacity(0));
  EXPECT_FALSE(g.SetPointCapacity(plat::chart::kMaxPoints + 1));
  EXPECT_EQ(g.SeriesCount(), 3);
  EXPECT_EQ(g.PointCapacity(), 100);
}

}  // namespace
