// The DDE window's grid and buttons: rows handed over by the pages, sheets of
// 60000 rows, "清除数据", the Excel export and the viewer program.

#include "app/ddedatadlg.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/resources/resources.h"
#include "print/filechoice.h"
#include "print/tspread.h"
#include "tests/support/dde/ddetestkit.h"
#include "tests/support/common/boxrecorder.h"
#include "tests/support/paths/buildpath.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// Captions for a header row, the last one empty, and a data row whose column 3 holds "220.1", the
// value the checks look for.
const QStringList kCaptions = {"时间", "地址", "电压", ""};
const QStringList kData = {"2024_01_01 08:00:00", "7", "220.1"};

class DdeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test here needs the DDE bus and stops with kNoBus without one. ResetRunState runs
    // before the dialog is created, because the globals g_appState, g_ddeGrid and g_ddeItem
    // outlive each test.
    ASSERT_FALSE(ddetest::BusAddress().isEmpty()) << ddetest::kNoBus;
    ddetest::ResetRunState();
    dlg = std::make_unique<CDdeDataDlg>();
    ASSERT_TRUE(dlg->Create(CDdeDataDlg::IDD, nullptr));
    // HandOver sends to g_commPort.m_hDdeWnd, so Create must have set it to this dialog's handle.
    ASSERT_TRUE(g_commPort.m_hDdeWnd == dlg->GetSafeHwnd()) << "the DDE server did not start";
  }
  void TearDown() override {
    // The dialog is destroyed first; then the global file chooser hook and the global language
    // flag are put back for the next test.
    dlg.reset();
    SetFileChooser({});
    g_appState.m_bEnglish = 0;
  }

  // What a page does: fill the record row and send timer 0.
  void HandOver(const QStringList& row) {
    // value(i) fills fields past the end of the row with empty strings. The checks right after
    // SendMessage expect the row to be handled by the time it returns.
    for (int i = 0; i < CAppState::kRecordFields; ++i) g_appState.m_strRecord[i] = row.value(i);
    plat::win::SendMessage(g_commPort.m_hDdeWnd, plat::win::kWmTimer, IDT_RECORD_READY);
  }

  static QStringList SheetNames() {
    QStringList names;
    // Sheets are numbered from 1.
    for (int n = 1; n <= g_ddeGrid.SheetGetSheetCount(); ++n) names << g_ddeGrid.SheetGetSheetName(n);
    return names;
  }
  static const plat::sheet::Sheet& SheetAt(int n) { return g_ddeGrid.Book().SheetAt(n); }

  std::unique_ptr<CDdeDataDlg> dlg;
};

// A new window sets the counter to 1 and opens one 21 by 60000 sheet. Its row 0 holds the headers
// p1 to p21, column 1 is 15 wide and column 21 is 10. The window sits at (0, 90) with no close
// button.
TEST_F(DdeWindowTest, StartsWithNumberedHeadersOnA21By60000Sheet) {
  EXPECT_EQ(g_appState.m_nDdeRow, 1);
  EXPECT_EQ(g_ddeGrid.SheetGetMaxCols(), 21);
  EXPECT_EQ(g_ddeGrid.SheetGetMaxRows(), 60000);
  EXPECT_EQ(g_ddeGrid.SheetGetData(1, 0), "p1");
  EXPECT_EQ(g_ddeGrid.SheetGetData(21, 0), "p21");
  EXPECT_EQ(g_ddeGrid.SheetGetColWidth(1), 15);
  EXPECT_EQ(g_ddeGrid.SheetGetColWidth(21), 10);
  EXPECT_TRUE(g_ddeGrid.Book().TabStripShown());
  EXPECT_EQ(dlg->windowTitle(), "DDE数据(服务名:tk,主题名:para1)");
  EXPECT_EQ(dlg->pos(), QPoint(0, 90));
  EXPECT_FALSE(dlg->windowFlags() & Qt::WindowCloseButtonHint);
}

struct HandOffCase {
  const char* name;
  int startRow;
  bool record, autoUpdate, communicating;
  int sheets;  // the last one is addressed and shown when the row comes
  bool header;
  // outcome
  int landSheet, landRow;  // where column 3 of the row went; 0 for a header
  // Expected m_nDdeRow after the hand-over.
  int nextRow;
  // Expected g_ddeItem[21], the item whose header is p22.
  const char* p22;
  QStringList sheetNames;
  bool captions;  // the addressed sheet's header shows the page's captions
  bool oldRowKept;
};

