// The print preview as the operator works it: the button bar's states while
// paging, its tips, the page set-up and the printer chosen there.

#include "print/previewdlg.h"

#include "link/appstate.h"
#include "print/printerchoice.h"
#include "print/printsetupdlg.h"
#include "print/printwaitdlg.h"
#include "tests/support/print/modal.h"
#include "tests/support/print/pdftext.h"
#include "tests/support/print/sheets.h"
#include "tests/support/common/boxrecorder.h"
#include "tests/support/locale/decimalcomma.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using printtest::ClickBar;

// Each test opens one preview over a TSpread filled to a given page count. The globals the dialog
// reads are reset before and after, so language, orientation and view set in one test cannot carry
// into the next.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetState(); }
  void TearDown() override {
    // The window goes before the object, and both go while grid, whose address the dialog holds,
    // is still alive.
    if (dlg) dlg->DestroyWindow();
    dlg.reset();
    // Drops any printer chooser a test installed, so later tests get the default one.
    SetPrinterChooser({});
    ResetState();
  }
  static void ResetState() {
    g_appState.m_bEnglish = 0;
    g_appState.m_nPrintSheet = 0;
    g_appState.m_nPrintOrientation = 0;
    g_nPreviewView = CPreviewDlg::kDefaultView;
  }

  // Fills the grid first, since the dialog is built over it; a failed Create is reported, but the
  // dialog is still returned.
  CPreviewDlg& Open(int pages) {
    printtest::FillPages(grid, pages);
    dlg = std::make_unique<CPreviewDlg>(&grid);
    EXPECT_TRUE(dlg->Create(CPreviewDlg::IDD, nullptr));
    return *dlg;
  }

  struct Button {
    bool enabled;
    QString text;
    QString picture;
    QColor textColour;
  };
  // Reads row 1 of the button bar. A cell with no button type reads as a disabled, empty button;
  // otherwise enabled means the cell is not locked.
  Button ButtonAt(int col) {
    const plat::sheet::ButtonType* b = dlg->Bar().SheetGetButtonType(col, 1);
    if (!b) return {false, {}, {}, {}};
    return {!dlg->Bar().SheetIsCellLocked(col, 1), b->text, b->picture, b->textColour};
  }

  TSpread grid;
  std::unique_ptr<CPreviewDlg> dlg;
};

// --- paging

enum Click { N = CPreviewDlg::kColNext, P = CPreviewDlg::kColPrev };

// Opens a preview with the given number of pages in a view and clicks the bar in order. It then
// checks the first page shown, both buttons and the counter text.
struct PagingCase {
  const char* name;
  int pages;
  int view;  // index of the set-up's list
  std::vector<int> clicks;
  int firstShown;
  bool nextEnabled;
  bool prevEnabled;
  const char* counter;
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class PreviewPaging : public PreviewTest, public ::testing::WithParamInterface<PagingCase> {};

// A non-default view is set both on the open dialog and in g_nPreviewView, which is where the
// set-up reads the view from, as SetUpShowsTheOptionsInForce shows.
TEST_P(PreviewPaging, BarFollowsThePagesShown) {
  const PagingCase& c = GetParam();
  Open(c.pages);
  if (c.view != CPreviewDlg::kDefaultView) {
    dlg->SetView(c.view);
    g_nPreviewView = c.view;
  }
  for (int col : c.clicks) ClickBar(*dlg, col);

  EXPECT_EQ(dlg->Preview().PvGetPageCurrent(), c.firstShown);
  Button next = ButtonAt(CPreviewDlg::kColNext);
  EXPECT_EQ(next.enabled, c.nextEnabled);
  // A button keeps its caption when disabled; only its picture turns to the DIS variant and its
  // text to grey.
  EXPECT_EQ(next.text, "下页");
  EXPECT_EQ(next.picture, c.nextEnabled ? "RIGHT" : "RIGHTDIS");
  EXPECT_EQ(next.textColour, c.nextEnabled ? QColor(0, 0, 0) : QColor(0x80, 0x80, 0x80));
  Button prev = ButtonAt(CPreviewDlg::kColPrev);
  EXPECT_EQ(prev.enabled, c.prevEnabled);
  EXPECT_EQ(prev.text, "上页");
  EXPECT_EQ(prev.picture, c.prevEnabled ? "LEFT" : "LEFTDIS");
  // The counter is plain cell data, not a button.
  EXPECT_EQ(dlg->Bar().SheetGetData(CPreviewDlg::kColPageCounter, 1), QString::fromUtf8(c.counter));
}

// View 8 moves one page per click. In view 12, with four pages to a screen, five pages open on
// page 1. Next jumps a whole screen to page 5, which leaves nothing after it, and Prev jumps back
// to page 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewPaging,
    ::testing::Values(PagingCase{"OnePageHasNowhereToGo", 1, 8, {}, 1, false, false, "页 1 / 1"},
                      PagingCase{"ThreePagesOpenOnTheFirst", 3, 8, {}, 1, true, false, "页 1 / 3"},
                      PagingCase{"NextGoesOnePage", 3, 8, {N}, 2, true, true, "页 2 / 3"},
                      PagingCase{"NextToTheLastPageDisablesNext", 3, 8, {N, N}, 3, false, true, "页 3 / 3"},
                      PagingCase{"DisabledNextChangesNothing", 3, 8, {N, N, N}, 3, false, true, "页 3 / 3"},
                      PagingCase{"PrevBackToPageOneDisablesPrev", 3, 8, {N, N, P, P}, 1, true, false, "页 1 / 3"},
                      PagingCase{"DisabledPrevChangesNothing", 3, 8, {P}, 1, true, false, "页 1 / 3"},
                      PagingCase{"FourToAScreenOpen", 5, 12, {}, 1, true, false, "页 1 / 5"},
                      PagingCase{"FourToAScreenNextShowsTheFifth", 5, 12, {N}, 5, false, true, "页 5 / 5"},
                      PagingCase{"FourToAScreenBackToTheFirst", 5, 12, {N, P}, 1, true, false, "页 1 / 5"}),
    [](const auto& info) { return std::string(info.param.name); });

