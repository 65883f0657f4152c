// Exit and Close: the question about unsaved records, the settings written,
// management mode's "tk.txt", and the pages closed before the process ends.

#include "tests/gui/app/mainframe/frametest.h"

#include "app/config.h"
#include "link/appstate.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>

namespace apptest {
namespace {

using ShutDownTest = FrameTest;

void RemoveSettings() {
  for (const char* name : {"lang.txt", "io.65", "tk.txt"}) QFile::remove(ProgramDir() + u'/' + QLatin1String(name));
  config::WriteRegistryLanguage(0);
}

TEST_F(ShutDownTest, CancelOnUnsavedRecordsWritesNothingAndKeepsRunning) {
  CMainFrame& f = Open();
  RemoveSettings();
  g_appState.m_bEnglish = 1;
  g_appState.m_bUnsaved = -1;
  boxes.Answer(plat::win::kIdCancel);
  plat::win::SendCommand(f.GetSafeHwnd(), ID_APP_EXIT);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Are you sure to exit? "));
  EXPECT_EQ(boxes.calls[0].type, plat::win::kBoxOkCancel | plat::win::kBoxDefaultButton2);
  EXPECT_TRUE(boxes.calls[0].caption.isEmpty());
  for (const char* name : {"lang.txt", "io.65", "tk.txt"}) EXPECT_FALSE(FileExists(QLatin1String(name))) << name;
  EXPECT_EQ(config::ReadRegistryLanguage(), QStringLiteral("0"));
  EXPECT_GT(f.m_tabPages->GetPageCount(), 0) << "the pages stay";

  boxes.Answer(plat::win::kIdCancel);
  QCloseEvent close;
  QCoreApplication::sendEvent(&f, &close);
  EXPECT_FALSE(close.isAccepted()) << "a close request is refused the same way";
}

// The DDE window keeps rows of single polls that no record file holds.
TEST_F(ShutDownTest, RowsOnlyTheDdeWindowHoldsAreAskedForToo) {
  CMainFrame& f = Open();
  g_appState.m_bUnsaved = 0;
  g_appState.m_bDdeRowsUnsaved = true;
  boxes.Answer(plat::win::kIdCancel);
  EXPECT_FALSE(f.ShutDown());
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("记录未保存，确认退出吗？"));
  g_appState.m_bDdeRowsUnsaved = false;
  boxes.calls.clear();
  EXPECT_TRUE(f.ShutDown());
  EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(ShutDownTest, OkWritesLanguageIoAndRegistryAndClosesThePages) {
  WriteFile(QStringLiteral("io.65"), "42 12KM6133");
  CMainFrame& f = Open();
  RemoveSettings();
  g_appState.m_bEnglish = 1;
  g_appState.m_bUnsaved = -1;
  g_appState.m_nAddress = 300;  // a page may hold any number; the file gets 0..255
  f.m_wndToolBar->m_cboBaud->setCurrentIndex(5);
  ASSERT_TRUE(f.ShutDown());
  EXPECT_EQ(ReadFile(QStringLiteral("lang.txt")), QByteArray("1"));
  EXPECT_EQ(ReadFile(QStringLiteral("io.65")), QByteArray("45255KM6133"));
  EXPECT_EQ(config::ReadRegistryLanguage(), QStringLiteral("1"));
  EXPECT_FALSE(FileExists(QStringLiteral("tk.txt"))) << "only management mode writes tk.txt";
  EXPECT_EQ(FakePage::s_live, 0) << "pages, and the record files they hold, are closed at exit";
}

// A shutdown or logout ends the run with nobody to answer: what Exit would ask
// must neither hold it up nor be decided for the operator.
TEST_F(ShutDownTest, EndedFromOutsideSavesTheSettingsAndAsksNothing) {
  WriteFile(QStringLiteral("io.65"), "42 12KM6133");
  CMainFrame& f = Open();
  RemoveSettings();
  g_appState.m_bEnglish = 1;
  g_appState.m_bUnsaved = -1;
  g_appState.m_strPendingTitle = QStringLiteral("新标题");
  const QString langTxt = ProgramDir() + QStringLiteral("/lang.txt");
  ASSERT_TRUE(QDir().mkdir(langTxt)) << "lang.txt that cannot be written";

  f.EndWithoutAsking();
  EXPECT_TRUE(boxes.calls.empty()) << "a shutdown would wait on the question";
  EXPECT_EQ(ReadFile(QStringLiteral("io.65")), QByteArray("42 12KM6133"));
  EXPECT_EQ(config::ReadRegistryLanguage(), QStringLiteral("1"));
  EXPECT_FALSE(FileExists(QStringLiteral("tk.txt"))) << "the module choice waits for the operator's yes";

  ASSERT_TRUE(QDir().rmdir(langTxt));
  f.EndWithoutAsking();
  EXPECT_EQ(ReadFile(QStringLiteral("lang.txt")), QByteArray("1"));
}

// The window saves; ending the loops is the application's part. A window
// ended outside any loop (as here) leaves the process able to run loops.
TEST_F(ShutDownTest, EndedFromOutsideLeavesLaterLoopsRunning) {
  CMainFrame& f = Open();
  f.EndWithoutAsking();
  EXPECT_TRUE(LoopRuns()) << "a dialog opened later would close at once";
  EXPECT_EQ(ReadFile(QStringLiteral("io.65")), QByteArray("00  06501"));
}

// Ended before it has read anything, the window writes nothing: what the
// files hold is still the operator's.
TEST_F(ShutDownTest, EndedBeforeItWasBuiltWritesNothing) {
  WriteFile(QStringLiteral("io.65"), "42 12KM6133");
  WriteFile(QStringLiteral("lang.txt"), "1");
  config::WriteRegistryLanguage(1);
  CMainFrame f;
  f.EndWithoutAsking();
  EXPECT_EQ(ReadFile(QStringLiteral("io.65")), QByteArray("42 12KM6133"));
  EXPECT_EQ(ReadFile(QStringLiteral("lang.txt")), QByteArray("1"));
  EXPECT_EQ(config::ReadRegistryLanguage(), QStringLiteral("1"));
  EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(ShutDownTest, ListWithoutSelectionKeepsTheIndexThatWasRead) {
  WriteFile(QStringLiteral("io.65"), "92  3KM6133");
  CMainFrame& f = Open();
  ASSERT_TRUE(f.ShutDown());
  EXPECT_EQ(ReadFile(QStringLiteral("io.65")), QByteArray("92  3KM6133"));
}

TEST_F(ShutDownTest, PluginModelIsSavedWithItsTitle) {
  WriteFile(QStringLiteral("io.65"), "01  4tk31" + Gbk(QStringLiteral("三相新表")));
  CMainFrame& f = Open();
  ASSERT_TRUE(f.ShutDown());
  EXPECT_EQ(ReadFile(QStringLiteral("io.65")), "01  4tk31" + Gbk(QStringLiteral("三相新表")));
}

TEST_F(ShutDownTest, ManagementModeWritesTkTxtOnlyAfterOk) {
  CMainFrame& f = Open();
  g_appState.m_strPendingTitle = QStringLiteral("新标题");
  f.ClearModelChecks();
  f.FillTreeChinese();
  f.AddPluginNodes();
  f.TidyTree();
  f.m_wndTree->SetCheck(FindItem(f, QStringLiteral("单相仪表")), CCheckTree::kChecked, true);
  f.m_wndTree->SetCheck(FindItem(f, QStringLiteral("电压表")), CCheckTree::kChecked, true);

  boxes.Answer(plat::win::kIdCancel);
  ASSERT_TRUE(f.ShutDown());
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存所选模块吗？"));
  EXPECT_FALSE(FileExists(QStringLiteral("tk.txt")));

  ASSERT_TRUE(f.ShutDown());
  QByteArray flags(48, '0');
  for (int i : {0, 1, 2, 3, 4, 19}) flags[i] = '1';
  EXPECT_EQ(ReadFile(QStringLiteral("tk.txt")), Gbk(QStringLiteral("新标题")) + "\r\n" + flags + "\r\n")
      << "flags follow the models, not their sorted places in the tree";
}

TEST_F(ShutDownTest, ManagementTicksSurviveALanguageSwitch) {
  CMainFrame& f = Open();
  g_appState.m_strPendingTitle = QStringLiteral(" ");
  f.ClearModelChecks();
  f.FillTreeChinese();
  f.m_wndTree->SetCheck(FindItem(f, QStringLiteral("KM6133")), CCheckTree::kChecked, true);
  plat::win::SendCommand(f.GetSafeHwnd(), ID_LANGUAGE);  // to English: a tree without boxes
  ASSERT_TRUE(f.ShutDown());
  QByteArray flags(48, '0');
  flags[37] = '1';
  EXPECT_EQ(ReadFile(QStringLiteral("tk.txt")), " \r\n" + flags + "\r\n");
}

}  // namespace
}  // namespace apptest
