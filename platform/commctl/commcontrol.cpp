/*
 * Wraps one serial line for Qt code. SetSettings and SetCommPort record text and a port number,
 * and SetPortOpen parses them, opens the line and turns on parity marking when parity is used. A
 * QSocketNotifier on the descriptor calls OnReadable, which drains the line through Pull into in_,
 * decoding marks with ParityMarkDecoder and counting parity errors; Deliver then raises the parity
 * event and, at the receive threshold, the receive event. A caller polling with InBufferCount also
 * pulls data, but its events are queued through CheckLater so they arrive from the event loop
 * rather than inside the caller.
 */
#include "platform/commctl/commcontrol.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringList>

#include <poll.h>
#include <termios.h>

namespace plat::comm {

// Example: " 9600 , E ,8,1" splits into four parts, trims and lowercases to 9600, e, 8, 1, and
// gives baud 9600 with even parity if serial::IsSupportedBaud accepts 9600; "9600,n,8" (three
// parts) and "9600,o,8,1" give nothing.
std::optional<LineSettings> ParseSettings(const QString& text) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 4) return std::nullopt;
  bool ok = false;
  const uint baud = parts[0].trimmed().toUInt(&ok);
  if (!ok || !serial::IsSupportedBaud(baud)) return std::nullopt;
  LineSettings s;
  s.baud = baud;
  const QString parity = parts[1].trimmed().toLower();
  if (parity == u"n")
    s.parity = serial::Parity::kNone;
  else if (parity == u"e")
    s.parity = serial::Parity::kEven;
  else
    return std::nullopt;
  // The text is compared after trimming, so "08" or "1.0" is refused just like 7 data bits.
  if (parts[2].trimmed() != u"8" || parts[3].trimmed() != u"1") return std::nullopt;
  return s;
}

// state_ lives across calls, so a mark split between reads resumes where it stopped: FF 00 41
// gives '?' and returns 1, FF FF gives one 0xFF, and FF at the end of one call followed by 41 in
// the next gives FF 41.
int ParityMarkDecoder::Feed(std::span<const std::uint8_t> raw, QByteArray& out) {
  int errors = 0;
  for (std::uint8_t b : raw) {
    switch (state_) {
      case State::kPlain:
        if (b == 0xFF)
          state_ = State::kAfterMark;
        else
          out.append(static_cast<char>(b));
        break;
      case State::kAfterMark:
        if (b == 0xFF) {
          out.append(static_cast<char>(0xFF));
          state_ = State::kPlain;
        } else if (b == 0x00) {
          state_ = State::kAfterMarkZero;
        } else {
          // Not a marking the driver makes; keep both bytes rather than lose one.
          out.append(static_cast<char>(0xFF));
          out.append(static_cast<char>(b));
          state_ = State::kPlain;
        }
        break;
      // Third byte of FF 00 x: x itself is dropped, the replacement goes out in its place and one
      // error is counted.
      case State::kAfterMarkZero:
        out.append(kReplacement);
        ++errors;
        state_ = State::kPlain;
        break;
    }
  }
  return errors;
}

CommControl::CommControl(QObject* parent) : QObject(parent) {}

// Closing here releases the notifier and the line even when the owner never closed the port.
CommControl::~CommControl() { SetPortOpen(false); }

bool CommControl::Fail(const QString& why) {
  error_ = why;
  return false;
}

bool CommControl::SetCommPort(int n) {
  if (PortOpen()) return Fail(QStringLiteral("端口已打开"));
  if (n < 1 || n > kMaxPort) return Fail(QStringLiteral("无效的端口号：%1").arg(n));
  port_ = n;
  return true;
}

bool CommControl::SetSettings(const QString& text) {
  if (PortOpen()) return Fail(QStringLiteral("端口已打开"));
  if (!ParseSettings(text)) return Fail(QStringLiteral("无效的通讯参数：%1").arg(text));
  settings_ = text;
  return true;
}

