// The old-protocol pages against simulated meters whose quantity counts
// 32-bit values: the poll page's reads, decoding and cycle, the settings
// page's scaled writes and what it refuses, and the even-parity line.

#include "tests/e2e/pages/modbus/modbusfixture.h"

#include "pages/modbus/modbusids.h"

#include <QComboBox>

#include <bit>
#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::Type;
using pagetest::WaitFor;
using namespace modbusid;
namespace s1 = modbusid::set1;

// kBoxes and kLabels are index-aligned: item n is ticked with kBoxes[n] and shown in kLabels[n],
// and the decode cases below index both by item.
constexpr int kBoxes[13] = {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3,  IDC_CHECK4,  IDC_CHECK5, IDC_CHECK6,
                            IDC_CHECK7, IDC_CHECK8, IDC_CHECK9, IDC_CHECK10, IDC_CHECK11, IDC_CHECK12};
constexpr int kLabels[13] = {IDC_U,  IDC_I,          IDC_P,    IDC_PF,    IDC_F,     IDC_Q,    IDC_PT,
                             IDC_CT, IDC_METER_ADDR, IDC_BAUD, IDC_UPPER, IDC_LOWER, IDC_LIMIT};

// The old meters' poll page is drawn on the voltage meter's template.
constexpr int kPollTemplate = 1210;
constexpr int kSetTemplate = 151;

class OldPollTest : public pagetest::ModbusFixture<km2101> {
 protected:
  // Clears all thirteen boxes before ticking the listed item indices, so only those items are
  // polled whatever the template ticked.
  void TickOnly(std::initializer_list<int> items) {
    for (int box : kBoxes) page->CheckDlgButton(box, 0);
    for (int item : items) page->CheckDlgButton(kBoxes[item], 1);
  }
};

TEST_F(OldPollTest, ReadsEachTickedValueOnAnEvenParityLine) {
  Open(kPollTemplate, QStringLiteral("电压表"), 1);
  OldMeter(1, 13);
  instsim::SetOldFloat(line.proto, 1, 0, 231.5f);
  Dde();
  // Each request reads one register whose number equals the item index, e.g. item 8 goes out as 01
  // 03 00 08 00 01 followed by its CRC.
  RunOnce();
  EXPECT_EQ(g_commPort.m_nParity, 2) << "the line is 8E1";
  // Template 1210 names items 0, 6, 8, 9, 10 and 11; the limit object is not polled.
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"01 03 00 00 00 01 84 0A", "01 03 00 06 00 01 64 0B",
                                                       "01 03 00 08 00 01 05 C8", "01 03 00 09 00 01 54 08",
                                                       "01 03 00 0A 00 01 A4 08", "01 03 00 0B 00 01 F5 C8"}));
  EXPECT_EQ(page->GetDlgItemText(kLabels[0]), QStringLiteral(" 231.50"));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_TRUE(dde->rows.empty()) << "the page hands nothing to the DDE window";
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_TITLE), QString());
  EXPECT_FALSE(page->GetDlgItem(CPollPage::ID_PRINT)->isVisible()) << "the page prints nothing";
  // A single poll leaves the port closed when it ends.
  EXPECT_FALSE(g_commPort.m_bOpened);
}

