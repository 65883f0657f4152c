// The three-phase poll pages' reports: which caption and value lands in
// which cell for each model and ticked item, the save dialog they ask, and
// the sheet on paper through the print path.

#include "pages/sum/sumids.h"
#include "pages/sum/tk6502.h"
#include "pages/sum/tk6505.h"
#include "print/filechoice.h"
#include "print/previewdlg.h"
#include "tests/support/pages/pagehost.h"
#include "tests/support/print/modal.h"
#include "tests/support/print/pdftext.h"
#include "tests/support/print/sheets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace {

using pagetest::Host;
using namespace sumid::poll3;

// The cells of rows 1 to 8 that hold text, as "col,row=text".
QStringList Cells(const TSpread& s) {
  // Like the single-phase version, but over rows 1 to 8 for the extra rows of the full three-phase
  // reports. The output is in row-major order and empty cells are skipped.
  QStringList out;
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 8; ++c)
      if (!s.SheetGetData(c, r).isEmpty()) out << QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(s.SheetGetData(c, r));
  return out;
}

// Rows 2 to 5 of the four-quantity reports: caption and value of U, I, P
// and PF of one group per row.
QStringList GroupRows(const QStringList& captions, const QStringList& values) {
  // Group g (0 to 3) fills row 2+g, and quantity q (0 to 3) puts its caption in column 1+2q and
  // its value in column 2+2q. For g=1, q=2 this gives "5,3=B相功率: " and "6,3=1029", from index
  // 4*1+2=6 of both lists.
  QStringList out;
  for (int g = 0; g < 4; ++g)
    for (int q = 0; q < 4; ++q) {
      out << QStringLiteral("%1,%2=%3").arg(1 + 2 * q).arg(2 + g).arg(captions[4 * g + q]);
      out << QStringLiteral("%1,%2=%3").arg(2 + 2 * q).arg(2 + g).arg(values[4 * g + q]);
    }
  return out;
}

// Compared exactly, so the uneven trailing spaces, such as those after "A相 PF :", must match the
// page's captions character for character.
const QStringList kCaptions{
    "A相电压: ", "A相电流: ", "A相功率: ", "A相 PF :   ", "B相电压: ", "B相电流: ", "B相功率: ", "B相 PF : ",
    "C相电压: ", "C相电流: ", "C相功率: ", "C相 PF : ",   "Σ电压:",    "Σ电流:",    "Σ功率:",    "Σ PF :"};
const QStringList kEnglishCaptions{
    "Ua:", "Ia:", "Pa:", "PFa:", "Ub:", "Ib:", "Pb:", "PFb:", "Uc:", "Ic:", "Pc:", "PFc:", "ΣU:", "ΣI:", "ΣP:", "ΣPF:"};
// The two value lists differ only in the voltages: two decimals on template 6502 and three
// decimals on templates 199 and 200, for example "220.0" against "220.00".
const QStringList kTenths{"220.0", "5.00", "1045", "0.950", "221.0", "4.90",  "1029",  "0.950",
                          "219.0", "5.10", "1061", "0.950", "220.0", "15.00", "3.14K", "0.950"};
const QStringList kHundredths{"220.00", "5.00", "1045", "0.950", "221.00", "4.90",  "1029",  "0.950",
                              "219.00", "5.10", "1061", "0.950", "220.00", "15.00", "3.14K", "0.950"};

// ticked holds item ids clicked before the poll. cells holds the complete expected report in Cells
// order, so any extra or missing cell fails the case.
struct ReportCase {
  const char* name;
  int templ;
  int type;
  const char* title;
  bool english;
  std::vector<int> ticked;
  QStringList cells;
  friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
};

