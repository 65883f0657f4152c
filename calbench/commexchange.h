#pragma once
// One window's serial exchange: its serial control Comm1, its reply timer
// Timer1, the status word of the current request and the text of failed
// replies. A request goes out from Module1::frame_buf; the sender then waits
// in a local event loop, so every window stays live, until the receive event
// or the reply timer has set the status.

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

  explicit CommExchange(int replyWaitMs, QObject* parent = nullptr);
  ~CommExchange() override;

  // Closes the port if it is open, then takes the port number and the line
  // settings. False on a run-time error: ErrorText() describes it.
  bool set_port(int port, const QString& settings);
  // Sends frame_buf and waits for a reply of expectLen bytes (the full reply
  // with its CRC) that starts with header (empty: any start). Opens the port
  // when it is closed; drain drops what the input held before writing. False
  // on a run-time error before the wait, with comm_status left as it was.
  bool run(int expectLen, const QByteArray& header, bool drain = true);
  // The error path of a sender: the reply timer off, the port closed.
  void abort();
  bool busy() const { return loop_ != nullptr; }
  QString ErrorText() const { return error_; }

  // What the receive event makes of the bytes taken for a request whose reply
  // starts with header: kGood, or kBad with the reason for err_text in note.
  static short Judge(const QByteArray& reply, const QByteArray& header, const char** note);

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

  QByteArray header_;
  QEventLoop* loop_ = nullptr;
  QString error_;
};
