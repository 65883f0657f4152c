// The model switch: picking a model in the tree replaces the pages, the menu
// and the toolbar by the model table.

#include "tests/gui/app/mainframe/frametest.h"

#include "link/appstate.h"

#include <QCheckBox>

#include <set>

namespace apptest {
namespace {

// Fixture for the model switch: FrameTest's window plus three plug-in descriptors. The descriptors
// give the plug-in rows of the model table items to pick.
class ModelSwitchTest : public FrameTest {
 protected:
  void SetUp() override {
    // The base setup runs first. The descriptors are written before any test calls Open, which
    // builds the tree from what the plug-in folders hold.
    FrameTest::SetUp();
    // Plug-ins the table below picks: a Modbus meter of phase 3, an alias of
    // phase 5 for 6505 and one naming no model. The model switch finds an
    // alias's descriptor by its title in the new-products folder.
    WriteDescriptor(kNew, QStringLiteral("新三相表.plg"), "3", QStringLiteral("新三相表"), "0");
    // The last argument makes this descriptor an alias of 6505, so picking it opens 6505's pages
    // under the plug-in's own title.
    WriteDescriptor(kNew, QStringLiteral("别名表.plg"), "5", QStringLiteral("别名表"), "0", "6505");
    // "NOPE" names no model, so its row in the table expects no pages at all.
    WriteDescriptor(kNew, QStringLiteral("无名表.plg"), "5", QStringLiteral("无名表"), "0", "NOPE");
  }

  // The key of a plug-in item: phase and running number as the scan gave them.
  static QString KeyOf(QTreeWidgetItem* item) {
    // GetItemImage fills the running number and the phase that the scan stored in the item.
    int image = 0, phase = 0;
    CCheckTree::GetItemImage(item, &image, &phase);
    // Phase and number are joined without a separator. For example, phase 5 and number 2 give
    // "tk52", and phase 3 with number 10 gives "tk310".
    return QStringLiteral("tk%1%2").arg(phase).arg(image);
  }

