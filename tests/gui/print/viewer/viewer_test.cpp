// The data viewer: saved workbooks and record files opened into its grid,
// and printed through the print path.

#include "print/viewdatadlg.h"

#include "link/appstate.h"
#include "platform/text/text.h"
#include "print/filechoice.h"
#include "print/previewdlg.h"
#include "print/printwaitdlg.h"
#include "tests/support/print/modal.h"
#include "tests/support/print/pdftext.h"
#include "tests/support/print/raster.h"
#include "tests/support/print/sheets.h"
#include "tests/support/common/boxrecorder.h"

#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Each test gets a fresh, visible viewer and clean global flags, so clicks reach real buttons and
// every message is in Chinese unless a test sets English.
class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_appState.m_bEnglish = 0;
    g_appState.m_nPrintSheet = 0;
    dlg = std::make_unique<CViewDataDlg>();
    // ASSERT here stops the test body from running against a dialog that failed to create.
    ASSERT_TRUE(dlg->Create(CViewDataDlg::IDD, nullptr));
    dlg->show();
  }
  // The window is destroyed before the object is freed, and the chooser is cleared because the
  // Open lambda captures this.
  void TearDown() override {
    dlg->DestroyWindow();
    dlg.reset();
    SetFileChooser({});
    g_appState.m_bEnglish = 0;
    g_appState.m_nPrintSheet = 0;
  }

  // The operator picks path in the open dialog (nothing: Cancel).
  void Open(std::optional<QString> path) {
    SetFileChooser([this, path](const FileDialogCall& call, QWidget*) {
      lastCall = call;
      return path;
    });
    QTest::mouseClick(dlg->GetDlgItem(CViewDataDlg::kIdOpen), Qt::LeftButton);
  }

  // The path is returned even when the write failed, so tests of missing files can use paths that
  // were never written.
  QString Write(const QString& name, const QByteArray& bytes) {
    QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  // A workbook file of three sheets, saved showing sheet 2.
  QString ThreeSheetBook(const QString& name) {
    TSpread book;
    printtest::FillSheets(book, 3);
    book.SheetSetActiveSheet(2);
    QString path = dir.filePath(name);
    // SheetSaveFile keeps the active sheet, which is why the viewer tests expect sheet 2 after
    // opening.
    EXPECT_TRUE(book.SheetSaveFile(path));
    return path;
  }

  TSpread& Grid() { return dlg->Spread(); }

  QTemporaryDir dir;
  std::unique_ptr<CViewDataDlg> dlg;
  // The last file dialog request, kept so the filter tests can inspect it after a Cancel.
  FileDialogCall lastCall;
};

// The record file is comma-separated with CRLF line ends; each line becomes a row and each field a
// column, with SheetGetData taking (column, row).
TEST_F(ViewerTest, GbkRecordFileOpensAsRows) {
  // ToCp936 turns the text into code page 936 bytes, so the check passes only if the viewer
  // decodes that encoding.
  const QString path = Write(
      "6502_20240101.txt", plat::text::ToCp936(QStringLiteral("时间,地址,电压,\r\n2024_01_01 08:00:00,1,220.1,\r\n")));
  Open(path);
  EXPECT_EQ(Grid().SheetGetData(1, 1), "时间");
  EXPECT_EQ(Grid().SheetGetData(3, 1), "电压");
  EXPECT_EQ(Grid().SheetGetData(1, 2), "2024_01_01 08:00:00");
  EXPECT_EQ(Grid().SheetGetData(3, 2), "220.1");
  EXPECT_TRUE(Grid().SheetGetBool(18));
}

// Upper-case ".TXT" still has to be read as a record file and not as a workbook.
TEST_F(ViewerTest, RecordFileWithCapitalExtensionStillOpensAsText) {
  Open(Write("X.TXT", "a,b,\r\n1,2,\r\n"));
  EXPECT_EQ(Grid().SheetGetData(2, 1), "b");
  EXPECT_EQ(Grid().SheetGetData(2, 2), "2");
}

// The open dialog offers the workbooks and record files in the operator's language.
struct FilterCase {
  int english;
  const char* filter;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << (c.english ? "English" : "Chinese"); }

class ViewerFilter : public ViewerTest, public ::testing::WithParamInterface<FilterCase> {};