// Gives gtest the case name for its messages instead of a dump of the struct's bytes.
void PrintTo(const HandOffCase& c, std::ostream* os) { *os << c.name; }

class HandOffTest : public DdeWindowTest, public ::testing::WithParamInterface<HandOffCase> {};

TEST_P(HandOffTest, RowGoesWhereTheCounterSays) {
  const HandOffCase& c = GetParam();
  HandOver(kCaptions);  // the captions a cycle start hands over
  // Row 5 of sheet 1 shows whether the hand-over cleared that sheet.
  g_ddeGrid.SheetSetData(1, 5, "old");
  if (c.sheets > 1) {
    // Extra sheets are named by their number; the last one is addressed, shown and sized like
    // sheet 1, 21 by 60000.
    g_ddeGrid.SheetInsertSheets(1, c.sheets - 1);
    for (int n = 2; n <= c.sheets; ++n) g_ddeGrid.SheetSetSheetName(n, QString::number(n));
    g_ddeGrid.SheetSetSheet(c.sheets);
    g_ddeGrid.SheetSetActiveSheet(c.sheets);
    g_ddeGrid.SheetSetMaxCols(21);
    g_ddeGrid.SheetSetMaxRows(60000);
  }
  g_appState.m_nDdeRow = c.startRow;
  g_appState.m_bRecord = c.record;
  g_appState.m_bCommunicating = c.communicating;
  // Auto update starts off and is turned on only by clicking its button; the assert checks that
  // the click took effect.
  if (c.autoUpdate) dlg->DlgItem<QAbstractButton>(CDdeDataDlg::kIdAutoUpdate)->click();
  ASSERT_EQ(dlg->m_bAutoUpdate, c.autoUpdate);

  HandOver(c.header ? kCaptions : kData);

  // landRow 0 marks a header, so no data cell is checked.
  if (c.landRow > 0) {
    EXPECT_EQ(SheetAt(c.landSheet).Text(3, c.landRow), "220.1") << "the row is not where expected";
  }
  // The counter stays one past the row written. In RecordingWithAutoUpdateMovesOn it is 5, the row
  // lands in row 4 and the counter becomes 6. With recording off it stays at 5, and with auto
  // update off every row goes to row 1.
  EXPECT_EQ(g_appState.m_nDdeRow, c.nextRow);
  // A header leaves p22 empty here and a data row makes it "1"; ClearDataTest sees "0" after a
  // second row.
  EXPECT_EQ(g_ddeItem[21], c.p22);
  // At counter 60001 the row fills row 60000 of the last sheet. A new sheet is then added after
  // it, addressed and shown, and the counter restarts at 2. The new sheet's header gets the
  // captions only while communicating.
  EXPECT_EQ(SheetNames(), c.sheetNames);
  const int shown = g_ddeGrid.SheetGetActiveSheet();
  EXPECT_EQ(shown, c.sheetNames.size()) << "the newest sheet is the one shown";
  EXPECT_EQ(g_ddeGrid.Book().AddressedSheet(), shown);
  // A header cell reads "p", the column number, a colon and the caption, so "p3:电压" means the
  // captions reached the shown sheet.
  EXPECT_EQ(SheetAt(shown).Text(3, 0) == "p3:电压", c.captions) << SheetAt(shown).Text(3, 0).toStdString();
  EXPECT_EQ(SheetAt(1).Text(1, 5) == "old", c.oldRowKept);
  // A data row empties the record fields once it is taken; a header leaves them as they were
  // handed over.
  for (int i = 0; i < CAppState::kRecordFields; ++i)
    EXPECT_EQ(g_appState.m_strRecord[i], c.header ? kCaptions.value(i) : QString())
        << "a data row is taken, a header left as it was";

  // The next row follows on.
  if (c.nextRow >= 2) {
    // Only column 3 is filled. It must land one row above the new counter, for example row 5 when
    // the counter is 6.
    HandOver({"", "", "next"});
    EXPECT_EQ(SheetAt(shown).Text(3, c.nextRow - 1), "next");
  }
}

