// The chart kit's operations by handle: what a page relies on when it drives
// its trend chart through them.

#include "platform/chart/chartkit.h"

#include "platform/chart/linegraph.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace plat::chart;

// A page stand-in: takes the chart's commands with their code and handle.
class Parent : public QWidget, public plat::win::MsgWindow {
 public:
  // Each command's wParam and lParam, in the order they arrived.
  std::vector<std::pair<std::uintptr_t, std::intptr_t>> commands;

 protected:
  bool OnCommandMessage(std::uintptr_t wParam, std::intptr_t lParam) override {
    commands.emplace_back(wParam, lParam);
    return true;
  }
};

// Each test gets a line graph created in parent at (0,360) with size 720×230 and control id 1001.
// A zero handle stops the test in SetUp.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.resize(760, 620);
    h = Create(kKindLineGraph, true, QRect(0, 360, 720, 230), &parent, 1001);
    ASSERT_NE(h, 0);
  }
  // The fixture creates only one LineGraph child, so this finds that one. findChild returns null
  // once the graph has been deleted.
  LineGraph* Graph() const { return qobject_cast<LineGraph*>(parent.findChild<LineGraph*>()); }

  Parent parent;
  Handle h = 0;
};

// With 2 series and room for 20000 points, 20001 appends push out point 0. Index 0 then holds
// point 1 (1 and -1 with label "1"), and index 19999 holds point 20000. Each label is set before
// the point it belongs to.
TEST_F(KitTest, TheRingDropsTheOldestPointOnceItHoldsItsCount) {
  ASSERT_TRUE(SetNumber(h, prop::kSeriesCount, 2));
  ASSERT_TRUE(SetNumber(h, prop::kPointCount, 20000));
  for (int i = 0; i < 20001; ++i) {
    ASSERT_TRUE(SetText(h, prop::kAppendLabel, QString::number(i)));
    const float v[] = {static_cast<float>(i), static_cast<float>(-i)};
    ASSERT_TRUE(SetArray(h, prop::kAppendPoint, std::span<const float>(v)));
  }
  EXPECT_EQ(Graph()->PointCount(), 20000);
  EXPECT_EQ(GetValue(h, prop::kValue, 0, 0), 1.0f) << "point 0 is gone, point 1 is the oldest";
  EXPECT_EQ(GetValue(h, prop::kValue, 1, 0), -1.0f);
  EXPECT_EQ(GetElement(h, prop::kPointLabel, 0), QStringLiteral("1"));
  EXPECT_EQ(GetValue(h, prop::kValue, 0, 19999), 20000.0f);
  EXPECT_EQ(GetElement(h, prop::kPointLabel, 19999), QStringLiteral("20000"));
  // Reading past the last point held gives 0 and an empty label, not an error.
  EXPECT_EQ(GetValue(h, prop::kValue, 0, 20000), 0.0f) << "nothing beyond the points held";
  EXPECT_TRUE(GetElement(h, prop::kPointLabel, 20000).isEmpty());
}

TEST_F(KitTest, APointWithoutItsOwnLabelComesInWithAnEmptyOne) {
  const float v[] = {1.0f};
  ASSERT_TRUE(SetText(h, prop::kAppendLabel, QStringLiteral("10:00:00")));
  ASSERT_TRUE(SetArray(h, prop::kAppendPoint, std::span<const float>(v)));
  ASSERT_TRUE(SetArray(h, prop::kAppendPoint, std::span<const float>(v)));
  EXPECT_EQ(GetElement(h, prop::kPointLabel, 0), QStringLiteral("10:00:00"));
  EXPECT_TRUE(GetElement(h, prop::kPointLabel, 1).isEmpty()) << "a label is used once";
}

// Colour 0x0000C6 is read as 0x00BBGGRR, so it is red 0xC6. The thick line style gives a width of
// 2. The shown series keep the order they were given in. 8 series are accepted and 9 are refused,
// style 4 is refused, and with 8 series label index 8 is out of range, so the count stays 8.
TEST_F(KitTest, SettingsReachTheGraph) {
  ASSERT_TRUE(SetNumber(h, prop::kSeriesCount, 8));
  ASSERT_TRUE(SetElement(h, prop::kSeriesLabel, 3, QStringLiteral("Ia")));
  ASSERT_TRUE(SetElement(h, prop::kSeriesColour, 3, 0x0000C6));
  ASSERT_TRUE(SetElement(h, prop::kSeriesStyle, 3, kStyleThickLine));
  ASSERT_TRUE(SetReal(h, prop::kYMin, -5.0));
  ASSERT_TRUE(SetReal(h, prop::kYMax, 250.0));
  const int shown[] = {3, 1};
  ASSERT_TRUE(SetArray(h, prop::kShownSeries, std::span<const int>(shown)));
  LineGraph* g = Graph();
  EXPECT_EQ(g->SeriesLabel(3), QStringLiteral("Ia"));
  EXPECT_EQ(GetElement(h, prop::kSeriesLabel, 3), QStringLiteral("Ia"));
  EXPECT_EQ(g->SeriesColour(3), QColor(0xC6, 0, 0)) << "colours come as 0x00BBGGRR";
  EXPECT_EQ(g->SeriesWidth(3), 2);
  EXPECT_EQ(g->ValueRange(), (Range{-5, 250}));
  EXPECT_EQ(g->ShownSeries(), (std::vector<int>{3, 1}));
  EXPECT_EQ(g->geometry(), QRect(0, 360, 720, 230));
  // What the kit cannot hold is refused, not stored.
  EXPECT_FALSE(SetNumber(h, prop::kSeriesCount, 9));
  EXPECT_FALSE(SetElement(h, prop::kSeriesStyle, 0, 4));
  EXPECT_FALSE(SetElement(h, prop::kSeriesLabel, 8, QStringLiteral("none")));
  EXPECT_EQ(g->SeriesCount(), 8);
}

