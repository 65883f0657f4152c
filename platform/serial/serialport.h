#pragma once
// A serial line opened raw and for this process alone: what the meter link and
// the bench tool need from a COM port, on a POSIX terminal device.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct termios;

namespace plat::serial {

enum class Parity { kNone, kEven };

// The device behind port number n (1..9): the path in the environment variable
// COMn when it is set and not empty, else /dev/ttyS(n-1). Empty for other n.
std::string DeviceForPort(int n);

// The rates the programs offer, 300 to 115200; nothing else is accepted.
bool IsSupportedBaud(std::uint32_t baud);

class Port {
 public:
  Port();
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  // Opens the device with 8 data bits, 1 stop bit, no translation of any byte
  // and no software flow control, and drops whatever either queue held. Fails
  // when the device is missing, already held by anyone (also another process
  // running as root, or a program that only marked it with a lock file), or
  // refuses the settings; the line is then left as it was. An open port is
  // closed first. The port's lock file is ours while it is open.
  [[nodiscard]] bool Open(const std::string& device, std::uint32_t baud, Parity parity);
  // Gives the line back with the terminal settings it had when Open found
  // it, then lets the device go. Bytes written last are given their time on
  // the wire at our rate first, unless the line would not take them.
  void Close();
  // Sets the open line up again at this rate and parity and drops whatever
  // either queue holds, as Open does, but keeps the device, its lock file,
  // the exclusive mark and the settings Close gives back. False when the
  // line refuses: it has gone, or the rate is not offered.
  [[nodiscard]] bool Reset(std::uint32_t baud, Parity parity);
  bool IsOpen() const { return fd_ >= 0; }
  // The device as Open was given it; empty while closed.
  const std::string& Device() const { return device_; }
  // The open line's descriptor, for waiting on it in an event loop; -1 when closed.
  int Descriptor() const { return fd_; }

  // Bytes received and not yet read; 0 when closed or on error.
  std::size_t BytesQueued() const;
  // True as soon as count received bytes are queued (those already queued
  // count), false once timeout has passed without them. Up to 255 the driver
  // counts them and the wait ends on the last one; for more it ends only at
  // the timeout. A line that cannot deliver (closed, hung up, failed) uses up
  // the whole timeout rather than returning early. The count stays set on
  // the line until a wait counts differently, so a caller that waits for
  // the same count again and again changes no setting.
  bool WaitForInput(std::chrono::nanoseconds timeout, std::size_t count = 1);
  // Drops every byte received and not yet read.
  void DiscardInput();
  // The time one byte takes on the line at the rate and parity it was opened
  // with (start bit, eight data bits, parity bit if any, stop bit); zero when
  // closed.
  std::chrono::nanoseconds ByteTime() const;
  // Takes the bytes already received, up to max, without waiting.
  [[nodiscard]] std::size_t Read(std::uint8_t* buf, std::size_t max);
  // Sends len bytes in one go where the output queue has room for them.
  // When it fills, waits at most timeoutMs for room; a queue that stays full
  // that long, or a line that has gone, fails.
  [[nodiscard]] bool Write(const std::uint8_t* data, std::size_t len, int timeoutMs = 1000);
  // Sends one byte, as Write does.
  [[nodiscard]] bool WriteByte(std::uint8_t b, int timeoutMs = 1000) { return Write(&b, 1, timeoutMs); }

 private:
  int fd_ = -1;
  // The line's settings as Open found them, for Close to give back.
  std::unique_ptr<termios> found_;
  std::string device_;
  std::string lock_;  // the lock file we took, empty when none
  std::uint32_t baud_ = 0;
  Parity parity_ = Parity::kNone;
  // The count the driver reads the line as ready at (VMIN; 0 and 1 alike),
  // -1 when not known.
  int readyCount_ = 0;
  // When the last byte written has crossed the line, going by its rate.
  std::chrono::steady_clock::time_point sentBy_{};
};

}  // namespace plat::serial