// clang-format off
const HandOffCase kHandOffCases[] = {
    // name, start row, record, auto update, communicating, sheets, header | land sheet, row, next row, p22, sheets, captions, old row kept
    {"HeaderOnOneSheetKeepsItsOldRows",                      1, true,  true,  true,  1, true,  0,     0,     2, "",  {"1"},                true,  true},
    {"HeaderOnThreeSheetsLeavesOneCleared",                  0, true,  true,  true,  3, true,  0,     0,     1, "",  {"1"},                true,  false},
    {"AutoUpdateOffOverwritesRow1",                          2, true,  false, true,  1, false, 1,     1,     2, "1", {"1"},                true,  true},
    {"RecordingOffOverwritesTheRow",                         5, false, true,  true,  1, false, 1,     4,     5, "1", {"1"},                true,  true},
    {"RecordingWithAutoUpdateMovesOn",                       5, true,  true,  false, 1, false, 1,     4,     6, "1", {"1"},                true,  true},
    {"Row59999StaysInItsSheet",                          60000, true,  true,  true,  1, false, 1, 59999, 60001, "1", {"1"},                true,  true},
    {"Row60000ThenSheet2WithCaptionsWhileCommunicating", 60001, true,  true,  true,  1, false, 1, 60000,     2, "1", {"1", "2"},           true,  true},
    {"Row60000ThenSheet2WithoutCaptionsWhenIdle",        60001, true,  true,  false, 1, false, 1, 60000,     2, "1", {"1", "2"},           false, true},
    {"NewSheetGoesAfterTheLast",                         60001, true,  true,  true,  3, false, 3, 60000,     2, "1", {"1", "2", "3", "4"}, true,  true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, HandOffTest, ::testing::ValuesIn(kHandOffCases),
                         [](const ::testing::TestParamInfo<HandOffCase>& info) {
                           // Each case is reported under its own name.
                           return std::string(info.param.name);
                         });

TEST_F(DdeWindowTest, HeaderNarrowsEmptyCaptionsAndWidensTheOthersAgain) {
  g_appState.m_strRecordFile = "/data/6502_20240101080000.txt";
  HandOver({"时间", "", "电压"});
  // An empty caption gives "p2:" and narrows its column to 3, while filled ones keep 10 (15 for
  // column 1). With a record file set, the title names the file inside square brackets.
  EXPECT_EQ(dlg->m_strCaptions[1], "p2:");
  EXPECT_EQ(g_ddeGrid.SheetGetColWidth(1), 15);
  EXPECT_EQ(g_ddeGrid.SheetGetColWidth(2), 3);
  EXPECT_EQ(g_ddeGrid.SheetGetColWidth(3), 10);
  EXPECT_EQ(dlg->windowTitle(), "DDE数据[服务名:tk,主题名:para1,文件名:/data/6502_20240101080000.txt]");

  g_appState.m_nDdeRow = 1;
  g_appState.m_bEnglish = 1;
  // In this second header, in English, the first caption is empty: column 1 narrows to 3 and
  // column 2 widens back to 10, so the widths are set anew for each header.
  HandOver({"", "Addr"});
  EXPECT_EQ(g_ddeGrid.SheetGetColWidth(1), 3);
  EXPECT_EQ(g_ddeGrid.SheetGetColWidth(2), 10);
  EXPECT_EQ(g_ddeGrid.SheetGetData(2, 0), "p2:Addr");
  EXPECT_EQ(dlg->windowTitle(), "DDE[Server:tk,Topic:para1,Filename:/data/6502_20240101080000.txt]");
}

TEST_F(DdeWindowTest, OtherTimersAndEnterAndEscapeDoNothing) {
  g_appState.m_nDdeRow = 3;
  g_appState.m_strRecord[0] = "kept";
  // Timer 1 is not the record-ready timer, so the counter and the record fields stay as they are.
  plat::win::SendMessage(dlg->GetSafeHwnd(), plat::win::kWmTimer, 1);
  EXPECT_EQ(g_appState.m_nDdeRow, 3);
  EXPECT_EQ(g_appState.m_strRecord[0], "kept");
  dlg->show();
  // Enter away from the push buttons is IDOK.
  dlg->GetDlgItem(CDdeDataDlg::kIdAutoUpdate)->setFocus();
  QTest::keyClick(dlg.get(), Qt::Key_Escape);
  QTest::keyClick(dlg.get(), Qt::Key_Return);
  dlg->close();
  // After Escape, Return and close(), the window is still visible.
  EXPECT_TRUE(dlg->isVisible());
}

// --- "清除数据"

class ClearDataTest : public DdeWindowTest {
 protected:
  // Captions, then two data rows with recording and auto update on, fill rows 1 and 2 of sheet 1
  // and take the counter to 4. The two inserted sheets make three in all.
  void SetUp() override {
    DdeWindowTest::SetUp();
    HandOver(kCaptions);
    g_appState.m_bRecord = true;
    dlg->DlgItem<QAbstractButton>(CDdeDataDlg::kIdAutoUpdate)->click();
    HandOver(kData);
    HandOver(kData);
    g_ddeGrid.SheetInsertSheets(1, 2);
    ASSERT_EQ(g_appState.m_nDdeRow, 4);
  }
  void Click() { dlg->DlgItem<QAbstractButton>(CDdeDataDlg::kIdClearData)->click(); }
};

TEST_F(ClearDataTest, CancelChangesNothing) {
  testsupport::BoxRecorder boxes;
  // The box offers OK and Cancel, with Cancel as the default and no caption. Answering Cancel
  // leaves the sheets, rows, counter and items as they were.
  boxes.Answer(plat::win::kIdCancel);
  Click();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, "确定要清除所有数据吗？");
  EXPECT_EQ(boxes.calls[0].caption, "");
  EXPECT_EQ(boxes.calls[0].type, plat::win::kBoxOkCancel | plat::win::kBoxDefaultButton2);
  EXPECT_EQ(g_ddeGrid.SheetGetSheetCount(), 3);
  EXPECT_EQ(SheetAt(1).Text(3, 2), "220.1");
  EXPECT_EQ(g_appState.m_nDdeRow, 4);
  EXPECT_EQ(g_ddeItem[2], "220.1");
  EXPECT_EQ(g_ddeItem[21], "0");
}

