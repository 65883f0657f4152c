// The requests of one address and the cycle over a range of addresses: what
// goes on the wire in which order, what the operator reads when a meter
// answers wrongly or not at all, and how Stop ends a cycle.

#include "tests/e2e/pages/sum/pollfixture.h"

#include "pages/sum/sumids.h"

#include "link/sumframe.h"

#include <QApplication>
#include <QDateTime>

#include <chrono>
#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::PollFixture;
using pagetest::WaitFor;

TEST_F(PollFixture, BasicValuesFirstThenEveryTickedItemInOrder) {
  Open(125, 1);
  Meter(1);
  PollOnce();
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 10 66", "55 01 4A A0", "55 01 4B A1", "55 01 43 99"}));
  EXPECT_EQ(g_appState.m_strTxHex, QStringLiteral("55 1 43 99 "));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  EXPECT_FALSE(g_commPort.m_bOpened) << "the port stays open after the poll";
  EXPECT_TRUE(page->GetDlgItem(CPollPage::IDC_CYCLE)->isEnabled());

  line.sim.ClearLog();
  ASSERT_TRUE(pagetest::Click(*page, sumid::IDC_CT_ITEM));
  PollOnce();
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 10 66", "55 01 4A A0", "55 01 43 99"}));
}

TEST_F(PollFixture, AddressTypedIntoTheEditIsPolledAndShared) {
  Open(157, 3);
  Meter(7);
  pagetest::Type(*page, CMeterPage::IDC_ADDR, QStringLiteral("7"));
  PollOnce();
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 07 10 6C"}));
  EXPECT_EQ(g_appState.m_nAddress, 7);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测7号表：成功!"));
}

// How an address ends when one of its replies is wrong or missing.
struct FaultCase {
  const char* name;
  std::uint8_t command;
  Fault fault;
  bool english;
  const char* finalText;  // the information pane at the end
  bool basicShown;        // the basic values reached their labels
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class Tk63Faults : public PollFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Tk63Faults, FailedAddressGivesNoSuccessNoRowAndARedLed) {
  const FaultCase& c = GetParam();
  Open(125, 1, c.english);
  Meter(1);
  line.sim.SetFault(1, c.command, c.fault);
  Dde();
  PollOnce();
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.finalText));
  EXPECT_EQ(host->Tip(), QString::fromUtf8(c.finalText));
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("成功")) || PaneEverSaid(QStringLiteral("success")));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_EQ(dde->rows.size(), 1u) << "only the header may reach the DDE window";
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_U) == QStringLiteral("220.00"), c.basicShown);
  EXPECT_EQ(line.Requests().size(), 4u) << "every ticked item is still asked";
  EXPECT_TRUE(Idle());
}

INSTANTIATE_TEST_SUITE_P(Replies, Tk63Faults,
                         ::testing::Values(FaultCase{"BadSumOfAnItem", 0x43, Fault{FaultKind::BadCheck}, false,
                                                     "信息: 召测1号表：电能：CRC校验错!", true},
                                           FaultCase{"BadHeaderOfAnItem", 0x4A, Fault{FaultKind::BadHeader}, false,
                                                     "信息: 召测1号表： PT ：CRC校验错!", true},
                                           FaultCase{"BadSumOfTheBasicValues", 0x10, Fault{FaultKind::BadCheck}, false,
                                                     "信息: 召测1号表：基本参数CRC校验错!", false},
                                           FaultCase{"BadSumEnglish", 0x43, Fault{FaultKind::BadCheck}, true,
                                                     "Info:call 1:CRC error!", true},
                                           FaultCase{"SilentMiddleItem", 0x4B, Fault{FaultKind::Silence}, false,
                                                     "信息: 召测1号表-- CT ：通讯超时！", true},
                                           FaultCase{"ShortBasicReply", 0x10, Fault{FaultKind::Short, 10}, false,
                                                     "信息: 召测1号表--基本参数响应错误！", false},
                                           FaultCase{"SilentMiddleItemEnglish", 0x4B, Fault{FaultKind::Silence}, true,
                                                     "Info:call 1:Timeout!", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A page that is still busy with the basic values when a stray byte comes in
// behind them, as when the window takes its time to draw.
class BusyTk63 : public tk63 {
 protected:
  void Decode(int step) override {
    if (step == kBasicStep) WaitFor([] { return g_commPort.BytesWaiting() > 0; }, 5000);
    tk63::Decode(step);
  }
};

TEST_F(PollFixture, StrayByteBehindAReplyDoesNotSpoilTheNextItem) {
  Open<BusyTk63>(125, 1);
  instsim::Readings r;
  r.ptRatio = 100.0f;
  Meter(1, instsim::Profile::SinglePhase(), r);
  line.sim.SetPacingBaud(9600);
  line.sim.SetFault(1, 0x10, Fault{FaultKind::ExtraByte, 0x5A, 150});
  Dde();
  PollOnce();
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("CRC"))) << "an item was refused although its meter answered it right";
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_U), QStringLiteral("220.00"));
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_PT), QStringLiteral("100.0")) << "the item after the stray byte";
  EXPECT_EQ(dde->rows.size(), 2u) << "the header and the address's row";
}

