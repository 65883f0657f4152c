// The harmonic and waveform pages' reports: the values and harmonics in
// their cells, each chart as a picture drawn in black on white in its
// joined cells, the screen's colours back afterwards, the clipboard left
// alone, a chart that gives no picture left out, and the charts on paper.

#include "pages/sum/sumids.h"
#include "print/previewdlg.h"
#include "print/printerchoice.h"
#include "tests/gui/pages/sum/wavepages.h"
#include "tests/support/print/modal.h"
#include "tests/support/print/raster.h"
#include "tests/support/print/sheets.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using wavetest::Kind;

// Where a chart lands on the report: the top-left cell, the number of columns and rows it covers,
// the chart's control id, and the picture style, which is stretch unless given.
struct Picture {
  int col, row, cols, rows;
  int chart;
  int style = plat::sheet::kPictureStretch;
};

// One report: the page and how it was read, then the cells with their text, the cells that are
// joined, and the pictures.
struct ReportCase {
  const char* name;
  Kind kind;
  int type;
  bool english;
  std::vector<int> clicks;
  std::vector<const char*> cells;                   // "col,row=text"
  std::vector<std::pair<const char*, int>> joined;  // "col,row" and the columns it spans
  std::vector<Picture> pictures;
  friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
};

// Unpacks a COLORREF with red in the low byte, then green, then blue.
QColor ColorOf(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

constexpr int kOk = plat::dlg::kIdOk;
constexpr int kWaves = sumid::IDC_CALL_WAVES;

class HarmonicReport : public ::testing::TestWithParam<ReportCase> {
 protected:
  // SetUp does the whole read, so each test starts from a page that already holds values and
  // charts.
  void SetUp() override {
    CEditEx::SetBeep([] {});
    pagetest::CopyReportTemplate();
    const ReportCase& c = GetParam();
    const wavetest::PageKind k = wavetest::KindOf(c.kind, false);
    pagetest::ResetState(QString::fromUtf8(k.model), c.type, c.english);
    language = std::make_unique<pagetest::Language>(c.english);
    // The line member is built before SetUp runs, and it must have started before the profile and
    // readings are set.
    ASSERT_TRUE(line.started);
    line.proto.SetProfile(1, k.profile);
    line.proto.SetReadings(1, k.readings);
    host = std::make_unique<pagetest::Host>();
    page = wavetest::Make(c.kind, *host, k.templ);
    for (int id : c.clicks) {
      ASSERT_TRUE(pagetest::Click(*page, id)) << "button " << id;
      ASSERT_TRUE(pagetest::WaitFor([&] { return !page->IsBusy(); })) << "button " << id;
    }
  }
  // The page goes before its host, and any printer chooser is cleared so it cannot reach the next
  // test.
  void TearDown() override {
    page.reset();
    host.reset();
    SetPrinterChooser({});
    CEditEx::SetBeep({});
  }
  // All checks read the sheet the report book currently addresses.
  const plat::sheet::Sheet& Sheet() const { return page->m_report.Book().Addressed(); }
  CCurveChart& Chart(int id) const { return *page->DlgItem<CCurveChart>(id); }

  pagetest::Line line;
  std::unique_ptr<pagetest::Language> language;
  std::unique_ptr<pagetest::Host> host;
  std::unique_ptr<CPollPage> page;
};

TEST_P(HarmonicReport, CellsHoldTheValuesAndTheChartsInBlackOnWhite) {
  const ReportCase& c = GetParam();
  testsupport::BoxRecorder boxes;
  // The clipboard is seeded first so the test can show that building the report leaves it
  // untouched.
  QApplication::clipboard()->setText(QStringLiteral("what the operator copied"));
  // Each chart's screen background and first series colour are recorded before the report is
  // filled, to check that none of them reach the picture and that both are restored afterwards.
  std::vector<std::pair<COLORREF, int>> colours;
  for (const Picture& p : c.pictures) {
    int series = 0;
    ASSERT_TRUE(Chart(p.chart).GetSeriesColor(0, &series));
    colours.emplace_back(Chart(p.chart).GetBkColor(), series);
  }

  ASSERT_TRUE(page->FillReport());

  for (const char* cell : c.cells) {
    const QString text = QString::fromUtf8(cell);
    // For "2,6=50.0" the part before '=' splits into column 2 and row 6. The text is everything
    // after the first '=', so any further '=' stays in the text.
    const QStringList at = text.section(u'=', 0, 0).split(u',');
    EXPECT_EQ(page->m_report.SheetGetData(at[0].toInt(), at[1].toInt()), text.section(u'=', 1)) << cell;
  }
  for (const auto& [cell, cols] : c.joined) {
    const QStringList at = QString::fromLatin1(cell).split(u',');
    // The named cell must start a span whose column count matches, e.g. a 5-column title span at
    // 4,1.
    const auto span = Sheet().SpanAt(at[0].toInt(), at[1].toInt());
    ASSERT_TRUE(span.has_value()) << cell;
    EXPECT_EQ(span->cols, cols) << cell;
  }
  for (std::size_t i = 0; i < c.pictures.size(); ++i) {
    const Picture& p = c.pictures[i];
    SCOPED_TRACE(::testing::Message() << "chart " << p.chart);
    const plat::sheet::PictureType* picture = Sheet().Picture(p.col, p.row);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->style, p.style);
    // The picture's cell must start a span of exactly its columns and rows, e.g. {1, 11, 8, 9}
    // covers columns 1 to 8 and rows 11 to 19.
    EXPECT_EQ(Sheet().SpanAt(p.col, p.row), (plat::sheet::Span{p.col, p.row, p.cols, p.rows}));
    const QImage& image = picture->image;
    // The picture keeps the chart's on-screen size in pixels.
    EXPECT_EQ(image.size(), Chart(p.chart).size());
    const QColor screenBack = ColorOf(colours[i].first), screenLine = ColorOf(static_cast<COLORREF>(colours[i].second));
    int black = 0, screen = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor px = image.pixelColor(x, y);
        // The waveform needs more black pixels than the image is wide, e.g. more than 400 on a
        // chart 400 pixels wide.
        if (px == Qt::black) ++black;
        // Any pixel exactly equal to the screen background or series colour counts, and none is
        // allowed.
        if (px == screenBack || px == screenLine) ++screen;
      }
    EXPECT_GT(black, image.width()) << "the waveform drawn in black";
    EXPECT_EQ(screen, 0) << "nothing of the screen's colours on paper";
    // The pixel at (1, 1), just inside the corner, must be white, so the background is white on
    // paper.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    // The screen's colours are back.
    int series = 0;
    // The chart's colours are read again after FillReport and compared with those recorded before
    // it.
    ASSERT_TRUE(Chart(p.chart).GetSeriesColor(0, &series));
    EXPECT_EQ(Chart(p.chart).GetBkColor(), colours[i].first);
    EXPECT_EQ(series, colours[i].second);
  }
  // The report is set to print everything.
  EXPECT_EQ(page->m_report.SheetGetPrintOptions().range, plat::sheet::kPrintAll);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("what the operator copied"));
  EXPECT_TRUE(boxes.calls.empty());
}

