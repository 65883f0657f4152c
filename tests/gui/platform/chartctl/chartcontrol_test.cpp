// The form chart control: what it draws and leaves out, how the mouse maps to
// points with and without the point filter, zoom, the axes of its subsets,
// its context menu and its style files.

#include "platform/chartctl/chartcontrol.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

using plat::chartctl::ChartControl;
using plat::chartctl::Plot;

// Pure red belongs to subset 0 alone, so a count of exactly this colour measures only that
// subset's drawing.
const QColor kRed(255, 0, 0);

// Pixels of exactly this colour in the chart as drawn.
int CountColour(const ChartControl& c, const QColor& colour) {
  // The chart is drawn to a fixed 480 x 300 image whatever the widget's own size; a pixel counts
  // only when it equals the colour exactly.
  const QImage image = c.Render(QSize(480, 300));
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) ++n;
  return n;
}

// A chart whose only red is subset 0's data: no legend, no axis title.
void RedSubsetOnly(ChartControl& c) {
  // Subset 1 is green, so its data never adds to the red count.
  c.SetSubsetColour(0, kRed);
  c.SetSubsetColour(1, Qt::green);
  // The legend stays off because its swatch for subset 0 would be red even when no data of subset
  // 0 is drawn.
  c.SetLegendShown(false);
  c.resize(480, 300);
}

