/*
 * Turns a pseudo-terminal into an instrument that a host opens like a serial port, answering from
 * its own thread. Start opens the master and slave ends, makes the line raw, records its settings
 * and launches Run. Run polls the master and a wake pipe, gathers incoming bytes in pending_ with
 * one arrival time per byte, and hands them to Consume, which lets the protocol cut them into
 * frames. For each answered frame, Respond applies any fault, paces the reply at the modelled baud
 * rate and logs it. The log, request count, faults, policy and listener are shared with test
 * threads under mutex_, and Stop wakes the thread through the pipe before joining it.
 */
#include "instsim/simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace instsim {

namespace {

// A partial frame followed by this much silence is given up, the way a meter
// drops a request cut short; without it one stray byte would swallow the next
// request whole.
constexpr auto kFrameGap = std::chrono::milliseconds(500);

// Resetting fd to -1 makes a second call harmless, so a failed Start followed by Stop, or Stop
// called twice, never closes a descriptor twice.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Negative spans become zero so ppoll never gets an invalid timeout; e.g. 1'500'000'000 ns gives
// tv_sec 1 and tv_nsec 500'000'000.
timespec ToTimespec(std::chrono::nanoseconds span) {
  if (span.count() < 0) span = {};
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(span.count() / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(span.count() % 1'000'000'000);
  return ts;
}

// In the order of FaultKind.
const char* const kFaultNotes[] = {
    "fault: silence",    "fault: short reply", "fault: bad check",          "fault: bad first byte",
    "fault: extra byte", "fault: late reply",  "fault: reply in two pieces"};

}  // namespace

Simulator::Simulator(Protocol& protocol) : protocol_(protocol) {}

// Stopping here joins the thread before the descriptors it polls are closed.
Simulator::~Simulator() { Stop(); }

// Calling it while running does nothing and returns true. On any failure every descriptor is
// closed, the path is cleared and false is returned, so a later Start begins from scratch.
bool Simulator::Start() {
  if (thread_.joinable()) return true;
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  bool ok = master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 &&
            ::ptsname_r(master_, name, sizeof name) == 0;
  if (ok) {
    path_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    ok = slave_ >= 0 && ::tcgetattr(slave_, &tio) == 0;
    if (ok) {
      ::cfmakeraw(&tio);
      own_ = std::make_unique<termios>();
      // The settings are read back after setting them rather than copied from tio, so HostBaud
      // compares against what the terminal actually stored.
      ok = ::tcsetattr(slave_, TCSANOW, &tio) == 0 && ::tcgetattr(slave_, own_.get()) == 0;
    }
  }
  // A non-blocking master keeps read and write from stalling the thread; WriteAll copes with
  // EAGAIN.
  ok = ok && ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) == 0;
  // Stop writes a byte into this pipe to break poll and ppoll out of their waits.
  ok = ok && ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0;
  if (!ok) {
    CloseFd(master_);
    CloseFd(slave_);
    CloseFd(wake_[0]);
    CloseFd(wake_[1]);
    path_.clear();
    return false;
  }
  // Leftovers from an earlier run are discarded so old bytes cannot join a new frame.
  pending_.clear();
  arrivals_.clear();
  heardBaud_ = 0;
  // running_ must be true before the thread starts, or Run's loop would end at once.
  running_ = true;
  thread_ = std::thread(&Simulator::Run, this);
  return true;
}

// running_ is cleared before the wake byte is written, so the thread sees the stop whichever check
// it reaches first.
void Simulator::Stop() {
  if (thread_.joinable()) {
    running_ = false;
    char c = 1;
    (void)!::write(wake_[1], &c, 1);
    thread_.join();
  }
  CloseFd(master_);
  CloseFd(slave_);
  CloseFd(wake_[0]);
  CloseFd(wake_[1]);
}

void Simulator::SetPacingBaud(int baud, int bitsPerByte) {
  // A negative rate counts as 0, meaning no pacing; bits per byte stay at least 1.
  baud_ = std::max(baud, 0);
  bitsPerByte_ = std::max(bitsPerByte, 1);
}

void Simulator::SetFault(int unit, int function, Fault fault) {
  std::lock_guard lock(mutex_);
  // Replaces any fault already set for the same unit and function.
  faults_[{unit, function}] = fault;
}

void Simulator::SetFaultPolicy(FaultPolicy policy) {
  std::lock_guard lock(mutex_);
  policy_ = std::move(policy);
}

void Simulator::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

std::vector<LogEntry> Simulator::Log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void Simulator::ClearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
  requests_ = 0;
}

