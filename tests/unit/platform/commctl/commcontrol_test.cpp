/*
 * Tests a serial-port control: how a settings string is parsed, how a parity-marked byte stream is
 * decoded, and, over a pseudo-terminal, opening, output, receive events at a threshold, refusals
 * with their error text, and a line that hangs up. The fixture points the COM5 environment
 * variable at the pseudo-terminal's far side so that port 5 opens it. It also records each code
 * the control's Event signal carries. A port is set up in the order SetCommPort, SetSettings,
 * SetPortOpen, which Open follows.
 */
#include "platform/commctl/commcontrol.h"

#include "tests/support/common/waitfor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using plat::comm::CommControl;
using plat::comm::LineSettings;
using plat::comm::ParityMarkDecoder;
using plat::comm::ParseSettings;
using plat::serial::Parity;
using testsupport::WaitFor;

// A rate must be one on offer, so 14400 is refused. The parity letter may be in either case and
// blanks around the rate are trimmed. Odd parity, seven data bits, two stop bits and a missing
// field are refused.
TEST(CommSettings, OnlyOfferedRatesWithNoneOrEvenParityEightDataOneStopAreTaken) {
  struct Case {
    const char* text;
    std::optional<LineSettings> expected;
  };
  const Case cases[] = {
      {"9600,n,8,1", LineSettings{9600, Parity::kNone}},
      {"2400,N,8,1", LineSettings{2400, Parity::kNone}},
      {"115200,e,8,1", LineSettings{115200, Parity::kEven}},
      {" 300 ,n,8,1", LineSettings{300, Parity::kNone}},
      {"14400,n,8,1", std::nullopt},
      {"9600,o,8,1", std::nullopt},
      {"9600,n,7,1", std::nullopt},
      {"9600,n,8,2", std::nullopt},
      {"9600,n,8", std::nullopt},
      {",n,8,1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSettings(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// A doubled 0xFF is one literal 0xFF. 0xFF 0x00 followed by a byte marks that byte as a parity
// error, which comes out as '?' and counts once. 0xFF before any other byte passes through as both
// bytes.
TEST(CommParityMarks, MarkedBytesBecomeReplacementsAndDoubledMarksOneByte) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::uint8_t>> reads;  // the marked stream, as it came in pieces
    QByteArray data;
    int errors;
  };
  const Case cases[] = {
      {"plain bytes", {{0x01, 0x03, 0x24}}, QByteArray("\x01\x03\x24", 3), 0},
      {"a literal 0xFF", {{0x01, 0xFF, 0xFF, 0x02}}, QByteArray("\x01\xFF\x02", 3), 0},
      {"a byte with a parity error", {{0x01, 0xFF, 0x00, 0x41, 0x02}}, QByteArray("\x01?\x02", 3), 1},
      {"a marking split over reads", {{0x01, 0xFF}, {0x00}, {0x41, 0xFF}, {0xFF}}, QByteArray("\x01?\xFF", 3), 1},
      {"0xFF then a byte no driver marks", {{0xFF, 0x05}}, QByteArray("\xFF\x05", 2), 0},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh decoder, since a mark left open at the end of one Feed is finished by
    // the next.
    ParityMarkDecoder d;
    QByteArray out;
    int errors = 0;
    // Feed appends the decoded bytes to out and returns the errors found in that piece.
    for (const auto& r : c.reads) errors += d.Feed(r, out);
    EXPECT_EQ(out, c.data) << c.name;
    EXPECT_EQ(errors, c.errors) << c.name;
  }
}

// A pseudo-terminal stands in for the line; the test holds its far end.
class CommLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opened non-blocking, so Receive's read returns at once when nothing has arrived.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // No echo of what the test sends before the port is open.
    termios tio{};
    ASSERT_EQ(tcgetattr(master, &tio), 0);
    cfmakeraw(&tio);
    ASSERT_EQ(tcsetattr(master, TCSANOW, &tio), 0);
    // Overwrites any COM5 already set; TearDown removes it.
    setenv("COM5", ptsname(master), 1);
    QObject::connect(&comm, &CommControl::Event, [this](int code) { events.push_back(code); });
  }
  // The port is closed before the variable and the pseudo-terminal go away.
  void TearDown() override {
    comm.SetPortOpen(false);
    unsetenv("COM5");
    if (master >= 0) close(master);
  }
  void Send(const QByteArray& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), bytes.size()); }
  // Polls for up to 5000 ms and returns whatever arrived, possibly fewer than n bytes, so the
  // caller's comparison reports a shortfall.
  QByteArray Receive(int n) {
    QByteArray got;
    WaitFor(
        [&] {
          char b[256];
          ssize_t k = read(master, b, sizeof b);
          if (k > 0) got.append(b, k);
          return got.size() >= n;
        },
        5000);
    return got;
  }
  void Open(const char* settings = "9600,n,8,1") {
    ASSERT_TRUE(comm.SetCommPort(5)) << comm.ErrorText().toStdString();
    ASSERT_TRUE(comm.SetSettings(QString::fromLatin1(settings))) << comm.ErrorText().toStdString();
    ASSERT_TRUE(comm.SetPortOpen(true)) << comm.ErrorText().toStdString();
  }

  int master = -1;
  CommControl comm;
  std::vector<int> events;
};

