// The page's own controls: title and model group, the address and its spin
// shared between pages, the cycle check box and what it shows.

#include "pages/sum/tk63.h"
#include "controls/cooltabctrl.h"
#include "pages/sum/sumpages.h"
#include "pages/sum/tk1617.h"
#include "pages/sum/tk63s.h"
#include "pages/sum/tk6502.h"
#include "pages/sum/tk6505.h"
#include "pages/sum/tk65s.h"
#include "pages/sum/tk6503.h"
#include "tests/support/pages/pagehost.h"

#include <gtest/gtest.h>

namespace {

using pagetest::Host;

// Each test may set g_appState after SetUp and before calling Make, since the pages read the state
// when they are built.
class PageControls : public ::testing::Test {
 protected:
  void SetUp() override {
    CEditEx::SetBeep([] {});
    // Model KMD714, type 1, Chinese; EnglishTitles switches the language later through Make.
    pagetest::ResetState(QStringLiteral("KMD714"), 1, false);
  }
  void TearDown() override {
    // Both pages are destroyed before the beep is cleared; the host and language objects go after
    // them with the fixture.
    poll.reset();
    set.reset();
    CEditEx::SetBeep({});
  }
  void Make(bool english = false) {
    // The English flag is set before the pages are made, so their titles and captions come out in
    // that language.
    g_appState.m_bEnglish = english ? 1 : 0;
    language = std::make_unique<pagetest::Language>(english);
    host = std::make_unique<Host>();
    poll = pagetest::MakePage<tk63>(*host, 125);
    set = pagetest::MakePage<tk63s>(*host, 155);
    // The settings page starts hidden; the address test shows it later to see it take the shared
    // address.
    set->hide();
  }
  std::unique_ptr<pagetest::Language> language;
  std::unique_ptr<Host> host;
  std::unique_ptr<tk63> poll;
  std::unique_ptr<tk63s> set;
};

TEST_F(PageControls, TitlesNameTheModel) {
  Make();
  // The Chinese title joins the model key and its suffix with no space between them, where the
  // English titles put a space.
  EXPECT_EQ(poll->m_lblTitle.text(), QStringLiteral("KMD714数据召测"));
  EXPECT_EQ(poll->GetDlgItemText(CMeterPage::IDC_MODEL_GROUP), QStringLiteral("KMD714"));
  EXPECT_EQ(set->m_lblTitle.text(), QStringLiteral("KMD714参数设置"));
  EXPECT_EQ(set->GetDlgItemText(CMeterPage::IDC_MODEL_GROUP), QStringLiteral("KMD714"));
  // host->leds records each LED state set, and the last one after both pages open must be busy.
  EXPECT_EQ(host->leds.back(), LED_BUSY) << "a page opens with the LED busy";
  const plat::dlg::LogFont& title = poll->m_lblTitle.GetLogFont();
  // The title font is compared field by field: height -28, italic, underlined and weight 700.
  EXPECT_EQ(title.height, -28);
  EXPECT_TRUE(title.italic && title.underline && title.weight == 700);
  EXPECT_EQ(poll->m_lblTitle.GetTextColor(), 0x5064FAu);
}

TEST_F(PageControls, EnglishTitles) {
  Make(true);
  EXPECT_EQ(poll->m_lblTitle.text(), QStringLiteral("KMD714 call data"));
  EXPECT_EQ(set->m_lblTitle.text(), QStringLiteral("KMD714 parameter setup"));
  EXPECT_EQ(poll->GetDlgItemText(CPollPage::IDC_CYCLE), QStringLiteral("Cycle"));
}

TEST_F(PageControls, AddressSpinSetsTheSharedAddressAndTheOtherPageTakesIt) {
  // The shared address is set before Make, so the page shows it in its field when it opens.
  g_appState.m_nAddress = 10;
  Make();
  EXPECT_EQ(poll->GetDlgItemText(CMeterPage::IDC_ADDR), QStringLiteral("10"));
  // One step up writes g_appState at once, 10 becoming 11, and the field shows the new value.
  poll->Spin(CMeterPage::IDC_ADDR_SPIN)->Step(+1);
  EXPECT_EQ(g_appState.m_nAddress, 11);
  EXPECT_EQ(poll->GetDlgItemText(CMeterPage::IDC_ADDR), QStringLiteral("11"));
  // Hiding one page and showing the other is enough for the settings page to pick up 11, both in
  // its field and in m_nAddr.
  poll->hide();
  set->show();
  EXPECT_EQ(set->GetDlgItemText(CMeterPage::IDC_ADDR), QStringLiteral("11"));
  EXPECT_EQ(set->m_nAddr, 11);
}

TEST_F(PageControls, SharedAddressStaysWithinTheRangeAtTheSpinsEnds) {
  // The spin stops at the ends instead of wrapping: 255 stays 255 on a step up, and 0 stays 0 on a
  // step down.
  g_appState.m_nAddress = 255;
  Make();
  poll->Spin(CMeterPage::IDC_ADDR_SPIN)->Step(+1);
  EXPECT_EQ(g_appState.m_nAddress, 255);
  // Type puts text into the field without spinning, and the spin then starts from what the field
  // holds.
  pagetest::Type(*poll, CMeterPage::IDC_ADDR, QStringLiteral("0"));
  poll->Spin(CMeterPage::IDC_ADDR_SPIN)->Step(-1);
  EXPECT_EQ(g_appState.m_nAddress, 0);
}

TEST_F(PageControls, SpinOverAnAddressOutOfRangeIsRefused) {
  testsupport::BoxRecorder boxes;
  g_appState.m_nAddress = 3;
  Make();
  // With 300 in the field, the step up is refused with one box, and the shared address keeps its
  // earlier 3 rather than taking 300 or 301.
  pagetest::Type(*poll, CMeterPage::IDC_ADDR, QStringLiteral("300"));
  poll->Spin(CMeterPage::IDC_ADDR_SPIN)->Step(+1);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("请输入一个介于 0 和 255 之间的整数。"));
  EXPECT_EQ(g_appState.m_nAddress, 3);
}

