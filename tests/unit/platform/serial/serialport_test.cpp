#include "platform/serial/serialport.h"

#include "platform/serial/devicelock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::serial::DeviceForPort;
using plat::serial::IsSupportedBaud;
using plat::serial::Parity;
using plat::serial::Port;

TEST(SerialPortDevice, EnvironmentNamesTheDeviceElseTheNthTerminal) {
  unsetenv("COM3");
  EXPECT_EQ(DeviceForPort(3), "/dev/ttyS2");
  setenv("COM3", "/dev/ttyUSB0", 1);
  EXPECT_EQ(DeviceForPort(3), "/dev/ttyUSB0");
  setenv("COM3", "", 1);
  EXPECT_EQ(DeviceForPort(3), "/dev/ttyS2") << "an empty COM3 must not name the current directory";
  unsetenv("COM3");
  EXPECT_EQ(DeviceForPort(1), "/dev/ttyS0");
  EXPECT_EQ(DeviceForPort(9), "/dev/ttyS8");
}

TEST(SerialPortDevice, PortNumbersOutsideOneToNineNameNoDevice) {
  for (int n : {-1, 0, 10}) EXPECT_EQ(DeviceForPort(n), "") << "port " << n;
}

TEST(SerialPortBaud, OnlyTheOfferedRatesAreAccepted) {
  for (unsigned b : {300u, 600u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u, 115200u})
    EXPECT_TRUE(IsSupportedBaud(b)) << b;
  for (unsigned b : {0u, 110u, 299u, 14400u, 56000u, 128000u, 230400u}) EXPECT_FALSE(IsSupportedBaud(b)) << b;
}

TEST(SerialPortOpen, MissingDeviceOrUnofferedRateLeavesThePortClosed) {
  Port p;
  EXPECT_FALSE(p.Open("/nonexistent/tty", 9600, Parity::kNone));
  EXPECT_FALSE(p.IsOpen());
  EXPECT_FALSE(p.Open("", 9600, Parity::kNone));
  EXPECT_FALSE(p.IsOpen());
  EXPECT_EQ(p.BytesQueued(), 0u);
  EXPECT_FALSE(p.WriteByte(0x55));
}

// A pseudo-terminal stands in for a line: the rate check must refuse before the
// device is touched, and a terminal accepts both parities.
TEST(SerialPortOpen, UnofferedRateIsRefusedOnARealTerminal) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  Port p;
  EXPECT_FALSE(p.Open(slave, 14400, Parity::kNone));
  EXPECT_FALSE(p.IsOpen());
  EXPECT_TRUE(p.Open(slave, 9600, Parity::kEven));
  EXPECT_TRUE(p.Open(slave, 300, Parity::kNone)) << "reopening an open port closes it first";
  p.Close();
  EXPECT_FALSE(p.IsOpen());
  close(master);
}

TEST(SerialPortOpen, ANonTerminalIsRefused) {
  Port p;
  EXPECT_FALSE(p.Open("/dev/null", 9600, Parity::kNone)) << "settings cannot be applied to /dev/null";
  EXPECT_FALSE(p.IsOpen());
}

// A pseudo-terminal whose slave side is the "port"; the master plays the
// meter. Lock files go to a folder of the test's own.
class PtyPort : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lockDir.isValid());
    setenv("MH_SERIAL_LOCK_DIR", lockDir.path().toLocal8Bit().constData(), 1);
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave = ptsname(master);
    lockFile = plat::serial::LockFileFor(slave);
  }
  void TearDown() override {
    if (master >= 0) close(master);
    unsetenv("MH_SERIAL_LOCK_DIR");
  }
  void WriteLock(const QByteArray& content) {
    QFile f(QString::fromStdString(lockFile));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }
  QByteArray ReadLock() {
    QFile f(QString::fromStdString(lockFile));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }
  static QByteArray TenColumns(long pid) { return QByteArray::number(qlonglong(pid)).rightJustified(10, ' ') + '\n'; }

  QTemporaryDir lockDir;
  int master = -1;
  std::string slave;
  std::string lockFile;
};