  const QString kNew = QStringLiteral("新产品");
};

// One row of the model table: what a single pick of the named item must leave in the window and in
// g_appState.
struct SwitchCase {
  const char* item;  // tree text
  // Expected pages in order, each given as key, template id and caption.
  std::vector<Tab> tabs;
  // Menu id that CurrentMenuId must report after the switch.
  int menu;
  std::vector<int> greyed;  // of the items 32772, 32776, 32775, 32780
  // Toolbar id that CurrentToolBarId must report.
  int toolbar;
  // Expected g_appState.m_nModelType.
  int type;
  // Expected g_appState.m_strModelTitle, in UTF-8.
  const char* title;
  // Whether the toolbar's record check box is enabled after the switch.
  bool recordEnabled;
};

const QString kCall = QStringLiteral("召测"), kSet = QStringLiteral("设置"), kSingle = QStringLiteral("单址巡检"),
              kMulti = QStringLiteral("多址巡检");

TEST_F(ModelSwitchTest, RowsOfTheModelTable) {
  // The three pages shared by every row built with with65.
  const std::vector<Tab> set65 = {{"tk65S", 190, kSet}, {"xj", 201, kSingle}, {"mxj", 212, kMulti}};
  // Puts the row's own call page in front of set65. For example, with65({"tk6502", 6502, kCall})
  // gives four tabs.
  auto with65 = [&](Tab first) {
    std::vector<Tab> t{first};
    t.insert(t.end(), set65.begin(), set65.end());
    return t;
  };
  // The rows run in order on one window, so each pick switches away from the previous row's model.
  // The last row, 6501, is the model open at start, and it still asks because another model is
  // open by then.
  const SwitchCase cases[] = {
      {"6502", with65({"tk6502", 6502, kCall}), 132, {}, 132, 2, "6502", true},
      {"KMD714",
       {{"tk63", 125, kCall}, {"tk63s", 155, kSet}, {"xj1", 205, kSingle}, {"mxj1", 212, kMulti}},
       132,
       {},
       132,
       1,
       "KMD714",
       true},
      {"RA6116", {{"tk1617", 206, kCall}}, 209, {}, 210, 1, "RA6116", false},
      {"电压表", {{"km2102", 1210, kCall}, {"km2102s", 1212, kSet}}, 132, {32775, 32780}, 223, 1, "电压表", true},
      {"KM4133", {{"km2103", 174, kCall}, {"km2103s", 1220, kSet}}, 132, {32775, 32780}, 223, 2, "KM4133", true},
      {"新三相表", {{"km2103", 219, kCall}}, 209, {}, 210, 0, "新三相表", true},
      {"别名表", with65({"tk6505", 199, kCall}), 132, {}, 132, 1, "别名表", true},
      {"无名表", {}, 132, {}, 132, 1, "无名表", true},
      {"6503", with65({"tk6503", 193, kCall}), 132, {}, 132, 3, "6503", false},
      {"6501", with65({"tk6502", 189, kCall}), 132, {}, 132, 1, "6501", true},
  };
  CMainFrame& f = Open();
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.item);
    // Each row must add exactly one box, the confirmation. The default answer lets the switch go
    // ahead.
    const std::size_t asked = boxes.calls.size();
    Pick(FindItem(f, QString::fromUtf8(c.item)));
    ASSERT_EQ(boxes.calls.size(), asked + 1);
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("确认改选仪表类型吗？"));
    EXPECT_EQ(TabsOf(f), c.tabs);
    // The "NOPE" row opens no pages, so there is no shown page to check.
    if (!c.tabs.empty()) {
      EXPECT_EQ(ShownPage(f), 0);
    }
    EXPECT_EQ(f.CurrentMenuId(), c.menu);
    for (int id : {32772, 32776, 32775, 32780}) {
      // Ids that the current menu lacks are skipped. Every other listed id must be enabled unless
      // the row greys it.
      if (!f.HasMenuItem(id)) continue;
      const bool greyed = std::find(c.greyed.begin(), c.greyed.end(), id) != c.greyed.end();
      EXPECT_EQ(f.IsMenuItemEnabled(id), !greyed) << id;
    }
    EXPECT_EQ(f.CurrentToolBarId(), c.toolbar);
    EXPECT_TRUE(f.m_wndToolBar->IsButtonChecked(32772));
    EXPECT_EQ(g_appState.m_nModelType, c.type);
    EXPECT_EQ(g_appState.m_strModelTitle, QString::fromUtf8(c.title));
    EXPECT_EQ(f.m_wndToolBar->m_chkRecord->isEnabled(), c.recordEnabled);
    // The record box stays visible even in the rows that disable it.
    EXPECT_FALSE(f.m_wndToolBar->m_chkRecord->isHidden());
  }
}

TEST_F(ModelSwitchTest, PluginKeysCarryPhaseAndRunningNumber) {
  CMainFrame& f = Open();
  QTreeWidgetItem* three = FindItem(f, QStringLiteral("新三相表"));
  QTreeWidgetItem* alias = FindItem(f, QStringLiteral("别名表"));
  QTreeWidgetItem* unknown = FindItem(f, QStringLiteral("无名表"));
  int image[3], phase[3];
  CCheckTree::GetItemImage(three, &image[0], &phase[0]);
  CCheckTree::GetItemImage(alias, &image[1], &phase[1]);
  CCheckTree::GetItemImage(unknown, &image[2], &phase[2]);
  // A set is compared, so the numbers must be 1, 2 and 3 without fixing which descriptor gets
  // which.
  EXPECT_EQ(std::set<int>({image[0], image[1], image[2]}), std::set<int>({1, 2, 3}));
  EXPECT_EQ(phase[0], 3);
  EXPECT_EQ(phase[1], 5);
  Pick(three);
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk3%1").arg(image[0]));
  Pick(alias);
  // The alias opens 6505's pages, but the stored model is still its own "tk5" key.
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk5%1").arg(image[1])) << "an alias keeps its plug-in key";
}