// Cancelling still leaves the request in lastCall; an open dialog has no default extension.
TEST_P(ViewerFilter, OpenDialogOffersTheViewersFiles) {
  g_appState.m_bEnglish = GetParam().english;
  Open(std::nullopt);
  EXPECT_TRUE(lastCall.open);
  EXPECT_TRUE(lastCall.defaultExt.isEmpty());
  EXPECT_EQ(lastCall.filter, QString::fromUtf8(GetParam().filter));
  // The "||" ending closes the list, leaving four name filters in both languages.
  EXPECT_EQ(NameFilters(lastCall.filter).size(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ViewerFilter,
    ::testing::Values(
        FilterCase{0, "巡检文挡(*.ss7)|*.ss7|召测文挡(*.tb7)|*.tb7|记录文挡(*.txt)|*.txt|所有文件(*.*)|*.*||"},
        FilterCase{1, "Cycle(*.ss7)|*.ss7|Call(*.tb7)|*.tb7|Rec(*.txt)|*.txt|All(*.*)|*.*||"}),
    [](const auto& info) { return std::string(info.param.english ? "English" : "Chinese"); });

// Nothing the viewer cannot read replaces what it shows.
struct KeepCase {
  const char* name;
  std::optional<const char*> file;  // file name, or Cancel
  const char* content;              // null: the file does not exist
  const char* message;              // null: no box
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class ViewerKeeps : public ViewerTest, public ::testing::WithParamInterface<KeepCase> {};

// The three-sheet book is opened first, and the recorder is made only after that, so it counts
// only boxes from the second open. A case with content writes a file, one without names a path
// that does not exist, and nullopt cancels.
TEST_P(ViewerKeeps, GridStaysAsItWas) {
  const KeepCase& c = GetParam();
  Open(ThreeSheetBook("book.ss7"));
  ASSERT_EQ(Grid().SheetGetSheetCount(), 3);
  std::optional<QString> path;
  if (c.file) path = c.content ? Write(*c.file, c.content) : dir.filePath(*c.file);
  testsupport::BoxRecorder boxes;
  Open(path);
  EXPECT_EQ(Grid().SheetGetSheetCount(), 3);
  EXPECT_EQ(Grid().SheetGetActiveSheet(), 2);
  // SheetGetData reads from the sheet chosen here; the active sheet was checked before this call.
  Grid().SheetSetSheet(2);
  EXPECT_EQ(Grid().SheetGetData(1, 1), "sheet-2");
  if (!c.message) {
    EXPECT_TRUE(boxes.calls.empty());
  } else {
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.LastText(), QString::fromUtf8(c.message));
  }
}

// Both workbook extensions and the record type are covered, and each failure leaves the book as it
// was.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerKeeps,
    ::testing::Values(KeepCase{"Cancel", std::nullopt, nullptr, nullptr},
                      KeepCase{"CorruptWorkbook", "bad.ss7", "PK\x03\x04 not ours", "打开文件失败！"},
                      KeepCase{"TruncatedWorkbook", "cut.tb7", "<?xml version=\"1.0\"?><work", "打开文件失败！"},
                      KeepCase{"MissingRecordFile", "gone.txt", nullptr, "打开文件失败！"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing workbook path is reported in English when m_bEnglish is 1.
TEST_F(ViewerTest, EnglishOpenFailureIsReportedInEnglish) {
  g_appState.m_bEnglish = 1;
  testsupport::BoxRecorder boxes;
  Open(dir.filePath("missing.ss7"));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), "Open file failed!");
}

// What is printed is the sheet on the screen.
struct PrintCase {
  int showing;  // 0: as the file was saved (sheet 2)
  int printed;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << "showing " << c.showing; }

class ViewerPrint : public ViewerTest, public ::testing::WithParamInterface<PrintCase> {};

// Opening the book leaves sheet 2 active; a non-zero showing then changes it before Print is
// clicked.
TEST_P(ViewerPrint, PrintsTheSheetShown) {
  Open(ThreeSheetBook("patrol.ss7"));
  if (GetParam().showing) Grid().SheetSetActiveSheet(GetParam().showing);
  const QString pdf = dir.filePath("viewer.pdf");
  printtest::WhenShown<CPreviewDlg>([&](CPreviewDlg& d) {
    printtest::PrintToPdf(*d.Grid(), pdf);
    printtest::ClickBar(d, CPreviewDlg::kColPrint);
    printtest::ClickBar(d, CPreviewDlg::kColClose);
  });
  // The click runs the whole print path modally, and the callback installed above handles the
  // preview inside it.
  QTest::mouseClick(dlg->GetDlgItem(CViewDataDlg::kIdPrint), Qt::LeftButton);
  const QString text = printtest::PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("sheet-%1").arg(GetParam().printed))) << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("sheet-")), 1) << text.toStdString();
  // The viewer's print also leaves m_nPrintSheet at 1.
  EXPECT_EQ(g_appState.m_nPrintSheet, 1);
}

// {0, 2} prints the sheet the file was saved with; the other cases print the sheet picked on
// screen.
INSTANTIATE_TEST_SUITE_P(Cases, ViewerPrint, ::testing::Values(PrintCase{0, 2}, PrintCase{3, 3}, PrintCase{1, 1}),
                         [](const auto& info) { return "Showing" + std::to_string(info.param.showing); });

// Prints what the viewer shows through the preview's Print into pdf.
void PrintFromViewer(CViewDataDlg& viewer, const QString& pdf) {
  // Callback first, then the click, because the preview is modal and only the callback can close
  // it.
  printtest::WhenShown<CPreviewDlg>([&](CPreviewDlg& d) {
    printtest::PrintToPdf(*d.Grid(), pdf);
    printtest::ClickBar(d, CPreviewDlg::kColPrint);
    printtest::ClickBar(d, CPreviewDlg::kColClose);
  });
  QTest::mouseClick(viewer.GetDlgItem(CViewDataDlg::kIdPrint), Qt::LeftButton);
}

