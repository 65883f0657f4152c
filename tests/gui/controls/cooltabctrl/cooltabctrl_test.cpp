/*
 * Tests CCoolTabCtrl. Pages are either built by runtime class from template 901 in the test
 * resource pack or handed over as ready widgets. The suite checks switching the active page, which
 * is refused with a box while g_appState.m_bCommunicating is set, plus page ownership and the page
 * and tab rectangles. The fixture installs the pack and a command-recording Frame as the main
 * window before creating the control, so ID_PAGE_CHANGED notices can be counted. TestPage's live
 * count lets TearDown check that every owned page was deleted.
 */
#include "controls/cooltabctrl.h"

#include "controls/bannerlabel.h"
#include "controls/editex.h"
#include "link/appstate.h"
#include "link/ids.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/runtimeclass.h"
#include "platform/resources/resources.h"
#include "tests/support/common/boxrecorder.h"
#include "tests/support/paths/buildpath.h"

#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

// A page class as the meter pages are: made by runtime class, counted so the
// tests see every object deleted once.
class TestPage : public plat::dlg::Dialog {
  MH_DECLARE_DYNCREATE(TestPage)
 public:
  TestPage() { ++alive; }
  ~TestPage() override { --alive; }
  // Number of TestPage objects alive, raised in the constructor and lowered in the destructor.
  static int alive;
};
int TestPage::alive = 0;
MH_IMPLEMENT_DYNCREATE(TestPage)

namespace {

constexpr int kPageTemplate = 901;
constexpr const char* kRefusal = "通讯中，请停止通讯再选择！";

struct Frame : plat::win::MsgWindow {
  std::vector<int> commands;
  // Records every command id the control sends, in order, so tests can count ID_PAGE_CHANGED
  // notices.
  bool OnCommand(int id) override {
    commands.push_back(id);
    return true;
  }
};

class Tabs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pack is loaded and made the resource module before the control is created, so template
    // 901 and icon 130 resolve.
    pack_ = plat::res::LoadPack(testsupport::InBuild(MH_TEST_PACK));
    ASSERT_TRUE(pack_);
    plat::res::SetResourceModule(pack_);
    plat::win::SetMainWindow(frame_.GetSafeHwnd());
    g_appState.m_bCommunicating = false;
    tabs_ = std::make_unique<CCoolTabCtrl>();
    // The control is 400 by 300 with its tabs along the bottom, the size the rectangle tests below
    // rely on.
    tabs_->Create(CCoolTabCtrl::CTS_BOTTOM, QRect(0, 0, 400, 300), nullptr, 126);
  }
  void TearDown() override {
    // The control goes first, so its pages die while the pack is still loaded and before the live
    // count is checked.
    tabs_.reset();
    g_appState.m_bCommunicating = false;
    plat::win::SetMainWindow({});
    plat::res::FreePack(pack_);
    plat::res::SetResourceModule({});
    EXPECT_EQ(TestPage::alive, 0) << "every page the control made is deleted";
  }
  // Three pages the way the model switch makes them, page 0 shown.
  void AddThreePages() {
    ASSERT_TRUE(tabs_->AddPage(TestPage::Class(), kPageTemplate, "召测", 130));
    ASSERT_TRUE(tabs_->AddPage(TestPage::Class(), kPageTemplate, "设置", 147));
    ASSERT_TRUE(tabs_->AddPage(TestPage::Class(), kPageTemplate, "单址巡检", 0));
    // Activating 2, then 1, then 0, with an Update each time, shows every page once and leaves
    // page 0 active. Commands are cleared so these switches don't count.
    for (int i : {2, 1, 0}) {
      tabs_->SetActivePage(i);
      tabs_->Update();
    }
    frame_.commands.clear();
  }
  bool Shown(int i) const { return !tabs_->GetPage(i)->m_pWnd->isHidden(); }

  plat::res::Module pack_;
  Frame frame_;
  std::unique_ptr<CCoolTabCtrl> tabs_;
};