// The image is rendered at the size asked for, independent of the graph's 720×230 window, and a
// zero width gives a null image.
TEST_F(KitTest, TheImageHasTheRequestedSizeWhateverTheWindowsSize) {
  const float v[] = {500.0f};
  ASSERT_TRUE(SetArray(h, prop::kAppendPoint, std::span<const float>(v)));
  const QImage image = Image(h, 600, 200);
  EXPECT_EQ(image.size(), QSize(600, 200));
  EXPECT_TRUE(Image(h, 0, 200).isNull());
}

// The parent is shown and exposed so that the mouse move is delivered. The command's wParam
// carries kMouseMoveCode in the high 16 bits and control id 1001 in the low bits, lParam carries
// the handle, and kMousePos returns two ints in the graph's own coordinates.
TEST_F(KitTest, MouseMovesAreToldToTheParentWithTheChartsHandle) {
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  QTest::mouseMove(Graph(), QPoint(100, 50));
  ASSERT_FALSE(parent.commands.empty());
  EXPECT_EQ(parent.commands.back().first, (std::uintptr_t{kMouseMoveCode} << 16) | 1001);
  EXPECT_EQ(parent.commands.back().second, h);
  int pos[2] = {0, 0};
  ASSERT_EQ(Get(h, prop::kMousePos, pos), 2);
  EXPECT_EQ(QPoint(pos[0], pos[1]), QPoint(100, 50));
}

// After 100 appended points, unzoom sent to the chart's window returns 0. The view is then 1 to
// 100 along x, counting points from 1, and the full value range along y.
TEST_F(KitTest, TheUnzoomCommandBringsBackTheWholeView) {
  for (int i = 0; i < 100; ++i) {
    const float v[] = {static_cast<float>(i)};
    ASSERT_TRUE(SetArray(h, prop::kAppendPoint, std::span<const float>(v)));
  }
  LineGraph* g = Graph();
  ASSERT_TRUE(g->ZoomTo(QRect(200, 50, 200, 100)));
  ASSERT_TRUE(g->IsZoomed());
  EXPECT_EQ(plat::win::SendCommand(WindowOf(h), kIdUnzoom), 0);
  EXPECT_FALSE(g->IsZoomed());
  EXPECT_EQ(g->ViewX(), (Range{1, 100}));
  EXPECT_EQ(g->ViewY(), g->ValueRange());
}

// A handle the kit does not know, or one whose chart is gone, does nothing.
TEST_F(KitTest, AnUnknownHandleMakesEveryOperationDoNothing) {
  // The handle h comes last in the list, so its graph is deleted only after the zero handle and
  // the never-issued handle h+1000 have been tried. Every operation must then fail, return zero,
  // or return empty or null.
  for (Handle bad : {Handle{0}, h + 1000, h}) {
    if (bad == h) delete Graph();
    int pos[2] = {7, 7};
    const float v[] = {1.0f};
    const int shown[] = {0};
    EXPECT_FALSE(SetNumber(bad, prop::kSeriesCount, 2));
    EXPECT_FALSE(SetReal(bad, prop::kYMax, 2));
    EXPECT_FALSE(SetText(bad, prop::kTitle, QStringLiteral("t")));
    EXPECT_FALSE(SetArray(bad, prop::kAppendPoint, std::span<const float>(v)));
    EXPECT_FALSE(SetArray(bad, prop::kShownSeries, std::span<const int>(shown)));
    EXPECT_FALSE(SetElement(bad, prop::kSeriesColour, 0, 0xFF));
    EXPECT_FALSE(SetElement(bad, prop::kSeriesLabel, 0, QStringLiteral("U")));
    EXPECT_EQ(Get(bad, prop::kMousePos, pos), 0);
    EXPECT_TRUE(GetElement(bad, prop::kPointLabel, 0).isEmpty());
    EXPECT_EQ(GetValue(bad, prop::kValue, 0, 0), 0.0f);
    EXPECT_FALSE(Reinitialise(bad));
    EXPECT_FALSE(RebuildImage(bad));
    EXPECT_TRUE(Image(bad, 600, 200).isNull());
    EXPECT_FALSE(PixelToGraph(bad, QPoint(1, 1)).has_value());
    EXPECT_FALSE(WindowOf(bad));
  }
  // Only the line-graph kind is accepted: an unknown kind gives handle 0 and creates nothing
  // usable.
  EXPECT_EQ(Create(999, true, QRect(0, 0, 10, 10), &parent, 1), 0) << "only the line graph is a kind of this kit";
}

}  // namespace
