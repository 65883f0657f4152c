// The poll page's report: Save writes a ".tb7" workbook from "99.mod" that the
// data viewer opens again, Print hands the same sheet to the preview.

#include "pages/sum/sumids.h"
#include "pages/sum/tk63.h"
#include "print/filechoice.h"
#include "print/previewdlg.h"
#include "print/printwaitdlg.h"
#include "print/viewdatadlg.h"
#include "tests/support/pages/pagehost.h"
#include "tests/support/print/modal.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using pagetest::Host;

// line is built before SetUp runs, so SetUp can check it and set station 1's profile. Poll is
// separate because each test chooses its language. Members are destroyed in reverse order, page
// first, and TearDown also resets page before it clears the file chooser and the beep.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CEditEx::SetBeep([] {});
    pagetest::CopyReportTemplate();
    // A fatal failure in SetUp makes GoogleTest skip the test body.
    ASSERT_TRUE(line.started);
    line.proto.SetProfile(1, instsim::Profile::SinglePhase());
  }
  void TearDown() override {
    page.reset();
    SetFileChooser({});
    CEditEx::SetBeep({});
  }
  void Poll(bool english = false) {
    pagetest::ResetState(QStringLiteral("KMD714"), 1, english);
    // Kept in a member so the language stays in force after Poll returns, through the clicks that
    // Save and Print make.
    language = std::make_unique<pagetest::Language>(english);
    host = std::make_unique<Host>();
    page = pagetest::MakePage<tk63>(*host, 125);
    ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
    ASSERT_TRUE(pagetest::WaitFor([&] { return page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  }
  // The cells a report of the default readings holds, as "col,row=text".
  static QStringList Cells(const TSpread& s) {
    QStringList out;
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 8; ++c)
        if (!s.SheetGetData(c, r).isEmpty()) out << QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(s.SheetGetData(c, r));
    return out;
  }

  pagetest::Line line;
  std::unique_ptr<pagetest::Language> language;
  std::unique_ptr<Host> host;
  std::unique_ptr<tk63> page;
};

// The report of the default single-phase readings in Chinese, in the same row-major order as
// Cells, with captions keeping their leading spaces, for example "  PT ：".
const QStringList kChineseCells{"4,1=  KMD714数据召测",
                                "1,2=电压：",
                                "2,2=220.00",
                                "3,2=电流：",
                                "4,2=5.00",
                                "5,2=功率：",
                                "6,2=1045",
                                "7,2=频率：",
                                "8,2=50.0",
                                "1,3= PF：",
                                "2,3=0.950",
                                "1,4=  PT ：",
                                "2,4=1.0",
                                "1,5=  CT ：",
                                "2,5=1.0",
                                "1,6=电能：",
                                "2,6=12.500",
                                "3,6=时间：",
                                "4,6=1时30分 0秒"};

// Removing the file first means the exists check can only pass if this save wrote it. The chooser
// records what it was asked and answers with path. The handler registered with WhenShown runs once
// the viewer appears: it sends the open command, reads the sheet, and closes the dialog. The
// chooser stays installed until TearDown.
TEST_F(ReportTest, SavedWorkbookOpensInTheDataViewerWithTheValuesInTheirCells) {
  testsupport::BoxRecorder boxes;
  Poll();
  const QString path = QDir::current().filePath(QStringLiteral("report.tb7"));
  QFile::remove(path);
  FileDialogCall asked;
  SetFileChooser([&](const FileDialogCall& call, QWidget*) -> std::optional<QString> {
    asked = call;
    return path;
  });
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::ID_SAVE));
  // open false means the page asked for a file to save, not to open.
  EXPECT_FALSE(asked.open);
  EXPECT_EQ(asked.defaultExt, QStringLiteral("tb7"));
  EXPECT_EQ(asked.filter, QStringLiteral("tb7(*.tb7)|*.tb7||"));
  EXPECT_TRUE(asked.overwritePrompt);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存数据成功！"));
  ASSERT_TRUE(QFile::exists(path));

  QStringList viewed;
  printtest::WhenShown<CViewDataDlg>([&](CViewDataDlg& d) {
    plat::win::SendCommand(d.GetSafeHwnd(), CViewDataDlg::kIdOpen);
    viewed = Cells(d.Spread());
    d.EndDialog(plat::dlg::kIdOk);
  });
  ShowViewDataDialog();
  EXPECT_EQ(viewed, kChineseCells);
}

// The test expects the PT row (1,4) and the time cell (3,6) to be absent after these clicks, so
// each click clears an item that the poll had ticked. Calling FillReport directly builds the sheet
// without any save or print box.
TEST_F(ReportTest, ItemsNotTickedLeaveTheirCellsEmpty) {
  testsupport::BoxRecorder boxes;
  Poll(true);
  ASSERT_TRUE(pagetest::Click(*page, sumid::IDC_PT_ITEM));
  ASSERT_TRUE(pagetest::Click(*page, sumid::IDC_ENERGY_ITEM));
  page->FillReport();
  const QStringList cells = Cells(page->m_report);
  EXPECT_TRUE(cells.contains(QStringLiteral("4,1=  KMD714 call data")));
  EXPECT_TRUE(cells.contains(QStringLiteral("1,5=  CT:")));
  for (const QString& c : cells)
    EXPECT_FALSE(c.startsWith(QStringLiteral("1,4=")) || c.startsWith(QStringLiteral("3,6=")));
  EXPECT_EQ(page->m_report.SheetGetPrintOptions().range, plat::sheet::kPrintAll);
  EXPECT_TRUE(boxes.calls.empty());
}

// A chooser answering nullopt stands for a cancelled dialog: no message box follows, neither
// success nor failure.
TEST_F(ReportTest, CancelledSaveWritesNothing) {
  testsupport::BoxRecorder boxes;
  Poll();
  SetFileChooser([](const FileDialogCall&, QWidget*) -> std::optional<QString> { return std::nullopt; });
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::ID_SAVE));
  EXPECT_TRUE(boxes.calls.empty());
}

// The returned path is in a folder that does not exist, so the write fails and the page shows its
// English failure box once.
TEST_F(ReportTest, FailedSaveIsReported) {
  testsupport::BoxRecorder boxes;
  Poll(true);
  SetFileChooser([](const FileDialogCall&, QWidget*) -> std::optional<QString> {
    return QDir::current().filePath(QStringLiteral("no/such/folder/report.tb7"));
  });
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::ID_SAVE));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("Save data failed!"));
}

// The preview's grid must match the saved report cell for cell, and the page's own sheet must be
// eight columns wide.
TEST_F(ReportTest, PrintShowsTheSameSheetInThePreview) {
  testsupport::BoxRecorder boxes;
  Poll();
  QStringList previewed;
  printtest::WhenShown<CPreviewDlg>([&](CPreviewDlg& d) {
    previewed = Cells(*d.Grid());
    d.EndDialog(plat::dlg::kIdOk);
  });
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::ID_PRINT));
  EXPECT_EQ(previewed, kChineseCells);
  EXPECT_EQ(page->m_report.SheetGetMaxCols(), 8);
  EXPECT_TRUE(boxes.calls.empty());
}

}  // namespace
