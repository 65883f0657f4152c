// The single-phase panel meters' settings page against simulated meters: the
// frames it writes, what reads back, what the operator reads afterwards, and
// values it refuses before anything is sent.

#include "tests/e2e/pages/modbus/modbusfixture.h"

#include "pages/modbus/modbusids.h"

#include <QComboBox>

#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::Type;
using pagetest::WaitFor;
using namespace modbusid;

class SetTest : public pagetest::ModbusFixture<km2102s> {
 protected:
  // Ticks the tick box with this control id; items whose box is left unticked are not written.
  void Tick(int box) { page->CheckDlgButton(box, 1); }
  // Chooses a list entry by its position rather than its text, so a case names the entry by index.
  void Select(int combo, int index) { page->DlgItem<QComboBox>(combo)->setCurrentIndex(index); }
  // The writes the meters received, as hex text.
  std::vector<std::string> Writes() const {
    std::vector<std::string> out;
    for (const std::string& r : line.Requests())
      if (r.substr(3, 2) == "16") out.push_back(r);
    return out;
  }
};

// The energy box is ticked before the PT box, yet PT goes out first: writes follow the items'
// order on the page, not the order of ticking.
TEST_F(SetTest, RatioAndEnergyCommandAreWrittenInItemOrder) {
  Open(1212, QStringLiteral("KM4115"), 2);
  Meter(1);
  Type(*page, IDC_PT_VALUE, QStringLiteral("4"));
  Select(IDC_ENERGY_VALUE, 1);
  // Checks that entry 1 is the one the operator sees, so the write below is tied to the visible
  // choice.
  ASSERT_EQ(page->GetDlgItemText(IDC_ENERGY_VALUE), QStringLiteral("停止"));
  Tick(IDC_CHECK2);
  Tick(IDC_CHECK0);
  RunOnce();
  EXPECT_EQ(Writes(),
            (std::vector<std::string>{"01 16 1F 00 00 02 04 40 80 00 00 8B A8", "01 16 1F 55 00 01 02 00 02 45 7F"}));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  // Reads back what the simulated meter stored at 0x1F00, which is the register in the first
  // expected frame.
  EXPECT_EQ(line.proto.Float(1, 0x1F00), 4.0f) << "the meter keeps the ratio";
  EXPECT_EQ(line.proto.Register(1, 0x1F55), 2);
  // The port is closed again once the run ends.
  EXPECT_FALSE(g_commPort.m_bOpened);
}

// Each kind of value as it goes on the wire: floats, the limit object's code,
// and the one-byte values of the lists.
struct WriteCase {
  const char* name;
  const char* model;
  // The tick box that enables the item.
  int box;
  // The control that holds the item's value, either a list or an edit box.
  int value;
  int pick;          // the entry chosen, or -1 when text is typed
  const char* text;  // typed
  // The one write expected, as hex text in the form that Writes returns.
  const char* frame;
  // Makes gtest print only the case name in failure output, instead of the raw fields.
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class SetWrites : public SetTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SetWrites, ValueGoesOnTheWireAsTheMeterTakesIt) {
  const WriteCase& c = GetParam();
  Open(1212, QString::fromUtf8(c.model), 2);
  Meter(1);
  // A list entry is chosen by index when pick is 0 or more; otherwise the text is typed.
  // EnergyTypedAsAnEntry types the name of an entry and still expects a one-register write.
  if (c.pick >= 0)
    Select(c.value, c.pick);
  else
    Type(*page, c.value, QString::fromUtf8(c.text));
  Tick(c.box);
  RunOnce();
  EXPECT_EQ(Writes(), (std::vector<std::string>{c.frame}));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表：成功!"));
}