TEST_F(PageControls, CycleCheckShowsTheRangeAndTheDelay) {
  Make();
  // The start and delay fields, their spins and their captions form the range the cycle box shows
  // and hides.
  const int range[] = {CPollPage::IDC_START, CPollPage::IDC_START_SPIN, CPollPage::IDC_START_CAPTION,
                       CPollPage::IDC_DELAY, CPollPage::IDC_DELAY_SPIN, CPollPage::IDC_DELAY_CAPTION};
  for (int id : range) EXPECT_FALSE(poll->GetDlgItem(id)->isVisible()) << id;
  // Click reports whether the click reached the control, so a missing control stops the test here.
  ASSERT_TRUE(pagetest::Click(*poll, CPollPage::IDC_CYCLE));
  EXPECT_TRUE(poll->m_bCycle);
  for (int id : range) EXPECT_TRUE(poll->GetDlgItem(id)->isVisible()) << id;
  // The address caption changes while cycling is on and changes back when it is turned off.
  EXPECT_EQ(poll->GetDlgItemText(CMeterPage::IDC_ADDR_CAPTION), QStringLiteral("最大地址:"));
  // When the cycle box is first ticked, the delay reads 1000 and the start reads 0.
  EXPECT_EQ(poll->GetDlgItemText(CPollPage::IDC_DELAY), QStringLiteral("1000"));
  EXPECT_EQ(poll->GetDlgItemText(CPollPage::IDC_START), QStringLiteral("0"));
  ASSERT_TRUE(pagetest::Click(*poll, CPollPage::IDC_CYCLE));
  for (int id : range) EXPECT_FALSE(poll->GetDlgItem(id)->isVisible()) << id;
  EXPECT_EQ(poll->GetDlgItemText(CMeterPage::IDC_ADDR_CAPTION), QStringLiteral("地址:"));
}

TEST_F(PageControls, CycleCheckIsUndoneWhenAFieldIsRefused) {
  testsupport::BoxRecorder boxes;
  Make();
  // 999 is out of range, so ticking the cycle box brings up the refusal box, leaves the box
  // unticked and keeps the range hidden.
  pagetest::Type(*poll, CMeterPage::IDC_ADDR, QStringLiteral("999"));
  ASSERT_TRUE(pagetest::Click(*poll, CPollPage::IDC_CYCLE));
  EXPECT_EQ(boxes.calls.size(), 1u);
  EXPECT_FALSE(poll->IsDlgButtonChecked(CPollPage::IDC_CYCLE));
  EXPECT_FALSE(poll->GetDlgItem(CPollPage::IDC_START)->isVisible());
}