// Closing succeeds whether or not the port was open, and resets input, decoder and pending parity
// count so the next open starts clean.
bool CommControl::SetPortOpen(bool open) {
  if (!open) {
    if (notifier_) {
      notifier_->setEnabled(false);
      // Closing may happen inside the notifier's own signal.
      notifier_->deleteLater();
      notifier_ = nullptr;
    }
    line_.Close();
    in_.clear();
    decoder_.Reset();
    pendingParity_ = 0;
    return true;
  }
  if (PortOpen()) return Fail(QStringLiteral("端口已打开"));
  // SetSettings already checked the text; parsing again yields the baud and parity to open with.
  const auto settings = ParseSettings(settings_);
  if (!settings) return Fail(QStringLiteral("无效的通讯参数：%1").arg(settings_));
  if (!line_.Open(serial::DeviceForPort(port_), settings->baud, settings->parity))
    return Fail(QStringLiteral("无法打开端口COM%1：端口不存在或已被占用").arg(port_));
  // Only a line with parity can report parity errors, so marking is enabled just then.
  marking_ = settings->parity != serial::Parity::kNone;
  if (marking_) {
    // Bytes with a parity error come marked instead of silently wrong.
    termios tio{};
    bool ok = tcgetattr(line_.Descriptor(), &tio) == 0;
    if (ok) {
      // INPCK turns on the input parity check and PARMRK marks faulty bytes as FF 00 x and a real
      // FF as FF FF; IGNPAR and ISTRIP are cleared because they would discard faulty bytes or
      // strip bit 7, hiding the marks.
      tio.c_iflag |= INPCK | PARMRK;
      tio.c_iflag &= ~(IGNPAR | ISTRIP);
      ok = tcsetattr(line_.Descriptor(), TCSANOW, &tio) == 0;
    }
    // A failure here closes the line again, so a refused open leaves the port closed.
    if (!ok) {
      line_.Close();
      return Fail(QStringLiteral("无法设置端口COM%1的校验方式").arg(port_));
    }
  }
  in_.clear();
  decoder_.Reset();
  pendingParity_ = 0;
  notifier_ = new QSocketNotifier(line_.Descriptor(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &CommControl::OnReadable);
  return true;
}

bool CommControl::Output(const QByteArray& bytes) {
  if (!PortOpen()) return Fail(QStringLiteral("端口没有打开"));
  // Bytes go out one at a time; a failed write leaves the earlier bytes already sent.
  for (char c : bytes)
    if (!line_.WriteByte(static_cast<std::uint8_t>(c))) return Fail(QStringLiteral("写端口失败"));
  // The send event is queued, so Output returns before any handler runs; the QPointer drops the
  // event if the control is deleted first.
  if (sthreshold_ > 0) {
    QPointer<CommControl> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
          if (self) emit self->Event(kEvSend);
        },
        Qt::QueuedConnection);
  }
  return true;
}

// Pulling first includes bytes the line holds that the notifier has not yet delivered; parity
// counts still pending are discarded along with the taken data.
QByteArray CommControl::Input() {
  Pull();
  pendingParity_ = 0;
  QByteArray taken;
  taken.swap(in_);
  return taken;
}

// Example: with threshold 10, 6 bytes before and 12 after this pull, a receive check is queued;
// with 12 already before, none is queued here, as the earlier crossing was handled then.
int CommControl::InBufferCount() {
  const qsizetype before = in_.size();
  pendingParity_ += Pull();
  if (pendingParity_ > 0 || (rthreshold_ > 0 && before < rthreshold_ && in_.size() >= rthreshold_)) CheckLater();
  return static_cast<int>(in_.size());
}

// Reads until Read returns 0, so one call drains everything available in 4096-byte chunks.
int CommControl::Pull() {
  if (!PortOpen()) return 0;
  int errors = 0;
  std::uint8_t buffer[4096];
  for (;;) {
    const std::size_t n = line_.Read(buffer, sizeof buffer);
    if (n == 0) break;
    if (marking_)
      errors += decoder_.Feed(std::span(buffer, n), in_);
    else
      in_.append(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(n));
  }
  return errors;
}

void CommControl::OnReadable() {
  const qsizetype before = in_.size();
  const int errors = Pull();
  if (in_.size() == before && errors == 0 && PortOpen()) {
    // Woken with nothing to read: a line that hung up (the far end of a
    // pseudo-terminal gone) would wake us for ever.
    pollfd p{line_.Descriptor(), POLLIN, 0};
    // A zero-timeout poll tells hang-up or error from a spurious wake; then the notifier is
    // disabled and stays so until the port is closed and reopened.
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) && notifier_) notifier_->setEnabled(false);
    return;
  }
  Deliver(errors);
}

// The parity event goes first; its handler may take the input or close the port, so the receive
// test reads PortOpen and in_ afresh, and the QPointer stops here if the control is gone.
void CommControl::Deliver(int parityErrors) {
  QPointer<CommControl> self(this);
  if (parityErrors > 0) {
    emit Event(kEvRxParity);
    if (!self) return;
  }
  if (PortOpen() && rthreshold_ > 0 && in_.size() >= rthreshold_) emit Event(kEvReceive);
}

// checkQueued_ folds repeated polls into one queued delivery; the lambda clears it before
// delivering, so a handler that polls again can queue another, and it reads pendingParity_ when it
// runs, not when queued.
void CommControl::CheckLater() {
  if (checkQueued_) return;
  checkQueued_ = true;
  QPointer<CommControl> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (!self) return;
        self->checkQueued_ = false;
        const int errors = self->pendingParity_;
        self->pendingParity_ = 0;
        self->Deliver(errors);
      },
      Qt::QueuedConnection);
}

}  // namespace plat::comm