// Faults of the line as a real meter makes them, its bytes paced at a real
// baud rate: one byte more after a complete reply (at 115200 baud it is queued
// before the page reads the reply, or, when the page was quicker, before it
// writes the next request, which drops it; a byte later still would be taken
// for the next reply, as the reply's header is not checked), and a reply that comes after
// the send stopped waiting but before the page gives up on it. The page never
// hangs, an address with a failed item leaves no record row, and every later
// item is judged on its own reply.
struct LineFaultCase {
  const char* name;
  std::uint8_t command;  // the item the meter answers wrongly
  const char* item;      // its name in the status texts
  const char* next;      // the item asked after it
  Fault fault;
  int baud;        // the meter's pace
  bool itemFails;  // false: it may be taken, if its reply was read before the stray byte came
  friend void PrintTo(const LineFaultCase& c, std::ostream* os) { *os << c.name; }
};

class Tk63LineFaults : public PollFixture, public ::testing::WithParamInterface<LineFaultCase> {};

TEST_P(Tk63LineFaults, PageGoesOnAndAFailedAddressLeavesNoRow) {
  const LineFaultCase& c = GetParam();
  Open(125, 1);
  instsim::Readings readings;
  readings.ctRatio = 2.5f;
  Meter(1, instsim::Profile::SinglePhase(), readings);
  line.sim.SetPacingBaud(c.baud);
  line.sim.SetFault(1, c.command, c.fault);
  Dde();
  PollOnce();
  if (c.itemFails) {
    EXPECT_TRUE(PaneEverSaid(QStringLiteral("号表--") + QString::fromUtf8(c.item)));
  }
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("号表--") + QString::fromUtf8(c.next)))
      << "the next item was judged on bytes that were not its reply";
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_ENERGY), QStringLiteral("12.500"));
  EXPECT_EQ(line.Requests().size(), 4u) << "every ticked item is still asked";
  const bool failed = PaneEverSaid(QStringLiteral("号表--"));
  EXPECT_EQ(dde->rows.size(), failed ? 1u : 2u) << "a row for a failed address, or none for a good one";
  EXPECT_EQ(PaneEverSaid(QStringLiteral("成功")), !failed);
}