TEST_P(HarmonicReport, ChartWithoutAPictureIsLeftOutAndTheRestIsBuilt) {
  const ReportCase& c = GetParam();
  const Picture& gone = c.pictures.front();
  // A 0×0 chart gives no picture, yet FillReport must still succeed, leave that picture out and
  // keep the others.
  Chart(gone.chart).resize(0, 0);
  ASSERT_TRUE(page->FillReport());
  EXPECT_EQ(Sheet().Picture(gone.col, gone.row), nullptr);
  for (std::size_t i = 1; i < c.pictures.size(); ++i)
    EXPECT_NE(Sheet().Picture(c.pictures[i].col, c.pictures[i].row), nullptr) << c.pictures[i].chart;
  // The case's last cell is checked to show that building went on past the missing picture to the
  // end.
  const QString last = QString::fromUtf8(c.cells.back());
  const QStringList at = last.section(u'=', 0, 0).split(u',');
  EXPECT_EQ(page->m_report.SheetGetData(at[0].toInt(), at[1].toInt()), last.section(u'=', 1));
}

// On paper each chart fills its cells: the print holds far more ink there
// than the same report printed without the picture.
TEST_P(HarmonicReport, PrintedPageShowsTheCharts) {
  const ReportCase& c = GetParam();
  testsupport::BoxRecorder boxes;
  QTemporaryDir dir;
  // WhenShown acts on the preview dialog when it opens: it prints its grid to the PDF, then
  // presses Print and Close. The page's print button then opens it, which is button 2 on tk1617
  // and the print-report button elsewhere.
  const auto print = [&](const QString& pdf) {
    printtest::WhenShown<CPreviewDlg>([&](CPreviewDlg& d) {
      printtest::PrintToPdf(*d.Grid(), pdf);
      printtest::ClickBar(d, CPreviewDlg::kColPrint);
      printtest::ClickBar(d, CPreviewDlg::kColClose);
    });
    ASSERT_TRUE(pagetest::Click(*page, c.kind == Kind::k1617 ? 2 : sumid::IDC_PRINT_REPORT));
  };
  const QString withCharts = dir.filePath(QStringLiteral("charts.pdf"));
  print(withCharts);
  const QImage paper = printtest::PdfPageImage(withCharts);
  ASSERT_FALSE(paper.isNull());
  if (const char* shots = std::getenv("MH_RENDER_DIR"))
    paper.save(QString::fromLatin1(shots) + u'/' + QString::fromLatin1(c.name) + QStringLiteral("_paper.png"));

  // Shrinking every chart to 0×0 prints the same report with no pictures, for comparison.
  for (const Picture& p : c.pictures) Chart(p.chart).resize(0, 0);
  const QString without = dir.filePath(QStringLiteral("bare.pdf"));
  print(without);
  const QImage bare = printtest::PdfPageImage(without);
  ASSERT_FALSE(bare.isNull());

  // Rows of 14 points below the 30-point title row, under a 0.75-inch top
  // margin; columns of 63 points beside a 0.5-inch left margin.
  for (const Picture& p : c.pictures) {
    // For {1, 11, 8, 9}: x = 36 + 63 × 0 = 36 pt and y = 54 + 30 + 14 × 9 = 210 pt, with a size of
    // 504 × 126 pt. The area is then inset 2 pixels on each side.
    const QRect area(printtest::Px(36 + 63 * (p.col - 1)) + 2, printtest::Px(54 + 30 + 14 * (p.row - 2)) + 2,
                     printtest::Px(63 * p.cols) - 4, printtest::Px(14 * p.rows) - 4);
    // The extra ink in the chart's area must exceed the area's width in pixels.
    EXPECT_GT(printtest::InkDifference(paper, bare, area), area.width()) << "chart " << p.chart;
  }
  EXPECT_TRUE(boxes.calls.empty());
}

