// What each three-phase poll template shows and polls when the page opens,
// the register each item carries, and the old-protocol pages made by class
// name as the tab control makes pages.

#include "controls/cooltabctrl.h"
#include "pages/modbus/km2101.h"
#include "pages/modbus/km2101s.h"
#include "pages/modbus/km2103.h"
#include "pages/modbus/km2103s.h"
#include "pages/modbus/modbusids.h"
#include "pages/modbus/modbuspages.h"
#include "platform/dialog/control.h"
#include "tests/support/pages/pagehost.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace {

using namespace modbusid;
namespace p3 = modbusid::poll3;

// The three tables run side by side: entry i of each names item i's check box, its label, and the
// register the box carries as its help id. An item number in a case therefore picks one entry from
// each table.
constexpr int kBoxes[24] = {IDC_CHECK0,  IDC_CHECK1,  IDC_CHECK2,  IDC_CHECK3,  IDC_CHECK4,  IDC_CHECK5,
                            IDC_CHECK6,  IDC_CHECK7,  IDC_CHECK8,  IDC_CHECK9,  IDC_CHECK10, IDC_CHECK11,
                            IDC_CHECK12, IDC_CHECK13, IDC_CHECK14, IDC_CHECK15, IDC_CHECK16, IDC_CHECK17,
                            IDC_CHECK18, IDC_CHECK19, IDC_CHECK20, IDC_CHECK21, IDC_CHECK22, IDC_CHECK23};
constexpr int kLabels[24] = {p3::IDC_LINE,  p3::IDC_METER_ADDR, p3::IDC_BAUD,     p3::IDC_PT,    p3::IDC_CT,
                             p3::IDC_UA,    p3::IDC_IA,         p3::IDC_PA,       p3::IDC_UB,    p3::IDC_IB,
                             p3::IDC_PB,    p3::IDC_UC,         p3::IDC_IC,       p3::IDC_PC,    p3::IDC_SUM_P,
                             p3::IDC_SUM_Q, p3::IDC_SUM_PF,     p3::IDC_FA,       p3::IDC_UPPER, p3::IDC_LOWER,
                             p3::IDC_LIMIT, p3::IDC_SUM_ENERGY, p3::IDC_Q_ENERGY, p3::IDC_1310};
// Every item is checked against its register, hidden or shown, so a box keeps its register
// whichever template the page opens with.
constexpr unsigned kRegisters[24] = {0x1F50, 0x1F51, 0x1F52, 0x1F00, 0x1F02, 0x1000, 0x1002, 0x1004,
                                     0x1100, 0x1102, 0x1104, 0x1200, 0x1202, 0x1204, 0x1304, 0x130A,
                                     0x1306, 0x1008, 0x1900, 0x1902, 0x1F80, 0x130E, 0x1312, 0x1310};

// One three-phase template: the template number given to the page, the model key put into the
// state, the item numbers expected on screen, and the expected caption of item 22.
struct TemplateCase {
  int templ;
  const char* model;
  std::set<int> shown;
  const char* item22;  // the caption of item 22 where shown
  // Lets gtest name a failing case by template and model instead of dumping the struct's bytes.
  friend void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.templ << ' ' << c.model; }
};

class Poll3Templates : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(Poll3Templates, ShowTheModelsItemsAndPollAllButAddressRateAndRatios) {
  const TemplateCase& c = GetParam();
  // Refused input calls this beep; a no-op keeps the test quiet, and it is cleared again once the
  // page is gone.
  CEditEx::SetBeep([] {});
  // Every three-phase case passes 2 as the second argument, and false as the third, which the
  // other page tests use as the English switch.
  pagetest::ResetState(QString::fromUtf8(c.model), 2, false);
  pagetest::Host host;
  auto page = pagetest::MakePage<km2103>(host, c.templ);
  // All 24 items are walked, not only the shown ones, so a template that shows one item too many
  // fails as well.
  for (int item = 0; item < 24; ++item) {
    SCOPED_TRACE(item);
    const bool shown = c.shown.count(item) != 0;
    EXPECT_EQ(page->GetDlgItem(kBoxes[item])->isVisible(), shown);
    EXPECT_EQ(page->GetDlgItem(kLabels[item])->isVisible(), shown);
    // Shown and captioned go together: an empty caption is allowed only on a hidden item.
    EXPECT_EQ(page->GetDlgItemText(kBoxes[item]).isEmpty(), !shown) << "a hidden item has no caption";
    // Items 1 to 4 carry the meter address, baud rate, PT and CT, and they are never ticked. Every
    // other shown item is ticked. For KM6130, which shows {1, 2, 3, 5, 8, 11}, that means only 5,
    // 8 and 11 are ticked.
    EXPECT_EQ(page->IsDlgButtonChecked(kBoxes[item]) != 0, shown && (item < 1 || item > 4));
    // The help id is compared as an unsigned register number, e.g. item 0 carries 0x1F50 on every
    // template.
    EXPECT_EQ(plat::dlg::HelpId(page->GetDlgItem(kBoxes[item])), kRegisters[item]);
  }
  // Only KM7133 and KMD733_Modbus show item 22, and their captions differ, so the caption comes
  // from the case. The empty item22 of the other cases is never compared.
  if (c.shown.count(22)) {
    EXPECT_EQ(page->GetDlgItemText(kBoxes[22]), QString::fromUtf8(c.item22));
  }
  // The old-protocol control is checked hidden on each of the nine three-phase templates.
  EXPECT_FALSE(page->GetDlgItem(p3::IDC_OLD_PROTOCOL)->isVisible()) << "the old protocol stays off";
  // The model group shows the model key exactly as it was passed to ResetState.
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_MODEL_GROUP), QString::fromUtf8(c.model));
  // The page is destroyed before the beep is cleared, so anything it does while closing still
  // meets the no-op beep.
  page.reset();
  CEditEx::SetBeep({});
}

