// The harmonic pages' chart: its series and range rules, what it draws where,
// and the bitmap files and pictures it makes.

#include "controls/curvechart.h"
#include "platform/dialog/font.h"
#include "tests/support/paths/buildpath.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace {

TEST(CurveSeries, PointsAndLimits) {
  CCurveSeries s;
  EXPECT_FALSE(s.SetPoint(0, 1.0)) << "an empty series has no point 0";
  ASSERT_TRUE(s.AddPoint(1.0));
  EXPECT_TRUE(s.SetPoint(0, 2.0));
  EXPECT_FALSE(s.SetPoint(1, 3.0)) << "the point at the count is added, not set";
  EXPECT_FALSE(s.SetPoint(-1, 3.0));
  double v = 0;
  EXPECT_TRUE(s.GetPoint(0, &v));
  EXPECT_EQ(v, 2.0);
  EXPECT_FALSE(s.GetPoint(1, &v));

  s.SetWidth(0);
  EXPECT_EQ(s.GetWidth(), 1);
  s.SetWidth(25);
  EXPECT_EQ(s.GetWidth(), 10);
}

TEST(CurveSeries, GapsGiveNoRange) {
  CCurveSeries s;
  double lo = 0, hi = 0;
  EXPECT_FALSE(s.GetMinMax(&lo, &hi)) << "an empty series";
  for (double gap : {DBL_MAX, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    s.AddPoint(gap);
  ASSERT_TRUE(s.GetMinMax(&lo, &hi));
  EXPECT_EQ(lo, DBL_MAX);
  EXPECT_EQ(hi, -DBL_MAX);
  s.AddPoint(-4.0);
  s.AddPoint(7.5);
  ASSERT_TRUE(s.GetMinMax(&lo, &hi));
  EXPECT_EQ(lo, -4.0);
  EXPECT_EQ(hi, 7.5);
}

TEST(CurveChart, SettersKeepTheirRanges) {
  CCurveChart c;
  c.SetYDivisions(150);
  EXPECT_EQ(c.GetYDivisions(), 100);
  c.SetYDivisions(-3);
  EXPECT_EQ(c.GetYDivisions(), 0);
  c.SetXStep(0);
  EXPECT_EQ(c.GetXStep(), 1);
  EXPECT_FALSE(c.SetScaleStep(0));
  EXPECT_FALSE(c.SetScaleStep(-2));
  EXPECT_EQ(c.GetScaleStep(), 10.0);
  EXPECT_TRUE(c.SetSeriesWidth(3, 0));
  int w = 0;
  ASSERT_TRUE(c.GetSeriesWidth(3, &w));
  EXPECT_EQ(w, 1);
  EXPECT_FALSE(c.SetSeriesColor(64, 0)) << "64 series, 0 to 63";
  EXPECT_FALSE(c.AddPoint(-1, 1.0));
  EXPECT_FALSE(c.SetXLabel(-1, QStringLiteral("x")));
  QString label;
  EXPECT_TRUE(c.SetXLabel(4, QStringLiteral("5")));
  EXPECT_TRUE(c.GetXLabel(4, label));
  EXPECT_EQ(label, QStringLiteral("5"));
  EXPECT_TRUE(c.GetXLabel(0, label)) << "the labels before grow with it";
  EXPECT_FALSE(c.GetXLabel(5, label));
}

// Inputs no page gives today, but the chart's interface takes: each is
// refused without a change rather than ending the program.
TEST(CurveChart, WildStepsAndLabelIndexesAreRefused) {
  CCurveChart c;
  for (double step : {1e300, 3e9, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(c.SetScaleStep(step)) << step;
    EXPECT_EQ(c.GetScaleStep(), 10.0) << step;
  }
  EXPECT_TRUE(c.SetScaleStep(2147483647.0)) << "the largest whole step";
  c.resize(200, 100);
  c.AddPoint(0, 3.5);
  EXPECT_TRUE(c.CalcLayout());
  EXPECT_TRUE(c.SetScaleStep(10));

  ASSERT_TRUE(c.SetXLabel(2, QStringLiteral("2")));
  for (int i : {std::numeric_limits<int>::max(), CCurveChart::kMaxXLabels})
    EXPECT_FALSE(c.SetXLabel(i, QStringLiteral("x"))) << "memory for " << i << " labels is not there";
  QString label;
  EXPECT_FALSE(c.GetXLabel(3, label)) << "the labels did not grow";
  EXPECT_TRUE(c.SetXLabel(100000, QStringLiteral("far"))) << "a large table that fits";
  EXPECT_TRUE(c.GetXLabel(100000, label));
  EXPECT_EQ(label, QStringLiteral("far"));
}

struct RangeCase {
  const char* name;
  double low, high;
  double min, max;
  friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
};

class ChartRange : public ::testing::TestWithParam<RangeCase> {};

// The range rounds outwards to the scale step, whole parts toward zero.
TEST_P(ChartRange, RoundsToTheStep) {
  const RangeCase& c = GetParam();
  CCurveChart chart;
  chart.resize(200, 100);
  chart.AddPoint(0, c.low);
  chart.AddPoint(1, c.high);
  ASSERT_TRUE(chart.CalcLayout());
  EXPECT_EQ(chart.GetMin(), c.min);
  EXPECT_EQ(chart.GetMax(), c.max);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChartRange,
                         ::testing::Values(RangeCase{"MinAbove0", 3.5, 37, 0, 40},
                                           RangeCase{"MinMinus5", -5, 25, -10, 30}, RangeCase{"Min25", 25, 37, 10, 40},
                                           RangeCase{"AllNegative", -25, -5, -30, 0},
                                           RangeCase{"HugeValuesAreHeld", -1e300, 1e300, -1e15 - 10, 1e15 + 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CurveChart, WithoutPointsOrValuesTheRangeStaysPut) {
  CCurveChart chart;
  chart.resize(200, 100);
  EXPECT_FALSE(chart.CalcLayout()) << "no series has a point";
  chart.AddPoint(0, 12.0);
  ASSERT_TRUE(chart.CalcLayout());
  const double min = chart.GetMin(), max = chart.GetMax();
  ASSERT_TRUE(chart.SetPoint(0, 0, DBL_MAX));
  // Every repaint lays the chart out again; a range without values must not
  // widen a step each time.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(chart.CalcLayout());
  EXPECT_EQ(chart.GetMin(), min);
  EXPECT_EQ(chart.GetMax(), max);
}

TEST(CurveChart, WithoutATitleTheGraphTakesTheWholeMargin) {
  CCurveChart chart;
  chart.resize(400, 300);
  chart.AddPoint(0, 1.0);
  ASSERT_TRUE(chart.CalcLayout());
  EXPECT_EQ(chart.GraphRect(), chart.MarginRect());
  chart.SetTitle(QStringLiteral("谐波"));
  ASSERT_TRUE(chart.CalcLayout());
  EXPECT_EQ(chart.TitleRect().top(), chart.MarginRect().top());
  EXPECT_EQ(chart.GraphRect().top(), (chart.MarginRect().bottom() + 1) / 10);
}

// What a picture holds at a pixel, as the operator would see it.
struct Picture {
  explicit Picture(CCurveChart& chart) : image(chart.Picture()), plot(chart.PlotRect()) {}
  QColor At(int x, int y) const { return image.pixelColor(x, y); }
  QImage image;
  QRect plot;
};

TEST(CurveChartDrawing, ZeroLineOnlyWhenTheRangeReachesZero) {
  CCurveChart chart;
  chart.resize(300, 200);
  chart.SetSeriesType(0, CCurveSeries::kBars);
  chart.AddPoint(0, 15.0);
  chart.AddPoint(0, 25.0);  // range 10..30: no zero line
  Picture above(chart);
  for (int y = above.plot.top(); y <= above.plot.bottom(); ++y)
    EXPECT_NE(above.At(above.plot.left() + 3, y), QColor(Qt::blue)) << "a zero line at " << y;

  chart.SetPoint(0, 0, -5.0);  // range -10..30: zero a quarter up
  Picture across(chart);
  const int zero = chart.PlotRect().bottom() + 1 - (chart.PlotRect().height() * 10 / 40);
  EXPECT_EQ(across.At(across.plot.left() + 3, zero), QColor(Qt::blue));
}

TEST(CurveChartDrawing, NegativeBarHangsFromZero) {
  CCurveChart chart;
  chart.resize(300, 200);
  chart.SetSeriesType(0, CCurveSeries::kBars);
  chart.SetSeriesColor(0, 0x0000FF);  // red
  chart.SetSeriesWidth(0, 10);
  chart.AddPoint(0, 20.0);
  chart.AddPoint(0, -20.0);
  Picture p(chart);
  const int h = p.plot.height();
  const int bottom = p.plot.bottom() + 1;
  const int zeroY = bottom - h * 30 / 60;                 // range -30..30
  const int x1 = p.plot.left() + p.plot.width() * 3 / 4;  // middle of the second slot
  EXPECT_EQ(p.At(x1, zeroY + 5), QColor(Qt::red)) << "below zero";
  EXPECT_NE(p.At(x1, zeroY - 5), QColor(Qt::red)) << "nothing above zero";
  const int x0 = p.plot.left() + p.plot.width() / 4;
  EXPECT_EQ(p.At(x0, zeroY - 5), QColor(Qt::red));
  EXPECT_NE(p.At(x0, zeroY + 5), QColor(Qt::red));
}

TEST(CurveChartDrawing, FlatAndWildValuesDrawWithoutFault) {
  CCurveChart chart;
  chart.resize(300, 200);
  chart.SetScaleStep(10);
  chart.AddPoint(0, 0.0);
  chart.AddPoint(0, 0.0);
  chart.Picture();  // a flat zero range
  chart.AddPoint(1, std::numeric_limits<double>::quiet_NaN());
  chart.AddPoint(1, 1e308);
  chart.AddPoint(1, -std::numeric_limits<double>::infinity());
  EXPECT_FALSE(chart.Picture().isNull());
}

TEST(CurveChartDrawing, ChartWithoutAreaGivesNoPicture) {
  CCurveChart chart;
  chart.AddPoint(0, 1.0);
  chart.resize(0, 120);
  EXPECT_TRUE(chart.Picture().isNull());
  chart.resize(160, 120);
  EXPECT_EQ(chart.Picture().size(), QSize(160, 120));
}

// Drawn without text, the chart is the same picture on every machine (the
// labels' pictures depend on the fonts installed; their tests above read them).
TEST(CurveChartDrawing, MatchesTheGoldenPicture) {
  CCurveChart chart;
  chart.resize(240, 160);
  chart.SetYDivisions(4);
  chart.SetShowYLabels(false);
  chart.SetSeriesColor(0, 0x0000FF);
  chart.SetSeriesMarker(0, CCurveSeries::kSquare);
  chart.SetSeriesColor(1, 0x00A000);
  chart.SetSeriesType(1, CCurveSeries::kBars);
  chart.SetSeriesColor(2, 0x808000);
  chart.SetSeriesType(2, CCurveSeries::kArea);
  const double line[] = {5, 12, 18, 9, DBL_MAX, 14, 3, 7};
  const double bars[] = {-6, 4, 8, -2, 11, 0, 5, -9};
  for (int i = 0; i < 8; ++i) {
    chart.AddPoint(0, line[i]);
    chart.AddPoint(1, bars[i]);
    chart.AddPoint(2, i < 4 ? 2.0 * i : 8.0 - i);
  }
  const QImage picture = chart.Picture().convertToFormat(QImage::Format_RGB32);
  const QString golden = testsupport::InBuild(MH_GOLDEN_DIR "/chart.png");
  if (qEnvironmentVariableIsSet("MH_WRITE_GOLDEN")) picture.save(golden);
  const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull()) << "no golden picture; MH_WRITE_GOLDEN=1 writes it";
  EXPECT_EQ(picture, expected);
}

// --- the labels and captions, as the operator reads them

// A chart like the harmonic page's bars, in a dialog's font: 51 bars labelled
// every eighth, five divisions with their numbers, and captions if asked.
struct LabelledChart {
  LabelledChart(QSize size, bool captions) {
    chart.setFont(plat::dlg::DialogFont(QStringLiteral("宋体"), 9));
    chart.resize(size);
    chart.SetBkColor(0xFFFFFF);
    for (int i = 0; i <= 50; ++i) {
      chart.AddPoint(0, i == 0 ? 0.0 : 100.0 / i);
      chart.SetXLabel(i, QString::number(i));
    }
    chart.SetSeriesType(0, CCurveSeries::kBars);
    chart.SetSeriesColor(0, 0x0000FF);
    chart.SetSeriesWidth(0, 10);
    chart.SetYDivisions(5);
    chart.SetXStep(8);
    chart.SetTitle(QStringLiteral(" "));
    if (captions) {
      chart.SetXCaption(QStringLiteral("Order"));
      chart.SetYCaption(QStringLiteral("%"));
    }
    picture = chart.Picture();
  }
  // Black text; the bars are red and the zero line blue.
  bool Ink(int x, int y) const {
    const QColor c = picture.pixelColor(x, y);
    return c.red() < 128 && c.green() < 128 && c.blue() < 128;
  }
  bool InkInRow(int y, int x1, int x2) const {
    for (int x = std::max(x1, 1); x <= std::min(x2, picture.width() - 2); ++x)
      if (Ink(x, y)) return true;
    return false;
  }
  bool InkInColumn(int x, int y1, int y2) const {
    for (int y = std::max(y1, 1); y <= std::min(y2, picture.height() - 2); ++y)
      if (Ink(x, y)) return true;
    return false;
  }
  // The area of the Y labels short of the axis, and of the X labels under it
  // (the frame and the axes left out).
  QRect YArea() const {
    const QRect r = chart.YLabelRect();
    return QRect(QPoint(std::max(r.left(), 1), r.top()),
                 QPoint(r.right() - 1, r.bottom() + chart.XLabelRect().height()));
  }
  QRect XArea() const {
    const QRect r = chart.XLabelRect();
    return QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right(), std::min(r.bottom(), picture.height() - 2)));
  }
  CCurveChart chart;
  QImage picture;
};

// Runs of consecutive lines (rows, or columns) holding ink, as [first, last].
std::vector<std::pair<int, int>> InkRuns(int from, int to, const std::function<bool(int)>& hasInk) {
  std::vector<std::pair<int, int>> runs;
  for (int i = from; i <= to; ++i) {
    if (!hasInk(i)) continue;
    if (!runs.empty() && runs.back().second == i - 1)
      runs.back().second = i;
    else
      runs.emplace_back(i, i);
  }
  return runs;
}

int Tallest(const std::vector<std::pair<int, int>>& runs) {
  int most = 0;
  for (auto [first, last] : runs) most = std::max(most, last - first + 1);
  return most;
}

// Digits of a dialog's 9-point text stand about eight pixels tall.
constexpr int kReadable = 7;

class ChartLabels : public ::testing::TestWithParam<QSize> {};

TEST_P(ChartLabels, YLabelsAreReadable) {
  const LabelledChart c(GetParam(), false);
  const QRect a = c.YArea();
  const auto rows = InkRuns(a.top(), a.bottom(), [&](int y) { return c.InkInRow(y, a.left(), a.right()); });
  EXPECT_GE(rows.size(), 6u) << "a number for each of the five divisions and the bottom";
  EXPECT_GE(Tallest(rows), kReadable) << "the numbers are " << Tallest(rows) << " pixels tall";
}

TEST_P(ChartLabels, TheYCaptionStandsBesideTheLabels) {
  const LabelledChart c(GetParam(), true);
  const QRect a = c.YArea();
  // Columns of the label area: the upright caption first, then the numbers.
  const auto across = InkRuns(a.left(), a.right(), [&](int x) { return c.InkInColumn(x, a.top(), a.bottom()); });
  ASSERT_GE(across.size(), 2u) << "the caption and the numbers share columns";
  EXPECT_GE(across[0].second - across[0].first + 1, kReadable) << "the caption's letters";
}

TEST_P(ChartLabels, XLabelsAreReadable) {
  const LabelledChart c(GetParam(), false);
  const QRect a = c.XArea();
  const auto rows = InkRuns(a.top(), a.bottom(), [&](int y) { return c.InkInRow(y, a.left(), a.right()); });
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows[0].second - rows[0].first + 1, kReadable) << "the labels";
}

TEST_P(ChartLabels, TheXCaptionStandsBelowTheLabels) {
  const LabelledChart c(GetParam(), true);
  const QRect a = c.XArea();
  const auto rows = InkRuns(a.top(), a.bottom(), [&](int y) { return c.InkInRow(y, a.left(), a.right()); });
  ASSERT_EQ(rows.size(), 2u) << "the labels and the caption run into each other";
  EXPECT_GE(rows[0].second - rows[0].first + 1, kReadable) << "the labels";
  EXPECT_GE(rows[1].second - rows[1].first + 1, kReadable) << "the caption";
}

// The harmonic page's bar chart as the page places it, and larger ones.
INSTANTIATE_TEST_SUITE_P(Sizes, ChartLabels, ::testing::Values(QSize(174, 132), QSize(320, 200), QSize(640, 400)),
                         [](const auto& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

// Room for text is only made where there is text: a chart without labels
// keeps its proportions.
TEST(CurveChartDrawing, WithoutTextThePlotKeepsItsProportions) {
  CCurveChart chart;
  chart.resize(400, 300);
  chart.AddPoint(0, 1.0);
  chart.SetYDivisions(5);
  chart.SetShowYLabels(false);
  ASSERT_TRUE(chart.CalcLayout());
  const QRect g = chart.GraphRect();
  EXPECT_EQ(chart.PlotRect().left(), g.left() + g.width() / 100);
  EXPECT_EQ(chart.PlotRect().bottom() + 1, g.top() + g.height() * 90 / 100);
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::uint32_t Le(const QByteArray& b, int at, int bytes) {
  std::uint32_t v = 0;
  for (int k = 0; k < bytes; ++k) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + k])) << (8 * k);
  return v;
}

TEST(CurveChartFiles, BitmapFileIsAWindowsBitmapWithItsBitsAt54) {
  CCurveChart chart;
  chart.resize(101, 50);  // rows padded to four bytes
  chart.SetBkColor(0x00FFFF);
  chart.AddPoint(0, 1.0);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("chart.bmp"));
  ASSERT_TRUE(chart.SaveBitmap(path));
  const QByteArray b = ReadAll(path);
  const std::uint32_t stride = ((24 * 101 + 31) / 32) * 4;
  ASSERT_EQ(b.size(), static_cast<qsizetype>(54 + stride * 50));
  EXPECT_EQ(b.left(2), QByteArray("BM"));
  EXPECT_EQ(Le(b, 2, 4), 54 + stride * 50) << "file size";
  EXPECT_EQ(Le(b, 6, 4), 0u) << "reserved";
  EXPECT_EQ(Le(b, 10, 4), 54u) << "bits offset: no colour table";
  EXPECT_EQ(Le(b, 14, 4), 40u) << "info header size";
  EXPECT_EQ(Le(b, 18, 4), 101u);
  EXPECT_EQ(Le(b, 22, 4), 50u);
  EXPECT_EQ(Le(b, 26, 2), 1u) << "planes";
  EXPECT_EQ(Le(b, 28, 2), 24u) << "bits per pixel";
  EXPECT_EQ(Le(b, 30, 4), 0u) << "BI_RGB";
  EXPECT_EQ(Le(b, 34, 4), stride * 50);
  // The file starts with the bottom row, the chart's frame; the row above it
  // is background inside the frame: yellow, as blue, green, red.
  const int innerBottomLeft = 54 + static_cast<int>(stride) + 3 * 1;
  EXPECT_EQ(b.mid(54 + 3, 3), QByteArray("\x00\x00\x00", 3)) << "the frame";
  EXPECT_EQ(b.mid(innerBottomLeft, 3), QByteArray("\x00\xff\xff", 3));
  // Qt reads it back as the same picture.
  EXPECT_EQ(QImage(path).size(), QSize(101, 50));
}

TEST(CurveChartFiles, UnwritablePathFailsAndChoosingNothingSavesNothing) {
  CCurveChart chart;
  chart.resize(50, 50);
  EXPECT_FALSE(chart.SaveBitmap(QStringLiteral("/nonexistent/dir/chart.bmp")));
  CCurveChart::SetChoosers([](QWidget*) { return QString(); }, nullptr);
  EXPECT_FALSE(chart.SaveAsBitmap());
  CCurveChart::SetChoosers(nullptr, nullptr);
}

}  // namespace