// Each value as the operator reads it.
struct DecodeCase {
  const char* name;
  int item;
  // The raw 32-bit word the simulator holds for the item; floats go in by their bit pattern
  // through std::bit_cast.
  std::uint32_t value;
  const char* text;
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class OldPollDecoding : public OldPollTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(OldPollDecoding, ValueReadsAsItsText) {
  const DecodeCase& c = GetParam();
  Open(kPollTemplate, QStringLiteral("电压表"), 1, true);
  OldMeter(1, 13);
  instsim::SetOldValue(line.proto, 1, c.item, c.value);
  TickOnly({c.item});
  RunOnce();
  EXPECT_EQ(page->GetDlgItemText(kLabels[c.item]), QString::fromUtf8(c.text));
}

// For the scaled items the cases show the high word choosing the divisor and the low word the
// digits: 0x0002089D is 2 and 2205, read as 220.50; 0x0000007D is 0 and 125, read as 0.125;
// 0x0003000A is 3 and 10, read as 10.00. Rate codes 4 and 9 map to 4800 and 115200, while code 5
// and address 256 read as error.
INSTANTIATE_TEST_SUITE_P(
    Values, OldPollDecoding,
    ::testing::Values(DecodeCase{"SmallFloat", 3, std::bit_cast<std::uint32_t>(0.95f), "  0.950"},
                      DecodeCase{"LargeFloatHasNoK", 5, std::bit_cast<std::uint32_t>(2500.0f), "2500.00"},
                      DecodeCase{"Address", 6, 17, "17"}, DecodeCase{"AddressBeyond255", 6, 256, "error"},
                      DecodeCase{"Baud4", 7, 4, "4800"}, DecodeCase{"Baud5", 7, 5, "error"},
                      DecodeCase{"Baud9", 7, 9, "115200"}, DecodeCase{"ScaledTenths", 10, 0x0002089D, " 220.50"},
                      DecodeCase{"ScaledThousandths", 11, 0x0000007D, "  0.125"},
                      DecodeCase{"ScaledUnits", 8, 0x0003000A, "  10.00"},
                      DecodeCase{"LimitObjectInChinese", 12, 3, "无功"},
                      DecodeCase{"LimitObjectUnknown", 12, 7, "error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OldPollTest, CycleStartsAtTheLastAddressAndWrapsToOne) {
  Open(kPollTemplate, QStringLiteral("电压表"), 1);
  for (int a : {1, 2, 3}) OldMeter(a, 13);
  TickOnly({0});
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::IDC_CYCLE));
  // Ticking the cycle box shows the delay field, but this page has no start-address field.
  EXPECT_TRUE(page->GetDlgItem(CPollPage::IDC_DELAY)->isVisible());
  EXPECT_FALSE(page->GetDlgItem(CPollPage::IDC_START)->isVisible()) << "no start address";
  Type(*page, CMeterPage::IDC_ADDR, QStringLiteral("3"));
  Type(*page, CPollPage::IDC_DELAY, QStringLiteral("0"));
  // The cycle begins at the address typed as the last one, 3, then wraps to 1, so the first five
  // reads of register 0 go to 3, 1, 2, 3, 1.
  Press();
  ASSERT_TRUE(WaitFor([this] { return AddressesAsked(0x0000).size() >= 5; }))
      << ::testing::PrintToString(line.Requests()) << host->panes.join(" | ").toStdString();
  // Stop is pressed only between requests, so the cycle ends with no reply half-read.
  ASSERT_TRUE(WaitFor([this] { return !page->IsRequestInFlight(); }));
  Press();
  ASSERT_TRUE(WaitFor([this] { return Idle() && !page->IsCycling(); }));
  const std::vector<int> asked = AddressesAsked(0x0000);
  EXPECT_EQ(std::vector<int>(asked.begin(), asked.begin() + 5), (std::vector<int>{3, 1, 2, 3, 1}));
  EXPECT_FALSE(g_commPort.m_bOpened) << "Stop closes the port the cycle kept open";
}

// The byte count of an old reply is the meter's own business: one that
// counts a value as one register is read all the same when the CRC is right.
TEST_F(OldPollTest, ReplyWithAnotherByteCountIsTakenWhenItsCrcIsRight) {
  Open(kPollTemplate, QStringLiteral("电压表"), 1);
  OldMeter(1, 13);
  instsim::SetOldFloat(line.proto, 1, 0, 231.5f);
  line.proto.byteCount = 2;
  TickOnly({0});
  RunOnce();
  EXPECT_EQ(page->GetDlgItemText(kLabels[0]), QStringLiteral(" 231.50"));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
}

// The page speaks Chinese on its address caption and its button in both
// languages, and names no model in its group box.
TEST_F(OldPollTest, CaptionAndButtonSpeakChineseAndTheGroupBoxNamesNoModel) {
  Open(kPollTemplate, QStringLiteral("电压表"), 1, true);
  OldMeter(1, 13);
  TickOnly({0});
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_ADDR_CAPTION), QStringLiteral("地址:"));
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_MODEL_GROUP), QString());
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::IDC_CYCLE));
  // Once the cycle box is ticked, the address caption names the highest address to poll.
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_ADDR_CAPTION), QStringLiteral("Max Addr:"));
  Type(*page, CPollPage::IDC_DELAY, QStringLiteral("0"));
  Press();
  // While cycling, the Call button reads 停止; it goes back to 召测 once the cycle has stopped.
  EXPECT_EQ(page->GetDlgItemText(plat::dlg::kIdOk), QStringLiteral("停止"));
  // At least two requests are awaited so the cycle is surely running before Stop is pressed.
  ASSERT_TRUE(WaitFor([this] { return line.sim.RequestCount() >= 2; }));
  ASSERT_TRUE(WaitFor([this] { return !page->IsRequestInFlight(); }));
  Press();
  ASSERT_TRUE(WaitFor([this] { return Idle() && !page->IsCycling(); }));
  EXPECT_EQ(page->GetDlgItemText(plat::dlg::kIdOk), QStringLiteral("召测"));
}

