#pragma once
// A serial line as the bench tool's windows use it: a port number and a
// "9600,n,8,1" settings text, an open flag, a receive threshold that raises
// an event once that many bytes are queued, input and output as byte arrays,
// the count of bytes waiting, and an event for a byte received with a parity
// error. Events come through the Qt event loop, so a sender that waits in a
// local event loop sees them while it waits.

#include "platform/serial/serialport.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

class QSocketNotifier;

namespace plat::comm {

// Event codes.
inline constexpr int kEvSend = 1;         // the output was written (raised only with a send threshold set)
inline constexpr int kEvReceive = 2;      // at least the receive threshold of bytes is queued
inline constexpr int kEvRxParity = 1009;  // a byte came with a parity error

struct LineSettings {
  std::uint32_t baud = 9600;
  serial::Parity parity = serial::Parity::kNone;
  bool operator==(const LineSettings&) const = default;
};

// "baud,parity,data bits,stop bits": a rate the lines offer, parity "n" or
// "e" (either case), 8 data bits, 1 stop bit. Nothing for anything else.
std::optional<LineSettings> ParseSettings(const QString& text);

// Undoes the marking of a line read with parity checks on: 0xFF 0xFF is a
// data byte 0xFF, 0xFF 0x00 x a byte x received with a parity error, which
// is replaced by '?' and counted. Survives a marking split across reads.
class ParityMarkDecoder {
 public:
  static constexpr char kReplacement = '?';
  // Appends the data bytes to out; returns how many came with a parity error.
  int Feed(std::span<const std::uint8_t> raw, QByteArray& out);
  void Reset() { state_ = State::kPlain; }

 private:
  enum class State { kPlain, kAfterMark, kAfterMarkZero };
  State state_ = State::kPlain;
};

class CommControl : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxPort = 9;

  explicit CommControl(QObject* parent = nullptr);
  ~CommControl() override;

  // Operations that can be refused return false and leave the reason in
  // ErrorText(), the way a control raises an error with its description.
  int CommPort() const { return port_; }
  bool SetCommPort(int n);  // 1 ... kMaxPort; refused while open
  QString Settings() const { return settings_; }
  bool SetSettings(const QString& text);  // refused while open or when malformed

  bool PortOpen() const { return line_.IsOpen(); }
  // Opening drops whatever either queue held; closing drops the input.
  bool SetPortOpen(bool open);

  int RThreshold() const { return rthreshold_; }
  void SetRThreshold(int n) { rthreshold_ = n < 0 ? 0 : n; }  // 0: no receive events
  int SThreshold() const { return sthreshold_; }
  void SetSThreshold(int n) { sthreshold_ = n < 0 ? 0 : n; }  // 0: no send events

  bool Output(const QByteArray& bytes);
  // Takes every byte waiting; the input is empty afterwards.
  QByteArray Input();
  int InBufferCount();

  QString ErrorText() const { return error_; }

 signals:
  // One event with its code. The handler may take the input and close the
  // port; it must not delete the control.
  void Event(int code);

 private:
  bool Fail(const QString& why);
  // Moves what the line has received into the input; returns the count of
  // bytes that came with a parity error.
  int Pull();
  void OnReadable();
  void Deliver(int parityErrors);
  void CheckLater();

  serial::Port line_;
  QSocketNotifier* notifier_ = nullptr;
  ParityMarkDecoder decoder_;
  bool marking_ = false;
  QByteArray in_;
  int port_ = 1;
  QString settings_ = QStringLiteral("9600,n,8,1");
  int rthreshold_ = 0;
  int sthreshold_ = 0;
  int pendingParity_ = 0;
  bool checkQueued_ = false;
  QString error_;
};

}  // namespace plat::comm
