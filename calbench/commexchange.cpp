#include "calbench/commexchange.h"

#include "calbench/module1.h"

#include <QEventLoop>

using plat::comm::kEvReceive;
using plat::comm::kEvRxParity;

CommExchange::CommExchange(int replyWaitMs, QObject* parent) : QObject(parent) {
  Timer1.setInterval(replyWaitMs);
  connect(&Comm1, &plat::comm::CommControl::Event, this, &CommExchange::Comm1_OnComm);
  connect(&Timer1, &QTimer::timeout, this, &CommExchange::Timer1_Timer);
}

CommExchange::~CommExchange() {
  if (loop_) loop_->exit(1);
}

bool CommExchange::Fail(const QString& why) {
  error_ = why;
  return false;
}

bool CommExchange::set_port(int port, const QString& settings) {
  if (Comm1.PortOpen()) Comm1.SetPortOpen(false);
  if (!Comm1.SetCommPort(port) || !Comm1.SetSettings(settings)) return Fail(Comm1.ErrorText());
  return true;
}

bool CommExchange::run(int expectLen, const QByteArray& header, bool drain) {
  header_ = header;
  Comm1.SetRThreshold(expectLen);
  if (!Comm1.PortOpen() && !Comm1.SetPortOpen(true)) return Fail(Comm1.ErrorText());
  comm_status = kWaiting;
  // A late reply to an earlier request must not be taken for this one.
  if (drain) Comm1.Input();
  if (!Comm1.Output(Module1::frame_buf)) return Fail(Comm1.ErrorText());
  Timer1.start();
  QEventLoop loop;
  loop_ = &loop;
  if (comm_status == kWaiting) loop.exec();
  loop_ = nullptr;
  // Left without a status (the application is quitting): nothing may come any more.
  if (comm_status == kWaiting) Timer1.stop();
  return true;
}

void CommExchange::abort() {
  Timer1.stop();
  if (Comm1.PortOpen()) Comm1.SetPortOpen(false);
}

void CommExchange::Note(const char* text) {
  if (keep_err_text) err_text += QString::fromUtf8(text) + QStringLiteral("\n\r");
}

void CommExchange::End() {
  if (loop_) loop_->quit();
  emit finished();
}

short CommExchange::Judge(const QByteArray& reply, const QByteArray& header, const char** note) {
  *note = nullptr;
  if (!Module1::crc_matches(reply)) {
    *note = "CRC校验错!";
    return kBad;
  }
  if (!reply.startsWith(header)) {
    // A sound frame, but not the answer to this request (another address or function).
    *note = "错误响应!";
    return kBad;
  }
  return kGood;
}

void CommExchange::Comm1_OnComm(int code) {
  if (code == kEvReceive) {
    Module1::rx_data = Comm1.Input();
    Timer1.stop();
    const char* note = nullptr;
    comm_status = Judge(Module1::rx_data, header_, &note);
    if (note) Note(note);
    End();
  } else if (code == kEvRxParity) {
    Timer1.stop();
    comm_status = kBad;
    Note("奇偶校验错!");
    End();
  }
}

void CommExchange::Timer1_Timer() {
  if (Comm1.InBufferCount() == 0) {
    comm_status = kNoReply;
    Timer1.stop();
  } else {
    comm_status = kBad;
    Module1::rx_data = Comm1.Input();
    Timer1.stop();
    Note("错误响应!");
  }
  End();
}
