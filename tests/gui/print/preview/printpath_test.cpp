// The whole print path: a sheet saved as "tk", the wait dialog, the preview,
// and what reaches the paper and the exported text.

#include "print/printwaitdlg.h"

#include "link/appstate.h"
#include "print/filechoice.h"
#include "print/previewdlg.h"
#include "tests/support/print/modal.h"
#include "tests/support/print/pdftext.h"
#include "tests/support/print/sheets.h"
#include "tests/support/common/boxrecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using printtest::ClickBar;

// Fixture for the whole print path: each test starts with the language, print-sheet and
// orientation flags zeroed and with nothing on disk under the name the wait dialog saves to and
// reloads.
class PrintPathTest : public ::testing::Test {
 protected:
  // QFile::remove deletes only a file, so the folder left by the failed-save test needs
  // removeRecursively as well; without both, one test's leftover would change how the next one
  // loads.
  void SetUp() override {
    Reset();
    QFile::remove(CPrintWaitDlg::kPrintFile);
    QDir(CPrintWaitDlg::kPrintFile).removeRecursively();
  }
  // The choosers installed by the tests capture locals by reference, so clearing the chooser here
  // keeps a later file dialog from calling into a finished test.
  void TearDown() override {
    SetFileChooser({});
    Reset();
  }
  // These are process-wide settings, and the print path itself writes m_nPrintSheet (the tests
  // expect 1 afterwards), so every case puts them back to 0.
  static void Reset() {
    g_appState.m_bEnglish = 0;
    g_appState.m_nPrintSheet = 0;
    g_appState.m_nPrintOrientation = 0;
  }
  // Holds the pdf and txt outputs; it is removed with the fixture, so output paths never collide
  // between tests.
  QTemporaryDir dir;
};

// Two filled pages go through PrintSheet; the preview callback runs while the modal preview is
// open, so PrintSheet only returns after Close has been pressed there.
TEST_F(PrintPathTest, TwoPageSheetPrintsTwoPagesWithItsTexts) {
  TSpread sheet;
  printtest::FillPages(sheet, 2, QStringLiteral("Cell"));
  sheet.SheetSetData(2, 2, QStringLiteral("Reading 220.5"));
  const QString pdf = dir.filePath("report.pdf");
  // Written inside the callback and read after PrintSheet returns, which is why it is captured by
  // reference.
  int counterPages = 0;
  // Order matters: PrintToPdf has to come before the Print button so the grid's output goes to the
  // pdf; Close then ends the modal loop.
  printtest::WhenShown<CPreviewDlg>([&](CPreviewDlg& d) {
    counterPages = d.Preview().PvGetPageCount();
    printtest::PrintToPdf(*d.Grid(), pdf);
    ClickBar(d, CPreviewDlg::kColPrint);
    ClickBar(d, CPreviewDlg::kColClose);
  });
  // Records message boxes instead of showing them; a clean print must raise none.
  testsupport::BoxRecorder boxes;
  // ASSERT because every later check reads the pdf that only a completed print leaves behind.
  ASSERT_TRUE(CPrintWaitDlg::PrintSheet(sheet));
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(counterPages, 2);

  ASSERT_EQ(printtest::PdfPages(pdf), 2);
  EXPECT_EQ(printtest::PdfInfoField(pdf, "Title"), "tk");
  // PdfText separates pages with form feeds, so index 0 is page one; the ASSERT_GE guards the
  // indexing below.
  const QStringList pages = printtest::PdfText(pdf).split(u'\f');
  ASSERT_GE(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains("Cell-1")) << pages[0].toStdString();
  EXPECT_TRUE(pages[1].contains("Cell-2")) << pages[1].toStdString();
  EXPECT_TRUE(pages[1].contains("Reading 220.5")) << pages[1].toStdString();
  EXPECT_EQ(g_appState.m_nPrintSheet, 1) << "a closed preview leaves sheet 1 to print";
}

// "tk" that cannot be loaded is never previewed: the operator is told instead.
struct BadFileCase {
  // Case name, also used as the generated test name.
  const char* name;
  const char* content;  // null: no file at all
  // Value put into m_bEnglish before the dialog runs.
  int english;
  // Exact text expected in the one message box, as UTF-8.
  const char* message;
};