// A record file opened after a three-sheet workbook has to replace all three sheets, tabs
// included, both on screen and on paper.
TEST_F(ViewerTest, RecordFileAfterAWorkbookOfSeveralSheetsIsAllThatShowsAndPrints) {
  Open(ThreeSheetBook("patrol.ss7"));
  ASSERT_EQ(Grid().SheetGetActiveSheet(), 2);
  Open(Write("6502_20261201.txt", "2026_12_01 10:00:00,1,220.10,\r\n2026_12_01 10:00:05,1,220.20,\r\n"));
  EXPECT_EQ(Grid().SheetGetSheetCount(), 1);
  EXPECT_EQ(Grid().SheetGetActiveSheet(), 1);
  EXPECT_EQ(Grid().Grid()->TabStrip()->count(), 1);
  Grid().SheetSetSheet(1);
  // Row 2, column 3 is the second line's voltage field.
  EXPECT_EQ(Grid().SheetGetData(3, 2), "220.20");
  const QString pdf = dir.filePath("record.pdf");
  PrintFromViewer(*dlg, pdf);
  const QString text = printtest::PdfText(pdf);
  EXPECT_TRUE(text.contains("2026_12_01 10:00:05")) << text.toStdString();
  EXPECT_FALSE(text.contains("sheet-")) << "the workbook opened before is gone: " << text.toStdString();
}

// The time column of a record file, on paper, shows every character: the
// row printed from the viewer holds the same ink as the time alone in a
// column far wider than it needs.
TEST_F(ViewerTest, RecordFilePrintsItsTimesWhole) {
  const QString time = QStringLiteral("2026_12_01 10:00:00");
  // The text is plain ASCII, so toLatin1 keeps it byte for byte.
  Open(Write("6502_20261201.txt", (time + ",12,220.10,0.998,49.99,\r\n").toLatin1()));
  const QString pdf = dir.filePath("record.pdf");
  PrintFromViewer(*dlg, pdf);
  // Rasterises the printed page so that ink can be compared with the reference below.
  const QImage printed = printtest::PdfPageImage(pdf);
  ASSERT_FALSE(printed.isNull());
  // Where to look at them: MH_VIEWER_SHOT=<prefix> writes <prefix>-screen.png and -paper.png.
  if (QString shot = qEnvironmentVariable("MH_VIEWER_SHOT"); !shot.isEmpty()) {
    dlg->grab().save(shot + "-screen.png");
    printed.save(shot + "-paper.png");
  }

  // The reference is the time alone in column 1 set to width 60, so the whole string is sure to be
  // drawn.
  TSpread alone;
  alone.SheetSetData(1, 1, time);
  alone.SheetSetColWidth(1, 60);
  const QString refPdf = dir.filePath("alone.pdf");
  printtest::PrintToPdf(alone, refPdf);
  // PrintToPdf sent this sheet's output to refPdf; SheetPrint then writes it.
  ASSERT_TRUE(alone.SheetPrint("tk"));
  const QImage reference = printtest::PdfPageImage(refPdf);
  ASSERT_FALSE(reference.isNull());

  // Row 1 lies below the top margin of 0.75 inch and is 13.5 points high.
  const QRect row(0, printtest::Px(54), reference.width(), printtest::Px(13.5));
  // The inked area of the reference row is where the whole time string lies.
  const QRect ink = printtest::InkBox(reference, row);
  ASSERT_FALSE(ink.isEmpty());
  // The ink box is grown by one pixel on each side, and at most 3 differing pixels are allowed.
  EXPECT_LE(printtest::InkDifference(printed, reference, ink.adjusted(-1, -1, 1, 1)), 3)
      << "the time as printed from the viewer differs from the whole time";
  // The full time string appears exactly once in the printed text.
  EXPECT_EQ(printtest::PdfText(pdf).count(time), 1);
}

TEST_F(ViewerTest, ViewerShowsItsSheetTabs) {
  Open(ThreeSheetBook("tabs.ss7"));
  // TabStrip can be null, hence the ASSERT before it is used.
  QTabBar* tabs = Grid().Grid()->TabStrip();
  ASSERT_NE(tabs, nullptr);
  EXPECT_TRUE(tabs->isVisible());
  EXPECT_EQ(tabs->count(), 3);
}

// ShowViewDataDialog blocks until the viewer closes; the callback checks the title and clicks OK
// so the call can return.
TEST(ViewDataCommand, OpensTheViewerModallyUntilClosed) {
  bool seen = false;
  printtest::WhenShown<CViewDataDlg>([&](CViewDataDlg& d) {
    seen = d.windowTitle() == QStringLiteral("查看数据");
    QTest::mouseClick(d.GetDlgItem(plat::dlg::kIdOk), Qt::LeftButton);
  });
  ShowViewDataDialog();
  EXPECT_TRUE(seen);
}

}  // namespace