TEST_F(PageControls, DelaySpinCountsWithinItsRange) {
  Make();
  ASSERT_TRUE(pagetest::Click(*poll, CPollPage::IDC_CYCLE));
  // 3000 is the delay's upper end: a step up leaves it at 3000, and a step down gives 2999.
  pagetest::Type(*poll, CPollPage::IDC_DELAY, QStringLiteral("3000"));
  poll->Spin(CPollPage::IDC_DELAY_SPIN)->Step(+1);
  EXPECT_EQ(poll->GetDlgItemText(CPollPage::IDC_DELAY), QStringLiteral("3000"));
  poll->Spin(CPollPage::IDC_DELAY_SPIN)->Step(-1);
  EXPECT_EQ(poll->GetDlgItemText(CPollPage::IDC_DELAY), QStringLiteral("2999"));
  EXPECT_EQ(poll->m_nDelay, 3000) << "the handler takes the fields before the spin steps";
}

TEST_F(PageControls, TabControlMakesThePagesFromTheirClassAndTemplate) {
  // This test builds its own language and host without Make, so every page here comes from the tab
  // control alone.
  RegisterSumPages();
  language = std::make_unique<pagetest::Language>(false);
  host = std::make_unique<Host>();
  CCoolTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(CCoolTabCtrl::CTS_BOTTOM, QRect(0, 0, 600, 480), host->holder, 126));
  const struct {
    const char* cls;
    int templ;
  } pages[] = {{"tk63", 125},   {"tk63s", 155},  {"tk63", 154},   {"tk63", 157},    {"tk63", 159},   {"tk63", 161},
               {"tk63", 163},   {"tk6502", 189}, {"tk65S", 190},  {"tk6502", 6502}, {"tk6505", 199}, {"tk6505", 200},
               {"tk6503", 193}, {"tk6393", 207}, {"tk6396", 208}, {"tk1617", 206}};
  for (const auto& p : pages)
    EXPECT_TRUE(
        tabs.AddPage(plat::dlg::FindRuntimeClass(QString::fromLatin1(p.cls)), p.templ, QStringLiteral("召测"), 0))
        << p.cls << " " << p.templ;
  ASSERT_EQ(tabs.GetPageCount(), 16);
  EXPECT_NE(dynamic_cast<tk63*>(tabs.GetPage(0)->m_pWnd.data()), nullptr);
  EXPECT_NE(dynamic_cast<tk63s*>(tabs.GetPage(1)->m_pWnd.data()), nullptr);
  EXPECT_NE(dynamic_cast<tk6502*>(tabs.GetPage(7)->m_pWnd.data()), nullptr);
  EXPECT_NE(dynamic_cast<tk65S*>(tabs.GetPage(8)->m_pWnd.data()), nullptr);
  EXPECT_NE(dynamic_cast<tk6505*>(tabs.GetPage(11)->m_pWnd.data()), nullptr);
  tabs.RemoveAllPages();
}

TEST_F(PageControls, PagesRegisterByTheirClassNames) {
  RegisterSumPages();
  // Names are looked up exactly as registered, including the capital S of tk65S.
  for (const char* name : {"tk63", "tk63s", "tk6502", "tk6505", "tk65S", "tk6503", "tk6393", "tk6396", "tk1617"}) {
    const plat::dlg::RuntimeClass* cls = plat::dlg::FindRuntimeClass(QString::fromLatin1(name));
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_NE(cls->CreateObject(), nullptr);
  }
}

// Button 2 of some pages reads or prints; Escape, which a dialog turns into
// button 2, must do neither on a page.
TEST_F(PageControls, EscapeStartsNothingOnAPage) {
  testsupport::BoxRecorder boxes;
  language = std::make_unique<pagetest::Language>(false);
  host = std::make_unique<Host>();
  pagetest::Line line;
  ASSERT_TRUE(line.started);
  // The simulated line answers address 1 with the full profile, so any request the page sent would
  // be counted.
  line.proto.SetProfile(1, instsim::Profile::Full());
  auto harmonics = pagetest::MakePage<tk6503>(*host, 193);
  // Escape goes to the page itself. Afterwards the page must not be busy and the simulator must
  // have seen no request.
  QTest::keyClick(harmonics.get(), Qt::Key_Escape);
  pagetest::Pump(100);
  EXPECT_FALSE(harmonics->IsBusy());
  EXPECT_EQ(line.sim.RequestCount(), 0u);
  harmonics.reset();
  // The printing page gets the same Escape. No message box may appear, and no more than two
  // top-level widgets may exist, so no print dialog was opened.
  auto printing = pagetest::MakePage<tk1617>(*host, 206);
  QTest::keyClick(printing.get(), Qt::Key_Escape);
  pagetest::Pump(100);
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_TRUE(QApplication::topLevelWidgets().size() <= 2) << "no print dialog";
}

}  // namespace