// With one page Next is disabled, so its picture is RIGHTDIS in English too.
TEST_F(PreviewTest, EnglishBarReadsInEnglish) {
  g_appState.m_bEnglish = 1;
  Open(1);
  EXPECT_EQ(ButtonAt(CPreviewDlg::kColNext).text, "Next");
  EXPECT_EQ(ButtonAt(CPreviewDlg::kColNext).picture, "RIGHTDIS");
  EXPECT_EQ(ButtonAt(CPreviewDlg::kColPrev).text, "Prev");
  EXPECT_EQ(ButtonAt(CPreviewDlg::kColExport).text, "Export(Txt)");
  EXPECT_EQ(dlg->Bar().SheetGetData(CPreviewDlg::kColPageCounter, 1), "Page 1 / 1");
}

// --- tips: a button's own text, "Export" for one longer than five code page
// 936 bytes, none for a disabled button or a plain cell.

struct TipCase {
  // Copied into g_appState.m_bEnglish before the preview opens.
  int english;
  int col;
  const char* tip;  // null: no tip
};

void PrintTo(const TipCase& c, std::ostream* os) { *os << (c.english ? "English" : "Chinese") << " column " << c.col; }

class PreviewTips : public PreviewTest, public ::testing::WithParamInterface<TipCase> {};

// The request is read straight after emit, so the dialog's handler must fill it before emit
// returns; every shown tip is 40 wide.
TEST_P(PreviewTips, TipNamesTheButton) {
  g_appState.m_bEnglish = GetParam().english;
  Open(3);
  plat::sheetview::TipRequest request{GetParam().col, 1, {}, false, 0};
  emit dlg->Bar().TipRequested(&request);
  if (!GetParam().tip) {
    EXPECT_FALSE(request.show);
    return;
  }
  EXPECT_TRUE(request.show);
  EXPECT_EQ(request.text, QString::fromUtf8(GetParam().tip));
  EXPECT_EQ(request.width, 40);
}

