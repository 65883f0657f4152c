// The serial-port object against a simulated meter on a pseudo-terminal: what
// a page sees of a request, its reply and the notice that the reply is in.

#include "link/commport.h"

#include "link/ids.h"
#include "link/sumframe.h"
#include "platform/serial/serialport.h"
#include "platform/text/text.h"
#include "platform/window/msgwindow.h"
#include "instsim/simulator.h"
#include "instsim/sumprotocol.h"

#include <fcntl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr int kPort = 5;         // COM5 is pointed at the simulator
constexpr int kMeter24 = 1;      // answers 0x10 with 24 bytes
constexpr int kMeter20 = 2;      // answers 0x10 with 20 bytes
constexpr int kSilentMeter = 9;  // no meter at this address

// Waits of 20 s are never meant to run out: a case that should notify at once
// and instead waits its time out fails on the elapsed time, not on a tight
// bound.
constexpr int kLong = 20000;

// A page as far as the port is concerned: it only counts its notices. The
// list lives outside so it can be read after the page is gone.
struct Page : plat::win::MsgWindow {
  explicit Page(std::vector<int>* seen) : seen_(seen) {}
  void OnTimer(int id) override { seen_->push_back(id); }
  std::vector<int>* seen_;
};

void DeliverPosted() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Waits, generously, until at least n bytes are queued at the port.
unsigned QueuedAfterSettling(unsigned n) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (g_commPort.BytesWaiting() < n && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  return g_commPort.BytesWaiting();
}

class CommPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    proto_.SetProfile(kMeter24, instsim::Profile::SinglePhase());
    proto_.SetProfile(kMeter20, instsim::Profile::SinglePhaseShort());
    ASSERT_TRUE(sim_.Start());
    setenv(("COM" + std::to_string(kPort)).c_str(), sim_.DevicePath().c_str(), 1);
    g_commPort.Close();
    g_commPort.m_nPort = kPort;
    g_commPort.m_nExpectLen = 0;
    g_commPort.m_nWaitMs = 0;
    page_ = std::make_unique<Page>(&notices_);
    g_commPort.m_hNotifyWnd = page_->GetSafeHwnd();
  }
  void TearDown() override {
    g_commPort.Close();
    DeliverPosted();
    page_.reset();
    sim_.Stop();
    unsetenv(("COM" + std::to_string(kPort)).c_str());
  }

  bool OpenPort(std::uint32_t baud = 9600) { return g_commPort.Open(kPort, baud, 0); }

  // The 24-byte basic values of meter kMeter24, waited for until complete.
  void AskForBasicValues() {
    g_commPort.m_nExpectLen = 24;
    g_commPort.m_nWaitMs = kLong;
    const auto frame = BuildRequest(kMeter24, 0x10);
    ASSERT_NE(g_commPort.SendAndWait(frame.data(), 4), 0);
  }

  instsim::SumProtocol proto_;
  instsim::Simulator sim_{proto_};
  std::vector<int> notices_;
  std::unique_ptr<Page> page_;
};

struct WaitCase {
  const char* what;
  friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.what; }
  int meter;
  int expectLen;
  int waitMs;
  unsigned sendLen;  // of the 4-byte request
  bool notice;
  unsigned queuedAfter;
};

class CommPortWait : public CommPortTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(CommPortWait, NoticeOnlyWhenTheExpectedBytesAreQueued) {
  const WaitCase& c = GetParam();
  ASSERT_TRUE(OpenPort());
  g_commPort.m_nExpectLen = c.expectLen;
  g_commPort.m_nWaitMs = c.waitMs;
  const auto frame = BuildRequest(c.meter, 0x10);