// gtest calls this to print a parameter in failure output; only the name is shown.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class PrintPathBadFile : public PrintPathTest, public ::testing::WithParamInterface<BadFileCase> {};

// When content is given it is written as the print file, so loading fails on parsing and not on a
// missing file; SetUp has already removed any file of that name.
TEST_P(PrintPathBadFile, WaitDialogReportsInsteadOfPreviewing) {
  g_appState.m_bEnglish = GetParam().english;
  if (GetParam().content) {
    QFile f(CPrintWaitDlg::kPrintFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().content);
  }
  // Fails the test if a preview opens at all, because a failed load must go straight to the
  // message box.
  printtest::NeverShown<CPreviewDlg> noPreview;
  testsupport::BoxRecorder boxes;
  // DoModal is called directly, without PrintSheet, so nothing is saved first and the load sees
  // exactly what this test left on disk.
  CPrintWaitDlg().DoModal();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QString::fromUtf8(GetParam().message));
}

// The name lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(Cases, PrintPathBadFile,
                         ::testing::Values(BadFileCase{"Missing", nullptr, 0, "打印数据准备失败！"},
                                           BadFileCase{"Corrupt", "<workbook version=", 0, "打印数据准备失败！"},
                                           BadFileCase{"MissingEnglish", nullptr, 1, "Print data not ready!"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A non-empty folder created under the save name blocks the save. TearDown leaves the folder
// behind, and the next SetUp removes it.
TEST_F(PrintPathTest, FailedSaveOfTkLeavesTheOldOneUnpreviewed) {
  // A folder in the way makes the save fail.
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("tk/old")));
  TSpread sheet;
  printtest::FillPages(sheet, 1);
  // PrintSheet must return false before the wait dialog is ever shown.
  printtest::NeverShown<CPrintWaitDlg> noWait;
  testsupport::BoxRecorder boxes;
  EXPECT_FALSE(CPrintWaitDlg::PrintSheet(sheet));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), "打印数据准备失败！");
}

// The sheet shown, printed and exported is one and the same: m_nPrintSheet
// when it names a sheet (below 1 counting as 1), else the sheet "tk" was
// saved showing.
struct SheetCase {
  // Value put into m_nPrintSheet before printing.
  int printSheet;
  // Sheet made active when the workbook is saved.
  int savedShowing;
  // Sheet the preview, the paper and the export are all expected to show.
  int shown;
};

// Prints both inputs so a failing case can be identified.
void PrintTo(const SheetCase& c, std::ostream* os) {
  *os << "m_nPrintSheet " << c.printSheet << ", saved showing " << c.savedShowing;
}

class PrintPathSheet : public PrintPathTest, public ::testing::WithParamInterface<SheetCase> {};

// One workbook of three sheets, each labelled "sheet-N", goes through preview, print to pdf and
// text export; all three must name the same sheet.
TEST_P(PrintPathSheet, PreviewPrintAndExportAgreeOnTheSheet) {
  const SheetCase& c = GetParam();
  TSpread book;
  printtest::FillSheets(book, 3);
  book.SheetSetActiveSheet(c.savedShowing);
  g_appState.m_nPrintSheet = c.printSheet;
  const QString pdf = dir.filePath("sheet.pdf");
  const QString txt = dir.filePath("sheet.txt");
  // Export asks for a save dialog (open false) with this filter and default extension, and the
  // chooser answers with the txt path without showing anything.
  SetFileChooser([&](const FileDialogCall& call, QWidget*) -> std::optional<QString> {
    EXPECT_FALSE(call.open);
    EXPECT_EQ(call.filter, "TXT(*.txt)|*.txt||");
    EXPECT_EQ(call.defaultExt, "Txt");
    return txt;
  });
  int shown = 0;
  // Print comes before Export so that both run in the same preview session. The active sheet of
  // the preview's grid is taken as the sheet shown.
  printtest::WhenShown<CPreviewDlg>([&](CPreviewDlg& d) {
    shown = d.Grid()->SheetGetActiveSheet();
    printtest::PrintToPdf(*d.Grid(), pdf);
    ClickBar(d, CPreviewDlg::kColPrint);
    ClickBar(d, CPreviewDlg::kColExport);
    ClickBar(d, CPreviewDlg::kColClose);
  });
  testsupport::BoxRecorder boxes;
  ASSERT_TRUE(CPrintWaitDlg::PrintSheet(book));

  // For example, case {2, 1, 2} expects "sheet-2" on screen, on paper and at the start of the txt.
  const QString want = QStringLiteral("sheet-%1").arg(c.shown);
  EXPECT_EQ(shown, c.shown);
  const QString printed = printtest::PdfText(pdf);
  EXPECT_TRUE(printed.contains(want)) << printed.toStdString();
  // Exactly one label means one sheet was printed and not the whole workbook.
  EXPECT_EQ(printed.count(QStringLiteral("sheet-")), 1) << printed.toStdString();
  QFile exported(txt);
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
  // The export is compared as bytes, so the label is converted to Latin-1 first.
  EXPECT_TRUE(exported.readAll().startsWith(want.toLatin1()));
  // The only box in a successful run is the export's confirmation; printing itself reports
  // nothing.
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), "保存数据完成！");
  // Whatever value it started with, the print path leaves m_nPrintSheet at 1.
  EXPECT_EQ(g_appState.m_nPrintSheet, 1);
}