// Each case's name becomes the test's suffix, so names must be unique and contain only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Items, SetWrites,
    ::testing::Values(
        WriteCase{"CtTyped", "KM4115", IDC_CHECK1, IDC_CT_VALUE, -1, "2.5", "01 16 1F 02 00 02 04 40 20 00 00 0A 53"},
        WriteCase{"ShuntOf632X", "632X", IDC_CHECK3, IDC_SHUNT_VALUE, 2, "", "01 16 1F 50 00 01 02 00 02 45 2A"},
        WriteCase{"Upper", "KM4115", IDC_CHECK4, IDC_UPPER_VALUE, 2, "", "01 16 19 00 00 02 04 43 BE 00 00 C1 80"},
        WriteCase{"LowerNegative", "KM4115", IDC_CHECK5, IDC_LOWER_VALUE, -1, "-1",
                  "01 16 19 02 00 02 04 BF 80 00 00 11 C5"},
        WriteCase{"LimitObjectVar", "KM4115", IDC_CHECK6, IDC_LIMIT_VALUE, 6, "",
                  "01 16 1F 80 00 02 04 00 00 00 20 96 38"},
        WriteCase{"Permit", "KM4115", IDC_CHECK7, IDC_PERMIT_VALUE, 1, "", "01 16 1F 53 00 01 02 00 01 05 18"},
        WriteCase{"EnergyTypedAsAnEntry", "KM4115", IDC_CHECK2, IDC_ENERGY_VALUE, -1, "清除",
                  "01 16 1F 55 00 01 02 00 03 84 BF"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the page offers per model.
struct ModelCase {
  const char* model;
  // Passed to Open as its third argument, next to the model name.
  int type;
  bool ptEnabled, ctEnabled;
  bool energyShown, shuntShown, limitShown;
  // A single flag covers all four limit items, each box with its value control.
  bool limitsEnabled;  // upper, lower, limit object, permit
  // The text the limit object list shows when the page opens.
  const char* limitText;
};

class SetModels : public SetTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(SetModels, PageOffersWhatTheModelHas) {
  const ModelCase& c = GetParam();
  // Only opening the page matters here, so no meter is added and nothing is run.
  Open(1212, QString::fromUtf8(c.model), c.type);
  auto enabled = [this](int id) { return page->GetDlgItem(id)->isEnabled(); };
  auto shown = [this](int id) { return page->GetDlgItem(id)->isVisible(); };
  EXPECT_EQ(enabled(IDC_CHECK0), c.ptEnabled);
  EXPECT_EQ(enabled(IDC_PT_VALUE), c.ptEnabled);
  EXPECT_EQ(enabled(IDC_CHECK1), c.ctEnabled);
  EXPECT_EQ(shown(IDC_CHECK2), c.energyShown);
  EXPECT_EQ(shown(IDC_ENERGY_VALUE), c.energyShown);
  EXPECT_EQ(shown(IDC_CHECK3), c.shuntShown);
  EXPECT_EQ(shown(IDC_CHECK6), c.limitShown);
  for (int id : {IDC_CHECK4, IDC_CHECK5, IDC_CHECK6, IDC_UPPER_VALUE, IDC_LOWER_VALUE, IDC_LIMIT_VALUE})
    EXPECT_EQ(enabled(id), c.limitsEnabled) << id;
  // The permit box is hidden for every model, although SetWrites still writes it when ticked.
  EXPECT_FALSE(shown(IDC_CHECK7)) << "the permit flag stays hidden";
  EXPECT_EQ(page->GetDlgItemText(IDC_LIMIT_VALUE), QString::fromUtf8(c.limitText));
  for (int id : {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4, IDC_CHECK5, IDC_CHECK6, IDC_CHECK7})
    EXPECT_FALSE(page->IsDlgButtonChecked(id)) << "nothing is ticked when the page opens";
  // The two arrays pair up by index: each box's help id must equal the register its item writes,
  // for example IDC_CHECK0 with 0x1F00, the register in the PT frame above.
  const unsigned registers[] = {0x1F00, 0x1F02, 0x1F55, 0x1F50, 0x1900, 0x1902, 0x1F80, 0x1F53};
  const int boxes[] = {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4, IDC_CHECK5, IDC_CHECK6, IDC_CHECK7};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(plat::dlg::HelpId(page->GetDlgItem(boxes[k])), registers[k]);
  // The page title shows the model string passed to Open.
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_TITLE), QString::fromUtf8(c.model));
}

// Cases are named by index because the model names include characters that gtest does not allow in
// test names.
INSTANTIATE_TEST_SUITE_P(Models, SetModels,
                         ::testing::Values(ModelCase{"电压表", 1, true, false, false, false, true, true, "电压"},
                                           ModelCase{"电流表", 0, false, true, false, false, true, true, "无"},
                                           ModelCase{"有功功率表", 2, true, true, false, false, true, true, "无"},
                                           ModelCase{"电能表", 3, true, true, false, false, false, true, "无"},
                                           ModelCase{"KM4115", 2, true, true, true, false, true, true, "无"},
                                           ModelCase{"632X", 0, false, true, false, true, true, true, "无"},
                                           ModelCase{"KMD714_Modbus", 2, true, true, true, false, true, false, "无"}),
                         [](const auto& info) { return std::to_string(info.index); });

