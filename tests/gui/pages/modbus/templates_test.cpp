// What each poll template shows and asks for when the page opens: the items
// a model has, the ones polled by default, and the register each carries.

#include "controls/cooltabctrl.h"
#include "pages/modbus/km2102.h"
#include "pages/modbus/km2102s.h"
#include "pages/modbus/modbusids.h"
#include "pages/modbus/modbuspages.h"
#include "platform/dialog/control.h"
#include "tests/support/pages/pagehost.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace {

using namespace modbusid;

// The three tables run side by side by item number. The box table skips IDC_CHECK16, so item 16 is
// IDC_CHECK17 with the IDC_SHUNT label and register 0x1F50.
constexpr int kBoxes[17] = {IDC_CHECK0,  IDC_CHECK1,  IDC_CHECK2,  IDC_CHECK3,  IDC_CHECK4,  IDC_CHECK5,
                            IDC_CHECK6,  IDC_CHECK7,  IDC_CHECK8,  IDC_CHECK9,  IDC_CHECK10, IDC_CHECK11,
                            IDC_CHECK12, IDC_CHECK13, IDC_CHECK14, IDC_CHECK15, IDC_CHECK17};
constexpr int kLabels[17] = {IDC_U,     IDC_I,      IDC_P,          IDC_PF,   IDC_F,     IDC_Q,
                             IDC_PT,    IDC_CT,     IDC_METER_ADDR, IDC_BAUD, IDC_UPPER, IDC_LOWER,
                             IDC_LIMIT, IDC_PERMIT, IDC_ENERGY,     IDC_TIME, IDC_SHUNT};
// Each item is checked against its register whether or not the template shows it.
constexpr unsigned kRegisters[17] = {0x1000, 0x1002, 0x1004, 0x1006, 0x1008, 0x100A, 0x1F00, 0x1F02, 0x1F51,
                                     0x1F52, 0x1900, 0x1902, 0x1F80, 0x1F53, 0x100E, 0x1010, 0x1F50};

// One poll template for one model: the template number, the model key, the type passed to
// ResetState, and the items expected shown, ticked and disabled.
struct TemplateCase {
  int templ;
  const char* model;
  // This is the second ResetState argument, and it ranges from 0 to 3 across the cases.
  int type;
  std::set<int> shown;
  std::set<int> ticked;
  std::set<int> disabled;  // among the shown
  friend void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.templ << ' ' << c.model; }
};

class PollTemplates : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(PollTemplates, ShowTheModelsItemsAndPollTheUsualOnes) {
  const TemplateCase& c = GetParam();
  CEditEx::SetBeep([] {});
  // The third argument, false, gives the pages in Chinese.
  pagetest::ResetState(QString::fromUtf8(c.model), c.type, false);
  pagetest::Host host;
  auto page = pagetest::MakePage<km2102>(host, c.templ);
  for (int item = 0; item < 17; ++item) {
    SCOPED_TRACE(item);
    const bool shown = c.shown.count(item) != 0;
    EXPECT_EQ(page->GetDlgItem(kBoxes[item])->isVisible(), shown);
    EXPECT_EQ(page->GetDlgItem(kLabels[item])->isVisible(), shown);
    EXPECT_EQ(page->GetDlgItemText(kBoxes[item]).isEmpty(), !shown) << "a hidden item has no caption";
    // Ticks are compared on every item, so no hidden item may be ticked.
    EXPECT_EQ(page->IsDlgButtonChecked(kBoxes[item]) != 0, c.ticked.count(item) != 0);
    // Enabled state is checked only on shown items; a hidden box may be either.
    if (shown) {
      EXPECT_EQ(page->GetDlgItem(kBoxes[item])->isEnabled(), c.disabled.count(item) == 0);
    }
    EXPECT_EQ(plat::dlg::HelpId(page->GetDlgItem(kBoxes[item])), kRegisters[item]);
  }
  // Unlike the three-phase pages, the title here is exactly the model text, with nothing added.
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_TITLE), QString::fromUtf8(c.model)) << "the model's title alone";
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_MODEL_GROUP), QString::fromUtf8(c.model));
  page.reset();
  CEditEx::SetBeep({});
}