  const auto start = std::chrono::steady_clock::now();
  const int sent = g_commPort.SendAndWait(frame.data(), c.sendLen);
  const auto took = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(sent, static_cast<int>(c.sendLen));
  EXPECT_TRUE(notices_.empty()) << "the notice is posted, never handled inside the send";
  DeliverPosted();
  EXPECT_EQ(notices_, c.notice ? std::vector<int>{IDT_REPLY_READY} : std::vector<int>{}) << c.what;
  if (c.notice) {
    EXPECT_LT(took, std::chrono::milliseconds(c.waitMs / 2)) << c.what << ": the page waited for nothing";
  } else {
    EXPECT_GE(took, std::chrono::milliseconds(c.waitMs)) << c.what << ": gave up before the wait was over";
  }
  if (c.queuedAfter > 0) {
    EXPECT_EQ(QueuedAfterSettling(c.queuedAfter), c.queuedAfter) << c.what;
  } else {
    EXPECT_EQ(g_commPort.BytesWaiting(), 0u) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CommPortWait,
    ::testing::Values(WaitCase{"nothing expected: notice after the first step", kSilentMeter, 0, kLong, 4, true, 0},
                      WaitCase{"reply complete", kMeter24, 24, kLong, 4, true, 24},
                      WaitCase{"more answered than expected: notice at once", kMeter24, 20, kLong, 4, true, 24},
                      WaitCase{"24 expected, 20 answered: no notice, the 20 stay queued", kMeter20, 24, 400, 4, false,
                               20},
                      WaitCase{"silent meter: no notice", kSilentMeter, 4, 300, 4, false, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A reply that comes in pieces, each later than one step of the wait.
struct PiecesCase {
  const char* what;
  friend void PrintTo(const PiecesCase& c, std::ostream* os) { *os << c.what; }
  int paceBaud;  // 0: the meter answers at once
  std::optional<instsim::Fault> fault;
  int meter;
  int waitMs;
  bool complete;                    // the whole 24 bytes come within the wait
  unsigned queuedAtReturn;          // what the page finds when the send returns
  std::chrono::milliseconds least;  // the pieces cannot all be in sooner
  std::chrono::milliseconds most;   // the wait ends by then
};

class CommPortPieces : public CommPortTest, public ::testing::WithParamInterface<PiecesCase> {};

TEST_P(CommPortPieces, WaitEndsWhenTheReplyIsCompleteOrTheWaitIsOver) {
  const PiecesCase& c = GetParam();
  sim_.SetPacingBaud(c.paceBaud);
  if (c.fault) sim_.SetFault(c.meter, 0x10, *c.fault);
  ASSERT_TRUE(OpenPort(c.paceBaud > 0 ? static_cast<std::uint32_t>(c.paceBaud) : 9600));
  g_commPort.m_nExpectLen = 24;
  g_commPort.m_nWaitMs = c.waitMs;
  const auto frame = BuildRequest(c.meter, 0x10);

  const double cpuBefore = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_NE(g_commPort.SendAndWait(frame.data(), 4), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  const double cpu = ThreadCpuSeconds() - cpuBefore;
  const unsigned queued = g_commPort.BytesWaiting();

  EXPECT_EQ(queued, c.queuedAtReturn) << c.what << ": the page would read a reply that is not all there";
  DeliverPosted();
  EXPECT_EQ(notices_, c.complete ? std::vector<int>{IDT_REPLY_READY} : std::vector<int>{}) << c.what;
  EXPECT_GE(took, c.least) << c.what;
  EXPECT_LT(took, c.most) << c.what;
  // The GUI thread is blocked, but the processor is not to be kept busy by it.
  EXPECT_LT(cpu, 0.25 * std::chrono::duration<double>(took).count())
      << c.what << ": the wait kept a processor busy (" << cpu * 1000 << " ms of CPU)";
}

using instsim::Fault;
using instsim::FaultKind;

INSTANTIATE_TEST_SUITE_P(Replies, CommPortPieces,
                         ::testing::Values(
                             // 28 bytes at 1200 baud take 233 ms; a byte comes every 8.3 ms.
                             PiecesCase{"paced at 1200 baud: one byte at a time", 1200, std::nullopt, kMeter24, kLong,
                                        true, 24, 230ms, 10s},
                             PiecesCase{"12 bytes, then the rest 120 ms later", 0, Fault{FaultKind::Split, 12, 120},
                                        kMeter24, kLong, true, 24, 120ms, 10s},
                             PiecesCase{"paced at 2400 baud with a 60 ms pause after 5 bytes", 2400,
                                        Fault{FaultKind::Split, 5, 60}, kMeter24, kLong, true, 24, 170ms, 10s},
                             PiecesCase{"20 of 24 at 1200 baud: times out at the wait", 1200, std::nullopt, kMeter20,
                                        400, false, 20, 400ms, 1400ms},
                             PiecesCase{"the second piece comes after the wait: times out at the wait", 0,
                                        Fault{FaultKind::Split, 12, 2500}, kMeter24, 300, false, 12, 300ms, 2000ms}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// A byte behind a complete reply, and what it does to the next exchange of
// the same sequence.
struct StrayCase {
  const char* what;
  friend void PrintTo(const StrayCase& c, std::ostream* os) { *os << c.what; }
  int gapMs;               // between the reply's last byte and the stray one
  unsigned readWithReply;  // bytes the page reads for the first reply
  bool firstAccepted;
  // The page reads the expected 24 as soon as the wait returns and asks
  // again at once, as a page running through its items does; otherwise it
  // waits until the stray byte is in.
  bool askAtOnce = false;
  // Before the next request the line is set up anew, as pages that renew it
  // between items do, or closed and opened again, as a cycle does between
  // two addresses.
  enum class Between { kNothing, kRenew, kReopen } between = Between::kNothing;
  // The line: its rate and parity (0 none, 2 even), and the exchange that
  // the stray byte follows. At 300 baud a byte takes 33.3 ms (36.7 ms with
  // the parity bit), so the slow rows keep to short replies.
  int baud = 9600;
  std::uint8_t parity = 0;
  SumCommand first = sumcmd::kBasic;
};

class CommPortStray : public CommPortTest, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(CommPortStray, NextReplyIsJudgedOnItsOwnBytes) {
  const StrayCase& c = GetParam();
  const auto baud = static_cast<std::uint32_t>(c.baud);
  sim_.SetPacingBaud(c.baud, c.parity == 2 ? 11 : 10);
  sim_.SetFault(kMeter24, c.first.code, Fault{FaultKind::ExtraByte, 0x5A, c.gapMs});
  ASSERT_TRUE(g_commPort.Open(kPort, baud, c.parity));
  const auto len = static_cast<unsigned>(c.first.replyLen);
  g_commPort.m_nExpectLen = c.first.replyLen;
  g_commPort.m_nWaitMs = kLong;
  const auto ask = BuildRequest(kMeter24, c.first.code);
  ASSERT_NE(g_commPort.SendAndWait(ask.data(), 4), 0);
  if (!c.askAtOnce) {
    ASSERT_EQ(QueuedAfterSettling(c.readWithReply), c.readWithReply);
  }
  std::uint8_t buf[64] = {};
  unsigned n = g_commPort.Read(buf, c.askAtOnce ? len : sizeof buf);
  ASSERT_EQ(n, c.readWithReply) << c.what;
  EXPECT_EQ(IsReplyAccepted(buf, n, len), c.firstAccepted) << c.what;
  // The stray byte is in before the next request goes out.
  if (!c.askAtOnce) {
    EXPECT_EQ(QueuedAfterSettling(len + 1 - c.readWithReply), len + 1 - c.readWithReply) << c.what;
  }

  if (c.between == StrayCase::Between::kRenew) {
    ASSERT_TRUE(g_commPort.Renew(g_commPort.m_nPort, baud, c.parity));
  } else if (c.between == StrayCase::Between::kReopen) {
    g_commPort.Close();
    ASSERT_TRUE(g_commPort.Open(kPort, baud, c.parity));
  }
  g_commPort.m_nExpectLen = 8;
  const auto pt = BuildRequest(kMeter24, 0x4A);
  ASSERT_NE(g_commPort.SendAndWait(pt.data(), 4), 0);
  DeliverPosted();
  EXPECT_EQ(notices_.size(), 2u) << c.what;
  n = g_commPort.Read(buf, sizeof buf);
  EXPECT_EQ(n, 8u) << c.what << ": " << plat::text::HexText(std::span(buf, n)).toStdString();
  EXPECT_TRUE(IsReplyAccepted(buf, n, 8)) << c.what << ": the PT ratio was refused although the meter sent it right";
  EXPECT_EQ(buf[2], 0x4A) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CommPortStray,
    ::testing::Values(StrayCase{"stray byte after the reply was read", 150, 24, true},
                      StrayCase{"extra byte in before the reply is read: read with it, the reply refused", 0, 25,
                                false},
                      StrayCase{"stray byte right behind the reply, the next request sent at once", 0, 24, true, true},
                      StrayCase{"stray byte right behind the reply, the line renewed and the next request sent at once",
                                 0, 24, true, true, StrayCase::Between::kRenew},
                      StrayCase{"stray byte right behind the reply, the port closed and opened again and the next "
                                "request sent at once",
                                 0, 24, true, true, StrayCase::Between::kReopen},
                      // At 300 baud a byte takes 33.3 ms, 36.7 ms with the
                      // parity bit, and the line stays quiet two byte times
                      // (66.7 or 73.3 ms) before a request, longer than the
                      // 50 ms a babbling line may hold it at higher rates. A
                      // stray byte right behind the reply lands a byte time
                      // behind its last; one after 20 ms of pause lands past
                      // 50 ms and well inside the quiet. (One after a whole
                      // byte time of pause lands just as the quiet ends, and
                      // is dropped or not by a hair.)
                      StrayCase{"300 baud 8N1: stray byte right behind the reply, the next request sent at once", 0, 8,
                                true, true, StrayCase::Between::kNothing, 300, 0, sumcmd::kCtRatio},
                      StrayCase{"300 baud 8N1: stray byte 1.6 byte times (53 ms) behind the reply, the next request "
                                "sent at once",
                                20, 8, true, true, StrayCase::Between::kNothing, 300, 0, sumcmd::kCtRatio},
                      StrayCase{"300 baud 8E1: stray byte right behind the reply, the next request sent at once", 0, 8,
                                true, true, StrayCase::Between::kNothing, 300, 2, sumcmd::kCtRatio},
                      StrayCase{"300 baud 8E1: stray byte 1.55 byte times (57 ms) behind the reply, the next "
                                "request sent at once",
                                20, 8, true, true, StrayCase::Between::kNothing, 300, 2, sumcmd::kCtRatio}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A line that goes on babbling (here the meter still sending a long reply
// that the last wait took only the start of) never falls quiet; the next
// request still goes out once the line has had as long as the quiet, so the
// GUI thread is not held for the rest of the babble.
struct BabbleCase {
  const char* what;
  friend void PrintTo(const BabbleCase& c, std::ostream* os) { *os << c.what; }
  std::uint8_t parity;
  std::chrono::milliseconds quiet;  // two byte times at 300 baud
};

class CommPortBabble : public CommPortTest, public ::testing::WithParamInterface<BabbleCase> {};

TEST_P(CommPortBabble, LineThatNeverFallsQuietHoldsTheNextRequestOnlyAsLongAsTheQuiet) {
  const BabbleCase& c = GetParam();
  sim_.SetPacingBaud(300, c.parity == 2 ? 11 : 10);
  ASSERT_TRUE(g_commPort.Open(kPort, 300, c.parity));
  // 24 bytes take 0.8 s or more; the wait ends on the second.
  g_commPort.m_nExpectLen = 2;
  g_commPort.m_nWaitMs = kLong;
  const auto basic = BuildRequest(kMeter24, 0x10);
  ASSERT_NE(g_commPort.SendAndWait(basic.data(), 4), 0);
  g_commPort.m_nExpectLen = 8;
  g_commPort.m_nWaitMs = 0;
  const auto pt = BuildRequest(kMeter24, 0x4A);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_NE(g_commPort.SendAndWait(pt.data(), 4), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, c.quiet - 2ms) << c.what << ": the request went out before the line had its quiet";
  EXPECT_LT(took, c.quiet + 100ms) << c.what << ": the GUI thread waited for a line that never falls quiet";
}

INSTANTIATE_TEST_SUITE_P(Replies, CommPortBabble,
                         ::testing::Values(BabbleCase{"300 baud 8N1", 0, 67ms}, BabbleCase{"300 baud 8E1", 2, 73ms}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(CommPortTest, LengthZeroWritesNothingStillWaitsAndReturnsZero) {
  ASSERT_TRUE(OpenPort());
  g_commPort.m_nExpectLen = 0;
  g_commPort.m_nWaitMs = kLong;
  const auto frame = BuildRequest(kMeter24, 0x10);
  EXPECT_EQ(g_commPort.SendAndWait(frame.data(), 0), 0);
  DeliverPosted();
  EXPECT_EQ(notices_, std::vector<int>{IDT_REPLY_READY});

  // Had the empty send written anything, the meter would see two frames here.
  g_commPort.m_nExpectLen = 24;
  ASSERT_EQ(g_commPort.SendAndWait(frame.data(), 4), 4);
  ASSERT_TRUE(sim_.WaitForRequests(1, 10s));
  EXPECT_EQ(sim_.RequestCount(), 1u);
  EXPECT_EQ(sim_.Log().front().bytes, Bytes(frame.begin(), frame.end()));
}

TEST_F(CommPortTest, ClosedPortSendsNothingAndNotifiesNobody) {
  g_commPort.m_nExpectLen = 0;
  g_commPort.m_nWaitMs = kLong;
  const auto frame = BuildRequest(kMeter24, 0x10);
  EXPECT_EQ(g_commPort.SendAndWait(frame.data(), 4), 0);
  DeliverPosted();
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(g_commPort.BytesWaiting(), 0u);
  std::uint8_t buf[4] = {};
  EXPECT_EQ(g_commPort.Read(buf, sizeof buf), 0u);
  EXPECT_TRUE(g_commPort.WriteByte(0x55)) << "a write that cannot happen is not reported";
  EXPECT_EQ(sim_.RequestCount(), 0u);
}

TEST_F(CommPortTest, RequestTheLineWillNotTakeFailsAtOnceWithoutANotice) {
  ASSERT_TRUE(OpenPort());
  sim_.Stop();  // the far end is gone: writes to the line fail
  g_commPort.m_nExpectLen = 24;
  g_commPort.m_nWaitMs = kLong;
  const auto frame = BuildRequest(kMeter24, 0x10);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(g_commPort.SendAndWait(frame.data(), 4), 0) << "a request that never went out was reported as sent";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the sender waited out the reply time for nothing";
  DeliverPosted();
  EXPECT_TRUE(notices_.empty());
}

TEST_F(CommPortTest, OpenFailuresLeaveThePortClosed) {
  setenv("COM6", "/nonexistent/ttyUSB9", 1);
  struct {
    const char* what;
    int port;
    std::uint32_t baud;
    std::uint8_t parity;
  } cases[] = {
      {"missing device", 6, 9600, 0},
      {"rate not offered", kPort, 14400, 0},
      {"odd parity", kPort, 9600, 1},
      {"port number 0", 0, 9600, 0},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(g_commPort.Open(c.port, c.baud, c.parity)) << c.what;
    EXPECT_FALSE(g_commPort.m_bOpened) << c.what;
    EXPECT_FALSE(g_commPort.m_hComm) << c.what;
  }
  unsetenv("COM6");
  EXPECT_TRUE(g_commPort.Open(kPort, 9600, 2)) << "even parity is what the km2101 page asks for";
}

// The terminal's settings are shared by every descriptor of it; one opened
// before the port is exclusive shows the rate the port set.
speed_t LineSpeed(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return B0;
  return cfgetospeed(&tio);
}

TEST_F(CommPortTest, OpenWhileOpenKeepsTheFirstRate) {
  int spy = ::open(sim_.DevicePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(spy, 0);
  ASSERT_TRUE(OpenPort(9600));
  EXPECT_EQ(LineSpeed(spy), B9600);
  EXPECT_TRUE(OpenPort(300));
  EXPECT_TRUE(g_commPort.m_bOpened);
  EXPECT_EQ(LineSpeed(spy), B9600) << "the pages close before they open to change the rate";
  g_commPort.Close();
  ASSERT_TRUE(OpenPort(300));
  EXPECT_EQ(LineSpeed(spy), B300);
  ::close(spy);
}

TEST_F(CommPortTest, CloseTwiceIsHarmlessAndThePortOpensAgain) {
  ASSERT_TRUE(OpenPort());
  EXPECT_TRUE(g_commPort.Close());
  EXPECT_FALSE(g_commPort.m_bOpened);
  EXPECT_FALSE(g_commPort.m_hComm);
  EXPECT_TRUE(g_commPort.Close());
  EXPECT_FALSE(g_commPort.m_bOpened);
  EXPECT_TRUE(OpenPort()) << "closing must release the line for the next page";
}

TEST_F(CommPortTest, SecondOpenerIsRefusedWhileThePortIsOpen) {
  ASSERT_TRUE(OpenPort());
  plat::serial::Port other;
  EXPECT_FALSE(other.Open(sim_.DevicePath(), 9600, plat::serial::Parity::kNone));
  CCommPort second;
  EXPECT_FALSE(second.Open(kPort, 9600, 0));
  EXPECT_FALSE(second.m_hComm);
  g_commPort.Close();
  EXPECT_TRUE(other.Open(sim_.DevicePath(), 9600, plat::serial::Parity::kNone));
}

// Between the items of a sequence a page sets the line up anew instead of
// closing and opening it: what is queued goes, the chosen rate and parity
// hold, and the device stays the page's.
TEST_F(CommPortTest, RenewOnTheSameDeviceKeepsItDropsTheQueueAndTakesTheRate) {
  const int spy = ::open(sim_.DevicePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(spy, 0);
  ASSERT_TRUE(OpenPort(9600));
  AskForBasicValues();
  ASSERT_EQ(QueuedAfterSettling(24), 24u);
  ASSERT_TRUE(g_commPort.Renew(kPort, 19200, 2));
  EXPECT_TRUE(g_commPort.m_bOpened);
  EXPECT_EQ(g_commPort.BytesWaiting(), 0u) << "a reply left over would be taken for the next request's";
  EXPECT_EQ(LineSpeed(spy), B19200);
  EXPECT_EQ(g_commPort.m_nParity, 2);
  plat::serial::Port other;
  EXPECT_FALSE(other.Open(sim_.DevicePath(), 9600, plat::serial::Parity::kNone));
  ::close(spy);

  // The line goes on as one just opened.
  ASSERT_TRUE(g_commPort.Renew(kPort, 9600, 0));
  AskForBasicValues();
  DeliverPosted();
  EXPECT_EQ(notices_, (std::vector<int>{IDT_REPLY_READY, IDT_REPLY_READY}));
  EXPECT_EQ(g_commPort.BytesWaiting(), 24u);
  g_commPort.Close();
  EXPECT_TRUE(other.Open(sim_.DevicePath(), 9600, plat::serial::Parity::kNone)) << "Close lets the device go";
}

// A port the operator pointed elsewhere, one that has gone, and a line that
// hung up are opened afresh, as the close and open a renewal stands for.
TEST_F(CommPortTest, RenewOfAnotherDeviceOrOfAGoneLineOpensAfresh) {
  instsim::SumProtocol proto;
  instsim::Simulator second(proto);
  ASSERT_TRUE(second.Start());
  const std::string var = "COM" + std::to_string(kPort);
  ASSERT_TRUE(OpenPort());
  setenv(var.c_str(), second.DevicePath().c_str(), 1);
  ASSERT_TRUE(g_commPort.Renew(kPort, 9600, 0));
  EXPECT_EQ(g_commPort.m_hComm->Device(), second.DevicePath());
  plat::serial::Port first;
  EXPECT_TRUE(first.Open(sim_.DevicePath(), 9600, plat::serial::Parity::kNone)) << "the first device was kept";
  first.Close();

  setenv(var.c_str(), "/nonexistent/ttyUSB9", 1);
  EXPECT_FALSE(g_commPort.Renew(kPort, 9600, 0));
  EXPECT_FALSE(g_commPort.m_bOpened);
  EXPECT_FALSE(g_commPort.m_hComm);

  setenv(var.c_str(), second.DevicePath().c_str(), 1);
  ASSERT_TRUE(g_commPort.Renew(kPort, 9600, 0)) << "a closed port is opened";
  second.Stop();  // the adapter pulled out
  EXPECT_FALSE(g_commPort.Renew(kPort, 9600, 0));
  EXPECT_FALSE(g_commPort.m_bOpened);
}

// What a page puts off until its next request is on the line runs once, after
// the request is written and before the wait; the wait still sees the reply.
struct OnLineCase {
  const char* what;
  friend void PrintTo(const OnLineCase& c, std::ostream* os) { *os << c.what; }
  bool open;
  bool farEndGone;
  bool runs;
  bool notice;
};

class CommPortOnLine : public CommPortTest, public ::testing::WithParamInterface<OnLineCase> {};

TEST_P(CommPortOnLine, WorkPutOffRunsWhileTheLineCarriesTheRequest) {
  const OnLineCase& c = GetParam();
  sim_.SetPacingBaud(9600);
  if (c.open) {
    ASSERT_TRUE(OpenPort(9600));
  }
  if (c.farEndGone) sim_.Stop();
  int runs = 0;
  std::size_t requestsSeen = 0;
  g_commPort.m_whileOnLine = [&] {
    ++runs;
    // Longer than the reply takes: the reply waits in the queue meanwhile.
    ASSERT_TRUE(sim_.WaitForRequests(1, 10s)) << "the request was not on the line";
    requestsSeen = sim_.RequestCount();
    std::this_thread::sleep_for(60ms);
    EXPECT_TRUE(notices_.empty());
  };
  g_commPort.m_nExpectLen = 24;
  g_commPort.m_nWaitMs = 1000;
  const auto frame = BuildRequest(kMeter24, 0x10);
  EXPECT_EQ(g_commPort.SendAndWait(frame.data(), 4) != 0, c.runs) << c.what;
  EXPECT_EQ(runs, c.runs ? 1 : 0) << c.what;
  EXPECT_EQ(requestsSeen, c.runs ? 1u : 0u) << c.what;
  EXPECT_FALSE(g_commPort.m_whileOnLine) << c.what << ": left for the next request";
  DeliverPosted();
  EXPECT_EQ(notices_.size(), c.notice ? 1u : 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Sends, CommPortOnLine,
    ::testing::Values(OnLineCase{"request written, reply in during the work", true, false, true, true},
                      OnLineCase{"port closed: nothing written, the work dropped", false, false, false, false},
                      OnLineCase{"line takes no byte: the work dropped", true, true, false, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(CommPortTest, ReadStoresNoMoreThanTheRoomGiven) {
  ASSERT_TRUE(OpenPort());
  AskForBasicValues();
  ASSERT_EQ(QueuedAfterSettling(24), 24u);

  std::uint8_t buf[16];
  std::fill(std::begin(buf), std::end(buf), 0xEE);
  EXPECT_EQ(g_commPort.Read(buf, 10), 10u);
  EXPECT_EQ(buf[0], 0xAA);
  for (int i = 10; i < 16; ++i) EXPECT_EQ(buf[i], 0xEE) << "byte " << i << " lies beyond the room given";
  EXPECT_EQ(g_commPort.BytesWaiting(), 14u) << "what did not fit stays queued";
}

// Bytes the default terminal settings would change: CR and LF (translated),
// XON and XOFF (taken as flow control), ^C and ^Z (signals, end of file), DEL,
// 0xFF (parity marking) and NUL.
const Bytes kAwkward = {0x0D, 0x0A, 0x11, 0x13, 0x03, 0x1A, 0x7F, 0xFF, 0x00};

// Answers every frame of kAwkward's length with the frame itself.
class Echo : public instsim::Protocol {
 public:
  instsim::Verdict Examine(std::span<const std::uint8_t> pending) override {
    instsim::Verdict v;
    if (pending.size() < kAwkward.size()) return v;
    v.kind = instsim::Verdict::Kind::Answer;
    v.length = kAwkward.size();
    v.reply = Bytes(pending.begin(), pending.begin() + kAwkward.size());
    return v;
  }
};

TEST(CommPortRaw, EveryByteValueCrossesTheLineUnchangedBothWays) {
  Echo echo;
  instsim::Simulator sim(echo);
  ASSERT_TRUE(sim.Start());
  // A line starts out the way the driver left it: give it the cooked
  // defaults of a fresh terminal, which the port must undo.
  {
    int fd = ::open(sim.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    tio.c_iflag |= ICRNL | INLCR | IXON | IXOFF | PARMRK | ISTRIP;
    tio.c_oflag |= OPOST | ONLCR;
    tio.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);
    ::close(fd);
  }
  setenv("COM7", sim.DevicePath().c_str(), 1);
  std::vector<int> notices;
  Page page(&notices);
  g_commPort.Close();
  ASSERT_TRUE(g_commPort.Open(7, 9600, 0));
  g_commPort.m_hNotifyWnd = page.GetSafeHwnd();
  g_commPort.m_nExpectLen = static_cast<int>(kAwkward.size());
  g_commPort.m_nWaitMs = kLong;

  ASSERT_NE(g_commPort.SendAndWait(kAwkward.data(), static_cast<unsigned>(kAwkward.size())), 0);
  ASSERT_TRUE(sim.WaitForRequests(1, 10s)) << "the meter never saw a whole frame";
  EXPECT_EQ(sim.Log().front().bytes, kAwkward) << "sent bytes were altered on the way out";
  ASSERT_EQ(QueuedAfterSettling(9), 9u);
  Bytes got(kAwkward.size());
  EXPECT_EQ(g_commPort.Read(got.data(), static_cast<unsigned>(got.size())), 9u);
  EXPECT_EQ(got, kAwkward) << "received bytes were altered on the way in";
  DeliverPosted();
  EXPECT_EQ(notices, std::vector<int>{IDT_REPLY_READY});

  g_commPort.Close();
  sim.Stop();
  unsetenv("COM7");
}

TEST_F(CommPortTest, NoticeToAPageDestroyedMeanwhileIsDropped) {
  ASSERT_TRUE(OpenPort());
  AskForBasicValues();
  page_.reset();  // the page closes before the event queue reaches the notice
  DeliverPosted();
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(g_commPort.BytesWaiting(), 24u) << "the reply stays queued for whoever opens the port next";
}

}  // namespace