INSTANTIATE_TEST_SUITE_P(Paced, Tk63LineFaults,
                         ::testing::Values(LineFaultCase{"ByteAfterThePtReply", 0x4A, " PT ", " CT ",
                                                         Fault{FaultKind::ExtraByte, 0x5A}, 115200, false},
                                           LineFaultCase{"CtReplyAfterTheSendStoppedWaiting", 0x4B, " CT ", "电能",
                                                         Fault{FaultKind::Late, 0, 1300}, 300, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollFixture, RejectedItemIsNamedWhenItFails) {
  Open(125, 1);
  Meter(1);
  line.sim.SetFault(1, 0x43, Fault{FaultKind::BadCheck});
  PollOnce();
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 召测1号表--电能：CRC校验错！")));
}

TEST_F(PollFixture, MissingReplyIsReportedAfterAboutTwiceTheWait) {
  Open(157, 3);
  const auto start = std::chrono::steady_clock::now();
  PollOnce();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表--基本参数通讯超时！"));
  EXPECT_GE(waited, std::chrono::milliseconds(3900)) << "the wait of the send and the page's timer";
}

TEST_F(PollFixture, CycleRunsOverTheRangeWithTheDelayBetween) {
  Open(157, 3);
  for (int a : {3, 4, 5}) Meter(a);
  SetCycle(3, 5, 300);
  Call();
  EXPECT_EQ(page->GetDlgItemText(plat::dlg::kIdOk), QStringLiteral("停止"));
  EXPECT_TRUE(g_appState.m_bCommunicating);
  ASSERT_TRUE(WaitFor([this] { return PolledAddresses().size() >= 5; }));
  const std::vector<int> polled = PolledAddresses();
  EXPECT_EQ(std::vector<int>(polled.begin(), polled.begin() + 5), (std::vector<int>{3, 4, 5, 3, 4}));

  // Between a reply and the next request lies at least the delay.
  const auto log = line.sim.Log();
  for (std::size_t i = 1; i + 1 < log.size() && i < 8; i += 2) {
    ASSERT_EQ(log[i].direction, instsim::Direction::Out);
    EXPECT_GE(log[i + 1].time - log[i].time, std::chrono::milliseconds(280));
  }

  // Stop during a delay ends the cycle at once.
  ASSERT_TRUE(WaitFor([this] { return !page->IsRequestInFlight(); }));
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(g_appState.m_bCommunicating);
  EXPECT_FALSE(g_commPort.m_bOpened);
  EXPECT_EQ(page->GetDlgItemText(plat::dlg::kIdOk), QStringLiteral("召测"));
  EXPECT_EQ(host->Count(ID_CYCLE_CHANGED), 2);
  const std::size_t asked = line.sim.RequestCount();
  pagetest::Pump(800);
  EXPECT_EQ(line.sim.RequestCount(), asked) << "requests after Stop";
}

TEST_F(PollFixture, StartEqualToLastPollsThatAddressOverAndOver) {
  Open(157, 3);
  Meter(2);
  SetCycle(2, 2, 0);
  Call();
  ASSERT_TRUE(WaitFor([this] { return PolledAddresses().size() >= 3; }));
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  for (int a : PolledAddresses()) EXPECT_EQ(a, 2);
}

TEST_F(PollFixture, CycleSkipsTheRowOfASilentMeter) {
  Open(157, 3);
  Meter(1);
  Meter(3);  // 2 stays silent
  Dde();
  SetCycle(1, 3, 0);
  Call();
  ASSERT_TRUE(WaitFor([this] { return PolledAddresses().size() >= 4; }));
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 召测2号表--基本参数通讯超时！")));
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  QStringList addresses;
  for (std::size_t i = 1; i < dde->rows.size(); ++i) addresses << dde->rows[i].value(1);
  EXPECT_EQ(addresses.mid(0, 2), (QStringList{"1", "3"}));
  EXPECT_FALSE(addresses.contains(QStringLiteral("2")));
}

TEST_F(PollFixture, StartAboveLastIsRefusedAndNothingStarts) {
  testsupport::BoxRecorder boxes;
  Open(157, 3);
  Meter(5);
  SetCycle(6, 5, 100);
  Call();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("起始地址必须小于最大地址！"));
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(g_appState.m_bCommunicating);
  pagetest::Pump(200);
  EXPECT_EQ(line.sim.RequestCount(), 0u);
}

// Fields the exchange refuses stop Call before anything is sent.
struct FieldCase {
  const char* name;
  int control;
  const char* text;
  const char* message;
};

class Tk63Fields : public PollFixture, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(Tk63Fields, RefusedFieldSendsNothing) {
  const FieldCase& c = GetParam();
  testsupport::BoxRecorder boxes;
  Open(157, 3);
  Meter(1);
  SetCycle(0, 1, 100);
  pagetest::Type(*page, c.control, QString::fromUtf8(c.text));
  Call();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QString::fromUtf8(c.message));
  EXPECT_TRUE(Idle());
  pagetest::Pump(200);
  EXPECT_EQ(line.sim.RequestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Tk63Fields,
    ::testing::Values(FieldCase{"AddressAbove255", 1002, "256", "请输入一个介于 0 和 255 之间的整数。"},
                      FieldCase{"StartAbove255", 1038, "300", "请输入一个介于 0 和 255 之间的整数。"},
                      FieldCase{"StartNegative", 1038, "-1", "请输入一个介于 0 和 255 之间的整数。"},
                      FieldCase{"NegativeDelay", 1013, "-5", "请输入一个介于 0 和 2147483647 之间的整数。"},
                      FieldCase{"DelayNoNumber", 1013, "x", "请输入一个整数。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollFixture, StopAlwaysStopsEvenWithTheAddressesWrong) {
  Open(157, 3);
  Meter(1);
  Meter(2);
  SetCycle(1, 2, 200);
  Call();
  ASSERT_TRUE(WaitFor([this] { return PolledAddresses().size() >= 2 && !page->IsRequestInFlight(); }));
  pagetest::Type(*page, CPollPage::IDC_START, QStringLiteral("9"));
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(g_appState.m_bCommunicating);
}

TEST_F(PollFixture, StopWhileARequestWaitsEndsTheCycleWhenItsSequenceEnds) {
  Open(157, 3);  // meter 1 stays silent
  SetCycle(1, 1, 0);
  Call();
  ASSERT_TRUE(page->IsRequestInFlight());
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  EXPECT_FALSE(g_appState.m_bCommunicating);
  EXPECT_FALSE(page->GetDlgItem(plat::dlg::kIdOk)->isEnabled()) << "no second Call over the request in flight";
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  EXPECT_FALSE(g_commPort.m_bOpened);
  pagetest::Pump(300);
  EXPECT_EQ(line.sim.RequestCount(), 1u);
}

TEST_F(PollFixture, SinglePollAfterAStoppedCycleRunsUndisturbed) {
  Open(157, 3);
  Meter(1);
  SetCycle(1, 1, 400);
  Call();
  ASSERT_TRUE(WaitFor([this] { return PolledAddresses().size() >= 1 && !page->IsRequestInFlight(); }));
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::IDC_CYCLE));
  ASSERT_FALSE(page->m_bCycle);
  line.sim.ClearLog();
  PollOnce();
  pagetest::Pump(600);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_EQ(PolledAddresses(), (std::vector<int>{1}));
  EXPECT_TRUE(Idle());
}

TEST_F(PollFixture, PortThatCannotOpenAtCallIsReported) {
  testsupport::BoxRecorder boxes;
  Open(157, 3);
  setenv("COM3", "/nonexistent/tty", 1);
  Call();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("打开端口错误！"));
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(page->GetDlgItem(CPollPage::IDC_CYCLE)->isEnabled());
}