// Template 173 serves both KM4114 and KM4115, so the name adds the case index to stay unique. Of
// the two, KM4114 leaves items 14 and 15 shown but unticked and disabled, while KM4115 ticks them
// and leaves them enabled.
INSTANTIATE_TEST_SUITE_P(
    Models, PollTemplates,
    ::testing::Values(
        TemplateCase{1210, "电压表", 1, {0, 6, 8, 9, 10, 11}, {0, 10, 11}, {}},
        TemplateCase{1211, "电流表", 0, {1, 7, 8, 9, 10, 11}, {1, 10, 11}, {}},
        TemplateCase{1213, "有功功率表", 2, {2, 6, 7, 8, 9, 10, 11}, {2, 10, 11}, {}},
        TemplateCase{1214, "功率因数表", 2, {3, 8, 9, 10, 11}, {3, 10, 11}, {}},
        TemplateCase{1215, "频率表", 2, {4, 8, 9, 10, 11}, {4, 10, 11}, {}},
        TemplateCase{1216, "无功功率表", 2, {5, 8, 9, 10, 11}, {5, 10, 11}, {}},
        TemplateCase{165, "电能表", 3, {14}, {14}, {}},
        TemplateCase{171, "VU3113", 2, {0, 1, 2, 6, 7, 8, 9, 10, 11, 12}, {0, 1, 2, 10, 11, 12}, {}},
        TemplateCase{
            173, "KM4114", 2, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 15}, {0, 1, 2, 3, 4, 10, 11, 12}, {14, 15}},
        TemplateCase{
            173, "KM4115", 2, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 15}, {0, 1, 2, 3, 4, 10, 11, 12, 14, 15}, {}},
        TemplateCase{177, "KM6101", 1, {0, 6, 8, 9, 10, 11}, {0, 10, 11}, {}},
        TemplateCase{179, "KM6102", 0, {1, 7, 8, 9, 10, 11}, {1, 10, 11}, {}},
        TemplateCase{181, "KM6103", 2, {2, 6, 7, 8, 9, 10, 11}, {2, 10, 11}, {}},
        TemplateCase{183, "KM6104", 2, {3, 8, 9, 10, 11}, {3, 10, 11}, {}},
        TemplateCase{185, "KM6105", 2, {4, 8, 9, 10, 11}, {4, 10, 11}, {}},
        TemplateCase{187, "KM6106", 2, {5, 8, 9, 10, 11}, {5, 10, 11}, {}},
        TemplateCase{220, "632X", 0, {1, 7, 10, 11, 16}, {1, 10, 11, 16}, {}},
        TemplateCase{227, "KMD714_Modbus", 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15}, {0, 1, 2, 3, 4, 5, 14, 15}, {}}),
    [](const auto& info) { return std::to_string(info.param.templ) + "_" + std::to_string(info.index); });

// The frame makes the pages by class name with the model's template.
TEST(PanelPages, TabControlMakesThemFromTheirClassAndTemplate) {
  // The page classes are registered before FindRuntimeClass looks them up by name.
  RegisterModbusPages();
  CEditEx::SetBeep([] {});
  // All seventeen poll pages are made under the one model key, KM4115.
  pagetest::ResetState(QStringLiteral("KM4115"), 2, false);
  pagetest::Host host;
  CCoolTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(CCoolTabCtrl::CTS_BOTTOM, QRect(0, 0, 600, 480), host.holder, 126));
  // Seventeen km2102 templates come first, so km2102s lands last at index 17 and the count is 18.
  const int templates[] = {1210, 1211, 1213, 1214, 1215, 1216, 165, 171, 173, 177, 179, 181, 183, 185, 187, 220, 227};
  for (int templ : templates)
    EXPECT_TRUE(tabs.AddPage(plat::dlg::FindRuntimeClass(QStringLiteral("km2102")), templ, QStringLiteral("召测"), 0))
        << templ;
  EXPECT_TRUE(tabs.AddPage(plat::dlg::FindRuntimeClass(QStringLiteral("km2102s")), 1212, QStringLiteral("设置"), 0));
  ASSERT_EQ(tabs.GetPageCount(), static_cast<int>(std::size(templates)) + 1);
  EXPECT_NE(dynamic_cast<km2102*>(tabs.GetPage(0)->m_pWnd.data()), nullptr);
  // The settings page is found as the last page rather than by a fixed index, so the check follows
  // the list's length.
  EXPECT_NE(dynamic_cast<km2102s*>(tabs.GetPage(tabs.GetPageCount() - 1)->m_pWnd.data()), nullptr);
  tabs.RemoveAllPages();
  CEditEx::SetBeep({});
}

}  // namespace