TEST_F(ModelSwitchTest, SwitchResetsTheRecordStateOfTheOldModel) {
  CMainFrame& f = Open();
  // These are leftovers of the old model that the switch must clear: m_bUnsaved back to 0 and
  // m_nDdeRow back to 1.
  g_appState.m_bUnsaved = -1;
  g_appState.m_nDdeRow = 7;
  Pick(FindItem(f, QStringLiteral("6502")));
  EXPECT_EQ(g_appState.m_bUnsaved, 0);
  EXPECT_EQ(g_appState.m_nDdeRow, 1);
}

TEST_F(ModelSwitchTest, FamilyNodeAndOpenModelChangeNothing) {
  CMainFrame& f = Open();
  const std::vector<Tab> before = TabsOf(f);
  // A family node is no model, and 6501 is already open, so neither pick asks or changes the
  // pages.
  Pick(FindItem(f, QStringLiteral("三相仪表")));
  Pick(FindItem(f, QStringLiteral("6501")));
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(TabsOf(f), before);
}

TEST_F(ModelSwitchTest, CancelPutsTheSelectionBackAndKeepsThePages) {
  CMainFrame& f = Open();
  Pick(FindItem(f, QStringLiteral("6502")));
  const std::vector<Tab> before = TabsOf(f);
  // The answer applies to the next box, which is the confirmation for KMD714.
  boxes.Answer(plat::win::kIdCancel);
  Pick(FindItem(f, QStringLiteral("KMD714")));
  EXPECT_EQ(f.m_wndTree->GetSelectedItem(), FindItem(f, QStringLiteral("6502")));
  // The two boxes are 6502's confirmation and the cancelled one. Selecting 6502 again adds no
  // third box.
  EXPECT_EQ(boxes.calls.size(), 2u) << "putting the selection back asks nothing";
  EXPECT_EQ(TabsOf(f), before);
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("6502"));
}

// The open model is hidden by "tk.txt": there is no item to put the
// selection back on, so none stays selected and the next click asks again.
struct NoItemCase {
  // Names both the generated test and its printed parameter.
  const char* name;
  // When true, the pick is refused because communication is running, not because of a cancel.
  bool communicating;
  // Boxes added by each refused pick: 1 when cancelled, 2 while communicating (the confirmation,
  // then the communicating notice).
  int boxesPerPick;
};

void PrintTo(const NoItemCase& c, std::ostream* os) { *os << c.name; }

class ModelSwitchNoItem : public ModelSwitchTest, public ::testing::WithParamInterface<NoItemCase> {};

TEST_P(ModelSwitchNoItem, RefusedSwitchLeavesNothingSelectedAndTheNextClickAsksAgain) {
  const NoItemCase& c = GetParam();
  QString flags(48, QLatin1Char('0'));
  flags[0] = QLatin1Char('1');  // KMD714 only; the open 6501 has no item
  // tk.txt holds a title line and a line of flags, with CRLF line ends, in GBK.
  WriteFile(QStringLiteral("tk.txt"), Gbk(QStringLiteral("T\r\n") + flags + QStringLiteral("\r\n")));
  CMainFrame& f = Open();
  ASSERT_EQ(g_appState.m_strModel, QStringLiteral("6501"));
  // The open model has no item in the tree, so there is no current item.
  ASSERT_EQ(f.m_hCurItem, nullptr);
  const std::vector<Tab> before = TabsOf(f);
  g_appState.m_bCommunicating = c.communicating;
  QTreeWidgetItem* other = FindItem(f, QStringLiteral("KMD714"));
  for (int pick = 1; pick <= 2; ++pick) {
    // Only the cancelled case answers Cancel. While communicating, the refusal comes from the
    // communicating check.
    if (!c.communicating) boxes.Answer(plat::win::kIdCancel);
    Pick(other);
    // The count is cumulative. For example, the second pick while communicating expects 4 boxes.
    EXPECT_EQ(boxes.calls.size(), std::size_t(pick * c.boxesPerPick)) << "pick " << pick;
    EXPECT_EQ(f.m_wndTree->GetSelectedItem(), nullptr) << "pick " << pick;
    // Both the tree's current item and Qt's selection must stay empty.
    EXPECT_TRUE(f.m_wndTree->selectedItems().isEmpty()) << "pick " << pick;
  }
  // Cleared before the last pick, so the confirmed click can switch.
  g_appState.m_bCommunicating = false;
  EXPECT_EQ(TabsOf(f), before);
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("6501"));
  Pick(other);
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("KMD714")) << "a confirmed click still switches";
}

