// The poll page of the 6505 family and the KMD733 against simulated meters:
// the items the operator ticks and the frames they send, how each item's
// reply reads, what a failed item leaves behind, and a port that cannot be
// opened again between two items.

#include "tests/e2e/pages/sum/pollfixture.h"

#include "pages/sum/sumids.h"

#include <QRegularExpression>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::WaitFor;
using namespace sumid::poll3;

class Tk6505Fixture : public pagetest::PagePollFixture<tk6505, 0x34> {
 protected:
  // The two models open through the same call with different arguments. Tests that pick the model
  // by number pass the same pairs directly.
  tk6505& Open6505(bool english = false) { return Open(199, 5, english, QStringLiteral("6505")); }
  tk6505& OpenKmd733(bool english = false) { return Open(200, 4, english, QStringLiteral("KMD733")); }
  // Ticks each item in the order given; clicking a ticked item unticks it. A failed ASSERT here
  // ends only this helper, and the test goes on with the failure recorded.
  void Tick(std::initializer_list<int> items) {
    for (int id : items) {
      ASSERT_TRUE(pagetest::Click(*page, id)) << "item " << id << " cannot be ticked";
    }
  }
};

// Neither model opens with any item ticked.
TEST_F(Tk6505Fixture, NoItemIsTickedWhenThePageOpens) {
  for (int templ : {199, 200}) {
    Open(templ, templ == 199 ? 5 : 4);
    for (int id : {IDC_ENERGY_ITEM, IDC_LINE_ITEM, IDC_PT_ITEM, IDC_CT_ITEM, IDC_SET_TIME_ITEM, IDC_SWITCH_ITEM})
      EXPECT_FALSE(page->IsDlgButtonChecked(id)) << templ << " item " << id;
  }
}

struct ItemsCase {
  const char* name;
  int templ;
  std::vector<int> ticked;
  std::vector<std::string> frames;
};

class Tk6505Items : public Tk6505Fixture, public ::testing::WithParamInterface<ItemsCase> {};