// Each template appears once in this list, so the template number alone gives a unique test name.
INSTANTIATE_TEST_SUITE_P(
    Models, Poll3Templates,
    ::testing::Values(
        TemplateCase{174, "KM4133", {0, 1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 14, 15, 16, 17, 18, 19, 20}, ""},
        TemplateCase{1219, "KM6133", {0, 1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 14, 15, 16, 17, 18, 19, 20}, ""},
        TemplateCase{
            219, "KM7133", {0, 1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22}, "无功电能："},
        TemplateCase{226, "KMD733_Modbus", {0, 1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 14, 15, 16, 17, 21, 22}, "Σ无功电能："},
        TemplateCase{191, "KM6135", {0, 1, 2, 3, 4, 14, 18, 19, 20}, ""},
        TemplateCase{1217, "KM6136", {0, 1, 2, 3, 4, 16, 18, 19, 20}, ""},
        TemplateCase{1218, "KM6137", {0, 1, 2, 3, 4, 15, 18, 19, 20}, ""},
        TemplateCase{217, "KM6130", {1, 2, 3, 5, 8, 11}, ""}, TemplateCase{218, "KM6131", {1, 2, 4, 6, 9, 12}, ""}),
    [](const auto& info) { return std::to_string(info.param.templ); });

// A model without a title of its own goes by its key.
TEST(Poll3Title, KeyStandsInForAMissingTitle) {
  CEditEx::SetBeep([] {});
  // ResetState gets an empty model and English on, and the key is then written straight into
  // g_appState, so the page finds a key but nothing from ResetState's model.
  pagetest::ResetState(QString(), 2, true);
  g_appState.m_strModel = QStringLiteral("KM6133");
  pagetest::Host host;
  auto page = pagetest::MakePage<km2103>(host, 1219);
  // The English title is the key followed by " call data", the same suffix the English poll titles
  // use.
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_TITLE), QStringLiteral("KM6133 call data"));
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_MODEL_GROUP), QStringLiteral("KM6133"));
  page.reset();
  CEditEx::SetBeep({});
}

// No model opens the old-protocol pages; they are made by class name all the same.
TEST(PanelPages, TabControlMakesTheThreePhaseAndOldProtocolPages) {
  // The pages are registered before any lookup by class name below.
  RegisterModbusPages();
  CEditEx::SetBeep([] {});
  pagetest::ResetState(QStringLiteral("KM6133"), 2, false);
  pagetest::Host host;
  CCoolTabCtrl tabs;
  // The tab control is asserted because every AddPage below needs it.
  ASSERT_TRUE(tabs.Create(CCoolTabCtrl::CTS_BOTTOM, QRect(0, 0, 600, 480), host.holder, 126));
  // The nine three-phase pages take indices 0 to 8. km2103s, km2101 and km2101s follow at 9, 10
  // and 11, and the casts below check those indices.
  const int templates[] = {174, 191, 217, 218, 219, 226, 1217, 1218, 1219};
  for (int templ : templates)
    EXPECT_TRUE(tabs.AddPage(plat::dlg::FindRuntimeClass(QStringLiteral("km2103")), templ, QStringLiteral("召测"), 0))
        << templ;
  EXPECT_TRUE(tabs.AddPage(plat::dlg::FindRuntimeClass(QStringLiteral("km2103s")), 1220, QStringLiteral("设置"), 0));
  EXPECT_TRUE(tabs.AddPage(plat::dlg::FindRuntimeClass(QStringLiteral("km2101")), 1210, QStringLiteral("召测"), 0));
  EXPECT_TRUE(tabs.AddPage(plat::dlg::FindRuntimeClass(QStringLiteral("km2101s")), 151, QStringLiteral("设置"), 0));
  // 9 three-phase pages plus the 3 single ones gives 12.
  ASSERT_EQ(tabs.GetPageCount(), static_cast<int>(std::size(templates)) + 3);
  // Each cast checks that the page made from the class name is of that class, not only that some
  // page was made.
  EXPECT_NE(dynamic_cast<km2103*>(tabs.GetPage(0)->m_pWnd.data()), nullptr);
  EXPECT_NE(dynamic_cast<km2103s*>(tabs.GetPage(9)->m_pWnd.data()), nullptr);
  EXPECT_NE(dynamic_cast<km2101*>(tabs.GetPage(10)->m_pWnd.data()), nullptr);
  EXPECT_NE(dynamic_cast<km2101s*>(tabs.GetPage(11)->m_pWnd.data()), nullptr);
  // The pages are removed while the tab control and host still exist.
  tabs.RemoveAllPages();
  CEditEx::SetBeep({});
}

}  // namespace