// The names double as image names, which is why the English cases carry the "_en" suffix.
INSTANTIATE_TEST_SUITE_P(
    Pages, HarmonicReport,
    ::testing::Values(
        ReportCase{"tk6503",
                   Kind::k6503,
                   3,
                   false,
                   {kOk, kWaves},
                   {"4,1=  6503数据召测", "1,2=Ua：", "2,2=220.00", "7,5=PF∑：", "8,5=0.950", "1,6=F：", "2,6=50.0",
                    "3,6=电能累积：", "5,6=累积时间：", "1,10=电压谐波曲线", "1,21=电压谐波数据  总谐波(%)： 5.0",
                    "1,22=01:100.0", "1,24=03: 5.0", "8,26=40: 0.0", "1,30=电流谐波曲线",
                    "1,41=电流谐波数据  总谐波(%)：11.2", "1,46=05:10.0", "2,43=07: 5.0"},
                   {{"4,1", 5}, {"1,10", 8}, {"1,21", 8}, {"1,30", 8}, {"1,41", 8}},
                   {{1, 11, 8, 9, sumid::IDC_VOLTAGE_CHART}, {1, 31, 8, 9, sumid::IDC_CURRENT_CHART}}},
        ReportCase{"tk6503_en",
                   Kind::k6503,
                   3,
                   true,
                   {kWaves},
                   {"4,1=  6503 call data", "3,6=Wh:", "5,6=Time_e", "1,10=Voltage harmonic chart",
                    "1,30=Current harmonic chart", "1,41=ATHD athdall(%):11.2"},
                   {},
                   {{1, 11, 8, 9, sumid::IDC_VOLTAGE_CHART}, {1, 31, 8, 9, sumid::IDC_CURRENT_CHART}}},
        ReportCase{
            "tk6393",
            Kind::k6393,
            3,
            false,
            {kOk, kWaves},
            {"3,1=  6393数据召测", "1,2=电压：", "2,2=220.0", "3,3=电压THD(%)：", "4,3=5.00", "5,5=PF下限：",
             "6,5=0.50", "1,6=电压谐波曲线", "1,18=电压谐波数据  总谐波：  5.0(%)", "3,19=03:  5.0", "5,28=50:  0.0",
             "1,29=电流谐波曲线", "1,40=电流谐波数据  总谐波： 11.2(%)", "5,41=05: 10.0", "2,42=07:  5.0"},
            {{"3,1", 5}, {"1,6", 8}, {"1,18", 8}, {"1,29", 8}, {"1,40", 8}},
            {{1, 7, 8, 11, sumid::IDC_VOLTAGE_CHART}, {1, 30, 8, 10, sumid::IDC_CURRENT_CHART}}},
        ReportCase{"tk6396",
                   Kind::k6396,
                   1,
                   false,
                   {kOk, kWaves},
                   {"3,1=  6396F电子镇流器测试仪", "1,2=电压峰值：", "2,2=311.0", "5,2=频率(kHz)：", "7,2=45.00",
                    "5,5=灯丝波峰因数：", "7,5=1.410", "1,7=启动电压波形", "7,10=最大值(V)：", "7,11=      50.0",
                    "7,13=启动时间(s)：", "7,14=      2.50", "1,18=启动阴极电流波形", "7,22=     5.000",
                    "1,40=启动灯丝电流波形", "7,47=      2.50"},
                   {{"3,1", 5}, {"5,2", 2}, {"1,7", 8}, {"7,10", 2}, {"7,13", 2}},
                   {{1, 8, 6, 10, sumid::IDC_VOLTAGE_CHART},
                    {1, 19, 6, 10, sumid::IDC_CURRENT_CHART},
                    {1, 30, 6, 10, 1183},
                    {1, 41, 6, 10, 1184}}},
        ReportCase{"tk1617",
                   Kind::k1617,
                   1,
                   false,
                   {kOk},
                   {"4,1=  RA6116电压谐波", "1,15=总谐波(单位%)：  5.0(%)", "1,16=01:100.0", "3,16=03:  5.0",
                    "5,25=50:  0.0", "1,27=谐波数据棒形图："},
                   {{"4,1", 5}, {"1,15", 8}, {"1,27", 8}},
                   {{1, 3, 8, 12, tk1617::IDC_WAVE_CHART, plat::sheet::kPictureKeepAspect},
                    {1, 28, 6, 12, tk1617::IDC_BAR_CHART}}},
        ReportCase{"tk1617_en",
                   Kind::k1617,
                   2,
                   true,
                   {kOk},
                   {"4,1=  DO6117 current", "1,15=Thdall(unit%): 11.2(%)", "5,16=05: 10.0", "1,27=Harmonic chart:"},
                   {},
                   {{1, 3, 8, 12, tk1617::IDC_WAVE_CHART, plat::sheet::kPictureKeepAspect},
                    {1, 28, 6, 12, tk1617::IDC_BAR_CHART}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
