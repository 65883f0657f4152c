#pragma once
// One window's serial exchange: its serial control Comm1, its reply timer
// Timer1, the status word of the current request and the text of failed
// replies. A request goes out from Module1::frame_buf; the sender then waits
// in a local event loop, so every window stays live, until the receive event
// or the reply timer has set the status.
//
// A reply the timer gave up on may still come. Until it has passed, or one
// more reply wait has, the line counts as unsettled for every window that
// uses it: the next request on it first waits for the line to go quiet and
// drops what came, so a late reply is never taken for the next one.

#include "platform/commctl/commcontrol.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QEventLoop;

class CommExchange : public QObject {
  Q_OBJECT
 public:
  // comm_status values.
  static constexpr short kWaiting = 0;
  static constexpr short kGood = 1;
  static constexpr short kBad = 2;
  static constexpr short kNoReply = 3;

  // replyWaitMs: the wait for the meter; each request adds the time its
  // bytes and its reply's take on the wire at the line's rate.
  explicit CommExchange(int replyWaitMs, QObject* parent = nullptr);
  ~CommExchange() override;

  // Closes the port if it is open, then takes the port number and the line
  // settings. False on a run-time error: ErrorText() describes it.
  bool set_port(int port, const QString& settings);
  // Sends frame_buf and waits for a reply of expectLen bytes (the full reply
  // with its CRC) that starts with header (empty: any start). Opens the port
  // when it is closed and lets an unsettled line settle; drain drops what the
  // input held before writing. False on a run-time error before the wait.
  // True with comm_status still kWaiting when the wait was cut short (Stop
  // while the line settled, the application quitting): nothing was taken.
  bool run(int expectLen, const QByteArray& header, bool drain = true);
  // The error path of a sender: the reply timer off, the port closed.
  void abort();
  bool busy() const { return loop_ != nullptr; }
  QString ErrorText() const { return error_; }

  // What the receive event makes of the bytes taken for a request whose reply
  // starts with header: kGood, or kBad with the reason for err_text in note.
  static short Judge(const QByteArray& reply, const QByteArray& header, const char** note);
  // Milliseconds that many bytes take on a line of these settings ("300,n,8,1");
  // 0 for settings that name no rate.
  static int WireMs(const QString& settings, qsizetype bytes);

  plat::comm::CommControl Comm1;
  QTimer Timer1;
  short comm_status = kWaiting;
  QString err_text;
  // The parameter window keeps no text of failed replies.
  bool keep_err_text = true;

 signals:
  // The wait of a request has ended, whatever its status.
  void finished();

 private:
  void Comm1_OnComm(int code);
  void Timer1_Timer();
  void Note(const char* text);
  void End();
  bool Fail(const QString& why);
  // Marks the line unsettled after the timer gave up on a reply of which it
  // had taken that many bytes.
  void Unsettle(qsizetype taken);
  // Waits on an unsettled line until its late reply has passed or the line
  // has stayed quiet for a reply wait, dropping every byte; false when cut short.
  bool SettleLine();

  int replyWaitMs_;
  int expectLen_ = 0;
  QByteArray header_;
  QEventLoop* loop_ = nullptr;
  QString error_;
};