// The lambda names the instances after the parameters, for example
// Cases/ModelSwitchNoItem.Cancelled/0 becomes …/Cancelled.
INSTANTIATE_TEST_SUITE_P(Cases, ModelSwitchNoItem,
                         ::testing::Values(NoItemCase{"Cancelled", false, 1},
                                           NoItemCase{"WhileCommunicating", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelSwitchTest, RefusedWhileCommunicating) {
  CMainFrame& f = Open();
  Pick(FindItem(f, QStringLiteral("6502")));
  const std::vector<Tab> before = TabsOf(f);
  g_appState.m_bCommunicating = true;
  Pick(FindItem(f, QStringLiteral("KMD714")));
  g_appState.m_bCommunicating = false;
  // The three boxes are 6502's confirmation, then the refused pick's confirmation and its
  // communicating notice.
  ASSERT_EQ(boxes.calls.size(), 3u);
  EXPECT_EQ(boxes.calls.back().text, QStringLiteral("通讯中，请停止通讯再选择！"));
  EXPECT_EQ(f.m_wndTree->GetSelectedItem(), FindItem(f, QStringLiteral("6502")));
  EXPECT_EQ(TabsOf(f), before);
}

TEST_F(ModelSwitchTest, MissingDescriptorLeavesNoPages) {
  CMainFrame& f = Open();
  // The descriptor is removed after Open, so the item stays in the tree but the switch finds no
  // descriptor for it.
  QFile::remove(ProgramDir() + QStringLiteral("/plugins/新产品/别名表.plg"));
  Pick(FindItem(f, QStringLiteral("别名表")));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("没有找到插件模版"));
  EXPECT_EQ(f.m_tabPages->GetPageCount(), 0);
}

TEST_F(ModelSwitchTest, NumberedDescriptorComesBeforeTheTitle) {
  CMainFrame& f = Open();
  QTreeWidgetItem* alias = FindItem(f, QStringLiteral("别名表"));
  // Dropping "tk5" leaves the running number. For example, "tk52" gives "2".
  const QString n = KeyOf(alias).mid(3);
  // This file is written after Open, so it adds no item. Its name, "tk" plus the running number,
  // makes the switch prefer it over the file found by the title.
  WriteDescriptor(kNew, QStringLiteral("tk%1.plg").arg(n), "5", QStringLiteral("编号表"), "0", "6502");
  Pick(alias);
  ASSERT_FALSE(TabsOf(f).empty());
  EXPECT_EQ(TabsOf(f)[0].templateId, 6502);
  EXPECT_EQ(g_appState.m_strModelTitle, QStringLiteral("编号表"));
}

TEST_F(ModelSwitchTest, StoredItemsSurviveARebuildOfTheTree) {
  CMainFrame& f = Open();
  Pick(FindItem(f, QStringLiteral("6502")));
  // Rebuilds the tree with new items. m_hCurItem must then point at the new 6502 item, and a
  // cancelled pick must put the selection back on it.
  f.FillTreeChinese();
  f.AddPluginNodes();
  f.ScanPlugins();
  f.TidyTree();
  EXPECT_EQ(f.m_hCurItem, FindItem(f, QStringLiteral("6502")));
  boxes.Answer(plat::win::kIdCancel);
  Pick(FindItem(f, QStringLiteral("6505")));
  EXPECT_EQ(f.m_wndTree->GetSelectedItem(), FindItem(f, QStringLiteral("6502")));
}

}  // namespace
}  // namespace apptest