TEST_F(Tabs, SetActivePageCases) {
  struct Case {
    const char* what;
    bool communicating;
    int index;
    int active;       // afterwards
    int pageChanged;  // ID_PAGE_CHANGED notices
    bool refused;     // the box was shown
  };
  // Out-of-range indexes leave page 0 active with no notice. While communicating, the switch is
  // refused with the box, yet one ID_PAGE_CHANGED is still sent, even for the page already shown.
  const Case cases[] = {
      {"another page", false, 2, 2, 1, false},         {"the page already shown", false, 0, 0, 0, false},
      {"beyond the last page", false, 3, 0, 0, false}, {"negative", false, -1, 0, 0, false},
      {"while communicating", true, 2, 0, 1, true},    {"the same page while communicating", true, 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    tabs_->RemoveAllPages();
    AddThreePages();
    testsupport::BoxRecorder boxes;
    g_appState.m_bCommunicating = c.communicating;
    tabs_->SetActivePage(c.index);
    // The flag is reset at once, so the checks and the next case run with no communication.
    g_appState.m_bCommunicating = false;

    EXPECT_EQ(tabs_->m_nActivePage, c.active) << c.what;
    EXPECT_EQ(std::count(frame_.commands.begin(), frame_.commands.end(), ID_PAGE_CHANGED), c.pageChanged) << c.what;
    ASSERT_EQ(boxes.calls.size(), c.refused ? 1u : 0u) << c.what;
    if (c.refused) {
      EXPECT_EQ(boxes.calls[0].text, kRefusal) << c.what;
      EXPECT_EQ(boxes.calls[0].caption, plat::win::AppName()) << c.what;
      // Only the low four bits, the button style, are compared with the OK-only style.
      EXPECT_EQ(boxes.calls[0].type & 0x0F, plat::win::kBoxOk) << c.what;
    }
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Shown(i), i == c.active) << c.what << ": only the active page is shown, page " << i;
  }
}

TEST_F(Tabs, ClickOnATabWhileCommunicatingIsRefused) {
  AddThreePages();
  tabs_->show();
  testsupport::BoxRecorder boxes;
  g_appState.m_bCommunicating = true;
  // The click lands at the centre of tab 1's rectangle.
  QTest::mouseClick(tabs_.get(), Qt::LeftButton, {}, tabs_->GetPage(1)->m_rect.center());
  g_appState.m_bCommunicating = false;
  EXPECT_EQ(boxes.LastText(), kRefusal);
  EXPECT_EQ(frame_.commands, std::vector<int>{ID_PAGE_CHANGED}) << "the frame resyncs its toolbar to the old page";
  EXPECT_EQ(tabs_->m_nActivePage, 0);

  QTest::mouseClick(tabs_.get(), Qt::LeftButton, {}, tabs_->GetPage(1)->m_rect.center());
  EXPECT_EQ(tabs_->m_nActivePage, 1) << "once communication stops the click goes through";
}

TEST_F(Tabs, AddPageByClassFailsWithoutAddingARecord) {
  // Template 999 is not in the pack. Both failures must leave no record and no live TestPage.
  EXPECT_FALSE(tabs_->AddPage(TestPage::Class(), 999, "缺", 0)) << "template missing from the resource module";
  EXPECT_FALSE(tabs_->AddPage(nullptr, kPageTemplate, "缺", 0)) << "no class";
  EXPECT_EQ(tabs_->GetPageCount(), 0);
  EXPECT_EQ(TestPage::alive, 0) << "the object made for a failed page is not kept";

  ASSERT_TRUE(tabs_->AddPage(TestPage::Class(), kPageTemplate, "召测", 130));
  CPageItem* page = tabs_->GetPage(0);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->m_bOwned);
  EXPECT_FALSE(page->m_hIcon.isNull()) << "icon 130 comes from the current resource module";
  EXPECT_EQ(page->m_pWnd->parentWidget(), tabs_.get());
  // The page sits 2 px inside the page rectangle on every side.
  EXPECT_EQ(page->m_pWnd->geometry(), tabs_->GetPageRect().adjusted(2, 2, -2, -2))
      << "pages sit inside the page frame, border + 1 px in";
}

TEST_F(Tabs, OwnedPagesAreDeletedOnceAndHandedOverPagesNever) {
  QWidget tree;
  QPointer<QWidget> treeAlive(&tree);
  // The handed-over widget is page 0, so the three TestPages are pages 1 to 3.
  tabs_->AddPage(&tree, "仪表类型", 0);
  AddThreePages();
  EXPECT_EQ(TestPage::alive, 3);

  // A page deleted behind the control's back is not deleted again.
  delete tabs_->GetPage(3)->m_pWnd.data();
  EXPECT_EQ(TestPage::alive, 2);

  tabs_->RemoveAllPages();
  EXPECT_EQ(TestPage::alive, 0);
  EXPECT_EQ(tabs_->GetPageCount(), 0);
  EXPECT_EQ(tabs_->m_nActivePage, 0) << "the model switch adds its pages with page 0 counted as shown";
  EXPECT_TRUE(treeAlive) << "a handed-over page belongs to the caller";

  AddThreePages();
  tabs_.reset();
  EXPECT_EQ(TestPage::alive, 0);
  EXPECT_TRUE(treeAlive);
}

