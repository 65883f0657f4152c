// The model tree: its fill from "tk.txt", the plug-in scan, and the check
// boxes of management mode.

#include "tests/gui/app/mainframe/frametest.h"

#include "link/appstate.h"

#include <QCollator>
#include <QLocale>
#include <QTest>

namespace apptest {
namespace {

using TreeTest = FrameTest;

// The 48 '1' flags of a tk.txt line, one per built-in model, which show every model.
QString AllModels() { return QString(48, QLatin1Char('1')); }

// With no tk.txt, all 48 models and the default bracketed title appear, and both phase roots start
// expanded.
TEST_F(TreeTest, MissingTkTxtShowsAll48ModelsAndTheDefaultTitle) {
  CMainFrame& f = Open();
  EXPECT_EQ(ModelItemCount(f), 48);
  EXPECT_EQ(g_appState.m_strTitle, QStringLiteral("[哈洛塔维克仪器]"));
  EXPECT_EQ(f.windowTitle(), QStringLiteral("[哈洛塔维克仪器]"));
  EXPECT_TRUE(FindItem(f, QStringLiteral("单相仪表"))->isExpanded());
  EXPECT_TRUE(FindItem(f, QStringLiteral("三相仪表"))->isExpanded());
  // Tree order of the roots, and a family's model after its child node.
  QStringList roots;
  for (int i = 0; i < f.m_wndTree->topLevelItemCount(); ++i) roots << f.m_wndTree->topLevelItem(i)->text(0);
  EXPECT_EQ(roots,
            QStringList({"单相仪表", "三相仪表", "谐波表", "专用仪表", "KM系列盘表(Modbus)", "电参数测量仪(Modbus)"}));
  EXPECT_EQ(ChildTexts(FindItem(f, QStringLiteral("专用仪表"))), QStringList({"镇流器测试仪", "6380"}));
  EXPECT_EQ(ChildTexts(FindItem(f, QStringLiteral("KM系列盘表(Modbus)"))),
            QStringList({"KM单相单功能系列", "KM41", "KM61系列", "KM71系列", "VU3113"}));
}

TEST_F(TreeTest, FunctionMetersAreSortedAlphabetically) {
  CMainFrame& f = Open();
  QStringList meters = ChildTexts(FindItem(f, QStringLiteral("KM单相单功能系列")));
  QStringList sorted = meters;
  // Expected order is a locale-aware, case-insensitive sort of the same texts. The test also
  // checks that there are seven meters.
  QCollator c(QLocale::system());
  c.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
  EXPECT_EQ(meters, sorted);
  EXPECT_EQ(meters.size(), 7);
}

// tk.txt is a GBK title line in brackets, then a 48-character flag line, each ending in CRLF. Only
// flags 0 and 19 are set, so two models stay, and roots left with no model are removed.
TEST_F(TreeTest, FlagsPickTheModelsAndEmptyFamiliesGo) {
  QString flags(48, QLatin1Char('0'));
  flags[0] = QLatin1Char('1');   // KMD714
  flags[19] = QLatin1Char('1');  // 电压表
  WriteFile(QStringLiteral("tk.txt"), Gbk(QStringLiteral("[测试仪器]\r\n") + flags + QStringLiteral("\r\n")));
  CMainFrame& f = Open();
  EXPECT_EQ(g_appState.m_strTitle, QStringLiteral("[测试仪器]"));
  EXPECT_EQ(f.windowTitle(), QStringLiteral("[测试仪器]"));
  EXPECT_EQ(ModelItemCount(f), 2);
  QStringList roots;
  for (int i = 0; i < f.m_wndTree->topLevelItemCount(); ++i) roots << f.m_wndTree->topLevelItem(i)->text(0);
  EXPECT_EQ(roots, QStringList({"单相仪表", "KM系列盘表(Modbus)"}));
  EXPECT_EQ(ChildTexts(FindItem(f, QStringLiteral("单相仪表"))), QStringList({"单相变送器"}));
  // The frame keeps the flag line exactly as read.
  EXPECT_EQ(f.m_szModuleFlags, flags);
}

// With every flag 0 the tree is empty, so the open model 6501 becomes its only top-level item.
// Adding one descriptor and reopening puts the plug-in root 新产品 first, with one model item
// counted.
TEST_F(TreeTest, AllFlagsZeroLeaveOnlyPluginsAndTheOpenModel) {
  WriteFile(QStringLiteral("tk.txt"), "T\r\n" + QByteArray(48, '0') + "\r\n");
  CMainFrame& f = Open();
  ASSERT_EQ(f.m_wndTree->topLevelItemCount(), 1) << "an empty tree gets the open model as its only item";
  EXPECT_EQ(f.m_wndTree->topLevelItem(0)->text(0), QStringLiteral("6501"));

  WriteDescriptor(QStringLiteral("新产品"), QStringLiteral("a.plg"), "1", QStringLiteral("单相新表"), "0");
  Close();
  CMainFrame& g = Open();
  EXPECT_EQ(g.m_wndTree->topLevelItem(0)->text(0), QStringLiteral("新产品"));
  EXPECT_EQ(ModelItemCount(g), 1);
}

TEST_F(TreeTest, EmptyTkTxtLeavesTheTreeEmptyAndTheTitleAsItWas) {
  WriteFile(QStringLiteral("tk.txt"), "");
  // An empty file has no title line, so a title set beforehand survives.
  g_appState.m_strTitle = QStringLiteral("before");
  CMainFrame& f = Open();
  EXPECT_EQ(g_appState.m_strTitle, QStringLiteral("before"));
  EXPECT_EQ(ModelItemCount(f), 1);  // only the open model, put in at the end of start-up
}

TEST_F(TreeTest, PluginsLandUnderTheirFamilyOrPhaseNode) {
  // Arguments are folder, file, type, title, a further field and an optional alias. Type 4 lands
  // under the root's 单相 node and type 5 under 三相, even from the folder "other".
  WriteDescriptor(QStringLiteral("新产品"), QStringLiteral("h.plg"), "3", QStringLiteral("谐波新表"), "6");
  WriteDescriptor(QStringLiteral("新产品"), QStringLiteral("s.plg"), "4", QStringLiteral("单相别名"), "0", "6501");
  WriteDescriptor(QStringLiteral("other"), QStringLiteral("t.plg"), "5", QStringLiteral("三相别名"), "0", "6505");
  QString flags(48, QLatin1Char('1'));
  // Flags 14 and 15 are the harmonic models. With both 0 the 谐波表 family goes, so the type-3
  // plug-in hangs straight from the 新产品 root. Reopening with all flags set puts it back under 谐波表.
  flags[14] = flags[15] = QLatin1Char('0');  // no harmonic meter: its node goes
  WriteFile(QStringLiteral("tk.txt"), "T\r\n" + flags.toLatin1() + "\r\n");
  CMainFrame& f = Open();
  QTreeWidgetItem* root = FindItem(f, QStringLiteral("新产品"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(FindItem(f, QStringLiteral("单相别名"))->parent(), FindItem(f, QStringLiteral("单相"), root));
  EXPECT_EQ(FindItem(f, QStringLiteral("三相别名"))->parent(), FindItem(f, QStringLiteral("三相"), root));
  EXPECT_EQ(FindItem(f, QStringLiteral("谐波新表"))->parent(), root) << "its family node was removed";
  Close();

  WriteFile(QStringLiteral("tk.txt"), "T\r\n" + AllModels().toLatin1() + "\r\n");
  CMainFrame& g = Open();
  EXPECT_EQ(FindItem(g, QStringLiteral("谐波新表"))->parent(), FindItem(g, QStringLiteral("谐波表")));
}

TEST_F(TreeTest, ProgramsBecomeNumberedButtons) {
  for (const char* name : {"plugins/generic/a.exe", "plugins/generic/b.exe"}) {
    WriteFile(QString::fromLatin1(name), "#!/bin/sh\n");
    // Each file gets owner read and execute permission before the frame opens.
    QFile(ProgramDir() + u'/' + QLatin1String(name)).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  }
  CMainFrame& f = Open();
  ASSERT_EQ(f.m_wndProgramBar->GetCount(), 2);
  // Ids run on from 61336 with no gap, and the second button reads "1", so the button numbers
  // start at 0.
  EXPECT_EQ(f.m_wndProgramBar->GetItemID(0), 61336);
  EXPECT_EQ(f.m_wndProgramBar->GetItemID(1), 61337);
  EXPECT_EQ(f.m_wndProgramBar->GetButtonText(1), QStringLiteral("1"));
  EXPECT_EQ(f.m_nProgramCount, 2);
  EXPECT_TRUE(f.m_strProgramPath[1].endsWith(QStringLiteral(".exe")));
  // With two programs found, index 2 of the path array stays empty.
  EXPECT_TRUE(f.m_strProgramPath[2].isEmpty());
}

class CheckTreeTest : public FrameTest {
 protected:
  // Open runs first so the frame exists. Then the pending title is set, every check is cleared,
  // and the tree is refilled in Chinese, as management mode does.
  CMainFrame& OpenManagement() {
    CMainFrame& f = Open();
    g_appState.m_strPendingTitle = QStringLiteral("管理标题");
    f.ClearModelChecks();
    f.FillTreeChinese();
    return f;
  }
};

TEST_F(CheckTreeTest, ManagementTreeShowsEveryModelUnchecked) {
  WriteFile(QStringLiteral("tk.txt"), "T\r\n" + QByteArray(48, '0') + "\r\n");
  CMainFrame& f = OpenManagement();
  // Every flag is 0, yet all 48 models appear.
  EXPECT_EQ(ModelItemCount(f), 48) << "management mode does not read tk.txt";
  EXPECT_TRUE(f.m_wndTree->HasCheckBoxes());
  EXPECT_EQ(f.m_wndTree->GetCheck(FindItem(f, QStringLiteral("6501"))), CCheckTree::kUnchecked);
}

TEST_F(CheckTreeTest, TickingPropagatesDownAndUp) {
  CMainFrame& f = OpenManagement();
  CCheckTree& t = *f.m_wndTree;
  QTreeWidgetItem* single = FindItem(f, QStringLiteral("单相仪表"));
  // Passing true propagates the state. Ticking the 单相仪表 root ticks each model below it and leaves
  // 6501, which is outside it, unchecked.
  t.SetCheck(single, CCheckTree::kChecked, true);
  for (const char* m : {"KMD714", "6305_06B", "6315_16B", "6310", "R201", "单相变送器", "单相电参数测量仪"})
    EXPECT_EQ(t.GetCheck(FindItem(f, QString::fromUtf8(m))), CCheckTree::kChecked) << m;
  EXPECT_EQ(t.GetCheck(FindItem(f, QStringLiteral("6501"))), CCheckTree::kUnchecked);

  t.SetCheck(FindItem(f, QStringLiteral("6310")), CCheckTree::kUnchecked, true);
  // Unticking 6310 makes its parent and the root partly checked, while its sibling branch 单相变送器
  // stays fully checked.
  EXPECT_EQ(t.GetCheck(FindItem(f, QStringLiteral("单相电参数测量仪"))), CCheckTree::kPartly);
  EXPECT_EQ(t.GetCheck(single), CCheckTree::kPartly);
  EXPECT_EQ(t.GetCheck(FindItem(f, QStringLiteral("单相变送器"))), CCheckTree::kChecked);

  t.SetCheck(FindItem(f, QStringLiteral("6310")), CCheckTree::kChecked, true);
  EXPECT_EQ(t.GetCheck(single), CCheckTree::kChecked) << "all children ticked again";
}

TEST_F(CheckTreeTest, ClickOnTheBoxTicksWithoutPickingTheModel) {
  CMainFrame& f = OpenManagement();
  CCheckTree& t = *f.m_wndTree;
  f.show();
  QTreeWidgetItem* item = FindItem(f, QStringLiteral("6502"));
  t.scrollToItem(item);
  const QRect row = t.visualItemRect(item);
  // The click point is the row's left edge plus 3 plus half the icon width, at the row's vertical
  // centre. The test treats this point as the state icon, and m_nHitFlags must record the hit
  // there.
  const QPoint box(row.left() + 3 + t.iconSize().width() / 2, row.center().y());
  QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, box);
  EXPECT_EQ(t.GetCheck(item), CCheckTree::kChecked);
  EXPECT_EQ(t.m_nHitFlags, CCheckTree::kHitStateIcon);
  EXPECT_TRUE(boxes.calls.empty()) << "a tick is no model switch";
  QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, box);
  EXPECT_EQ(t.GetCheck(item), CCheckTree::kUnchecked);

  t.setCurrentItem(FindItem(f, QStringLiteral("三相仪表")));  // a family node: no switch
  // Space on the current item ticks the family node 三相仪表. Its tick reaching 6502 shows 6502 lies
  // below it.
  QTest::keyClick(&t, Qt::Key_Space);
  EXPECT_EQ(t.GetCheck(item), CCheckTree::kChecked) << "the family's tick reaches its models";
}

}  // namespace
}  // namespace apptest