// Prev has no tip because a three-page preview opens on page 1, where Prev is disabled; column 3
// is a plain cell. Export reads the same in both languages.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewTips,
    ::testing::Values(TipCase{0, CPreviewDlg::kColNext, "下页"}, TipCase{0, CPreviewDlg::kColPrev, nullptr},
                      TipCase{0, CPreviewDlg::kColZoom, "缩放"}, TipCase{0, CPreviewDlg::kColPrint, "打印"},
                      TipCase{0, CPreviewDlg::kColSetup, "设置"}, TipCase{0, CPreviewDlg::kColExport, "Export"},
                      TipCase{0, CPreviewDlg::kColClose, "关闭"}, TipCase{0, CPreviewDlg::kColPageCounter, nullptr},
                      TipCase{0, 3, nullptr}, TipCase{1, CPreviewDlg::kColNext, "Next"},
                      TipCase{1, CPreviewDlg::kColPrev, nullptr}, TipCase{1, CPreviewDlg::kColPrint, "Print"},
                      TipCase{1, CPreviewDlg::kColSetup, "Setup"}, TipCase{1, CPreviewDlg::kColExport, "Export"},
                      TipCase{1, CPreviewDlg::kColClose, "Close"}),
    [](const auto& info) {
      return std::string(info.param.english ? "English" : "Chinese") + "Column" + std::to_string(info.param.col);
    });

// --- set-up

void Click(plat::dlg::Dialog& d, int id) { QTest::mouseClick(d.GetDlgItem(id), Qt::LeftButton); }

// The set-up is answered before the click that opens it. Landscape goes into the grid's options
// and into g_appState. The preview is then destroyed, and the one PrintSheet opens next keeps
// landscape but gets the margins 0.5, 0.75, 0.5, 0.75 again.
TEST_F(PreviewTest, LandscapeFromSetUpHoldsForTheNextPrintWhileMarginsStartAfresh) {
  Open(2);
  printtest::WhenShown<CPrintSetupDlg>([](CPrintSetupDlg& s) {
    Click(s, CPrintSetupDlg::kIdLandscape);
    s.SetDlgItemText(CPrintSetupDlg::kIdLeft, "1.5");
    s.SetDlgItemText(CPrintSetupDlg::kIdBottom, "1");
    Click(s, plat::dlg::kIdOk);
  });
  ClickBar(*dlg, CPreviewDlg::kColSetup);
  plat::sheet::PrintOptions o = grid.SheetGetPrintOptions();
  EXPECT_EQ(o.orientation, plat::sheet::kLandscape);
  EXPECT_DOUBLE_EQ(o.left, 1.5);
  EXPECT_DOUBLE_EQ(o.bottom, 1.0);
  EXPECT_EQ(g_appState.m_nPrintOrientation, plat::sheet::kLandscape);
  dlg->DestroyWindow();

  plat::sheet::PrintOptions next;
  // Records the options the new preview starts with, then closes it so PrintSheet can go on.
  printtest::WhenShown<CPreviewDlg>([&](CPreviewDlg& d) {
    next = d.Grid()->SheetGetPrintOptions();
    ClickBar(d, CPreviewDlg::kColClose);
  });
  ASSERT_TRUE(CPrintWaitDlg::PrintSheet(grid));
  EXPECT_EQ(next.orientation, plat::sheet::kLandscape);
  EXPECT_DOUBLE_EQ(next.left, 0.5);
  EXPECT_DOUBLE_EQ(next.top, 0.75);
  EXPECT_DOUBLE_EQ(next.right, 0.5);
  EXPECT_DOUBLE_EQ(next.bottom, 0.75);
}

// The set-up's fields come from the grid's options and from g_nPreviewView; Cancel must leave the
// options as they were.
TEST_F(PreviewTest, SetUpShowsTheOptionsInForce) {
  Open(2);
  plat::sheet::PrintOptions o = grid.SheetGetPrintOptions();
  o.left = 0.123456;
  o.orientation = plat::sheet::kLandscape;
  grid.SheetSetPrintOptions(o);
  g_nPreviewView = 12;
  QString left, from;
  bool landscape = false, all = false;
  int view = -1;
  printtest::WhenShown<CPrintSetupDlg>([&](CPrintSetupDlg& s) {
    left = s.GetDlgItemText(CPrintSetupDlg::kIdLeft);
    from = s.GetDlgItemText(CPrintSetupDlg::kIdFrom);
    landscape = s.IsDlgButtonChecked(CPrintSetupDlg::kIdLandscape);
    all = s.IsDlgButtonChecked(CPrintSetupDlg::kIdAll);
    view = s.DlgItem<QComboBox>(CPrintSetupDlg::kIdView)->currentIndex();
    Click(s, plat::dlg::kIdCancel);
  });
  ClickBar(*dlg, CPreviewDlg::kColSetup);
  // 0.123456 is shown rounded to four decimals: 0.1235.
  EXPECT_EQ(left, "0.1235");
  EXPECT_EQ(from, "1");
  EXPECT_TRUE(landscape);
  EXPECT_TRUE(all);
  EXPECT_EQ(view, 12);
  EXPECT_DOUBLE_EQ(grid.SheetGetPrintOptions().left, 0.123456) << "Cancel keeps the options";
}

