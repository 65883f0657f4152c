/*
 * Tests the Simulator itself on the additive-sum meter line that MeterLine sets up. The checks
 * cover logging in both directions, reopening the device, the baud reported from the host's
 * terminal settings, and dropping partial frames after silence. They also cover one-shot, sticky,
 * silent, late and split faults, pacing replies at a set baud, stopping in the middle of a reply,
 * and a separate device per instance. Timing is checked only by lower bounds.
 */
#include "tests/unit/instsim/host.h"

#include <termios.h>

#include <optional>

namespace instsim::testing {
namespace {

TEST_F(MeterLine, LogHoldsEachFrameBothWaysInOrder) {
  Bytes request = SumProtocol::Request(1, 0x44);
  Bytes reply = host.Exchange(request, 5);
  ASSERT_EQ(reply.size(), 5u);
  ASSERT_TRUE(sim.WaitForRequests(1, kPatience));
  // The reply is logged once written; the host may read it a moment before.
  std::vector<LogEntry> log;
  // The log is read again after each pass, and the first check sees the empty vector. The loop
  // ends at two entries or when patience runs out.
  for (auto until = Clock::now() + kPatience; Clock::now() < until; log = sim.Log())
    if (log.size() >= 2) break;
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].direction, Direction::In);
  EXPECT_EQ(log[0].bytes, request);
  EXPECT_EQ(log[1].direction, Direction::Out);
  EXPECT_EQ(log[1].bytes, reply);
  EXPECT_LE(log[0].time, log[1].time);

  // Clearing also resets the request count, so with no new traffic the 50 ms wait must fail.
  sim.ClearLog();
  EXPECT_TRUE(sim.Log().empty());
  EXPECT_EQ(sim.RequestCount(), 0u);
  EXPECT_FALSE(sim.WaitForRequests(1, std::chrono::milliseconds(50)));
}

TEST_F(MeterLine, HostCanCloseAndReopenTheDevice) {
  ASSERT_EQ(host.Exchange(SumProtocol::Request(1, 0x44), 5).size(), 5u);
  host.Close();
  host.Open(sim.DevicePath());
  ASSERT_TRUE(host.IsOpen());
  EXPECT_EQ(host.Exchange(SumProtocol::Request(1, 0x44), 5).size(), 5u);
}

// A host gives the line back as it found it when it lets it go; the rate
// its last bytes came at is still what the line was used at.
TEST_F(MeterLine, LineBaudIsTheRateTheHostUsedAlsoAfterItGaveTheLineBack) {
  // A second descriptor on the same device changes the terminal settings while the host's own
  // descriptor stays open.
  const int fd = ::open(sim.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  termios found{};
  ASSERT_EQ(::tcgetattr(fd, &found), 0);
  const auto setRate = [&](speed_t speed) {
    termios tio = found;
    // CLOCAL makes the line ignore the modem status lines.
    tio.c_cflag |= CLOCAL;
    ASSERT_EQ(::cfsetispeed(&tio, speed), 0);
    ASSERT_EQ(::cfsetospeed(&tio, speed), 0);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &tio), 0);
  };
  EXPECT_EQ(sim.LineBaud(), 0) << "nobody has used the line yet";
  setRate(B19200);
  EXPECT_EQ(sim.LineBaud(), 19200) << "set up by the host";
  EXPECT_EQ(host.Exchange(SumProtocol::Request(1, 0x44), 5).size(), 5u);
  // Restoring the original settings after the exchange still leaves 19200 reported.
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &found), 0);
  EXPECT_EQ(sim.LineBaud(), 19200) << "given back after an exchange at 19200";
  setRate(B4800);
  // The rate was changed to 4800 and back with no bytes sent in between, so the reported rate
  // stays 19200.
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &found), 0);
  EXPECT_EQ(sim.LineBaud(), 19200) << "nothing came at 4800";
  ::close(fd);
}

TEST_F(MeterLine, PartialFrameIsDroppedAfterSilenceAndTheNextAnswered) {
  // The first two bytes of a four-byte request. The loop then checks the log every 20 ms until the
  // fragment shows as dropped.
  host.Send({0x55, 0x01});
  std::optional<LogEntry> dropped;
  for (auto until = Clock::now() + kPatience; !dropped && Clock::now() < until;) {
    for (const auto& e : sim.Log()) {
      if (e.note == "incomplete frame, dropped") dropped = e;
    }
    if (!dropped) ::usleep(20000);
  }
  ASSERT_TRUE(dropped) << "a cut-off request was never given up";
  EXPECT_EQ(dropped->bytes, (Bytes{0x55, 0x01}));
  Bytes reply = host.Exchange(SumProtocol::Request(1, 0x44), 5);
  ASSERT_EQ(reply.size(), 5u);
  EXPECT_EQ(reply[2], 0x44);
}