std::size_t Simulator::RequestCount() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// AddLog notifies log_changed_ after every entry. This returns true as soon as requests_ reaches
// n, false on timeout; n of 0 returns true at once.
bool Simulator::WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return log_changed_.wait_for(lock, timeout, [&] { return requests_ >= n; });
}

void Simulator::SetLogListener(std::function<void(const LogEntry&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

// Two upper-case digits per byte, separated by spaces: {0x55, 0x0A} gives "55 0A", and an empty
// vector gives "".
std::string Simulator::Hex(const Bytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (auto b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

void Simulator::Run() {
  while (running_) {
    // With nothing pending, poll blocks until data or the wake byte arrives. Otherwise it waits
    // only for the rest of the frame gap, rounded up: a last byte 200 ms ago gives 300 ms.
    int timeout = -1;
    if (!pending_.empty()) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(last_byte_ + kFrameGap - Clock::now());
      timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout);
    if (!running_ || (ready > 0 && fds[1].revents != 0)) break;
    if (ready < 0) continue;  // EINTR
    // The poll timed out. A partial frame older than the gap is logged as dropped but is not
    // counted as a request.
    if (ready == 0) {
      if (!pending_.empty() && Clock::now() - last_byte_ >= kFrameGap) {
        AddLog(Direction::In, std::move(pending_), "incomplete frame, dropped", false);
        // The moved-from vector is in an unspecified state, so it is cleared explicitly, together
        // with its arrival times.
        pending_.clear();
        arrivals_.clear();
      }
      continue;
    }
    if (fds[0].revents & POLLIN) {
      std::uint8_t buffer[4096];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        // A host that wrote and closed at once may have given the line back
        // by now; the rate it wrote at is then the one heard before.
        if (const int baud = HostBaud(); baud != 0) heardBaud_ = baud;
        last_byte_ = Clock::now();
        pending_.insert(pending_.end(), buffer, buffer + n);
        // One time per byte keeps arrivals_.front() matching pending_.front() after every erase.
        arrivals_.insert(arrivals_.end(), static_cast<std::size_t>(n), last_byte_);
        Consume();
      }
    } else if (!SleepFor(std::chrono::milliseconds(10))) {
      break;  // hang-up without data: cannot happen while our slave is open, but never spin
    }
  }
}

// Repeats until the protocol asks for more bytes or the input runs out.
void Simulator::Consume() {
  while (!pending_.empty() && running_) {
    Verdict verdict = protocol_.Examine(pending_);
    if (verdict.kind == Verdict::Kind::NeedMore) return;
    // Each pass removes at least one byte and never more than is pending, so the loop always
    // progresses. A Skip of length 0 drops 1 byte, and an Answer claiming 10 bytes with 6 pending
    // takes 6.
    auto n = static_cast<std::ptrdiff_t>(std::clamp<std::size_t>(verdict.length, 1, pending_.size()));
    Bytes frame(pending_.begin(), pending_.begin() + n);
    // The first byte's arrival time is taken before the erase; Respond uses it to decide when the
    // request has finished crossing the wire.
    const Clock::time_point frameStart = arrivals_.front();
    const std::size_t frameLength = frame.size();
    pending_.erase(pending_.begin(), pending_.begin() + n);
    arrivals_.erase(arrivals_.begin(), arrivals_.begin() + n);
    switch (verdict.kind) {
      case Verdict::Kind::Skip:
        // Skipped bytes are not counted as requests; ignored and answered frames are.
        AddLog(Direction::In, std::move(frame), verdict.note.empty() ? "skipped" : verdict.note, false);
        break;
      case Verdict::Kind::Ignore:
        AddLog(Direction::In, std::move(frame), verdict.note.empty() ? "ignored" : verdict.note, true);
        break;
      case Verdict::Kind::Answer:
        AddLog(Direction::In, std::move(frame), verdict.note, true);
        // The request is logged first, so the log shows it before its reply. Respond blocks this
        // thread while it writes, so later input waits in the terminal until the reply is out.
        Respond(verdict, frameStart, frameLength);
        break;
      case Verdict::Kind::NeedMore:
        break;
    }
  }
}

void Simulator::Respond(const Verdict& verdict, Clock::time_point requestStart, std::size_t requestLength) {
  // An empty optional means the unit stays silent: nothing is written or logged, and no fault is
  // consumed.
  if (!verdict.reply) return;
  Bytes reply = *verdict.reply;
  int delayMs = verdict.delayMs;
  // Where the reply pauses, and for how long: nowhere unless a fault says so.
  std::size_t pauseAt = SIZE_MAX;
  int pauseMs = 0;
  std::string note;
  {
    std::lock_guard lock(mutex_);
    std::optional<Fault> chosen;
    // An explicit fault wins over the policy, and a non-sticky one is erased so it hits only this
    // request. The policy runs while mutex_ is held, so it must not call methods of this simulator
    // that lock it.
    if (auto it = faults_.find({verdict.unit, verdict.function}); it != faults_.end()) {
      chosen = it->second;
      if (!it->second.sticky) faults_.erase(it);
    } else if (policy_) {
      chosen = policy_(verdict.unit, verdict.function);
    }
    if (chosen) {
      const Fault fault = *chosen;
      // The note is picked by the enum's position in FaultKind.
      note = kFaultNotes[static_cast<int>(fault.kind)];
      switch (fault.kind) {
        case FaultKind::Silence:
          // An empty reply writes nothing but is still logged as an outgoing entry carrying the
          // fault note.
          reply.clear();
          break;
        case FaultKind::Short:
          // k is clamped to the range from 0 to the reply's size: k 3 on a 24-byte reply keeps 3
          // bytes, and a negative k keeps none.
          reply.resize(std::min<std::size_t>(reply.size(), static_cast<std::size_t>(std::max(fault.k, 0))));
          break;
        case FaultKind::BadCheck:
          if (!reply.empty()) reply.back() ^= 0xFF;
          break;
        case FaultKind::BadHeader:
          if (!reply.empty()) {
            // The low bit of the first byte is flipped, then the protocol recomputes the check so
            // that only the header is wrong.
            reply.front() ^= 0x01;
            protocol_.Reseal(reply);
          }
          break;
        case FaultKind::ExtraByte:
          pauseAt = reply.size();
          pauseMs = fault.delayMs;
          reply.push_back(static_cast<std::uint8_t>(fault.k));
          break;
        case FaultKind::Late:
          delayMs += fault.delayMs;
          break;
        case FaultKind::Split:
          pauseAt = static_cast<std::size_t>(std::max(fault.k, 0));
          pauseMs = fault.delayMs;
          break;
      }
    }
  }
  // The rate is read once so a concurrent SetPacingBaud cannot mix two rates within one reply.
  const int baud = baud_;
  // Start bit, eight data bits, the parity bit if any, stop bit.
  const auto charTime = std::chrono::nanoseconds(baud > 0 ? bitsPerByte_ * 1'000'000'000LL / baud : 0);
  // A meter has the request only once its last byte has crossed the wire,
  // and cannot start before it is done with whatever it sent last.
  auto start = std::max(requestStart + charTime * static_cast<Clock::rep>(requestLength), Clock::now()) +
               std::chrono::milliseconds(delayMs);
  // Without a pause time, or with a split at 0 or at or past the end, the reply goes out in one
  // piece.
  if (pauseMs <= 0 || pauseAt == 0 || pauseAt >= reply.size()) pauseAt = reply.size();
  const std::span<const std::uint8_t> whole(reply);
  // A write cut short by Stop returns without logging the reply.
  if (!WriteAll(whole.first(pauseAt), start, charTime)) return;
  if (pauseAt < reply.size()) {
    // The second piece starts after the time the first piece takes on the wire plus the pause;
    // when unpaced, charTime is 0 and only the pause counts.
    start += charTime * static_cast<Clock::rep>(pauseAt) + std::chrono::milliseconds(pauseMs);
    if (!WriteAll(whole.subspan(pauseAt), start, charTime)) return;
  }
  AddLog(Direction::Out, std::move(reply), std::move(note), false);
}

bool Simulator::SleepFor(std::chrono::nanoseconds span) { return SleepUntil(Clock::now() + span); }

// Waits on the wake pipe only, so Stop can cut any sleep short. A ppoll error such as EINTR
// returns -1 and the loop simply waits again.
bool Simulator::SleepUntil(Clock::time_point until) {
  while (running_) {
    auto left = until - Clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return true;
    pollfd fd = {wake_[0], POLLIN, 0};
    timespec ts = ToTimespec(left);
    // Nothing ever reads the wake byte, so after Stop every later wait returns false at once.
    if (::ppoll(&fd, 1, &ts, nullptr) > 0) return false;
  }
  return false;
}

// Unpaced, it waits once for start and then writes as much as the terminal takes. Paced, it writes
// single bytes, each at start plus (done + 1) character times: at 1.04 ms a byte, byte 0 goes at
// start + 1.04 ms and byte 1 at start + 2.08 ms.
bool Simulator::WriteAll(std::span<const std::uint8_t> bytes, Clock::time_point start,
                         std::chrono::nanoseconds charTime) {
  const bool paced = charTime > std::chrono::nanoseconds::zero();
  if (!paced && !SleepUntil(start)) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t chunk = bytes.size() - done;
    if (paced) {
      // A byte is in the host's queue once its stop bit is through.
      if (!SleepUntil(start + charTime * static_cast<Clock::rep>(done + 1))) return false;
      chunk = 1;
    }
    ssize_t n = ::write(master_, bytes.data() + done, chunk);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // The host is not reading and the terminal's buffer is full.
      pollfd fds[2] = {{master_, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
      // Waits up to 1 s for room in the terminal, returning false at once if the wake byte
      // arrives, then tries again.
      if (::poll(fds, 2, 1000) > 0 && fds[1].revents != 0) return false;
    } else if (!(n < 0 && errno == EINTR)) {
      // A zero-byte write or any error other than EAGAIN or EINTR gives up.
      return false;
    }
    if (!running_) return false;
  }
  return true;
}

// The listener is copied under the lock and called after it is released, so a listener may call
// Log or RequestCount without deadlocking; waiters are woken after the lock is released too.
void Simulator::AddLog(Direction direction, Bytes bytes, std::string note, bool request) {
  std::function<void(const LogEntry&)> listener;
  LogEntry entry{Clock::now(), direction, std::move(bytes), std::move(note)};
  {
    std::lock_guard lock(mutex_);
    log_.push_back(entry);
    if (request) ++requests_;
    listener = listener_;
  }
  log_changed_.notify_all();
  if (listener) listener(entry);
}

int Simulator::LineBaud() const {
  const int baud = HostBaud();
  return baud != 0 ? baud : heardBaud_.load();
}

// This returns 0 while every flag, control character and speed still matches own_, that is, until
// the host reconfigures the line. Otherwise it gives the output speed as a number, or 0 for a
// speed missing from the table.
int Simulator::HostBaud() const {
  static constexpr std::pair<speed_t, int> kRates[] = {
      {B300, 300},   {B600, 600},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},
      {B9600, 9600}, {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};
  termios tio{};
  if (slave_ < 0 || !own_ || ::tcgetattr(slave_, &tio) != 0) return 0;
  const termios& own = *own_;
  if (tio.c_iflag == own.c_iflag && tio.c_oflag == own.c_oflag && tio.c_cflag == own.c_cflag &&
      tio.c_lflag == own.c_lflag && std::memcmp(tio.c_cc, own.c_cc, sizeof tio.c_cc) == 0 &&
      ::cfgetispeed(&tio) == ::cfgetispeed(&own) && ::cfgetospeed(&tio) == ::cfgetospeed(&own))
    return 0;
  for (auto [code, baud] : kRates)
    if (::cfgetospeed(&tio) == code) return baud;
  return 0;
}

}  // namespace instsim