TEST_F(CommLine, TheReceiveEventComesOnceTheThresholdIsQueuedAndInputTakesEverything) {
  Open();
  comm.SetRThreshold(5);
  Send(QByteArray("\x01\x02\x03", 3));
  ASSERT_TRUE(WaitFor([&] { return comm.InBufferCount() == 3; }, 5000));
  // Waits the full 50 ms so that an early event has time to arrive.
  testsupport::WaitFor([] { return false; }, 50);
  EXPECT_TRUE(events.empty()) << "an event came below the threshold";
  Send(QByteArray("\x04\x05\x06", 3));
  ASSERT_TRUE(WaitFor([&] { return !events.empty(); }, 5000)) << "no receive event at the threshold";
  EXPECT_EQ(events.front(), plat::comm::kEvReceive);
  // Input hands over all six queued bytes, more than the threshold, and empties the queue.
  EXPECT_EQ(comm.Input(), QByteArray("\x01\x02\x03\x04\x05\x06", 6));
  EXPECT_EQ(comm.InBufferCount(), 0);
}

TEST_F(CommLine, OutputReachesTheLineAndOpeningDropsWhatWasQueued) {
  // Sent before the port opens, so these bytes are already waiting on the line.
  Send(QByteArray("stale", 5));
  Open();
  EXPECT_EQ(comm.InBufferCount(), 0) << "bytes from before the port was opened were kept";
  ASSERT_TRUE(comm.Output(QByteArray("OPER\n\r\0", 7)));
  EXPECT_EQ(Receive(7), QByteArray("OPER\n\r\0", 7));
  termios tio{};
  ASSERT_EQ(tcgetattr(master, &tio), 0);
  // The settings reach the line: the far side sees 9600 baud.
  EXPECT_EQ(cfgetospeed(&tio), B9600);
}

TEST_F(CommLine, AnEvenParityLineDeliversALiteral0xFFIntact) {
  // With parity checked, each 0xFF sent must arrive as itself and raise no parity-error event.
  Open("9600,e,8,1");
  comm.SetRThreshold(4);
  Send(QByteArray("\x01\xFF\x03\xFF", 4));
  ASSERT_TRUE(WaitFor([&] { return !events.empty(); }, 5000));
  EXPECT_EQ(events, std::vector<int>{plat::comm::kEvReceive}) << "a parity error was reported for a literal 0xFF";
  EXPECT_EQ(comm.Input(), QByteArray("\x01\xFF\x03\xFF", 4));
}

TEST_F(CommLine, RefusalsSayWhy) {
  // Port numbers 0 and 10 are refused, each with error text.
  EXPECT_FALSE(comm.SetCommPort(0));
  EXPECT_FALSE(comm.ErrorText().isEmpty());
  EXPECT_FALSE(comm.SetCommPort(10));
  EXPECT_FALSE(comm.SetSettings(QStringLiteral("9600,x,8,1")));
  EXPECT_TRUE(comm.ErrorText().contains(QStringLiteral("9600,x,8,1")));
  EXPECT_FALSE(comm.Output(QByteArray("x")));
  EXPECT_FALSE(comm.ErrorText().isEmpty()) << "writing to a closed port";

  // A port whose variable names a missing device is accepted as a number but fails to open, and
  // the error names the port.
  setenv("COM6", "/nonexistent/tty", 1);
  ASSERT_TRUE(comm.SetCommPort(6));
  EXPECT_FALSE(comm.SetPortOpen(true));
  EXPECT_TRUE(comm.ErrorText().contains(QStringLiteral("COM6"))) << comm.ErrorText().toStdString();
  EXPECT_FALSE(comm.PortOpen());
  unsetenv("COM6");

  Open();
  // While the port is open, neither the port number nor the settings can change.
  EXPECT_FALSE(comm.SetCommPort(4)) << "the port number changed while open";
  EXPECT_FALSE(comm.SetSettings(QStringLiteral("2400,n,8,1")));
  EXPECT_EQ(comm.CommPort(), 5);
}

// Returns the calling thread's CPU time in milliseconds; waiting adds none of it, busy polling
// does.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

TEST_F(CommLine, ALineThatHangsUpDoesNotKeepTheProgramBusy) {
  Open();
  comm.SetRThreshold(1);
  // Closing the far end hangs the line up; master is cleared so that TearDown does not close it a
  // second time.
  close(master);
  master = -1;
  const double before = ThreadCpuMs();
  testsupport::WaitFor([] { return false; }, 300);
  // 300 ms of waiting may use under 100 ms of this thread's CPU, and the hang-up must bring no
  // event and no bytes.
  EXPECT_LT(ThreadCpuMs() - before, 100.0) << "the hung-up line woke the event loop again and again";
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(comm.InBufferCount(), 0);
}

}  // namespace