TEST_F(PtyPort, LockFileIsNamedAfterTheDeviceWhateverNameReachesIt) {
  const std::string dir = lockDir.path().toStdString();
  EXPECT_EQ(plat::serial::LockFileFor("/dev/ttyS0"), dir + "/LCK..ttyS0");
  ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u);
  EXPECT_EQ(lockFile, dir + "/LCK..pts_" + slave.substr(9));
  const std::string link = dir + "/meter-on-com1";
  ASSERT_EQ(symlink(slave.c_str(), link.c_str()), 0);
  EXPECT_EQ(plat::serial::LockFileFor(link), lockFile) << "a second name of the same line shares its lock";
}

TEST_F(PtyPort, OpenPortHoldsTheLockInTheSharedFormatAndCloseGivesItBack) {
  Port p;
  ASSERT_TRUE(p.Open(slave, 9600, Parity::kNone));
  EXPECT_EQ(ReadLock(), TenColumns(getpid()));
  struct stat st {};
  ASSERT_EQ(stat(lockFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "other programs must be able to read who holds the port";
  EXPECT_TRUE(p.Open(slave, 9600, Parity::kNone)) << "reopening by the holder itself";
  EXPECT_EQ(ReadLock(), TenColumns(getpid()));
  p.Close();
  EXPECT_EQ(ReadLock(), "<none>");
}

// What another program left in the lock file -> whether the port opens.
struct LockCase {
  const char* name;
  QByteArray content;
  bool opens;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class PtyPortLocks : public PtyPort, public ::testing::WithParamInterface<LockCase> {};

TEST_P(PtyPortLocks, PortMarkedByALiveProcessIsInUse) {
  const LockCase& c = GetParam();
  WriteLock(c.content);
  Port p;
  EXPECT_EQ(p.Open(slave, 9600, Parity::kNone), c.opens);
  EXPECT_EQ(p.IsOpen(), c.opens);
  if (c.opens) {
    EXPECT_EQ(ReadLock(), TenColumns(getpid())) << "a stale lock is taken over";
  } else {
    EXPECT_EQ(ReadLock(), c.content) << "someone else's lock is left alone";
  }
}

// Our parent (the test runner) lives while we run; no process has a pid
// near INT_MAX.
const long kLive = long(getppid());
const long kGone = long(INT_MAX) - 1;

INSTANTIATE_TEST_SUITE_P(
    Contents, PtyPortLocks,
    ::testing::Values(
        LockCase{"TenColumnsLive", QByteArray::number(qlonglong(kLive)).rightJustified(10, ' ') + '\n', false},
        LockCase{"PlainLinesLive", QByteArray::number(qlonglong(kLive)) + "\nminiterm\nbench-pc\n", false},
        LockCase{"TenColumnsGone", QByteArray::number(qlonglong(kGone)).rightJustified(10, ' ') + '\n', true},
        LockCase{"Garbage", "not a pid\n", true}, LockCase{"Empty", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PtyPort, WithoutAUsableLockFolderThePortStillOpens) {
  setenv("MH_SERIAL_LOCK_DIR", "/nonexistent/lock", 1);
  Port p;
  EXPECT_TRUE(p.Open(slave, 9600, Parity::kNone));
  p.Close();
  EXPECT_FALSE(p.IsOpen());
}

TEST_F(PtyPort, BytesThatArrivedBeforeTheOpenAreDropped) {
  // Someone else keeps the line open and raw, so the meter's late bytes wait
  // in its input queue when our port opens.
  const int other = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  termios tio{};
  ASSERT_EQ(tcgetattr(other, &tio), 0);
  cfmakeraw(&tio);
  ASSERT_EQ(tcsetattr(other, TCSANOW, &tio), 0);
  const char late[] = "\xAA\x01\x02\x03";
  ASSERT_EQ(write(master, late, 4), 4);
  int queued = 0;
  for (int i = 0; i < 200 && queued < 4; ++i) {
    usleep(5000);
    ASSERT_EQ(ioctl(other, FIONREAD, &queued), 0);
  }
  ASSERT_EQ(queued, 4) << "the late reply never reached the line";
  Port p;
  ASSERT_TRUE(p.Open(slave, 9600, Parity::kNone));
  EXPECT_EQ(p.BytesQueued(), 0u) << "a late reply to the last request would be read as the next one's";
  p.Close();
  close(other);
}

// The port open on the pseudo-terminal; what the test writes to the master
// is what a meter would send.
class PtyLine : public PtyPort {
 protected:
  void SetUp() override {
    PtyPort::SetUp();
    ASSERT_TRUE(port.Open(slave, 9600, Parity::kNone));
  }
  void TearDown() override {
    port.Close();
    PtyPort::TearDown();
  }
  void Send(const std::string& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  bool Settles(std::size_t n) {
    for (int i = 0; i < 2000 && port.BytesQueued() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port.BytesQueued() == n;
  }

  Port port;
};

using Clock = std::chrono::steady_clock;

TEST_F(PtyLine, WaitForInputWakesOnTheFirstByteAndCountsBytesAlreadyQueued) {
  std::thread meter([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Send("\xAA");
  });
  const auto start = Clock::now();
  EXPECT_TRUE(port.WaitForInput(std::chrono::seconds(20)));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << "the byte did not end the wait";
  meter.join();
  EXPECT_TRUE(port.WaitForInput(std::chrono::seconds(20))) << "a byte already queued counts";
  EXPECT_EQ(port.BytesQueued(), 1u);
}

// A reply wait wants to wake on the reply's last byte, not on each byte nor
// at its next look: bytes already queued and bytes still coming count alike.
TEST_F(PtyLine, WaitForInputWithACountWakesOnTheLastOfThem) {
  Send("\x5A\xAA");
  ASSERT_TRUE(Settles(2));
  std::thread meter([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Send("\x01");
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Send("\x02");
  });
  const auto start = Clock::now();
  EXPECT_TRUE(port.WaitForInput(std::chrono::seconds(20), 4));
  const auto took = Clock::now() - start;
  const std::size_t queued = port.BytesQueued();
  meter.join();
  EXPECT_EQ(queued, 4u) << "the wait ended before the fourth byte";
  EXPECT_LT(took, std::chrono::seconds(10)) << "the fourth byte did not end the wait";
  EXPECT_TRUE(port.WaitForInput(std::chrono::seconds(20), 4)) << "bytes already queued count";
  EXPECT_FALSE(port.WaitForInput(std::chrono::milliseconds(30), 5));
  // The count is for that wait only: the next one wakes on a first byte again.
  std::uint8_t buf[8];
  ASSERT_EQ(port.Read(buf, sizeof buf), 4u);
  std::thread late([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Send("\x03");
  });
  EXPECT_TRUE(port.WaitForInput(std::chrono::seconds(20)));
  late.join();
  EXPECT_EQ(port.Read(buf, sizeof buf), 1u) << "a read after a counted wait takes what is there";

  // A line set up again counts afresh.
  EXPECT_FALSE(port.WaitForInput(std::chrono::milliseconds(1), 3));
  ASSERT_TRUE(port.Reset(9600, Parity::kNone));
  std::thread again([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Send("\x04\x05\x06");
  });
  const auto resetStart = Clock::now();
  EXPECT_TRUE(port.WaitForInput(std::chrono::seconds(20), 3));
  EXPECT_LT(Clock::now() - resetStart, std::chrono::seconds(10)) << "the third byte did not end the wait";
  again.join();
}

// A long reply is read whole in one call, also right after a wait that had
// the driver count bytes (the terminal layer hands a read over in pieces).
TEST_F(PtyLine, ReadTakesEveryQueuedByteAfterACountedWait) {
  std::string reply(517, '\0');
  for (std::size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<char>(i * 7);
  for (std::size_t count : {std::size_t{1}, std::size_t{40}, std::size_t{255}, reply.size()}) {
    SCOPED_TRACE(count);
    Send(reply);
    ASSERT_TRUE(Settles(reply.size()));
    EXPECT_TRUE(port.WaitForInput(std::chrono::seconds(20), count));
    std::vector<std::uint8_t> buf(2048);
    ASSERT_EQ(port.Read(buf.data(), buf.size()), reply.size());
    EXPECT_EQ(0, std::memcmp(buf.data(), reply.data(), reply.size()));
    EXPECT_EQ(port.BytesQueued(), 0u);
  }
}

// Beyond what the driver can count, the wait still ends on time.
TEST_F(PtyLine, WaitForInputWithALargeCountTakesItsTime) {
  Send("\x5A");
  ASSERT_TRUE(Settles(1));
  const auto start = Clock::now();
  EXPECT_FALSE(port.WaitForInput(std::chrono::milliseconds(30), 1000));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
}

TEST_F(PtyLine, WaitForInputWithNothingComingTakesItsTime) {
  const auto start = Clock::now();
  EXPECT_FALSE(port.WaitForInput(std::chrono::milliseconds(30)));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
}

TEST_F(PtyLine, HungUpLineTakesTheWholeWaitInsteadOfReturningAtOnce) {
  close(master);  // the device is gone: every poll reports it at once
  master = -1;
  const auto start = Clock::now();
  int calls = 0;
  while (Clock::now() - start < std::chrono::milliseconds(100)) {
    EXPECT_FALSE(port.WaitForInput(std::chrono::milliseconds(20)));
    ++calls;
  }
  EXPECT_LE(calls, 6) << "a caller waiting on a dead line would spin";
}

TEST_F(PtyLine, DiscardInputDropsWhatIsQueued) {
  Send("\x5A\xAA\x01");
  ASSERT_TRUE(Settles(3));
  port.DiscardInput();
  EXPECT_EQ(port.BytesQueued(), 0u);
  Send("\x55");
  ASSERT_TRUE(Settles(1));
  std::uint8_t b = 0;
  EXPECT_EQ(port.Read(&b, 1), 1u);
  EXPECT_EQ(b, 0x55) << "what comes after the discard is kept";
}

// Between the requests of a sequence the line is set up anew without being
// given up: what came before is dropped, the chosen rate holds, and the
// device and its lock stay ours.
TEST_F(PtyLine, ResetDropsWhatIsQueuedAndSetsTheRateButKeepsTheDeviceAndItsLock) {
  Send("\xAA\x01\x02");
  ASSERT_TRUE(Settles(3));
  ASSERT_TRUE(port.Reset(19200, Parity::kNone));
  EXPECT_EQ(port.BytesQueued(), 0u) << "a late byte would start the next reply";
  termios tio{};
  ASSERT_EQ(tcgetattr(port.Descriptor(), &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), speed_t(B19200));
  EXPECT_EQ(port.ByteTime().count(), 520'833);
  EXPECT_EQ(port.Device(), slave);
  EXPECT_EQ(ReadLock(), TenColumns(getpid()));
  Port other;
  EXPECT_FALSE(other.Open(slave, 9600, Parity::kNone)) << "the port was free for a moment";
  Send("\x55");
  ASSERT_TRUE(Settles(1));
  std::uint8_t b = 0;
  EXPECT_EQ(port.Read(&b, 1), 1u);
  EXPECT_EQ(b, 0x55) << "what comes after the reset is kept";
}

TEST_F(PtyLine, ResetRefusesARateNotOfferedAndLeavesTheLineAsItWas) {
  EXPECT_FALSE(port.Reset(12345, Parity::kNone));
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.ByteTime().count(), 1'041'666);
}

TEST_F(PtyPort, ResetOfAClosedPortFails) {
  Port p;
  EXPECT_FALSE(p.Reset(9600, Parity::kNone));
  ASSERT_TRUE(p.Open(slave, 9600, Parity::kNone));
  p.Close();
  EXPECT_FALSE(p.Reset(9600, Parity::kNone));
  EXPECT_TRUE(p.Device().empty());
}

TEST_F(PtyLine, WriteSendsTheFrameWhole) {
  const std::uint8_t frame[] = {0x5A, 0x00, 0x01, 0xA5, 0x0D};
  ASSERT_TRUE(port.Write(frame, sizeof frame, 1000));
  std::uint8_t got[16] = {};
  std::size_t n = 0;
  for (int i = 0; i < 2000 && n < sizeof frame; ++i) {
    const ssize_t r = read(master, got + n, sizeof got - n);
    if (r > 0) n += static_cast<std::size_t>(r);
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(n, sizeof frame);
  EXPECT_EQ(0, std::memcmp(got, frame, sizeof frame));
}

// A line that will not take the frame is reported, and never holds the
// caller longer than a wait for room.
TEST_F(PtyLine, WriteThatTheLineWillNotTakeFails) {
  const std::vector<std::uint8_t> big(1 << 20, 0x55);  // more than a terminal holds
  const auto start = Clock::now();
  EXPECT_FALSE(port.Write(big.data(), big.size(), 50)) << "nobody reads: the output queue stays full";
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  close(master);  // the adapter pulled out
  master = -1;
  const std::uint8_t frame[] = {0x5A, 0x01};
  EXPECT_FALSE(port.Write(frame, sizeof frame, 50));
}

TEST_F(PtyLine, ResetOfALineThatHasGoneFails) {
  close(master);  // the adapter pulled out
  master = -1;
  EXPECT_FALSE(port.Reset(9600, Parity::kNone));
}

// The line as another program left it before ours opens it: cooked and
// echoing at 2400 baud, without CLOCAL, a read done on the first byte or
// 0.2 s after the last. Set through a descriptor of its own, then read back
// as the terminal keeps it.
termios LeaveCooked(const std::string& device) {
  termios tio{};
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(fd, 0);
  if (fd < 0) return tio;
  EXPECT_EQ(tcgetattr(fd, &tio), 0);
  tio.c_iflag = BRKINT | ICRNL | IXON;
  tio.c_oflag = OPOST | ONLCR;
  tio.c_cflag = (tio.c_cflag & ~CLOCAL) | HUPCL;
  tio.c_lflag = ICANON | ECHO | ECHOE | ISIG | IEXTEN;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 2;
  EXPECT_EQ(cfsetispeed(&tio, B2400), 0);
  EXPECT_EQ(cfsetospeed(&tio, B2400), 0);
  EXPECT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);
  EXPECT_EQ(tcgetattr(fd, &tio), 0);
  close(fd);
  return tio;
}

termios SettingsOf(const std::string& device) {
  termios tio{};
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(fd, 0);
  if (fd < 0) return tio;
  EXPECT_EQ(tcgetattr(fd, &tio), 0);
  close(fd);
  return tio;
}

void ExpectSettings(const termios& got, const termios& want) {
  EXPECT_EQ(got.c_iflag, want.c_iflag) << "input flags";
  EXPECT_EQ(got.c_oflag, want.c_oflag) << "output flags";
  EXPECT_EQ(got.c_cflag, want.c_cflag) << "control flags";
  EXPECT_EQ(got.c_lflag, want.c_lflag) << "local flags";
  EXPECT_EQ(int(got.c_cc[VMIN]), int(want.c_cc[VMIN])) << "VMIN";
  EXPECT_EQ(int(got.c_cc[VTIME]), int(want.c_cc[VTIME])) << "VTIME";
  EXPECT_EQ(0, std::memcmp(got.c_cc, want.c_cc, sizeof got.c_cc)) << "special characters";
  EXPECT_EQ(cfgetispeed(&got), cfgetispeed(&want)) << "input speed";
  EXPECT_EQ(cfgetospeed(&got), cfgetospeed(&want)) << "output speed";
}

bool IsExclusive(const std::string& device) {
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  int exclusive = -1;
  if (fd >= 0) {
    if (ioctl(fd, TIOCGEXCL, &exclusive) != 0) exclusive = -1;
    close(fd);
  }
  return exclusive != 0;
}

// We use the line and let it go; the program that opens it next only leaves
// canonical mode and reads the meter's answer. It must find the line as it
// was before we took it, not raw with the count of our last reply wait,
// which its reads would wait to complete.
TEST_F(PtyPort, CloseGivesTheLineBackAsItWasFoundAtOpen) {
  const termios found = LeaveCooked(slave);
  Port p;
  ASSERT_TRUE(p.Open(slave, 9600, Parity::kNone));
  EXPECT_FALSE(p.WaitForInput(std::chrono::milliseconds(1), 8));
  ASSERT_TRUE(p.Reset(19200, Parity::kEven));
  EXPECT_FALSE(p.WaitForInput(std::chrono::milliseconds(1), 8));
  termios ours{};
  ASSERT_EQ(tcgetattr(p.Descriptor(), &ours), 0);
  ASSERT_EQ(int(ours.c_cc[VMIN]), 8) << "the wait's count is not on the line: nothing to give back";
  p.Close();
  {
    SCOPED_TRACE("after Close");
    ExpectSettings(SettingsOf(slave), found);
  }
  EXPECT_FALSE(IsExclusive(slave));

  const int next = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(next, 0);
  termios tio{};
  ASSERT_EQ(tcgetattr(next, &tio), 0);
  tio.c_lflag &= ~ICANON;
  ASSERT_EQ(tcsetattr(next, TCSANOW, &tio), 0);
  ASSERT_EQ(write(master, "\x06", 1), 1);
  pollfd pf{next, POLLIN, 0};
  EXPECT_EQ(poll(&pf, 1, 2000), 1) << "the next program still waits for the meter's answer";
  close(next);
}

// A command written just before the close (as calbench sends its calibrator
// one) still leaves at the rate it was written at: the settings found come
// back only once its bytes have had their time on the wire. Bytes the line
// would not take are not waited for.
TEST_F(PtyPort, CloseRightAfterAWriteGivesTheBytesTheirTimeOnTheWireFirst) {
  using std::chrono::milliseconds;
  struct {
    const char* what;
    std::size_t len;
    milliseconds least, most;
  } cases[] = {
      {"a command of 4 bytes at 300 baud: 133 ms on the wire", 4, milliseconds(130), milliseconds(2000)},
      {"more than the line takes while nobody reads", std::size_t(1) << 20, milliseconds(0), milliseconds(2000)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const termios found = LeaveCooked(slave);
    Port p;
    ASSERT_TRUE(p.Open(slave, 300, Parity::kNone));
    const std::vector<std::uint8_t> bytes(c.len, 0x55);
    const auto start = Clock::now();
    EXPECT_EQ(p.Write(bytes.data(), bytes.size(), 50), c.len < 1000);
    p.Close();
    const auto took = Clock::now() - start;
    EXPECT_GE(took, c.least) << "the rate found came back while the bytes were still going out";
    EXPECT_LT(took, c.most);
    ExpectSettings(SettingsOf(slave), found);
    tcflush(master, TCIFLUSH);
  }
}

// An open that gives up after it took the device leaves the line as it was.
TEST_F(PtyPort, OpenThatFailsPartwayLeavesTheLineAsItWas) {
  enum class Failure { kLockOfALiveProcess, kReopenedAtARateNotOffered };
  struct {
    const char* what;
    Failure failure;
  } cases[] = {{"the port marked by a live process", Failure::kLockOfALiveProcess},
               {"an open port opened again at a rate not offered", Failure::kReopenedAtARateNotOffered}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const termios found = LeaveCooked(slave);
    Port p;
    if (c.failure == Failure::kLockOfALiveProcess) {
      WriteLock(TenColumns(getppid()));
      EXPECT_FALSE(p.Open(slave, 9600, Parity::kNone));
      EXPECT_EQ(ReadLock(), TenColumns(getppid())) << "someone else's lock is left alone";
      QFile::remove(QString::fromStdString(lockFile));
    } else {
      ASSERT_TRUE(p.Open(slave, 9600, Parity::kNone));
      EXPECT_FALSE(p.WaitForInput(std::chrono::milliseconds(1), 8));
      EXPECT_FALSE(p.Open(slave, 14400, Parity::kNone));
      EXPECT_EQ(ReadLock(), "<none>");
    }
    EXPECT_FALSE(p.IsOpen());
    ExpectSettings(SettingsOf(slave), found);
    EXPECT_FALSE(IsExclusive(slave));
    Port other;
    EXPECT_TRUE(other.Open(slave, 9600, Parity::kNone)) << "the device is still held";
  }
}

TEST_F(PtyPort, ByteTimeCountsStartDataParityAndStopBitsAtTheRate) {
  struct {
    std::uint32_t baud;
    Parity parity;
    long long ns;
  } cases[] = {{9600, Parity::kNone, 1'041'666},
               {115200, Parity::kNone, 86'805},
               // A pseudo-terminal keeps no parity: a change of parity alone
               // would change nothing and be refused.
               {9600, Parity::kEven, 1'145'833},
               {300, Parity::kNone, 33'333'333}};
  Port p;
  EXPECT_EQ(p.ByteTime().count(), 0) << "closed";
  for (const auto& c : cases) {
    ASSERT_TRUE(p.Open(slave, c.baud, c.parity));
    EXPECT_EQ(p.ByteTime().count(), c.ns) << c.baud;
  }
  p.Close();
}

}  // namespace