// A CRC error on one item is named at once and again at the end, while the
// items after it are still written.
struct CrcCase {
  // Passed to Open as its fourth argument and selects the English texts.
  bool english;
  const char* pane;
  // The tip text, which differs from the pane only in the capital letter of its prefix.
  const char* tip;
};

class SetCrc : public SetTest, public ::testing::WithParamInterface<CrcCase> {};

TEST_P(SetCrc, FailedItemIsNamedInTheSummary) {
  const CrcCase& c = GetParam();
  Open(1212, QStringLiteral("KM4115"), 2, c.english);
  Meter(1);
  // The fault is keyed on meter 1 and the second byte of its write frames, 0x16.
  line.sim.SetFault(1, 0x16, Fault{FaultKind::BadCheck});  // the first write only
  Tick(IDC_CHECK0);
  Tick(IDC_CHECK1);
  RunOnce();
  // The PT write fails, but the CT write after it is still sent, so two writes go out.
  EXPECT_EQ(Writes().size(), 2u);
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.pane));
  EXPECT_EQ(host->Tip(), QString::fromUtf8(c.tip));
  // One failed item is enough to leave the LED red, even though a later item succeeded.
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SetCrc,
    ::testing::Values(CrcCase{false, "信息: 设置1号表-- PT ： CRC校验错！", "信息: 设置1号表-- PT ： CRC校验错！"},
                      CrcCase{true, "Info: set 1-- PT: CRC error!", "info: set 1-- PT: CRC error!"}),
    [](const auto& info) { return info.param.english ? "English" : "Chinese"; });

// Replies that never completed: refusals are named in Chinese only.
struct SilenceCase {
  const char* name;
  // The refusal code the simulated protocol replies with; 0 means no refusal, and the fault is
  // applied instead.
  int refuseWith;
  Fault fault;
  bool english;
  const char* pane;
  friend void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }
};