// After the poll the port is closed again, and the LED shows success.
TEST_P(Tk6505Items, BasicValuesThenEveryTickedItemInOrder) {
  const ItemsCase& c = GetParam();
  Open(c.templ, c.templ == 199 ? 5 : 4);
  Meter(1);
  for (int id : c.ticked) {
    ASSERT_TRUE(pagetest::Click(*page, id)) << id;
  }
  PollOnce();
  EXPECT_EQ(line.Requests(), c.frames);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  EXPECT_FALSE(g_commPort.m_bOpened);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, Tk6505Items,
    ::testing::Values(
        ItemsCase{"Nothing", 199, {}, {"55 01 34 8A"}},
        ItemsCase{"EnergyOnly", 199, {IDC_ENERGY_ITEM}, {"55 01 34 8A", "55 01 43 99"}},
        ItemsCase{"EveryItemOf6505",
                  199,
                  {IDC_SET_TIME_ITEM, IDC_CT_ITEM, IDC_ENERGY_ITEM, IDC_PT_ITEM, IDC_LINE_ITEM},
                  {"55 01 34 8A", "55 01 43 99", "55 01 44 9A", "55 01 4A A0", "55 01 4B A1", "55 01 4C A2"}},
        ItemsCase{"EveryItemOfKmd733",
                  200,
                  {IDC_SWITCH_ITEM, IDC_LINE_ITEM, IDC_ENERGY_ITEM, IDC_PT_ITEM, IDC_CT_ITEM},
                  {"55 01 34 8A", "55 01 43 99", "55 01 44 9A", "55 01 4A A0", "55 01 4B A1", "55 01 44 9A"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The DDE window gets a header row and one data row of 21 columns each. The last two columns hold
// the energy with three decimals and its time as a clock.
TEST_F(Tk6505Fixture, EnergyAndItsTimeFillTheLastTwoColumnsOfTheRow) {
  Open6505();
  instsim::Readings r;
  r.energy = 1234.5678f;
  r.accumulatedMinutes = 125.5f;
  Meter(1, instsim::Profile::ThreePhase(), r);
  Tick({IDC_ENERGY_ITEM, IDC_PT_ITEM});
  Dde();
  PollOnce();
  ASSERT_EQ(dde->rows.size(), 2u);
  EXPECT_EQ(dde->rows[0].size(), 21);
  EXPECT_EQ(dde->rows[0].mid(19), (QStringList{"电能", "累积时间"}));
  const QStringList& row = dde->rows[1];
  ASSERT_EQ(row.size(), 21);
  EXPECT_EQ(row.mid(2, 4), (QStringList{"220.00", "5.00", "1045", "0.950"})) << "U keeps two decimals here";
  EXPECT_EQ(row[18], QStringLiteral("50.0"));
  EXPECT_EQ(row.mid(19), (QStringList{"1234.568", "2:5:30s"}));
  // The ticked PT ratio appears on the page but adds no column to the row.
  EXPECT_FALSE(row.contains(QStringLiteral("1.0"))) << "the PT ratio is only shown";
}

TEST_F(Tk6505Fixture, EnglishColumnsOfTheEnergy) {
  Open6505(true);
  Meter(1);
  Tick({IDC_ENERGY_ITEM});
  Dde();
  PollOnce();
  ASSERT_FALSE(dde->rows.empty());
  EXPECT_EQ(dde->rows[0].mid(19), (QStringList{"E", "Time_e"}));
}

// What each item's reply reads as on the page.
struct DecodeCase {
  const char* name;
  bool kmd733;
  int item;
  // Command whose reply payload is replaced when payload is not empty.
  std::uint8_t command;
  instsim::Bytes payload;  // from byte 3 on; empty: the meter's readings
  bool english;
  int label;
  const char* shown;  // the label's whole text, as a pattern
};

class Tk6505Decode : public Tk6505Fixture, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(Tk6505Decode, ItemReplyReadsAsTheOperatorExpects) {
  const DecodeCase& c = GetParam();
  if (c.kmd733)
    OpenKmd733(c.english);
  else
    Open6505(c.english);
  instsim::Readings r;
  r.energy = 1234.5678f;
  r.accumulatedMinutes = 125.5f;
  // These readings serve every case whose payload is empty: PT 100.0, CT 2.5 and a set time of 150
  // minutes, which reads as "2:30: 0s".
  r.ptRatio = 100.0f;
  r.ctRatio = 2.5f;
  r.setMinutes = 150;
  Meter(1, instsim::Profile::ThreePhase(), r);
  if (!c.payload.empty()) line.proto.SetPayload(1, c.command, c.payload);
  Tick({c.item});
  PollOnce();
  const QString text = page->GetDlgItemText(c.label);
  // The expected text is matched against the whole label, so "-?nan" accepts either sign.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^(%1)$").arg(QString::fromUtf8(c.shown))).match(text).hasMatch())
      << text.toStdString();
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK) << "a strange value is still a reply";
}

// Packs two floats, energy then minutes, into eight bytes in host byte order. For example,
// FloatPair(1.0f, 61.1f) gives 61 min = 1 h 1 min and 0.1×60 = 6 s, shown as "1:1: 6s".
instsim::Bytes FloatPair(float a, float b) {
  instsim::Bytes out(8);
  std::memcpy(out.data(), &a, 4);
  std::memcpy(out.data() + 4, &b, 4);
  return out;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Line bits: 0x0C reads 3Ф4 because 0x04 is tested first, 0x08 reads 3Ф3, 0x12 reads 3V3A, and
// 0x00 or 0x02 reads as none. Set-time bytes 00 01 00 3B give 65595 minutes, which is 1093 h and
// 15 min; all ones give 4294967295, which is 71582788 h and 15 min. The switch reads closed when
// bit 0x02 is set.
INSTANTIATE_TEST_SUITE_P(
    Replies, Tk6505Decode,
    ::testing::Values(DecodeCase{"Energy", false, IDC_ENERGY_ITEM, 0x43, {}, false, IDC_ENERGY, "1234\\.568"},
                      DecodeCase{"EnergyTime", false, IDC_ENERGY_ITEM, 0x43, {}, false, IDC_TIME, "2:5:30s"},
                      DecodeCase{"EnergyTimeEnglish", false, IDC_ENERGY_ITEM, 0x43, {}, true, IDC_TIME, "2:5:30s"},
                      DecodeCase{"EnergyTimeSecondsKeepTheirBlank", false, IDC_ENERGY_ITEM, 0x43,
                                 FloatPair(1.0f, 61.1f), false, IDC_TIME, "1:1: 6s"},
                      // Whatever float the meter sends gives a text and no crash.
                      DecodeCase{"EnergyNotANumber", false, IDC_ENERGY_ITEM, 0x43, FloatPair(kNaN, kNaN), false,
                                 IDC_ENERGY, "-?nan"},
                      DecodeCase{"EnergyTimeNotANumber", false, IDC_ENERGY_ITEM, 0x43, FloatPair(kNaN, kNaN), false,
                                 IDC_TIME, "-?nan:-?nan:-?nans"},
                      DecodeCase{"EnergyTimeInfinite", false, IDC_ENERGY_ITEM, 0x43, FloatPair(kInf, kInf), false,
                                 IDC_TIME, "-?inf:-?nan:-?nans"},
                      DecodeCase{"EnergyTimeBeyondAnyInteger", false, IDC_ENERGY_ITEM, 0x43, FloatPair(1e30f, 1e30f),
                                 false, IDC_TIME, "\\d+:\\d{1,2}: 0s"},
                      DecodeCase{"EnergyHuge", false, IDC_ENERGY_ITEM, 0x43, FloatPair(3e38f, 0.0f), false, IDC_ENERGY,
                                 "\\d{39}\\.\\d{3}"},
                      // Bit 0x04 is tested first.
                      DecodeCase{"LineBothBits", false, IDC_LINE_ITEM, 0x44, {0x0C}, false, IDC_LINE, "3Ф4"},
                      DecodeCase{"LineThreeWire", false, IDC_LINE_ITEM, 0x44, {0x08}, false, IDC_LINE, "3Ф3"},
                      DecodeCase{"LineThreeVoltages", false, IDC_LINE_ITEM, 0x44, {0x12}, false, IDC_LINE, "3V3A"},
                      DecodeCase{"LineNone", false, IDC_LINE_ITEM, 0x44, {0x00}, false, IDC_LINE, "无效"},
                      DecodeCase{"LineNoneEnglish", false, IDC_LINE_ITEM, 0x44, {0x02}, true, IDC_LINE, "none"},
                      DecodeCase{"PtRatio", false, IDC_PT_ITEM, 0x4A, {}, false, IDC_PT, "100\\.0"},
                      DecodeCase{"CtRatio", false, IDC_CT_ITEM, 0x4B, {}, false, IDC_CT, "2\\.5"},
                      DecodeCase{"SetTime", false, IDC_SET_TIME_ITEM, 0x4C, {}, false, IDC_SET_TIME, "2:30: 0s"},
                      DecodeCase{"SetTimeMostSignificantByteFirst",
                                 false,
                                 IDC_SET_TIME_ITEM,
                                 0x4C,
                                 {0x00, 0x01, 0x00, 0x3B},
                                 false,
                                 IDC_SET_TIME,
                                 "1093:15: 0s"},
                      DecodeCase{"SetTimeLargest",
                                 false,
                                 IDC_SET_TIME_ITEM,
                                 0x4C,
                                 {0xFF, 0xFF, 0xFF, 0xFF},
                                 false,
                                 IDC_SET_TIME,
                                 "71582788:15: 0s"},
                      DecodeCase{"SwitchClosed", true, IDC_SWITCH_ITEM, 0x44, {0x06}, false, IDC_SWITCH, "闭合"},
                      DecodeCase{"SwitchOpen", true, IDC_SWITCH_ITEM, 0x44, {0x04}, false, IDC_SWITCH, "打开"},
                      DecodeCase{"SwitchClosedEnglish", true, IDC_SWITCH_ITEM, 0x44, {0x02}, true, IDC_SWITCH, "close"},
                      DecodeCase{"SwitchOpenEnglish", true, IDC_SWITCH_ITEM, 0x44, {0x00}, true, IDC_SWITCH, "open"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed item resets its labels, is named in the summary and costs the
// address its row; the basic values stay as read.
struct FaultCase {
  const char* name;
  int item;
  std::uint8_t command;
  Fault fault;
  std::vector<std::pair<int, const char*>> labels;
  const char* step;   // what the pane said about the item
  const char* final;  // the pane at the end
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class Tk6505Faults : public Tk6505Fixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Tk6505Faults, FailedItemResetsItsLabelsAndLeavesNoRow) {
  const FaultCase& c = GetParam();
  Open6505();
  Meter(1);
  // The energy item is ticked beside the item under test, so three frames go out: basic, energy
  // and that item.
  Tick({IDC_ENERGY_ITEM, c.item});
  PollOnce();
  // The first, clean poll must leave each label different from its reset text, or the later checks
  // would prove nothing.
  for (const auto& [label, text] : c.labels) ASSERT_NE(page->GetDlgItemText(label), QString::fromUtf8(text));

  line.sim.ClearLog();
  line.sim.SetFault(1, c.command, c.fault);
  host->bar->SetPaneText(CStatusBarEx::PANE_INFO, QString(), true);  // the last poll said "成功"
  // Clearing the pane history lets PaneEverSaid look only at the faulty poll.
  host->panes.clear();
  Dde();
  PollOnce();
  for (const auto& [label, text] : c.labels)
    EXPECT_EQ(page->GetDlgItemText(label), QString::fromUtf8(text)) << "label " << label;
  EXPECT_EQ(page->GetDlgItemText(kValues[0]), QStringLiteral("220.00"));
  EXPECT_TRUE(PaneEverSaid(QString::fromUtf8(c.step)));
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.final));
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("成功")));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_EQ(dde->rows.size(), 1u) << "only the header may reach the DDE window";
  EXPECT_EQ(line.Requests().size(), 3u) << "the items after a failed one are still asked";
}

// A refused or bad-header reply ends the pane on the "：…!" summary form. A timeout or short reply
// ends it on the step's own text. A failed energy reply resets the energy to "0.000" and its time
// to "0.0".
INSTANTIATE_TEST_SUITE_P(Items, Tk6505Faults,
                         ::testing::Values(FaultCase{"RejectedPt",
                                                     IDC_PT_ITEM,
                                                     0x4A,
                                                     Fault{FaultKind::BadCheck},
                                                     {{IDC_PT, "0.0"}},
                                                     "信息: 召测1号表--PT:CRC校验错！",
                                                     "信息: 召测1号表：PT:CRC校验错!"},
                                           FaultCase{"RejectedEnergy",
                                                     IDC_LINE_ITEM,
                                                     0x43,
                                                     Fault{FaultKind::BadHeader},
                                                     {{IDC_ENERGY, "0.000"}, {IDC_TIME, "0.0"}},
                                                     "信息: 召测1号表--电能CRC校验错！",
                                                     "信息: 召测1号表：电能CRC校验错!"},
                                           FaultCase{"SilentLineSystem",
                                                     IDC_LINE_ITEM,
                                                     0x44,
                                                     Fault{FaultKind::Silence},
                                                     {{IDC_LINE, "0.0"}},
                                                     "信息: 召测1号表--线制:通讯超时！",
                                                     "信息: 召测1号表--线制:通讯超时！"},
                                           FaultCase{"ShortSetTime",
                                                     IDC_SET_TIME_ITEM,
                                                     0x4C,
                                                     Fault{FaultKind::Short, 5},
                                                     {{IDC_SET_TIME, "0.0"}},
                                                     "信息: 召测1号表--设置的电能累计时间：响应错误！",
                                                     "信息: 召测1号表--设置的电能累计时间：响应错误！"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the basic reply refused, every basic value reads "0.0". The CT item is still asked and
// shows the default ratio 1.0.
TEST_F(Tk6505Fixture, RejectedBasicValuesReadAsZerosAndTheItemsAreStillAsked) {
  Open6505();
  Meter(1);
  Tick({IDC_CT_ITEM});
  line.sim.SetFault(1, 0x34, Fault{FaultKind::BadCheck});
  PollOnce();
  for (int id : kValues) EXPECT_EQ(page->GetDlgItemText(id), QStringLiteral("0.0")) << id;
  EXPECT_EQ(page->GetDlgItemText(IDC_CT), QStringLiteral("1.0"));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：基本参数CRC校验错!"));
}

// The port is opened afresh before each item; when that fails the address
// has failed: no success, no row, a red LED and the reason in the pane.
struct ReopenCase {
  bool english;
  const char* pane;
};

class Tk6505Reopen : public Tk6505Fixture, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(Tk6505Reopen, PortThatCannotBeReopenedBeforeAnItemFailsTheAddress) {
  Open6505(GetParam().english);
  Meter(1);
  Tick({IDC_ENERGY_ITEM, IDC_PT_ITEM});
  Dde();
  // The basic request goes out and its reply is in before its notice is handled.
  Call();
  // Pointing COM3 at a missing device makes the reopen before the energy item fail, while the
  // basic reply already read stays valid.
  setenv("COM3", "/nonexistent/tty", 1);
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  // Delivers the queued notices so the pane, LED and DDE checks see their final state.
  QCoreApplication::sendPostedEvents();
  // Only the basic frame ever goes out; the ticked items are never sent.
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 34 8A"}));
  EXPECT_EQ(host->Pane(), QString::fromUtf8(GetParam().pane));
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("成功")) || PaneEverSaid(QStringLiteral("success")));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_EQ(dde->rows.size(), 1u) << "a row without its items went out";
  EXPECT_EQ(page->GetDlgItemText(kValues[0]), QStringLiteral("220.00")) << "what was read is still shown";
}

// The whole pane text is the open failure in each language, with no address prefix.
INSTANTIATE_TEST_SUITE_P(Languages, Tk6505Reopen,
                         ::testing::Values(ReopenCase{false, "打开端口错误！"}, ReopenCase{true, "IO error!"}),
                         [](const auto& info) { return info.param.english ? "English" : "Chinese"; });

// After an item that went unanswered the next one goes out on the port as it
// is: the port is opened afresh only after a reply.
TEST_F(Tk6505Fixture, ItemAfterATimedOutItemGoesOutWithoutReopening) {
  Open6505();
  instsim::Readings r;
  r.ctRatio = 2.5f;
  Meter(1, instsim::Profile::ThreePhase(), r);
  Tick({IDC_PT_ITEM, IDC_CT_ITEM});
  line.sim.SetFault(1, 0x4A, Fault{FaultKind::Silence});
  Call();
  // The PT request is out and will go unanswered before the port is broken. The CT frame that
  // follows still reaches the meter and reads 2.5.
  ASSERT_TRUE(WaitFor([this] { return line.sim.RequestCount() >= 2; }));
  // From here on a reopen fails.
  setenv("COM3", "/nonexistent/tty", 1);
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 34 8A", "55 01 4A A0", "55 01 4B A1"}));
  EXPECT_EQ(page->GetDlgItemText(IDC_CT), QStringLiteral("2.5"));
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 召测1号表--PT:通讯超时！")));
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("打开端口错误！")));
  // The PT timeout alone fails the address, although the CT was read.
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR) << "the address has failed";
}

// The energy item shows its two captions and two labels only while ticked, the same as the 6503's
// energy box.
TEST_F(Tk6505Fixture, EnergyItemShowsItsLabelsWhileTicked) {
  Open6505();
  const int shownWith[] = {IDC_ENERGY_CAPTION, IDC_TIME_CAPTION, IDC_ENERGY, IDC_TIME};
  for (int id : shownWith) EXPECT_FALSE(page->GetDlgItem(id)->isVisible()) << id;
  Tick({IDC_ENERGY_ITEM});
  for (int id : shownWith) EXPECT_TRUE(page->GetDlgItem(id)->isVisible()) << id;
  Tick({IDC_ENERGY_ITEM});
  for (int id : shownWith) EXPECT_FALSE(page->GetDlgItem(id)->isVisible()) << id;
}

// In cycle mode the start caption is shown, and the energy caption, whose id is the one usually
// used for this caption, stays hidden.
TEST_F(Tk6505Fixture, CycleShowsItsOwnStartCaption) {
  Open6505();
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::IDC_CYCLE));
  EXPECT_TRUE(page->GetDlgItem(IDC_START_CAPTION)->isVisible());
  EXPECT_FALSE(page->GetDlgItem(IDC_ENERGY_CAPTION)->isVisible()) << "the energy's caption shares the usual id";
}

// The start spin steps the start field from 4 to 5. g_appState.m_nAddress takes the 9 typed into
// the address field and is not changed by the spin.
TEST_F(Tk6505Fixture, StartSpinSharesTheAddressFieldNotTheStart) {
  g_appState.m_nAddress = 1;
  Open6505();
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::IDC_CYCLE));
  pagetest::Type(*page, CMeterPage::IDC_ADDR, QStringLiteral("9"));
  pagetest::Type(*page, CPollPage::IDC_START, QStringLiteral("4"));
  page->Spin(CPollPage::IDC_START_SPIN)->Step(+1);
  EXPECT_EQ(g_appState.m_nAddress, 9);
  EXPECT_EQ(page->GetDlgItemText(CPollPage::IDC_START), QStringLiteral("5"));
}

}  // namespace