struct FaultCase {
  const char* name;
  Fault fault;
  // What the host must see of the 8-byte 0x4A reply (length, first byte, sum).
  std::size_t length;
  bool headerGood;
  bool sumGood;
};

// Against the eight-byte 0x4A reply: Short at 3 keeps the header but loses the sum byte. BadHeader
// changes the first byte and recomputes the sum. ExtraByte makes 9 bytes, so 0x5A is compared as
// the sum.
const FaultCase kFaults[] = {
    {"short", {FaultKind::Short, 3}, 3, true, false},
    {"bad check", {FaultKind::BadCheck}, 8, true, false},
    {"bad first byte", {FaultKind::BadHeader}, 8, false, true},
    {"extra byte", {FaultKind::ExtraByte, 0x5A}, 9, true, false},
};

TEST_F(MeterLine, EachFaultAltersOneReplyAndTheNextIsSound) {
  for (const auto& c : kFaults) {
    SCOPED_TRACE(c.name);
    sim.SetFault(1, 0x4A, c.fault);
    Bytes reply = host.Exchange(SumProtocol::Request(1, 0x4A), c.length);
    ASSERT_EQ(reply.size(), c.length) << Simulator::Hex(reply);
    EXPECT_EQ(reply[0] == 0xAA, c.headerGood) << Simulator::Hex(reply);
    EXPECT_EQ(SumMatches(reply), c.sumGood) << Simulator::Hex(reply);
    if (c.fault.kind == FaultKind::ExtraByte) {
      EXPECT_EQ(reply.back(), 0x5A);
    }
    // A fault that is not sticky is spent.
    Bytes next = host.Exchange(SumProtocol::Request(1, 0x4A), 8);
    // A sound reply right after shows the fault was used up by one reply, and the probe shows no
    // bytes were left over.
    EXPECT_TRUE(next.size() == 8 && next[0] == 0xAA && SumMatches(next)) << Simulator::Hex(next);
    ExpectNoReplyBeforeProbe();
  }
}

TEST_F(MeterLine, SilenceFaultSuppressesTheReplyAndIsLogged) {
  sim.SetFault(1, 0x44, {FaultKind::Silence});
  host.Send(SumProtocol::Request(1, 0x44));
  ExpectNoReplyBeforeProbe();
  bool logged = false;
  // Silence still leaves an outgoing log entry with its note, even though nothing was written.
  for (const auto& e : sim.Log()) logged |= e.direction == Direction::Out && e.note == "fault: silence";
  EXPECT_TRUE(logged);
}

TEST_F(MeterLine, StickyFaultLastsUntilCleared) {
  // The fourth field makes the fault sticky, and it applies only to address 1 with command 0x4B.
  sim.SetFault(1, 0x4B, {FaultKind::BadCheck, 0, 0, true});
  for (int k = 0; k < 2; ++k) EXPECT_FALSE(SumMatches(host.Exchange(SumProtocol::Request(1, 0x4B), 8)));
  // Other commands and addresses are untouched.
  EXPECT_TRUE(SumMatches(host.Exchange(SumProtocol::Request(1, 0x4A), 8)));
  sim.ClearFaults();
  EXPECT_TRUE(SumMatches(host.Exchange(SumProtocol::Request(1, 0x4B), 8)));
}

TEST_F(MeterLine, LateReplyComesNoSoonerThanItsDelay) {
  sim.SetFault(1, 0x44, {FaultKind::Late, 0, 300});
  const auto start = Clock::now();
  Bytes reply = host.Exchange(SumProtocol::Request(1, 0x44), 5);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(reply.size(), 5u);
  EXPECT_TRUE(SumMatches(reply));
}

