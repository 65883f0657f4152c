#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "instsim/protocol.h"

struct termios;

namespace instsim {

using Clock = std::chrono::steady_clock;

enum class Direction { In, Out };

struct LogEntry {
  Clock::time_point time;
  Direction direction = Direction::In;
  Bytes bytes;
  std::string note;  // empty for a request answered as the protocol says
};

enum class FaultKind {
  Silence,    // no reply at all
  Short,      // only the first k bytes of the reply
  BadCheck,   // the last byte of the reply altered, so its sum (or CRC) fails
  BadHeader,  // the first byte altered, the check recomputed to match
  ExtraByte,  // one byte of value k after the reply, delayMs after its last byte
  Late,       // the reply starts delayMs later than usual
  Split,      // the first k bytes of the reply, the rest delayMs later
};

struct Fault {
  FaultKind kind = FaultKind::Silence;
  int k = 0;
  int delayMs = 0;
  bool sticky = false;  // false: applies to the next matching request only
};

// An instrument on a pseudo-terminal. The host opens DevicePath() as if it
// were a serial port; the simulator answers from its own thread through the
// protocol it was given, which must outlive it.
class Simulator {
 public:
  explicit Simulator(Protocol& protocol);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  bool Start();
  void Stop();
  const std::string& DevicePath() const { return path_; }

  // Models the line at this rate, 10 bits a byte both ways (11 on a line
  // with a parity bit): a reply starts only once the request would have
  // crossed the wire, and its bytes follow one another at the rate. 0
  // answers at once and writes replies whole.
  void SetPacingBaud(int baud, int bitsPerByte = 10);

  void SetFault(int unit, int function, Fault fault);
  void ClearFaults();
  // Asked for every answered request that no fault set above matches: a
  // fault to apply to its reply, or nothing. Runs on the simulator's thread.
  using FaultPolicy = std::function<std::optional<Fault>(int unit, int function)>;
  void SetFaultPolicy(FaultPolicy policy);

  std::vector<LogEntry> Log() const;
  void ClearLog();
  // Complete frames received since the last ClearLog, answered or not.
  std::size_t RequestCount() const;
  bool WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;

  // Called on the simulator's thread for every entry as it is logged.
  void SetLogListener(std::function<void(const LogEntry&)> listener);

  static std::string Hex(const Bytes& bytes);

  // The rate the host last set on its end of the line: while the host has
  // it set up, the rate it is set to; once the host has given it back as it
  // found it, the rate it had when the host's bytes last came in. 0 when
  // not known.
  int LineBaud() const;

 private:
  void Run();
  void Consume();
  void Respond(const Verdict& verdict, Clock::time_point requestStart, std::size_t requestLength);
  bool SleepFor(std::chrono::nanoseconds span);  // false when stopping
  bool SleepUntil(Clock::time_point until);      // false when stopping
  // Writes the bytes, paced from start when charTime is not zero.
  bool WriteAll(std::span<const std::uint8_t> bytes, Clock::time_point start, std::chrono::nanoseconds charTime);
  void AddLog(Direction direction, Bytes bytes, std::string note, bool request);
  // The rate of the line while the host has it set up otherwise than the
  // simulator left it; 0 while it is as the simulator left it.
  int HostBaud() const;

  Protocol& protocol_;
  std::string path_;
  int master_ = -1;
  int slave_ = -1;                // held open so the master survives the host closing the device
  std::unique_ptr<termios> own_;  // the slave's settings as the simulator left them
  std::atomic<int> heardBaud_{0};
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<int> baud_{0};
  std::atomic<int> bitsPerByte_{10};

  // Simulator thread only: the bytes received and not yet consumed, and when
  // each of them came.
  Bytes pending_;
  std::vector<Clock::time_point> arrivals_;
  Clock::time_point last_byte_;

  mutable std::mutex mutex_;
  mutable std::condition_variable log_changed_;
  std::vector<LogEntry> log_;
  std::size_t requests_ = 0;
  std::map<std::pair<int, int>, Fault> faults_;
  FaultPolicy policy_;
  std::function<void(const LogEntry&)> listener_;
};

}  // namespace instsim