TEST_F(PollFixture, PortLostDuringACycleIsReportedAndStopStillStops) {
  Open(157, 3);
  Meter(1);
  SetCycle(1, 1, 300);
  Call();
  ASSERT_TRUE(WaitFor([this] { return PolledAddresses().size() >= 1 && !page->IsRequestInFlight(); }));
  setenv("COM3", "/nonexistent/tty", 1);
  ASSERT_TRUE(WaitFor([this] { return host->Pane() == QStringLiteral("打开端口错误！"); }));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_TRUE(g_appState.m_bCommunicating) << "the cycle waits for Stop";
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  EXPECT_TRUE(Idle());
}

// An adapter pulled out and put back: the cycle keeps trying at its delay and
// goes on by itself, with no Stop and Call needed.
TEST_F(PollFixture, CycleGoesOnByItselfWhenThePortIsBack) {
  Open(157, 3);
  Meter(1);
  SetCycle(1, 1, 100);
  Call();
  ASSERT_TRUE(WaitFor([this] { return PolledAddresses().size() >= 1 && !page->IsRequestInFlight(); }));
  const std::string device = line.sim.DevicePath();
  setenv("COM3", "/nonexistent/tty", 1);
  ASSERT_TRUE(WaitFor([this] { return host->Pane() == QStringLiteral("打开端口错误！"); }));
  EXPECT_EQ(page->GetDlgItemText(plat::dlg::kIdOk), QStringLiteral("停止"));
  const std::size_t polled = PolledAddresses().size();
  pagetest::Pump(300);
  EXPECT_EQ(PolledAddresses().size(), polled) << "nothing can be asked without the port";

  setenv("COM3", device.c_str(), 1);
  ASSERT_TRUE(WaitFor([&] { return PolledAddresses().size() >= polled + 2; })) << "the cycle did not go on";
  ASSERT_TRUE(WaitFor([this] { return host->Pane() == QStringLiteral("信息: 召测1号表：成功!"); }));
  EXPECT_TRUE(page->IsCycling());
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
}

// A page whose reply wait runs out after another window took the port leaves
// that window's reply where it is.
TEST_F(PollFixture, TimeOutAfterThePortChangedHandsLeavesTheOthersBytes) {
  Open(157, 3);  // meter 1 silent for the page
  Meter(2);
  Call();
  ASSERT_TRUE(page->IsRequestInFlight());
  struct Other : plat::win::MsgWindow {
  } other;
  g_commPort.m_hNotifyWnd = other.GetSafeHwnd();
  g_commPort.m_nWaitMs = 0;
  ASSERT_TRUE(SendRequest(2, 0x10, 24));  // returns before the reply is in
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表--基本参数通讯超时！"));
  EXPECT_TRUE(g_commPort.m_bOpened) << "the other window's port was closed";
  EXPECT_EQ(g_commPort.BytesWaiting(), 24u);
}

TEST_F(PollFixture, LateNoticeOfAnEndedPageIsDropped) {
  Meter(1);
  Open(157, 3);
  Call();
  page.reset();  // the tab control ends the page while its notice is queued
  pagetest::Pump(300);
  EXPECT_FALSE(g_commPort.m_bOpened) << "an ended page left the port open";
}

}  // namespace
