// The language switch: pack, texts, tree, pages, menu and toolbar change
// while the model stays open.

#include "tests/gui/app/mainframe/frametest.h"

#include "link/appstate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>

namespace apptest {
namespace {

using LanguageTest = FrameTest;

// Boxes are cleared after the pick, so exactly one box, the switch's own, is counted; the model
// key and title, tabs, toolbar texts, tree, caption and DDE window must all turn English while
// toolbar 223 stays.
TEST_F(LanguageTest, VoltageMeterReopensUnderItsEnglishKey) {
  CMainFrame& f = Open();
  Pick(FindItem(f, QStringLiteral("电压表")));
  boxes.calls.clear();
  plat::win::SendCommand(f.GetSafeHwnd(), ID_LANGUAGE);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("English,ok!"));
  EXPECT_EQ(g_appState.m_bEnglish, 1);
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("Voltage Meter"));
  EXPECT_EQ(g_appState.m_strModelTitle, QStringLiteral("Voltage Meter"));
  EXPECT_EQ(TabsOf(f), (std::vector<Tab>{{"km2102", 1210, "Call"}, {"km2102s", 1212, "Set"}}));
  EXPECT_EQ(f.CurrentToolBarId(), 223);
  EXPECT_EQ(f.m_wndToolBar->GetButtonText(2), QStringLiteral("Search"));
  EXPECT_EQ(f.m_wndToolBar->m_stcPort->text(), QStringLiteral("IO:"));
  EXPECT_EQ(f.m_wndToolBar->m_stcBaud->text(), QStringLiteral("Band:"));
  EXPECT_EQ(f.m_wndToolBar->m_chkRecord->text(), QStringLiteral("Recorder"));
  EXPECT_EQ(f.m_wndTree->topLevelItem(0)->text(0), QStringLiteral("Single Phase Meter"));
  // The current tree item must be the English item found again, not the item from before the
  // switch.
  EXPECT_EQ(f.m_hCurItem, FindItem(f, QStringLiteral("Voltage Meter")));
  EXPECT_EQ(f.windowTitle(), QStringLiteral("[Harlow TAVIK Instruments Co., Ltd.]"));
  EXPECT_FALSE(f.IsMenuItemEnabled(32775));
  ASSERT_TRUE(f.m_dlgDde);
  EXPECT_EQ(f.m_dlgDde->GetDlgItemText(1004), QStringLiteral("Auto")) << "the DDE window speaks the new language";

  // The second switch must bring every checked text back to Chinese, the same way the first took
  // them to English.
  plat::win::SendCommand(f.GetSafeHwnd(), ID_LANGUAGE);  // and back, after its pause
  EXPECT_EQ(boxes.LastText(), QStringLiteral("中文版，完成!"));
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("电压表"));
  EXPECT_EQ(f.m_wndToolBar->m_stcPort->text(), QStringLiteral("端口:"));
  EXPECT_EQ(TabsOf(f)[0].caption, QStringLiteral("召测"));
  EXPECT_EQ(f.m_dlgDde->GetDlgItemText(1004), QStringLiteral("自动更新"));
}

// The file, print and page dialogs and the standard buttons come from Qt.
QString QtCancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

// Qt's own Cancel text must follow the program: unchanged by a switch refused while communicating,
// then English, then Chinese, and English again on a start with lang.txt "1".
TEST_F(LanguageTest, QtsOwnDialogsSpeakTheLanguageOfTheProgram) {
  CMainFrame& f = Open();
  EXPECT_EQ(QtCancel(), QStringLiteral("取消"));
  g_appState.m_bCommunicating = true;
  plat::win::SendCommand(f.GetSafeHwnd(), ID_LANGUAGE);
  // The flag is reset right after the refused command, so the next switch is allowed.
  g_appState.m_bCommunicating = false;
  EXPECT_EQ(QtCancel(), QStringLiteral("取消")) << "a refused switch changes nothing";
  plat::win::SendCommand(f.GetSafeHwnd(), ID_LANGUAGE);
  EXPECT_EQ(QtCancel(), QStringLiteral("Cancel"));
  plat::win::SendCommand(f.GetSafeHwnd(), ID_LANGUAGE);
  EXPECT_EQ(QtCancel(), QStringLiteral("取消"));
  // The frame is closed before lang.txt changes, because the language is read when a frame starts.
  Close();

  WriteFile(QStringLiteral("lang.txt"), "1");
  Open();
  EXPECT_EQ(QtCancel(), QStringLiteral("Cancel")) << "an English start";
}

