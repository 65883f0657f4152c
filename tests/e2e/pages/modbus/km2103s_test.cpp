// The three-phase panel meters' settings page against simulated meters: what
// each model may write, the frames of each kind of value, and values it
// refuses before anything is sent.

#include "tests/e2e/pages/modbus/modbusfixture.h"

#include "pages/modbus/modbusids.h"

#include <QComboBox>

#include <ostream>
#include <set>

namespace {

using pagetest::Type;
using namespace modbusid;
namespace s3 = modbusid::set3;

// The check boxes in item order, paired by index with kValues, the controls that hold the values
// to write.
constexpr int kBoxes[9] = {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4,
                           IDC_CHECK5, IDC_CHECK6, IDC_CHECK7, IDC_CHECK8};
constexpr int kValues[9] = {s3::IDC_LINE_VALUE,  s3::IDC_HIDDEN1_VALUE, s3::IDC_HIDDEN2_VALUE,
                            s3::IDC_PT_VALUE,    s3::IDC_CT_VALUE,      s3::IDC_UPPER_VALUE,
                            s3::IDC_LOWER_VALUE, s3::IDC_LIMIT_VALUE,   s3::IDC_ENERGY_VALUE};

class Set3Test : public pagetest::ModbusFixture<km2103s> {
 protected:
  // Sets the combo's index directly instead of typing text. For example, index 26 of the limit
  // object shows "3I".
  void Select(int combo, int index) { page->DlgItem<QComboBox>(combo)->setCurrentIndex(index); }
  // Request strings are hex bytes separated by spaces, so characters 3 and 4 are the function
  // byte. Only the 0x16 writes are kept, and any reads made in the same run drop out.
  std::vector<std::string> Writes() const {
    std::vector<std::string> out;
    for (const std::string& r : line.Requests())
      if (r.substr(3, 2) == "16") out.push_back(r);
    return out;
  }
};

struct WriteCase {
  const char* name;
  const char* model;
  int item;
  int pick;          // the entry chosen, or -1 when text is typed
  const char* text;  // typed
  // The one write frame expected, given as spaced hex bytes.
  const char* frame;
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class Set3Writes : public Set3Test, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(Set3Writes, ValueGoesOnTheWireAsTheMeterTakesIt) {
  const WriteCase& c = GetParam();
  // Template 1220 opens the settings page for the given model key.
  Open(1220, QString::fromUtf8(c.model), 2);
  Meter3(1);
  if (c.pick >= 0)
    Select(kValues[c.item], c.pick);
  else
    Type(*page, kValues[c.item], QString::fromUtf8(c.text));
  // Only this item's box is ticked, so the run writes just this one value.
  page->CheckDlgButton(kBoxes[c.item], 1);
  RunOnce();
  EXPECT_EQ(Writes(), (std::vector<std::string>{c.frame}));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
}

// PT "2" is written as the float 0x40000000 into two registers at 0x1F00. The line system writes
// its picked index 2 into the single register 0x1F50, limit entry 10 writes 0x00000800 into
// 0x1F80, and energy entry 0 writes 1 into 0x1F55.
INSTANTIATE_TEST_SUITE_P(
    Items, Set3Writes,
    ::testing::Values(WriteCase{"PtOfKM6130", "KM6130", 3, -1, "2", "01 16 1F 00 00 02 04 40 00 00 00 8A 40"},
                      WriteCase{"LineSystem3V3A", "KM6133", 0, 2, "", "01 16 1F 50 00 01 02 00 02 45 2A"},
                      WriteCase{"LimitObjectPfOfB", "KM6133", 7, 10, "", "01 16 1F 80 00 02 04 00 00 08 00 90 20"},
                      WriteCase{"EnergyStart", "KM7133", 8, 0, "", "01 16 1F 55 00 01 02 00 01 05 7E"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Set3Test, TheMeterKeepsWhatWasWritten) {
  Open(1220, QStringLiteral("KM6133"), 2);
  Meter3(1);
  Type(*page, s3::IDC_CT_VALUE, QStringLiteral("2.5"));
  // The limit object is picked by index, and the assertion below confirms that entry 26 is "3I"
  // before it is written.
  Select(s3::IDC_LIMIT_VALUE, 26);
  ASSERT_EQ(page->GetDlgItemText(s3::IDC_LIMIT_VALUE), QStringLiteral("3I"));
  page->CheckDlgButton(kBoxes[4], 1);
  page->CheckDlgButton(kBoxes[7], 1);
  RunOnce();
  // The simulated meter stores what is written, so reading its registers back shows that 2.5 and
  // 0x80000000 arrived intact.
  EXPECT_EQ(line.proto.Float(1, 0x1F02), 2.5f);
  EXPECT_EQ(instsim::UInt32(line.proto, 1, 0x1F80), 0x80000000u);
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_TITLE), QStringLiteral("KM6133参数设置")) << "the key, not the title";
}

// What each model may write.
struct ModelCase {
  const char* model;
  std::set<int> enabled;
  friend void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.model; }
};

class Set3Models : public Set3Test, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(Set3Models, PageOffersWhatTheModelHas) {
  const ModelCase& c = GetParam();
  // A window title different from the model key is passed, so the group caption checked at the end
  // cannot come from the title.
  Open(1220, QString::fromUtf8(c.model), 2, false, QStringLiteral("三相表"));
  for (int item : {0, 3, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(item);
    // Items outside the model's set have both their box and their value control disabled, and no
    // box starts ticked.
    const bool on = c.enabled.count(item) != 0;
    EXPECT_EQ(page->GetDlgItem(kBoxes[item])->isEnabled(), on);
    EXPECT_EQ(page->GetDlgItem(kValues[item])->isEnabled(), on);
    EXPECT_TRUE(page->GetDlgItem(kBoxes[item])->isVisible());
    EXPECT_FALSE(page->IsDlgButtonChecked(kBoxes[item]));
  }
  for (int item : {1, 2}) EXPECT_FALSE(page->GetDlgItem(kBoxes[item])->isVisible()) << "hidden, never written";
  // Each box carries its register as its help ID, and the two hidden items carry 0.
  const unsigned registers[9] = {0x1F50, 0, 0, 0x1F00, 0x1F02, 0x1900, 0x1902, 0x1F80, 0x1F55};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(plat::dlg::HelpId(page->GetDlgItem(kBoxes[k])), registers[k]) << k;
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_MODEL_GROUP), QStringLiteral("三相参数")) << "the template's own";
}