TEST_F(Tabs, PageRectLeavesTheTabBand) {
  struct Case {
    unsigned style;
    QRect page;
  };
  // In a 400 by 300 control the tab band takes 23 px. Tabs at the bottom leave the page at y 2.
  // Tabs at the top push it to y 23, and the height stays 275 either way.
  const Case cases[] = {
      {CCoolTabCtrl::CTS_BOTTOM, QRect(2, 2, 396, 275)},
      {CCoolTabCtrl::CTS_TOP, QRect(2, 23, 396, 275)},
      {0, QRect(2, 23, 396, 275)},  // no tab style means tabs along the top
  };
  for (const Case& c : cases) {
    CCoolTabCtrl t;
    t.Create(c.style, QRect(0, 0, 400, 300), nullptr, 125);
    EXPECT_EQ(t.GetPageRect(), c.page) << c.style;
  }
}

TEST_F(Tabs, TabsTouchInTheBandAndShareItWhenTooWide) {
  AddThreePages();
  const QFontMetrics fm(tabs_->m_font);
  int x = 6;
  for (int i = 0; i < 3; ++i) {
    const CPageItem* p = tabs_->GetPage(i);
    const int natural = p->GetTabWidth(fm);
    // Tabs start at x 6 and sit at y 300 − 23 = 277, 22 px high. Each rectangle is one px narrower
    // than its natural width, so neighbours leave a one-pixel gap.
    EXPECT_EQ(p->m_rect, QRect(x, 300 - 23, natural - 1, 22)) << "tab " << i;
    x += natural;
  }
  // The icon adds 18 px: text plus 27 with an icon, plus 9 without.
  EXPECT_EQ(tabs_->GetPage(0)->GetTabWidth(fm), fm.horizontalAdvance("召测") + 27) << "with an icon";
  EXPECT_EQ(tabs_->GetPage(2)->GetTabWidth(fm), fm.horizontalAdvance("单址巡检") + 9) << "without";

  tabs_->resize(60, 300);
  tabs_->Layout();
  // At width 60 the band is 60 − 6 − 6 = 48 px. The expected rule is modelled here: a tab keeps
  // its natural width if it is no wider than the width given to the tab before, otherwise it gets
  // 48 / 3 = 16. The first tab is compared with tab 2's width, and each next tab starts one px
  // after the last one ends.
  const int band = 60 - 6 - 6;
  int left = 6;
  int previous = tabs_->GetPage(2)->GetTabWidth(fm);
  for (int i = 0; i < 3; ++i) {
    const CPageItem* p = tabs_->GetPage(i);
    const int natural = p->GetTabWidth(fm);
    const int given = natural <= previous ? natural : band / 3;
    EXPECT_EQ(p->m_rect.left(), left) << "tab " << i;
    EXPECT_EQ(p->m_rect.width(), given) << "tab " << i;
    left += given + 1;
    previous = given;
  }
}

TEST_F(Tabs, PagesTakeTheSubclassedControlsOfTheMeterPages) {
  ASSERT_TRUE(tabs_->AddPage(TestPage::Class(), kPageTemplate, "召测", 130));
  auto* page = qobject_cast<plat::dlg::Dialog*>(tabs_->GetPage(0)->m_pWnd.data());
  ASSERT_NE(page, nullptr);
  {
    // Members of a page class go before the page itself.
    CEditEx edit;
    CBannerLabel title;
    ASSERT_TRUE(edit.SubclassDlgItem(1002, page));
    ASSERT_TRUE(title.SubclassDlgItem(1022, page));
    EXPECT_EQ(page->GetDlgItem(1002), &edit);
    EXPECT_EQ(page->GetDlgItem(1022), &title);
    EXPECT_EQ(title.text(), "召测") << "the template's text stays";
    EXPECT_EQ(title.font().pixelSize(), 12) << "a label keeps its own font, not the dialog's";
    // 4711 names no control in the template, so subclassing fails.
    EXPECT_FALSE(edit.SubclassDlgItem(4711, page));
  }
  tabs_->RemoveAllPages();
}

}  // namespace
