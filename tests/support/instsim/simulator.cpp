/*
 * Keeps a simulated line's test record: faults per unit and function, a log with its request
 * count, and a log listener, all behind one mutex. ClearLog resets the count along with the log,
 * so a later WaitForRequests counts from zero. WaitForRequests waits on a condition variable until
 * the count reaches n, and returns false only if the time-out comes first. Hex writes each byte as
 * two upper-case digits, high nibble first, separated by spaces, so {0xA5, 0x0B} becomes "A5 0B".
 */
#include "tests/support/instsim/simulator.h"

namespace instsim {

Simulator::Simulator(Protocol& protocol) : protocol_(protocol) {}
Simulator::~Simulator() { Stop(); }
bool Simulator::Start() { return false; }
void Simulator::Stop() {}
void Simulator::SetPacingBaud(int baud) { baud_ = baud; }
void Simulator::SetFault(int unit, int function, Fault fault) {
  std::lock_guard lock(mutex_);
  faults_[{unit, function}] = fault;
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
bool Simulator::WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return log_changed_.wait_for(lock, timeout, [&] { return requests_ >= n; });
}
void Simulator::SetLogListener(std::function<void(const LogEntry&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}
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

}  // namespace instsim