// A meter of the standard protocol answers a one-value read with 7 bytes:
// the wait for 9 never ends, and the time-out names the wrong reply.
TEST_F(OldPollTest, StandardReplyIsAWrongReply) {
  Open(kPollTemplate, QStringLiteral("电压表"), 1);
  OldMeter(1, 13);
  line.proto.SetFunctions(instsim::PanelMeterFunctions());
  TickOnly({0});
  RunOnce();
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表--电压：响应错误！"));
  // After the failed read the value label shows 0.0, and the link LED shows an error.
  EXPECT_EQ(page->GetDlgItemText(kLabels[0]), QStringLiteral("0.0"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

// The time-out names the address in hexadecimal; refusals are named in Chinese.
struct SilenceCase {
  const char* name;
  bool english;
  int refuseWith;
  const char* pane;
  friend void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }
};

class OldPollSilence : public OldPollTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(OldPollSilence, IncompleteReplyIsReported) {
  const SilenceCase& c = GetParam();
  Open(kPollTemplate, QStringLiteral("电压表"), 1, c.english);
  // Address 26 is 0x1a, which the time-out text shows in hexadecimal while the refusal text keeps
  // 26.
  OldMeter(26, 13);
  // Only the time-out cases silence the meter; a non-zero refuseWith makes it reply with that
  // refusal code instead.
  if (c.refuseWith == 0) line.sim.SetFault(26, 0x03, Fault{FaultKind::Silence});
  line.proto.refuseWith = c.refuseWith;
  TickOnly({0});
  Type(*page, CMeterPage::IDC_ADDR, QStringLiteral("26"));
  RunOnce();
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.pane));
}

INSTANTIATE_TEST_SUITE_P(Replies, OldPollSilence,
                         ::testing::Values(SilenceCase{"TimeoutInHex", false, 0, "信息: 召测1a号表--电压：通讯超时！"},
                                           SilenceCase{"TimeoutInHexEnglish", true, 0, "Info:call 1a:Timeout!"},
                                           SilenceCase{"RefusalEnglishInChinese", true, 2,
                                                       "信息: 召测26号表--U:非法数据位置！"}),
                         [](const auto& info) { return std::string(info.param.name); });

class OldSetTest : public pagetest::ModbusFixture<km2101s> {
 protected:
  std::vector<std::string> Writes() const {
    std::vector<std::string> out;
    // Each request is logged as space-separated hex pairs, so characters 3 and 4 are the function
    // byte; only the 0x16 writes are kept.
    for (const std::string& r : line.Requests())
      if (r.substr(3, 2) == "16") out.push_back(r);
    return out;
  }
};

struct ScaledCase {
  const char* name;
  int item;
  const char* text;
  const char* frame;
  std::uint32_t kept;
  friend void PrintTo(const ScaledCase& c, std::ostream* os) { *os << c.name; }
};

class OldSetWrites : public OldSetTest, public ::testing::WithParamInterface<ScaledCase> {};

TEST_P(OldSetWrites, ValueGoesOutScaled) {
  const ScaledCase& c = GetParam();
  Open(kSetTemplate, QStringLiteral("电压表"), 1);
  OldMeter(1, 13);
  // The value fields of items 0 to 6 in item order; the box with the same index ticks the item.
  const int values[7] = {s1::IDC_ADDR_VALUE,    s1::IDC_BAUD_VALUE,    s1::IDC_SCALED0_VALUE, s1::IDC_SCALED1_VALUE,
                         s1::IDC_SCALED2_VALUE, s1::IDC_SCALED3_VALUE, s1::IDC_LIMIT_VALUE};
  Type(*page, values[c.item], QString::fromUtf8(c.text));
  page->CheckDlgButton(kBoxes[c.item], 1);
  RunOnce();
  EXPECT_EQ(g_commPort.m_nParity, 2) << "the line is 8E1";
  EXPECT_EQ(Writes(), (std::vector<std::string>{c.frame}));
  // The value lands at register item + 6, e.g. item 4 at register 0x0A, as the frames below show.
  EXPECT_EQ(instsim::OldValue(line.proto, 1, c.item + 6), c.kept);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表：成功!"));
}