class SetSilence : public SetTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(SetSilence, IncompleteReplyIsReported) {
  const SilenceCase& c = GetParam();
  Open(1212, QStringLiteral("KM4115"), 2, c.english);
  Meter(1);
  line.proto.refuseWith = c.refuseWith;
  // The fault is only set for cases that do not use a refusal.
  if (c.refuseWith == 0) line.sim.SetFault(1, 0x16, c.fault);
  Tick(IDC_CHECK0);
  RunOnce();
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.pane));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_FALSE(g_commPort.m_bOpened);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SetSilence,
    ::testing::Values(SilenceCase{"IllegalFunction", 1, {}, false, "信息: 设置1号表-- PT ：非法命令！"},
                      SilenceCase{"IllegalAddress", 2, {}, false, "信息: 设置1号表-- PT ：非法数据位置！"},
                      SilenceCase{"IllegalValue", 3, {}, false, "信息: 设置1号表-- PT ：非法数据值！"},
                      SilenceCase{"RefusalEnglish", 2, {}, true, "Info: set 1-- PT: response error!"},
                      SilenceCase{"Short", 0, Fault{FaultKind::Short, 3}, false, "信息: 设置1号表-- PT ：响应错误！"},
                      SilenceCase{"Silence", 0, Fault{FaultKind::Silence}, false, "信息: 设置1号表-- PT ： 通讯超时！"},
                      SilenceCase{"SilenceEnglish", 0, Fault{FaultKind::Silence}, true, "Info: set 1-- PT: timeout!"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value that would reach the meter as something the operator did not mean
// is refused before anything goes out.
struct RefusedCase {
  const char* name;
  int box;
  int value;
  const char* text;
  const char* message;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class SetRefused : public SetTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SetRefused, NothingIsSent) {
  const RefusedCase& c = GetParam();
  // Records the message boxes shown during the test, so the rejection can be checked without a
  // real dialog.
  testsupport::BoxRecorder boxes;
  Open(1212, QStringLiteral("KM4115"), 2);
  Meter(1);
  Tick(IDC_CHECK1);  // a good CT goes out only when everything is good
  Tick(c.box);
  Type(*page, c.value, QString::fromUtf8(c.text));
  // Press starts the action that RunOnce runs in other tests; here the bad value must stop it
  // before anything is sent.
  Press();
  // Only one box is shown, for the bad value, even though the CT value is good.
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QString::fromUtf8(c.message));
  EXPECT_TRUE(Idle());
  // Waits 200 ms so that a late send would still reach the simulator before the count is checked.
  pagetest::Pump(200);
  // No request at all, so the ticked CT value was held back as well.
  EXPECT_EQ(line.sim.RequestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SetRefused,
    ::testing::Values(RefusedCase{"PtNoNumber", IDC_CHECK0, IDC_PT_VALUE, "abc", " PT ：数值无效！"},
                      RefusedCase{"PtTrailingText", IDC_CHECK0, IDC_PT_VALUE, "4x", " PT ：数值无效！"},
                      RefusedCase{"UpperBeyondAFloat", IDC_CHECK4, IDC_UPPER_VALUE, "1e39", "上限：数值无效！"},
                      RefusedCase{"LowerEmpty", IDC_CHECK5, IDC_LOWER_VALUE, "", "下限：数值无效！"},
                      RefusedCase{"EnergyNoEntry", IDC_CHECK2, IDC_ENERGY_VALUE, "暂停", "电能数值无效！"}),
    [](const auto& info) { return std::string(info.param.name); });

// The address spin keeps the shared address within 0..255.
TEST_F(SetTest, AddressSpinStopsAtTheEnds) {
  Open(1212, QStringLiteral("KM4115"), 2);
  Type(*page, CMeterPage::IDC_ADDR, QStringLiteral("255"));
  // Stepping up from 255 stays at 255 in both the shared address and the edit box.
  page->Spin(CMeterPage::IDC_ADDR_SPIN)->Step(+1);
  EXPECT_EQ(g_appState.m_nAddress, 255);
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_ADDR), QStringLiteral("255"));
  Type(*page, CMeterPage::IDC_ADDR, QStringLiteral("0"));
  page->Spin(CMeterPage::IDC_ADDR_SPIN)->Step(-1);
  EXPECT_EQ(g_appState.m_nAddress, 0);
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_ADDR), QStringLiteral("0"));
  // Stepping up from 0 still works, so the clamp does not leave the spin stuck.
  page->Spin(CMeterPage::IDC_ADDR_SPIN)->Step(+1);
  EXPECT_EQ(g_appState.m_nAddress, 1);
}

// The line takes no byte of the first write (its adapter hung up): the
// operator is told, the LED turns red, and Set can be pressed again; once the
// line takes bytes again the write goes out.
TEST_F(SetTest, FirstWriteTheLineWouldNotTakeLeavesSetPressable) {
  Open(1212, QStringLiteral("KM4115"), 2);
  Meter(1);
  Type(*page, IDC_PT_VALUE, QStringLiteral("4"));
  Tick(IDC_CHECK0);
  // Holds the line's output so that not one byte of the first write is taken.
  ASSERT_TRUE(line.SetOutputHeld(true));
  Press();
  // Waits up to 5000 ms for the page to become idle again, which means Set is enabled.
  ASSERT_TRUE(WaitFor([this] { return Idle(); }, 5000)) << "Set stays greyed";
  EXPECT_EQ(host->Pane(), QStringLiteral("打开端口错误！"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_FALSE(g_commPort.m_bOpened);
  // Nothing reached the simulated meter while the output was held.
  EXPECT_EQ(line.sim.RequestCount(), 0u);

  // Releasing the hold and running again sends the same PT frame as the first test, with nothing
  // left over from the failed attempt.
  ASSERT_TRUE(line.SetOutputHeld(false));
  RunOnce();
  EXPECT_EQ(Writes(), (std::vector<std::string>{"01 16 1F 00 00 02 04 40 80 00 00 8B A8"}));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
}

// With no box ticked there are no writes, and the port is not left open.
TEST_F(SetTest, NothingTickedSendsNothing) {
  Open(1212, QStringLiteral("KM4115"), 2);
  Meter(1);
  RunOnce();
  pagetest::Pump(100);
  EXPECT_EQ(line.sim.RequestCount(), 0u);
  EXPECT_FALSE(g_commPort.m_bOpened);
}

}  // namespace