// A refused switch must show its box and leave m_bEnglish at 0 and the tree's first family in
// Chinese.
TEST_F(LanguageTest, RefusedWhileCommunicating) {
  CMainFrame& f = Open();
  g_appState.m_bCommunicating = true;
  plat::win::SendCommand(f.GetSafeHwnd(), ID_LANGUAGE);
  g_appState.m_bCommunicating = false;
  EXPECT_EQ(boxes.LastText(), QStringLiteral("通讯中，请停止通讯再选择！"));
  EXPECT_EQ(g_appState.m_bEnglish, 0);
  EXPECT_EQ(f.m_wndTree->topLevelItem(0)->text(0), QStringLiteral("单相仪表"));
}

TEST_F(LanguageTest, UnsavedRecordsAskFirst) {
  CMainFrame& f = Open();
  // A non-zero m_bUnsaved makes the switch ask first; answering Cancel must leave m_bEnglish at 0.
  g_appState.m_bUnsaved = -1;
  boxes.Answer(plat::win::kIdCancel);
  plat::win::SendCommand(f.GetSafeHwnd(), ID_LANGUAGE);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("记录未保存，确认改变语言码？"));
  EXPECT_EQ(g_appState.m_bEnglish, 0);
}

// A pack that is not there and one damaged on disk (its tree naming more
// entries than the file holds, which Qt's reader would follow) end alike.
class BadPack : public FrameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BadPack, FallsBackToTheBuiltInSet) {
  CMainFrame& f = Open();
  // The packs are copied again after Open, so the frame started normally and only the switch meets
  // the bad or absent en.dll.
  Packs(true, GetParam());
  if (GetParam()) {
    QFile pack(ProgramDir() + QStringLiteral("/en.dll"));
    ASSERT_TRUE(pack.open(QIODevice::ReadWrite));
    QByteArray bytes = pack.readAll();
    qsizetype tree = 0;
    // Bytes 8 to 11 are read as a big-endian offset, e.g. 00 00 01 00 gives 256, and four bytes at
    // that offset plus 6 are overwritten with a count far larger than the file.
    for (int i = 8; i < 12; ++i) tree = tree << 8 | quint8(bytes[i]);
    bytes.replace(tree + 6, 4, QByteArray("\x7f\xff\xff\xff", 4));
    pack.seek(0);
    pack.write(bytes);
  }
  plat::win::SendCommand(f.GetSafeHwnd(), ID_LANGUAGE);
  // At least two boxes must appear, the first naming the failed load; English mode still takes
  // effect and menus and toolbar 132 come from the program's own set.
  ASSERT_GE(boxes.calls.size(), 2u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Load en.dll Failed!!!"));
  EXPECT_EQ(g_appState.m_bEnglish, 1);
  EXPECT_EQ(f.CurrentMenuId(), 132) << "menus still load, from the program's own set";
  EXPECT_EQ(f.CurrentToolBarId(), 132);
  EXPECT_EQ(f.m_wndToolBar->GetButtonText(0), QStringLiteral("Call"));
}

INSTANTIATE_TEST_SUITE_P(EnglishPack, BadPack, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Damaged" : "Missing"; });

TEST_F(LanguageTest, PluginsAreScannedAgainWithoutDoubleButtons) {
  WriteFile(QStringLiteral("plugins/generic/a.exe"), "x");
  // Owner read and execute permissions let the scan treat a.exe as a program.
  QFile(ProgramDir() + QStringLiteral("/plugins/generic/a.exe")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  WriteDescriptor(QStringLiteral("新产品"), QStringLiteral("a.plg"), "1", QStringLiteral("单相新表"), "0");
  CMainFrame& f = Open();
  // After the switch the program bar must still hold one button, and the plugin must sit under the
  // English family node of the English category root, with m_nPluginSeq at 2.
  plat::win::SendCommand(f.GetSafeHwnd(), ID_LANGUAGE);
  EXPECT_EQ(f.m_wndProgramBar->GetCount(), 1);
  QTreeWidgetItem* root = FindItem(f, QStringLiteral("New"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(FindItem(f, QStringLiteral("单相新表"))->parent(), FindItem(f, QStringLiteral("Single Phase"), root));
  EXPECT_EQ(g_appState.m_nPluginSeq, 2);
}

}  // namespace
}  // namespace apptest