// Traced against the rule above: {0,3,1} and {-4,2,1} treat values below 1 as 1; {9,2,2} names no
// sheet of three, so the saved sheet 2 is used; {2,1,2} overrides the saved sheet.
INSTANTIATE_TEST_SUITE_P(Cases, PrintPathSheet,
                         ::testing::Values(SheetCase{0, 1, 1}, SheetCase{0, 3, 1}, SheetCase{1, 2, 1},
                                           SheetCase{2, 1, 2}, SheetCase{3, 3, 3}, SheetCase{-4, 2, 1},
                                           SheetCase{9, 2, 2}),
                         [](const auto& info) {
                           // Adding 10 keeps the number non-negative, because gtest names cannot
                           // hold a minus sign: -4 gives "PrintSheet6Saved2" and 0 gives
                           // "PrintSheet10Saved1".
                           return "PrintSheet" + std::to_string(info.param.printSheet + 10) + "Saved" +
                                  std::to_string(info.param.savedShowing);
                         });

// Export: success is said only after a real success.
struct ExportCase {
  const char* name;
  // When true, the chooser returns nullopt, as if Cancel were pressed.
  bool cancel;
  // When false, the path points into a folder that does not exist, so writing the file fails.
  bool writable;
  int english;
  const char* message;  // null: no box
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class PrintPathExport : public PrintPathTest, public ::testing::WithParamInterface<ExportCase> {};

// Export and Close only, with no Print; the message box is the only report of the export's result.
TEST_P(PrintPathExport, ExportSaysWhatHappened) {
  const ExportCase& c = GetParam();
  g_appState.m_bEnglish = c.english;
  TSpread sheet;
  printtest::FillPages(sheet, 1);
  const QString txt = c.writable ? dir.filePath("out.txt") : dir.filePath("no-such-folder/out.txt");
  SetFileChooser([&](const FileDialogCall&, QWidget*) -> std::optional<QString> {
    if (c.cancel) return std::nullopt;
    return txt;
  });
  printtest::WhenShown<CPreviewDlg>([](CPreviewDlg& d) {
    ClickBar(d, CPreviewDlg::kColExport);
    ClickBar(d, CPreviewDlg::kColClose);
  });
  testsupport::BoxRecorder boxes;
  ASSERT_TRUE(CPrintWaitDlg::PrintSheet(sheet));
  // A cancelled export must stay silent; every other case raises exactly one box with the expected
  // text.
  if (!c.message) {
    EXPECT_TRUE(boxes.calls.empty());
  } else {
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.LastText(), QString::fromUtf8(c.message));
  }
  // The file may exist only when the chooser gave a path and its folder exists.
  EXPECT_EQ(QFile::exists(txt), c.writable && !c.cancel);
}

// Covers success and failure in both languages, plus Cancel; Cancel uses a writable path, so only
// cancel explains why no file is written.
INSTANTIATE_TEST_SUITE_P(Cases, PrintPathExport,
                         ::testing::Values(ExportCase{"Saved", false, true, 0, "保存数据完成！"},
                                           ExportCase{"SavedEnglish", false, true, 1, "Save data,Success!"},
                                           ExportCase{"Failed", false, false, 0, "保存数据失败！"},
                                           ExportCase{"FailedEnglish", false, false, 1, "Save data failed!"},
                                           ExportCase{"Cancelled", true, true, 0, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