TEST(ChartControl, AValueEqualToTheMissingDataValueIsNotDrawn) {
  struct Case {
    const char* name;
    Plot plot;
    double missing;
    float value;
    bool drawn;
  };
  // Only a value equal to the missing value is left out: a zero bar vanishes when missing is 0,
  // but a zero line stays when missing is -9999.
  const Case cases[] = {
      {"a zero bar with missing 0", Plot::Bars, 0, 0.0f, false},
      {"a bar of 5", Plot::Bars, 0, 5.0f, true},
      {"a zero line with missing -9999", Plot::Lines, -9999, 0.0f, true},
      {"a line at the missing value", Plot::Lines, -9999, -9999.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartControl chart(c.plot, 2, 8);
    RedSubsetOnly(chart);
    chart.SetMissingData(c.missing);
    for (int p = 0; p < 8; ++p) chart.SetValue(0, p, c.value);
    // Subset 1 keeps one real value at point 3 in every case; being green, it does not touch the
    // red count.
    chart.SetValue(1, 3, 2.0f);
    // Each test here calls Rebuild after its last change and before it reads the drawing or an
    // axis range.
    chart.Rebuild();
    EXPECT_EQ(CountColour(chart, kRed) > 0, c.drawn);
  }
}

// A meter may report the same huge value at every point. Drawn as lines (a
// style file may ask that of the harmonics' bars too), they froze the window.
TEST(ChartControl, EqualHugeValuesAreDrawnAsALineInsideThePlot) {
  // 3.4e38 lies near the largest float, where adding 1 to the value leaves it unchanged, so the
  // axis must widen an empty range some other way.
  for (float v : {1e17f, -7.5e37f, 3.4e38f}) {
    SCOPED_TRACE(v);
    ChartControl chart(Plot::Lines, 2, 64);
    RedSubsetOnly(chart);
    for (int p = 0; p < 64; ++p) {
      chart.SetValue(0, p, v);
      chart.SetValue(1, p, v);
    }
    // Slot 0 is first set to -1 and then to subset 0, leaving only subset 0 shown; the next test
    // fills its slots the same way.
    chart.SetSubsetToShow(0, -1);
    chart.SetSubsetToShow(0, 0);
    chart.Rebuild();
    const auto [lo, hi] = chart.AxisRange(0);
    // Strict bounds on both sides keep the flat line inside the plot rather than on its edge.
    EXPECT_LT(lo, v);
    EXPECT_GT(hi, v);
    EXPECT_GT(CountColour(chart, kRed), 0);
  }
}

// Two curves of very different size on one axis: with the large one hidden,
// the small one fills the plot instead of lying flat along the middle.
TEST(ChartControl, TheValueAxisSpansOnlyTheSubsetsShown) {
  struct Case {
    const char* name;
    std::vector<int> shown;
    // For example, the small curve swings between -300 and +300, so with only it shown the axis
    // must reach +/-300 but stay within +/-500.
    double least, most;  // the axis reaches at least this far both ways, and no further than most
  };
  const Case cases[] = {
      {"both", {0, 1}, 7000, 10000},
      {"the small one", {0}, 300, 500},
      {"the large one", {1}, 7000, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartControl chart(Plot::Lines, 2, 16);
    // A count of 17 is more than the two subsets, so both stay on axis 0.
    chart.SetSubsetsPerAxis(0, 17);
    for (int p = 0; p < 16; ++p) {
      // The values alternate in sign, so each axis must cover both sides of zero.
      chart.SetValue(0, p, p % 2 ? 300.0f : -300.0f);
      chart.SetValue(1, p, p % 2 ? -7000.0f : 7000.0f);
    }
    chart.SetSubsetToShow(0, -1);
    // Slot k shows subset c.shown[k].
    for (std::size_t k = 0; k < c.shown.size(); ++k) chart.SetSubsetToShow(static_cast<int>(k), c.shown[k]);
    chart.Rebuild();
    const auto [lo, hi] = chart.AxisRange(0);
    EXPECT_LE(lo, -c.least);
    EXPECT_GE(hi, c.least);
    EXPECT_GE(lo, -c.most);
    EXPECT_LE(hi, c.most);
  }
}

TEST(ChartControl, WritesAndReadsOutsideItsPointsAndSubsetsAreIgnored) {
  ChartControl chart(Plot::Bars, 2, 64);
  // Point -1 and point 64 fall outside the 64 points 0..63; subsets 2 and -1 fall outside subsets
  // 0 and 1.
  for (auto [s, p] : {std::pair{0, -1}, {0, 64}, {2, 0}, {-1, 3}}) {
    chart.SetValue(s, p, 7.0f);
    chart.SetPointLabel(p, QStringLiteral("x"));
    EXPECT_EQ(chart.Value(s, p), 0.0f);
    // A label may stick only where the point itself is valid, as p = 0 and p = 3 are in the last
    // two pairs.
    EXPECT_TRUE(chart.PointLabel(p).isEmpty() || (p >= 0 && p < 64));
  }
  // A slot of -1 or 64 and a point of 99 are each refused, so the filter turned on below has
  // nothing to show.
  chart.SetPointToShow(-1, 3);
  chart.SetPointToShow(64, 3);
  chart.SetPointToShow(0, 99);
  chart.SetPointFilter(true);
  EXPECT_TRUE(chart.VisiblePoints().empty()) << "a point that does not exist was shown";
  // An empty filtered chart must still produce an image.
  EXPECT_FALSE(chart.Render(QSize(200, 100)).isNull());
}

// Sweeping the mouse across the plot meets every shown point once, in view
// order and by its own number, and nothing before or after them.
TEST(ChartControl, TheMouseNamesThePointsShownInOrderWithOrWithoutTheFilter) {
  struct Case {
    const char* name;
    Plot plot;
    int first;  // -1: no filter; else every second point from here
  };
  const Case cases[] = {{"bars, all", Plot::Bars, -1},
                        {"bars, even positions", Plot::Bars, 0},
                        {"bars, odd positions", Plot::Bars, 1},
                        {"lines, all", Plot::Lines, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartControl chart(c.plot, 2, 16);
    chart.resize(640, 300);
    if (c.first >= 0) {
      chart.SetPointFilter(true);
      // With the filter the 8 slots show first, first + 2, and so on; for first = 1 that is points
      // 1, 3, ..., 15.
      for (int k = 0; k < 8; ++k) chart.SetPointToShow(k, c.first + 2 * k);
    }
    std::vector<int> met;
    for (int x = 0; x < chart.width(); ++x) {
      // Point p spans graph x from p + 1 to p + 2, so graph x 3.4 gives floor(2.4) = 2; the
      // read-out names each point by its own number even where the filter leaves gaps.
      const int p = static_cast<int>(std::floor(chart.PixelToGraph(0, QPoint(x, 150)).x() - 1));
      if (p < 0 || p >= chart.Points()) continue;
      // Many pixel columns share one point, so only a change of point is recorded.
      if (met.empty() || met.back() != p) met.push_back(p);
    }
    EXPECT_EQ(met, chart.VisiblePoints());
    EXPECT_LT(chart.PixelToGraph(0, QPoint(0, 150)).x(), 1.0);
    // At the right edge a bar chart's last bar ends at 16 and a line chart's last point sits at
    // 15.
    EXPECT_GE(chart.PixelToGraph(0, QPoint(chart.width() - 1, 150)).x() - 1, c.plot == Plot::Bars ? 16.0 : 15.0);
  }
}

TEST(ChartControl, ARubberBandZoomsAndUnzoomBringsTheWholeViewBack) {
  ChartControl chart(Plot::Lines, 2, 128);
  chart.resize(640, 300);
  for (int p = 0; p < 128; ++p) chart.SetValue(0, p, static_cast<float>(p));
  chart.Rebuild();
  // A 2 x 2 rectangle counts as a click and is refused.
  EXPECT_FALSE(chart.ZoomTo(QRect(100, 100, 2, 2))) << "a click zoomed";
  const double before = chart.PixelToGraph(0, QPoint(600, 150)).x();
  ASSERT_TRUE(chart.ZoomTo(QRect(QPoint(100, 60), QPoint(300, 250))));
  EXPECT_TRUE(chart.IsZoomed());
  // The zoomed view covers a narrower span, so the same pixel column now reads a smaller x.
  EXPECT_LT(chart.PixelToGraph(0, QPoint(600, 150)).x(), before);
  chart.Unzoom();
  EXPECT_FALSE(chart.IsZoomed());
  // Exact equality shows Unzoom restores the whole view, not an approximation of it.
  EXPECT_DOUBLE_EQ(chart.PixelToGraph(0, QPoint(600, 150)).x(), before);
}

TEST(ChartControl, SubsetsSpreadOverTheAxesByTheirCounts) {
  ChartControl chart(Plot::Bars, 2, 4);
  EXPECT_EQ(chart.AxisOf(1), 0) << "without counts every subset is on the first axis";
  // With one subset on axis 0, subset 1 moves to axis 1.
  chart.SetSubsetsPerAxis(0, 1);
  EXPECT_EQ(chart.AxisOf(0), 0);
  EXPECT_EQ(chart.AxisOf(1), 1);
  chart.SetSubsetsPerAxis(0, 17);
  EXPECT_EQ(chart.AxisOf(1), 0);

  chart.SetSubsetsPerAxis(0, 1);
  chart.SetValue(0, 0, 220.0f);
  chart.SetValue(1, 0, 5.0f);
  chart.Rebuild();
  EXPECT_GE(chart.AxisRange(0).second, 220.0);
  // Axis 1 is scaled to its own value of 5, not to the 220 on axis 0.
  EXPECT_LT(chart.AxisRange(1).second, 20.0) << "the current has no scale of its own";
  EXPECT_EQ(chart.AxisRange(1).first, 0.0) << "bars stand on zero";
}

TEST(ChartControl, TheContextMenuOffersTheFormsEntriesAfterItsOwn) {
  ChartControl chart(Plot::Bars, 2, 4);
  // An entry of "|" becomes a separator, and separators are read back as "|" below.
  chart.SetMenuEntry(0, QStringLiteral("|"));
  chart.SetMenuEntry(1, QStringLiteral("存为默认样式"));
  chart.SetMenuEntry(2, QStringLiteral("恢复默认样式"));
  QMenu menu;
  chart.FillContextMenu(menu);
  QStringList texts;
  for (QAction* a : menu.actions()) texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
  // The control's own entries, grid lines and legend, come first and the form's entries follow
  // them.
  EXPECT_EQ(texts, (QStringList{QStringLiteral("网格线"), QStringLiteral("图例"), QStringLiteral("|"),
                                QStringLiteral("存为默认样式"), QStringLiteral("恢复默认样式")}));
  QSignalSpy chosen(&chart, &ChartControl::MenuEntryChosen);
  // The last action is the form's entry 2; the signal carries that entry number, not the menu
  // position 4.
  menu.actions().last()->trigger();
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
  // Action 1 is the legend entry, which switches the legend off.
  menu.actions().at(1)->trigger();
  EXPECT_FALSE(chart.LegendShown());
}

TEST(ChartControl, AStyleFileCarriesTheLookAndNothingElseIsTakenForOne) {
  const QString path = QDir::current().filePath(QStringLiteral("style.qx"));
  ChartControl a(Plot::Bars, 2, 64);
  a.SetSubsetLabel(1, QStringLiteral("电流  "));
  a.SetSubsetColour(1, Qt::green);
  a.SetWorkingAxis(1);
  a.SetAxisTitle(QStringLiteral("电流  "));
  a.SetSubsetsPerAxis(0, 1);
  a.SetMissingData(0);
  a.SetGridShown(false);
  // A numbered setting set directly travels in the style file too.
  a.SetSetting(268, QStringLiteral("|.0|"));
  // A data value is set only to show below that data does not travel with the style.
  a.SetValue(0, 5, 3.0f);
  ASSERT_TRUE(a.SaveStyle(path));

  // b starts with a different plot method and missing value, so each one it reads back must have
  // come from the file.
  ChartControl b(Plot::Lines, 2, 64);
  b.SetMissingData(-9999);
  ASSERT_TRUE(b.LoadStyle(path));
  EXPECT_EQ(b.PlotMethod(), Plot::Bars);
  EXPECT_EQ(b.SubsetLabel(1), QStringLiteral("电流  "));
  EXPECT_EQ(b.SubsetColour(1), QColor(Qt::green));
  EXPECT_EQ(b.AxisTitle(1), QStringLiteral("电流  "));
  EXPECT_EQ(b.AxisOf(1), 1);
  EXPECT_EQ(b.MissingData(), 0.0);
  EXPECT_FALSE(b.GridShown());
  EXPECT_EQ(b.Setting(268).toString(), QStringLiteral("|.0|"));
  EXPECT_EQ(b.Value(0, 5), 0.0f) << "data came with the style";

  struct Case {
    const char* name;
    QByteArray content;
  };
  const Case bad[] = {{"not JSON", "qx"}, {"JSON of another kind", R"({"format":"other","plot":"lines"})"}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.content);
    f.close();
    // A failed load leaves b's look as the previous load set it.
    EXPECT_FALSE(b.LoadStyle(path));
    EXPECT_EQ(b.PlotMethod(), Plot::Bars);
  }
  EXPECT_FALSE(b.LoadStyle(QDir::current().filePath(QStringLiteral("none.qx"))));
  // A folder that does not exist makes the save fail.
  EXPECT_FALSE(a.SaveStyle(QDir::current().filePath(QStringLiteral("no/such/folder.qx"))));
}

}  // namespace