// Edits as typed -> what the sheet's print options become. A margin of -1
// stands for the widest one that still leaves an inch of paper.
struct EditCase {
  const char* name;
  const char* left;
  const char* top;
  const char* right;
  const char* bottom;
  // Clicks the page-range radio button before From and To are typed.
  bool range;
  const char* from;
  const char* to;
  double wantLeft, wantTop, wantRight, wantBottom;
  int wantRange, wantFrom, wantTo;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class PreviewSetUpEdits : public PreviewTest, public ::testing::WithParamInterface<EditCase> {};

// Types every edit, presses OK, then compares the grid's options; a wanted value of -1 is turned
// into the widest margin for that side of the paper.
TEST_P(PreviewSetUpEdits, EditsAreReadThenClamped) {
  const EditCase& c = GetParam();
  Open(4);
  printtest::WhenShown<CPrintSetupDlg>([&](CPrintSetupDlg& s) {
    s.SetDlgItemText(CPrintSetupDlg::kIdLeft, c.left);
    s.SetDlgItemText(CPrintSetupDlg::kIdTop, c.top);
    s.SetDlgItemText(CPrintSetupDlg::kIdRight, c.right);
    s.SetDlgItemText(CPrintSetupDlg::kIdBottom, c.bottom);
    if (c.range) Click(s, CPrintSetupDlg::kIdRange);
    s.SetDlgItemText(CPrintSetupDlg::kIdFrom, c.from);
    s.SetDlgItemText(CPrintSetupDlg::kIdTo, c.to);
    Click(s, plat::dlg::kIdOk);
  });
  ClickBar(*dlg, CPreviewDlg::kColSetup);

  // Paper() is in points, 72 to the inch. For a side 8.5 inches long, want(-1, 8.5) gives (8.5 -
  // 1) / 2 = 3.75 for each of its two margins, leaving one inch.
  const QSizeF paper = grid.Paper() / 72.0;  // portrait, inches
  auto want = [](double v, double side) { return v >= 0 ? v : (side - 1.0) / 2; };
  plat::sheet::PrintOptions o = grid.SheetGetPrintOptions();
  EXPECT_NEAR(o.left, want(c.wantLeft, paper.width()), 1e-9);
  EXPECT_NEAR(o.top, want(c.wantTop, paper.height()), 1e-9);
  EXPECT_NEAR(o.right, want(c.wantRight, paper.width()), 1e-9);
  EXPECT_NEAR(o.bottom, want(c.wantBottom, paper.height()), 1e-9);
  EXPECT_EQ(o.range, c.wantRange);
  EXPECT_EQ(o.from, c.wantFrom);
  EXPECT_EQ(o.to, c.wantTo);
  // The pages still break: a margin never eats the paper.
  EXPECT_GE(grid.SheetGetPrintPageCount(), 1);
}

// Only nine characters count: "1.23456789" reads as "1.2345678" and "0.750000001" as "0.7500000",
// so 0.75. A To of 3 after a From of 5 becomes 5. 2.9 and 3.7 give pages 2 and 3, and an empty
// From and To give 1 and 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewSetUpEdits,
    ::testing::Values(EditCase{"Typed", "1", "0.5", "1.25", "2", true, "2", "3", 1, 0.5, 1.25, 2,
                               plat::sheet::kPrintPages, 2, 3},
                      EditCase{"EmptyAndTextReadAsZero", "", "abc", " ", "x1", true, "", "", 0, 0, 0, 0,
                               plat::sheet::kPrintPages, 1, 1},
                      EditCase{"NegativeBecomesZero", "-1", "-0.5", "-3", "-9", false, "1", "1", 0, 0, 0, 0,
                               plat::sheet::kPrintAll, 1, 1},
                      EditCase{"WiderThanThePaper", "100", "1e9", "99999", "99", false, "1", "1", -1, -1, -1, -1,
                               plat::sheet::kPrintAll, 1, 1},
                      EditCase{"OnlyNineCharactersCount", "1.23456789", "0.750000001", "0.5", "0.75", false, "1", "1",
                               1.2345678, 0.75, 0.5, 0.75, plat::sheet::kPrintAll, 1, 1},
                      EditCase{"ToBeforeFromBecomesFrom", "0.5", "0.75", "0.5", "0.75", true, "5", "3", 0.5, 0.75, 0.5,
                               0.75, plat::sheet::kPrintPages, 5, 5},
                      EditCase{"FromZeroBecomesOne", "0.5", "0.75", "0.5", "0.75", true, "0", "4", 0.5, 0.75, 0.5, 0.75,
                               plat::sheet::kPrintPages, 1, 4},
                      EditCase{"PagesTakeTheirWholeParts", "0.5", "0.75", "0.5", "0.75", true, "2.9", "3.7", 0.5, 0.75,
                               0.5, 0.75, plat::sheet::kPrintPages, 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// On a desktop whose numbers have a decimal comma the margins shown are
// still read back as they stand: OK alone changes no margin.
TEST_F(PreviewTest, SetUpKeepsTheMarginsOnADecimalCommaDesktop) {
  // Skipped where the machine lacks the locale. The top edit shows 0.75 with a point, and OK alone
  // leaves all four margins as they were; a typed 1.25 is then read as one and a quarter.
  testsupport::DecimalCommaLocale german;
  if (!german.Active()) GTEST_SKIP() << "no German locale on this machine";
  Open(2);
  QString shown;
  printtest::WhenShown<CPrintSetupDlg>([&](CPrintSetupDlg& s) {
    shown = s.GetDlgItemText(CPrintSetupDlg::kIdTop);
    Click(s, plat::dlg::kIdOk);
  });
  ClickBar(*dlg, CPreviewDlg::kColSetup);
  EXPECT_EQ(shown, "0.75");
  plat::sheet::PrintOptions o = grid.SheetGetPrintOptions();
  EXPECT_DOUBLE_EQ(o.left, 0.5);
  EXPECT_DOUBLE_EQ(o.top, 0.75);
  EXPECT_DOUBLE_EQ(o.right, 0.5);
  EXPECT_DOUBLE_EQ(o.bottom, 0.75);

  printtest::WhenShown<CPrintSetupDlg>([](CPrintSetupDlg& s) {
    s.SetDlgItemText(CPrintSetupDlg::kIdLeft, "1.25");
    Click(s, plat::dlg::kIdOk);
  });
  ClickBar(*dlg, CPreviewDlg::kColSetup);
  EXPECT_DOUBLE_EQ(grid.SheetGetPrintOptions().left, 1.25);
}

// Index 13 of the set-up's list gives six pages to a screen.
TEST_F(PreviewTest, SetUpViewChangesThePagesPerScreen) {
  Open(5);
  printtest::WhenShown<CPrintSetupDlg>([](CPrintSetupDlg& s) {
    auto* views = s.DlgItem<QComboBox>(CPrintSetupDlg::kIdView);
    views->setCurrentIndex(13);
    Click(s, plat::dlg::kIdOk);
  });
  ClickBar(*dlg, CPreviewDlg::kColSetup);
  EXPECT_EQ(g_nPreviewView, 13);
  EXPECT_EQ(dlg->Preview().PvGetPagesPerScreen(), 6);
  // Five pages fit on one screen of six: Next has nothing left to show.
  EXPECT_FALSE(ButtonAt(CPreviewDlg::kColNext).enabled);
}

// The chooser sets Letter paper before handing the printer on to the PDF chooser, so the
// printout's page size shows which printer was used: Letter is 612 x 792 points. The set-up asks
// once; Print then uses that printer without asking again.
TEST_F(PreviewTest, PrinterChosenInSetUpPrintsTheRestOfThePreview) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("chosen.pdf");
  int asked = 0;
  SetPrinterChooser([&](QPrinter& printer, QWidget* parent) {
    printer.setPageSize(QPageSize(QPageSize::Letter));
    return printtest::ChoosePdf(pdf, true, &asked)(printer, parent);
  });
  Open(2);
  printtest::WhenShown<CPrintSetupDlg>([](CPrintSetupDlg& s) {
    Click(s, CPrintSetupDlg::kIdPrinter);
    Click(s, plat::dlg::kIdOk);
  });
  ClickBar(*dlg, CPreviewDlg::kColSetup);
  EXPECT_EQ(asked, 1);
  ClickBar(*dlg, CPreviewDlg::kColPrint);
  EXPECT_EQ(asked, 1) << "printing asks for no printer";
  EXPECT_EQ(printtest::PdfPages(pdf), 2);
  EXPECT_TRUE(printtest::PdfInfoField(pdf, "Page size").startsWith("612 x 792")) << "the chosen printer's paper";
}

// No printer installed and none chosen: Print asks for one, and the
// toolkit's print to a PDF file is among them.
struct NoPrinterCase {
  const char* name;
  bool accept;
  int pages;  // -1: nothing printed
};

void PrintTo(const NoPrinterCase& c, std::ostream* os) { *os << c.name; }

class PreviewNoPrinter : public PreviewTest, public ::testing::WithParamInterface<NoPrinterCase> {};

// Clearing the printer name makes Print ask the chooser. Whether the choice is taken or cancelled,
// no message box appears; when it is taken, a second Print reuses the chosen file.
TEST_P(PreviewNoPrinter, PrintAsksWhereToPrint) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("report.pdf");
  int asked = 0;
  SetPrinterChooser(printtest::ChoosePdf(pdf, GetParam().accept, &asked));
  Open(2);
  grid.Printer().setPrinterName(QString());  // as on a machine without printers
  testsupport::BoxRecorder boxes;
  ClickBar(*dlg, CPreviewDlg::kColPrint);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(boxes.calls.empty()) << "a cancelled choice is no failure to report";
  EXPECT_EQ(printtest::PdfPages(pdf), GetParam().pages);
  if (GetParam().accept) {
    ClickBar(*dlg, CPreviewDlg::kColPrint);
    EXPECT_EQ(asked, 1) << "the file chosen stays the printer of this preview";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewNoPrinter,
                         ::testing::Values(NoPrinterCase{"PdfFileChosen", true, 2},
                                           NoPrinterCase{"Cancelled", false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the chooser cleared, the default one shows a QPrintDialog; rejecting it makes ChoosePrinter
// return false.
TEST(PrinterDialog, OffersPrintingToAFile) {
  SetPrinterChooser({});
  bool toFile = false, pageRange = true;
  printtest::WhenShown<QPrintDialog>([&](QPrintDialog& d) {
    toFile = d.testOption(QAbstractPrintDialog::PrintToFile);
    pageRange = d.testOption(QAbstractPrintDialog::PrintPageRange);
    d.reject();
  });
  QPrinter printer;
  EXPECT_FALSE(ChoosePrinter(printer, nullptr));
  EXPECT_TRUE(toFile) << "without it a machine with no printer cannot print at all";
  EXPECT_FALSE(pageRange);
}

// The target lies in a folder that does not exist, so the print fails and exactly one message box
// reports it.
TEST_F(PreviewTest, PrintThatFailsIsReported) {
  QTemporaryDir dir;
  Open(2);
  printtest::PrintToPdf(grid, dir.filePath("no-such-folder/out.pdf"));
  testsupport::BoxRecorder boxes;
  ClickBar(*dlg, CPreviewDlg::kColPrint);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), "打印失败！");
}

// Events are processed so the layout is in place before the geometries are read. The bar takes the
// top 30 pixels. The preview starts below it and is 50 pixels shorter than the dialog, so a dialog
// 600 high gives a preview from 30 to 580, leaving 20 below.
TEST_F(PreviewTest, PreviewFillsTheScreenBelowItsBar) {
  Open(3);
  QCoreApplication::processEvents();
  const QRect area = dlg->rect();
  EXPECT_EQ(dlg->GetDlgItem(CPreviewDlg::kIdBar)->geometry(), QRect(0, 0, area.width(), 30));
  EXPECT_EQ(dlg->GetDlgItem(CPreviewDlg::kIdPreview)->geometry(), QRect(0, 30, area.width(), area.height() - 50));
  QImage shot = dlg->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // Where to look at it: MH_PREVIEW_SHOT=<file.png>.
  if (QString file = qEnvironmentVariable("MH_PREVIEW_SHOT"); !file.isEmpty()) shot.save(file);
}

}  // namespace