class ThreePhaseReport : public ::testing::TestWithParam<ReportCase> {
 protected:
  void SetUp() override {
    CEditEx::SetBeep([] {});
    pagetest::CopyReportTemplate();
    ASSERT_TRUE(line.started);
  }
  void TearDown() override {
    page.reset();
    SetFileChooser({});
    CEditEx::SetBeep({});
  }
  // The page of the case after a good poll of the simulator's readings.
  void Poll(const ReportCase& c) {
    pagetest::ResetState(QString::fromUtf8(c.title), c.type, c.english);
    line.proto.SetProfile(1, instsim::Profile::ThreePhaseOfType(c.type));
    language = std::make_unique<pagetest::Language>(c.english);
    host = std::make_unique<Host>();
    if (c.templ == 199 || c.templ == 200)
      page = pagetest::MakePage<tk6505>(*host, c.templ);
    else
      page = pagetest::MakePage<tk6502>(*host, c.templ);
    // Streaming the id names the item whose click failed.
    for (int id : c.ticked) ASSERT_TRUE(pagetest::Click(*page, id)) << id;
    ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
    ASSERT_TRUE(pagetest::WaitFor([&] { return page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
    ASSERT_FALSE(page->GetDlgItemText(kValues[0]).isEmpty());
  }

  pagetest::Line line;
  std::unique_ptr<pagetest::Language> language;
  std::unique_ptr<Host> host;
  std::unique_ptr<CPollPage> page;
};

// FillReport's result is asserted before the sheet is read. Comparing whole lists checks order and
// absence as well as content.
TEST_P(ThreePhaseReport, EachCaptionAndValueLandsInItsCell) {
  const ReportCase& c = GetParam();
  testsupport::BoxRecorder boxes;
  Poll(c);
  ASSERT_TRUE(page->FillReport());
  EXPECT_EQ(Cells(page->m_report), c.cells);
  EXPECT_EQ(page->m_report.SheetGetPrintOptions().range, plat::sheet::kPrintAll);
  EXPECT_TRUE(boxes.calls.empty());
}

// Joins the lists in the order given.
QStringList Concat(std::initializer_list<QStringList> parts) {
  QStringList out;
  for (const QStringList& p : parts) out << p;
  return out;
}

// Template 189 puts three caption and value pairs on each row, in columns 1/2, 4/5 and 7/8, with
// no PF. Templates 6502 and 199/200 use the four-quantity layout of GroupRows, with the frequency
// and items from row 6 on.
INSTANTIATE_TEST_SUITE_P(
    Pages, ThreePhaseReport,
    ::testing::Values(
        ReportCase{"ShortFormOf6501SpreadsThreePairs",
                   189,
                   1,
                   "6501",
                   false,
                   {},
                   {"4,1=  6501数据召测", "1,2=A相电压: ", "2,2=220.00",    "4,2=A相电流: ", "5,2=5.00",
                    "7,2=A相功率: ",      "8,2=1045",      "1,3=B相电压: ", "2,3=221.00",    "4,3=B相电流: ",
                    "5,3=4.90",           "7,3=B相功率: ", "8,3=1029",      "1,4=C相电压: ", "2,4=219.00",
                    "4,4=C相电流: ",      "5,4=5.10",      "7,4=C相功率: ", "8,4=1061",      "1,5=Σ电压:",
                    "2,5=220.00",         "4,5=Σ电流:",    "5,5=15.00",     "7,5=Σ功率:",    "8,5=3.14K"}},
        ReportCase{"FullFormOf6502",
                   6502,
                   2,
                   "6502",
                   false,
                   {},
                   Concat({{"4,1=  6502数据召测"}, GroupRows(kCaptions, kTenths), {"1,6=ΣFreq:", "2,6=50.0"}})},
        ReportCase{"FullFormOfR401InEnglish",
                   6502,
                   9,
                   "R401",
                   true,
                   {},
                   Concat({{"4,1=  R401 call data"}, GroupRows(kEnglishCaptions, kTenths), {"1,6=ΣF:", "2,6=50.0"}})},
        // The energy's cells are written whether or not it was ticked; the
        // other items only when ticked.
        ReportCase{"ItemsOf6505NotAllTicked",
                   199,
                   5,
                   "6505",
                   false,
                   {IDC_LINE_ITEM, IDC_PT_ITEM},
                   Concat({{"4,1=  6505数据召测"},
                           GroupRows(kCaptions, kHundredths),
                           {"1,6=ΣHz  :", "2,6=50.0", "3,6=电能累积：", "5,6=累积时间：", "1,7=线制：", "2,7=3Ф4",
                            "3,7=PT：", "4,7=1.0"}})},
        ReportCase{"EveryItemOf6505InEnglish",
                   199,
                   6,
                   "6510",
                   true,
                   {IDC_ENERGY_ITEM, IDC_LINE_ITEM, IDC_PT_ITEM, IDC_CT_ITEM, IDC_SET_TIME_ITEM},
                   Concat({{"4,1=  6510 call data"},
                           GroupRows(kEnglishCaptions, kHundredths),
                           {"1,6=ΣHz:", "2,6=50.0", "3,6=Wh:", "4,6=12.500", "5,6=Time_e:", "6,6=1:30: 0s", "1,7=Line:",
                            "2,7=3Ф4", "3,7=PT：", "4,7=1.0", "5,7=CT：", "6,7=1.0", "1,8=Set time:", "2,8=0:0: 0s"}})},
        // The switch state has no cell.
        ReportCase{"SwitchOfKmd733HasNoCell",
                   200,
                   4,
                   "KMD733",
                   false,
                   {IDC_SWITCH_ITEM},
                   Concat({{"4,1=  KMD733数据召测"},
                           GroupRows(kCaptions, kHundredths),
                           {"1,6=ΣFreq:", "2,6=50.0", "3,6=电能累积：", "5,6=累积时间："}})}),
    [](const auto& info) { return std::string(info.param.name); });

// Save asks for a ".tb7" name with the pages' own filter; Print puts the
// sheet on paper through the preview.
TEST_P(ThreePhaseReport, SaveAsksForATb7AndPrintPutsTheSheetOnPaper) {
  // The same flow as the single-phase save, except that these pages' filter reads "TB7" in
  // capitals. The success text follows the case's language.
  const ReportCase& c = GetParam();
  testsupport::BoxRecorder boxes;
  Poll(c);
  const QString path = QDir::current().filePath(QStringLiteral("report.tb7"));
  QFile::remove(path);
  FileDialogCall asked;
  SetFileChooser([&](const FileDialogCall& call, QWidget*) -> std::optional<QString> {
    asked = call;
    return path;
  });
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::ID_SAVE));
  EXPECT_EQ(asked.filter, QStringLiteral("TB7(*.tb7)|*.tb7||"));
  EXPECT_EQ(asked.defaultExt, QStringLiteral("tb7"));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), c.english ? QStringLiteral("Save data,Success!") : QStringLiteral("保存数据成功！"));
  EXPECT_TRUE(QFile::exists(path));

  const QString pdf = QDir::current().filePath(QStringLiteral("report.pdf"));
  QFile::remove(pdf);
  // The handler first writes the preview's grid to a PDF and then clicks the preview bar's Print
  // and Close columns, so the dialog ends through its own bar.
  printtest::WhenShown<CPreviewDlg>([&](CPreviewDlg& d) {
    printtest::PrintToPdf(*d.Grid(), pdf);
    printtest::ClickBar(d, CPreviewDlg::kColPrint);
    printtest::ClickBar(d, CPreviewDlg::kColClose);
  });
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::ID_PRINT));
  // The whole report must fit on a single page.
  ASSERT_EQ(printtest::PdfPages(pdf), 1);
  // The text layer spaces the words its own way.
  auto squeezed = [](QString t) { return t.remove(u' '); };
  const QString text = squeezed(printtest::PdfText(pdf));
  for (const QString& cell : c.cells) {
    // The part after the first '=' is the cell's text. Spaces are stripped on both sides, so "A相
    // PF :   " is looked for as "A相PF:".
    const QString value = squeezed(cell.section(u'=', 1));
    EXPECT_TRUE(text.contains(value)) << value.toStdString() << " is not on the paper";
  }
  // Kept for a look at the paper.
  if (const char* dir = std::getenv("MH_RENDER_DIR"))
    QFile::copy(pdf, QString::fromLatin1(dir) + u'/' + QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
}

}  // namespace