TEST_F(ClearDataTest, OkLeavesOneEmptySheet1AndTheCounterAt2) {
  testsupport::BoxRecorder boxes;
  g_appState.m_bEnglish = 1;
  Click();
  EXPECT_EQ(boxes.LastText(), "Are you sure to delete all data?");
  // Clearing drops every sheet but one named "1" and empties its rows below the header. The
  // counter goes to 2, so the next data row lands in row 1.
  EXPECT_EQ(SheetNames(), QStringList{"1"});
  EXPECT_EQ(SheetAt(1).LastUsedRow(), 0) << "rows left after clearing";
  EXPECT_EQ(SheetAt(1).Text(3, 0), "p3:电压") << "the header stays";
  EXPECT_EQ(g_appState.m_nDdeRow, 2);
  // The clearing step publishes the (empty) row strings and flips "p22".
  EXPECT_EQ(g_ddeItem[2], "");
  EXPECT_EQ(g_ddeItem[21], "1");

  HandOver(kData);
  EXPECT_EQ(SheetAt(1).Text(3, 1), "220.1");
}

// --- Excel

TEST_F(DdeWindowTest, ExcelExportHoldsBothSheets) {
  HandOver(kCaptions);
  g_appState.m_bRecord = true;
  dlg->DlgItem<QAbstractButton>(CDdeDataDlg::kIdAutoUpdate)->click();
  HandOver(kData);
  // At 60001 the next row fills row 60000, the last of sheet 1, and the row after it opens sheet 2
  // at row 1.
  g_appState.m_nDdeRow = 60001;
  HandOver({"", "", "last of sheet 1"});
  HandOver({"", "", "first of sheet 2"});
  ASSERT_EQ(SheetNames(), (QStringList{"1", "2"}));

  QTemporaryDir dir;
  const QString path = dir.filePath("dde.xlsx");
  FileDialogCall asked;
  // The stub records what the dialog asked for and answers with the temporary path, so no file
  // dialog appears.
  SetFileChooser([&](const FileDialogCall& call, QWidget*) {
    asked = call;
    return std::optional<QString>(path);
  });
  dlg->DlgItem<QAbstractButton>(CDdeDataDlg::kIdSaveExcel)->click();
  EXPECT_FALSE(asked.open);
  EXPECT_EQ(asked.defaultExt, "xlsx");
  EXPECT_EQ(asked.filter, "Excel(*.xlsx)|*.xlsx||");
  EXPECT_TRUE(asked.overwritePrompt);

  // Reads one member of the saved .xlsx with the unzip tool, which must be on the PATH, waiting up
  // to two minutes.
  auto member = [&](const char* name) {
    QProcess unzip;
    unzip.start("unzip", {"-p", path, name});
    unzip.waitForFinished(120000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
  };
  const QString book = member("xl/workbook.xml");
  EXPECT_TRUE(book.contains(R"(name="1")") && book.contains(R"(name="2")")) << book.toStdString();
  const QString sheet1 = member("xl/worksheets/sheet1.xml");
  const QString sheet2 = member("xl/worksheets/sheet2.xml");
  EXPECT_TRUE(sheet1.contains("p3:电压"));
  EXPECT_TRUE(sheet1.contains("220.1"));
  EXPECT_TRUE(sheet1.contains("last of sheet 1"));
  EXPECT_TRUE(sheet2.contains("first of sheet 2"));
  // Sheet 2 holds only the rows that came after the switch.
  EXPECT_FALSE(sheet2.contains("220.1"));
}

TEST_F(DdeWindowTest, FailedExcelExportIsReported) {
  // The chooser answers with a path in a folder that does not exist, so the write fails and a box
  // reports it.
  SetFileChooser([](const FileDialogCall&, QWidget*) { return std::optional<QString>("/nonexistent-dir/x.xlsx"); });
  testsupport::BoxRecorder boxes;
  dlg->DlgItem<QAbstractButton>(CDdeDataDlg::kIdSaveExcel)->click();
  EXPECT_EQ(boxes.LastText(), "导出Excel文件失败！");
}

TEST_F(DdeWindowTest, CancelledExcelExportWritesNothing) {
  // An empty answer stands for a cancelled dialog; only the working directory is searched for a
  // stray .xlsx.
  SetFileChooser([](const FileDialogCall&, QWidget*) { return std::optional<QString>(); });
  dlg->DlgItem<QAbstractButton>(CDdeDataDlg::kIdSaveExcel)->click();
  EXPECT_TRUE(QDir().entryList({"*.xlsx"}).isEmpty());
}

// --- rows that are in no file

// What the operator did with the window's rows, and whether leaving would
// lose some of them: kept rows that went into no record file are lost
// unless exported.
struct KeptRowsCase {
  const char* name;
  bool record, autoUpdate;
  bool inRecordFile;  // the page wrote the row to its record file too
  // What follows the three rows: nothing, an export to a writable path, an export to a path that
  // cannot be written, or a clear answered with OK.
  enum class Then { kNothing, kExport, kFailedExport, kClear } then;
  bool unsaved;
  friend void PrintTo(const KeptRowsCase& c, std::ostream* os) { *os << c.name; }
};

class KeptRowsTest : public DdeWindowTest, public ::testing::WithParamInterface<KeptRowsCase> {};

TEST_P(KeptRowsTest, RowsInNoFileAreUnsavedUntilExported) {
  const KeptRowsCase& c = GetParam();
  testsupport::BoxRecorder boxes;
  HandOver(kCaptions);
  g_appState.m_bRecord = c.record;
  if (c.autoUpdate) dlg->DlgItem<QAbstractButton>(CDdeDataDlg::kIdAutoUpdate)->click();
  for (int i = 0; i < 3; ++i) {
    g_appState.m_bRecordInFile = c.inRecordFile;
    HandOver(kData);
  }
  QTemporaryDir dir;
  using Then = KeptRowsCase::Then;
  if (c.then == Then::kExport || c.then == Then::kFailedExport) {
    const QString path =
        c.then == Then::kExport ? dir.filePath("rows.xlsx") : QStringLiteral("/nonexistent-dir/x.xlsx");
    SetFileChooser([path](const FileDialogCall&, QWidget*) { return std::optional<QString>(path); });
    dlg->DlgItem<QAbstractButton>(CDdeDataDlg::kIdSaveExcel)->click();
  } else if (c.then == Then::kClear) {
    boxes.Answer(plat::win::kIdOk);
    dlg->DlgItem<QAbstractButton>(CDdeDataDlg::kIdClearData)->click();
  }
  // Rows count as unsaved only when recording and auto update are both on, the rows went into no
  // record file, and neither a successful export nor a clear came afterwards; a failed export
  // leaves them unsaved.
  EXPECT_EQ(g_appState.m_bDdeRowsUnsaved, c.unsaved);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, KeptRowsTest, ::testing::Values(
    // name, record, auto update, in the record file, then | unsaved
    KeptRowsCase{"SinglePollsKeptInTheGrid",   true,  true,  false, KeptRowsCase::Then::kNothing,      true},
    KeptRowsCase{"CycleRowsInTheRecordFile",   true,  true,  true,  KeptRowsCase::Then::kNothing,      false},
    KeptRowsCase{"OnlyTheLatestRowShown",      true,  false, false, KeptRowsCase::Then::kNothing,      false},
    KeptRowsCase{"NotRecording",               false, true,  false, KeptRowsCase::Then::kNothing,      false},
    KeptRowsCase{"Exported",                   true,  true,  false, KeptRowsCase::Then::kExport,       false},
    KeptRowsCase{"ExportFailed",               true,  true,  false, KeptRowsCase::Then::kFailedExport, true},
    KeptRowsCase{"ClearedByTheOperator",       true,  true,  false, KeptRowsCase::Then::kClear,        false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// --- the viewer

struct ViewerCase {
  const char* name;
  const char* script;  // nullptr: no file
  bool executable;
  // Whether Create should start the viewer and leave it running.
  bool runs;
};

void PrintTo(const ViewerCase& c, std::ostream* os) { *os << c.name; }

class ViewerTest : public ::testing::TestWithParam<ViewerCase> {};

// This fixture builds its own dialog after writing ddeview into m_szAppDir, because the viewer
// starts at Create. The check right after Create expects m_hViewer set only for the executable
// script.
TEST_P(ViewerTest, StartsOnlyAnExecutableViewerAndEndsIt) {
  ASSERT_FALSE(ddetest::BusAddress().isEmpty()) << ddetest::kNoBus;
  const ViewerCase& c = GetParam();
  QTemporaryDir programDir;
  g_appState.m_szAppDir = programDir.path();
  const QString marker = programDir.filePath("viewer.pid");
  if (c.script) {
    QFile f(programDir.filePath("ddeview"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // MARKER becomes the marker file's path. The script writes its pid there and then execs sleep,
    // so that pid stays the running viewer's.
    f.write(QByteArray(c.script).replace("MARKER", marker.toUtf8()));
    f.close();
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (c.executable) perms |= QFile::ExeOwner;
    f.setPermissions(perms);
  }
  auto dlg = std::make_unique<CDdeDataDlg>();
  ASSERT_TRUE(dlg->Create(CDdeDataDlg::IDD, nullptr));
  EXPECT_EQ(dlg->m_hViewer != nullptr, c.runs);
  if (!c.runs) return;

  // Polls until the script has written its pid.
  ASSERT_TRUE(ddetest::WaitFor([&] { return QFile(marker).size() > 0; })) << "the viewer did not run";
  QFile f(marker);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const pid_t pid = f.readAll().trimmed().toInt();
  ASSERT_GT(pid, 0);
  // kill with signal 0 sends nothing; it only tests that the process exists.
  EXPECT_EQ(::kill(pid, 0), 0) << "the viewer should still run";
  dlg.reset();
  // Destroying the dialog must end the viewer process.
  EXPECT_NE(::kill(pid, 0), 0) << "the viewer outlived the window";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerTest,
    ::testing::Values(ViewerCase{"Missing", nullptr, false, false},
                      ViewerCase{"NotExecutable", "#!/bin/sh\necho $$ > 'MARKER'\nexec sleep 600\n", false, false},
                      ViewerCase{"Executable", "#!/bin/sh\necho $$ > 'MARKER'\nexec sleep 600\n", true, true}),
    [](const ::testing::TestParamInfo<ViewerCase>& info) { return std::string(info.param.name); });

// --- language

TEST(DdeWindowLanguage, EnglishPackGivesTheEnglishTexts) {
  ASSERT_FALSE(ddetest::BusAddress().isEmpty()) << ddetest::kNoBus;
  // MH_EN_PACK names the English pack in the build tree. The dialog lives in an inner scope so
  // that it is destroyed before the pack is freed.
  const QString path = testsupport::InBuild(MH_EN_PACK);
  const plat::res::Module en = plat::res::LoadPack(path);
  ASSERT_TRUE(en) << path.toStdString();
  plat::res::SetResourceModule(en);
  {
    CDdeDataDlg dlg;
    ASSERT_TRUE(dlg.Create(CDdeDataDlg::IDD, nullptr));
    EXPECT_EQ(dlg.windowTitle(), "DDE(Server:tk,Topic:para1)");
    EXPECT_EQ(dlg.GetDlgItemText(CDdeDataDlg::kIdSaveExcel), "Save as(Excel)");
    EXPECT_EQ(dlg.GetDlgItemText(CDdeDataDlg::kIdClearData), "Clear data");
    EXPECT_EQ(dlg.GetDlgItemText(CDdeDataDlg::kIdAutoUpdate), "Auto");
    EXPECT_EQ(dlg.GetDlgItemText(CDdeDataDlg::kIdContinue), "Countinue");
  }
  plat::res::FreePack(en);
}

}  // namespace