INSTANTIATE_TEST_SUITE_P(Models, Set3Models,
                         ::testing::Values(ModelCase{"KM6130", {3}}, ModelCase{"KM6131", {4}}, ModelCase{"KM7131", {4}},
                                           ModelCase{"KM6135", {0, 3, 4, 5, 6, 7}},
                                           ModelCase{"KM6133", {0, 3, 4, 5, 6, 7, 8}},
                                           ModelCase{"KM4133", {0, 3, 4, 5, 6, 7, 8}},
                                           ModelCase{"KMD733_Modbus", {0, 3, 4, 8}},
                                           ModelCase{"6567B_Modbus", {0, 3, 4, 8}}),
                         [](const auto& info) { return std::to_string(info.index); });

// A value the meter would take as something else is refused before anything goes out.
struct RefusedCase {
  const char* name;
  int item;
  const char* text;
  const char* message;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class Set3Refused : public Set3Test, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Set3Refused, NothingIsSent) {
  const RefusedCase& c = GetParam();
  // BoxRecorder records the message boxes shown while it lives, so their texts can be checked.
  testsupport::BoxRecorder boxes;
  Open(1220, QStringLiteral("KM6133"), 2);
  Meter3(1);
  // Box 0 is ticked as well, so the refused value must also hold back the write of that other
  // item.
  page->CheckDlgButton(kBoxes[0], 1);
  page->CheckDlgButton(kBoxes[c.item], 1);
  Type(*page, kValues[c.item], QString::fromUtf8(c.text));
  Press();
  // Exactly one box appears: the first refused value ends the check.
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QString::fromUtf8(c.message));
  EXPECT_TRUE(Idle());
  // 200 ms of events give any request that did go out time to reach the simulator before the
  // count.
  pagetest::Pump(200);
  EXPECT_EQ(line.sim.RequestCount(), 0u);
}

// "1e39" parses as a number but lies beyond the largest float. An empty lower limit is refused as
// well, and "暂停" is not one of the energy entries.
INSTANTIATE_TEST_SUITE_P(Values, Set3Refused,
                         ::testing::Values(RefusedCase{"PtNoNumber", 3, "abc", " PT ：数值无效！"},
                                           RefusedCase{"UpperBeyondAFloat", 5, "1e39", "上限：数值无效！"},
                                           RefusedCase{"LowerEmpty", 6, "", "下限：数值无效！"},
                                           RefusedCase{"EnergyNoEntry", 8, "暂停", "电能：数值无效！"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