// Scaled values go out as a divisor word and a digit word, the reverse of the read decoding: 10 as
// 00 03 00 0A, 0.125 as 00 00 00 7D and 220.5 as 00 02 08 9D.
INSTANTIATE_TEST_SUITE_P(
    Values, OldSetWrites,
    ::testing::Values(ScaledCase{"Whole", 4, "10", "01 16 00 0A 00 01 04 00 03 00 0A E3 FB", 0x0003000A},
                      ScaledCase{"Thousandths", 4, "0.125", "01 16 00 0A 00 01 04 00 00 00 7D 53 DD", 0x7D},
                      ScaledCase{"Tenths", 4, "220.5", "01 16 00 0A 00 01 04 00 02 08 9D F4 55", 0x0002089D},
                      ScaledCase{"Address", 0, "5", "01 16 00 06 00 01 04 00 00 00 05 53 AA", 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OldSetTest, ListsWriteTheEntryPicked) {
  Open(kSetTemplate, QStringLiteral("电压表"), 1);
  OldMeter(1, 13);
  // The combo boxes write their picked index as the value: index 2 of the rate goes to register 07
  // and index 3 of the limit object to register 0C.
  page->DlgItem<QComboBox>(s1::IDC_BAUD_VALUE)->setCurrentIndex(2);
  page->DlgItem<QComboBox>(s1::IDC_LIMIT_VALUE)->setCurrentIndex(3);
  // Box 1 is the rate and box 6 the limit object; items left unticked are not written.
  page->CheckDlgButton(kBoxes[1], 1);
  page->CheckDlgButton(kBoxes[6], 1);
  RunOnce();
  EXPECT_EQ(Writes(), (std::vector<std::string>{"01 16 00 07 00 01 04 00 00 00 02 D3 A4",
                                                "01 16 00 0C 00 01 04 00 00 00 03 53 D7"}));
}

struct RefusedCase {
  const char* name;
  int item;
  const char* text;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class OldSetRefused : public OldSetTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(OldSetRefused, NothingIsSent) {
  const RefusedCase& c = GetParam();
  // Collects the message boxes the page raises, so the refusal text can be checked.
  testsupport::BoxRecorder boxes;
  Open(kSetTemplate, QStringLiteral("电压表"), 1);
  OldMeter(1, 13);
  const int values[7] = {s1::IDC_ADDR_VALUE,    s1::IDC_BAUD_VALUE,    s1::IDC_SCALED0_VALUE, s1::IDC_SCALED1_VALUE,
                         s1::IDC_SCALED2_VALUE, s1::IDC_SCALED3_VALUE, s1::IDC_LIMIT_VALUE};
  Type(*page, values[c.item], QString::fromUtf8(c.text));
  page->CheckDlgButton(kBoxes[c.item], 1);
  Press();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(boxes.LastText().endsWith(QStringLiteral("数值无效！"))) << boxes.LastText().toStdString();
  // Gives a request time to reach the simulator, so a zero count means none was sent rather than
  // none yet.
  pagetest::Pump(200);
  EXPECT_EQ(line.sim.RequestCount(), 0u);
}

// Each value is outside what its field holds: 70000 exceeds the 65535 of two bytes, -1 is
// negative, abc is no number and 300 exceeds the 255 of a byte.
INSTANTIATE_TEST_SUITE_P(Values, OldSetRefused,
                         ::testing::Values(RefusedCase{"ScaledBeyondTwoBytes", 4, "70000"},
                                           RefusedCase{"ScaledNegative", 5, "-1"},
                                           RefusedCase{"ScaledNoNumber", 2, "abc"},
                                           RefusedCase{"AddressBeyondAByte", 0, "300"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OldSetTest, FailedWriteIsNamedInChineseInBothLanguages) {
  Open(kSetTemplate, QStringLiteral("电压表"), 1, true);
  OldMeter(1, 13);
  // Every write reply from meter 1 carries a wrong check, so the write of item 4, the upper limit,
  // fails.
  line.sim.SetFault(1, 0x16, Fault{FaultKind::BadCheck});
  page->CheckDlgButton(kBoxes[4], 1);
  RunOnce();
  // The pane first names the failing item with a full-width mark, then settles on the address
  // summary with an ASCII one; both stay Chinese on an English page.
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 设置1号表--Upper:CRC校验错！")));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表：Upper:CRC校验错!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

}  // namespace