TEST_F(MeterLine, PacedReplyTakesItsBitsPerByteAtTheBaudRate) {
  struct {
    int bitsPerByte;
    std::chrono::milliseconds least;  // 72 bytes x bits / 1200 baud
  } cases[] = {{10, std::chrono::milliseconds(600)}, {11, std::chrono::milliseconds(660)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bitsPerByte);
    // 0x34 gives a 72-byte reply. At 1200 baud that is 72 × 10 / 1200 = 0.6 s with 10 bits a byte,
    // and 0.66 s with 11.
    sim.SetPacingBaud(1200, c.bitsPerByte);
    const auto start = Clock::now();
    Bytes reply = host.Exchange(SumProtocol::Request(1, 0x34), 72);
    EXPECT_EQ(reply.size(), 72u);
    EXPECT_GE(Clock::now() - start, c.least);
  }
}

TEST_F(MeterLine, PacedReplyStartsOnlyOnceTheRequestHasCrossedTheWire) {
  sim.SetPacingBaud(300);  // 33 ms a byte
  const auto start = Clock::now();
  host.Send(SumProtocol::Request(1, 0x44));
  // At 300 baud a byte takes about 33 ms. The four request bytes take about 133 ms before the
  // first reply byte's own 33 ms, so it cannot arrive before about 166 ms.
  Bytes first = host.Receive(1);
  const auto firstAt = Clock::now() - start;
  Bytes rest = host.Receive(4);
  const auto allAt = Clock::now() - start;
  ASSERT_EQ(first.size() + rest.size(), 5u);
  // 4 request bytes, then the first reply byte's own 10 bits.
  EXPECT_GE(firstAt, std::chrono::milliseconds(166));
  EXPECT_GE(allAt, std::chrono::milliseconds(300));  // (4 + 5) x 10 bits / 300 baud
}

// Replies that stop and go on: the host sees the first piece, then nothing
// for the pause, then the rest.
struct PauseCase {
  const char* name;
  Fault fault;
  std::size_t firstPiece;
  std::size_t rest;
};

// Split at 3 with 200 ms sends 3 bytes and then the other 5. The delayed ExtraByte sends the whole
// 8-byte reply and then 0x5A alone.
const PauseCase kPauses[] = {
    {"split", {FaultKind::Split, 3, 200}, 3, 5},
    {"extra byte later", {FaultKind::ExtraByte, 0x5A, 200}, 8, 1},
};

TEST_F(MeterLine, PausedReplyComesInTwoPieces) {
  for (const auto& c : kPauses) {
    SCOPED_TRACE(c.name);
    sim.SetFault(1, 0x4A, c.fault);
    host.Send(SumProtocol::Request(1, 0x4A));
    Bytes first = host.Receive(c.firstPiece);
    const auto firstAt = Clock::now();
    ASSERT_EQ(first.size(), c.firstPiece);
    EXPECT_EQ(first[0], 0xAA);
    Bytes rest = host.Receive(c.rest);
    ASSERT_EQ(rest.size(), c.rest);
    // The bound is kept a little under the 200 ms pause.
    EXPECT_GE(Clock::now() - firstAt, std::chrono::milliseconds(180));
    first.insert(first.end(), rest.begin(), rest.end());
    if (c.fault.kind == FaultKind::ExtraByte) {
      EXPECT_EQ(first.back(), 0x5A);
      first.pop_back();
    }
    EXPECT_TRUE(SumMatches(first)) << Simulator::Hex(first);
    ExpectNoReplyBeforeProbe();
  }
}

TEST(Simulator, StopsPromptlyInTheMiddleOfASlowReply) {
  SumProtocol sum;
  sum.SetProfile(1, Profile::Full());
  auto sim = std::make_unique<Simulator>(sum);
  ASSERT_TRUE(sim->Start());
  Host host(sim->DevicePath());
  sim->SetPacingBaud(300);  // 1029 bytes would take 34 s
  host.Send(SumProtocol::Request(1, 0x71));
  ASSERT_TRUE(sim->WaitForRequests(1, kPatience));
  // 1029 bytes at 300 baud would take about 34 s. Destroying the simulator here must not block
  // until then.
  sim.reset();  // must not wait for the reply to finish
  SUCCEED();
}

TEST(Simulator, ServesAFreshDevicePerInstance) {
  SumProtocol sum;
  // Both simulators share one protocol object, yet each one serves its own device path, which can
  // be both read and written.
  Simulator a(sum), b(sum);
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  EXPECT_NE(a.DevicePath(), b.DevicePath());
  EXPECT_EQ(::access(a.DevicePath().c_str(), R_OK | W_OK), 0);
}

}  // namespace
}  // namespace instsim::testing
