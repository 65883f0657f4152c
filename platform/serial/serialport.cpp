#include "serialport.h"

#include "devicelock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <thread>

namespace plat::serial {

namespace {

speed_t SpeedCode(std::uint32_t baud) {
  switch (baud) {
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

bool ApplySettings(int fd, speed_t speed, Parity parity) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  // Frames are binary: the driver's defaults would turn CR into LF, eat XON and
  // XOFF, and expand LF on output.
  cfmakeraw(&tio);
  tio.c_iflag &= ~(IXOFF | IXANY);
  tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  if (parity == Parity::kEven) tio.c_cflag |= PARENB;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return false;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// How many queued bytes make the line read as ready; false when the line
// refuses (closed, gone).
bool SetReadyCount(int fd, cc_t count) {
  if (fd < 0) return false;
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  if (tio.c_cc[VMIN] == count) return true;
  tio.c_cc[VMIN] = count;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

std::string DeviceForPort(int n) {
  if (n < 1 || n > 9) return {};
  const std::string var = "COM" + std::to_string(n);
  if (const char* v = std::getenv(var.c_str()); v && *v) return v;
  return "/dev/ttyS" + std::to_string(n - 1);
}

bool IsSupportedBaud(std::uint32_t baud) { return SpeedCode(baud) != B0; }

Port::Port() = default;
Port::~Port() { Close(); }

bool Port::Open(const std::string& device, std::uint32_t baud, Parity parity) {
  Close();
  const speed_t speed = SpeedCode(baud);
  if (speed == B0 || device.empty()) return false;
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // TIOCEXCL keeps out later openers, except those running as root; the lock
  // keeps out everyone who asks for it, root included.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  // The settings stay with the terminal after we close it: the next program
  // to open it, which may change only what it cares about, gets them back as
  // it would have found them without us, not raw with our last count.
  auto found = std::make_unique<termios>();
  if (tcgetattr(fd, found.get()) != 0) {
    ::close(fd);
    return false;
  }
  // Terminal programs mark the port they use with a lock file only; it is
  // looked at before the line is set up. Without a usable lock directory
  // the port opens all the same.
  const std::string lock = LockFileFor(device);
  const LockResult locked = TakeDeviceLock(lock);
  if (locked == LockResult::kHeld) {
    ::close(fd);
    return false;
  }
  if (ioctl(fd, TIOCEXCL) != 0 || !ApplySettings(fd, speed, parity)) {
    // A refused change may still have taken in part.
    tcsetattr(fd, TCSANOW, found.get());
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    if (locked == LockResult::kTaken) ReleaseDeviceLock(lock);
    return false;
  }
  if (locked == LockResult::kTaken) lock_ = lock;
  // The waits on a line are in fractions of a byte time (87 µs at 115200):
  // the thread that opens one has its timers end when they are due, rather
  // than up to the default 50 µs later.
  prctl(PR_SET_TIMERSLACK, 1000UL);
  // A late reply to the previous sequence must not be taken for the next one.
  tcflush(fd, TCIOFLUSH);
  fd_ = fd;
  found_ = std::move(found);
  device_ = device;
  baud_ = baud;
  parity_ = parity;
  readyCount_ = 0;
  return true;
}

bool Port::Reset(std::uint32_t baud, Parity parity) {
  const speed_t speed = SpeedCode(baud);
  if (fd_ < 0 || speed == B0) return false;
  readyCount_ = -1;
  if (!ApplySettings(fd_, speed, parity)) return false;
  readyCount_ = 0;
  // As after an open: nothing that came before belongs to the next request.
  if (tcflush(fd_, TCIOFLUSH) != 0) return false;
  baud_ = baud;
  parity_ = parity;
  return true;
}

void Port::Close() {
  if (fd_ < 0) return;
  // The settings go back while the line is still ours, and only once what
  // we wrote last has had its time on the wire at our rate: a command written
  // just before the close would otherwise leave partly at the rate found.
  // (TCSADRAIN would wait for good on a line held up by flow control.) A
  // line that has gone refuses them and is let go all the same.
  std::this_thread::sleep_until(sentBy_);
  sentBy_ = {};
  if (found_) tcsetattr(fd_, TCSANOW, found_.get());
  found_.reset();
  // The exclusive mark lives with the terminal, not with this descriptor: a
  // terminal someone else keeps open (a pseudo-terminal's peer) would stay
  // barred to ordinary users after we leave.
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  ReleaseDeviceLock(lock_);
  lock_.clear();
  device_.clear();
  baud_ = 0;
}

std::size_t Port::BytesQueued() const {
  if (fd_ < 0) return 0;
  int n = 0;
  if (ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<std::size_t>(n);
}

bool Port::WaitForInput(std::chrono::nanoseconds timeout, std::size_t count) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + timeout;
  count = std::max<std::size_t>(count, 1);
  // The driver reads the line as ready once VMIN bytes are queued (VTIME is
  // 0). It stays set for the next wait: some adapters ask the device over
  // the bus at every change of settings, so it is changed only when a wait
  // counts differently. Reads never block on it (the descriptor is
  // non-blocking).
  const int vmin = static_cast<int>(std::min<std::size_t>(count, 255));
  if (fd_ >= 0 && vmin != std::max(readyCount_, 1))
    readyCount_ = SetReadyCount(fd_, static_cast<cc_t>(vmin)) ? vmin : -1;
  if (fd_ >= 0 && vmin == std::max(readyCount_, 1)) {
    pollfd p{fd_, POLLIN, 0};
    int r;
    do {
      const auto left = std::max(std::chrono::nanoseconds::zero(), std::chrono::nanoseconds(until - Clock::now()));
      timespec ts{};
      ts.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
      ts.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
      p.revents = 0;
      r = ::ppoll(&p, 1, &ts, nullptr);
    } while (r < 0 && errno == EINTR);
    if (r > 0 && (p.revents & POLLIN) && BytesQueued() >= count) return true;
    if (r == 0) return BytesQueued() >= count;
  }
  // A hung-up or failed line reads as ready at once on every call, with
  // nothing to read, and so does a line holding the 255 bytes the driver
  // counts to while more are wanted; waiting out the time here keeps a
  // caller's loop from spinning on it.
  std::this_thread::sleep_until(until);
  return BytesQueued() >= count;
}

void Port::DiscardInput() {
  if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

std::chrono::nanoseconds Port::ByteTime() const {
  if (fd_ < 0 || baud_ == 0) return {};
  const long long bits = parity_ == Parity::kEven ? 11 : 10;
  return std::chrono::nanoseconds(bits * 1'000'000'000LL / baud_);
}

std::size_t Port::Read(std::uint8_t* buf, std::size_t max) {
  if (fd_ < 0 || max == 0) return 0;
  // One read may hand over only part of what is queued (the terminal layer
  // passes it on in pieces while the line counts to more than a piece).
  std::size_t got = 0;
  while (got < max) {
    const ssize_t n = ::read(fd_, buf + got, max - got);
    if (n > 0)
      got += static_cast<std::size_t>(n);
    else if (!(n < 0 && errno == EINTR))
      break;  // nothing more queued, or the line has gone
  }
  return got;
}

bool Port::Write(const std::uint8_t* data, std::size_t len, int timeoutMs) {
  if (fd_ < 0) return false;
  bool waited = false;
  std::size_t done = 0;
  while (done < len) {
    const ssize_t n = ::write(fd_, data + done, len - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      waited = false;
      sentBy_ = std::max(sentBy_, std::chrono::steady_clock::now()) + ByteTime() * n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Waited once without the queue taking a byte: reported rather than
    // waited out again. What it holds goes at no rate soon; Close does not
    // wait for it.
    if ((n < 0 && errno != EAGAIN) || waited) {
      sentBy_ = {};
      return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLOUT)) {
      sentBy_ = {};
      return false;
    }
    waited = true;
  }
  return true;
}

}  // namespace plat::serial
