#include "calbench/commexchange.h"

#include "calbench/module1.h"

#include <QEventLoop>

#include <chrono>
#include <map>
#include <string>

using plat::comm::kEvReceive;
using plat::comm::kEvRxParity;

namespace {

using Clock = std::chrono::steady_clock;

// A line whose last reply the timer gave up on.
struct Unsettled {
  Clock::time_point timedOut;
  std::chrono::milliseconds wait;  // that request's reply wait
  qsizetype outstanding;           // bytes of its reply not seen yet
};

// By device: the windows take turns on one line, each with its own control.
std::map<std::string, Unsettled>& UnsettledLines() {
  static std::map<std::string, Unsettled> lines;
  return lines;
}

// How often a settling line is looked at.
constexpr double kSettleStepSeconds = 0.01;

}  // namespace

CommExchange::CommExchange(int replyWaitMs, QObject* parent) : QObject(parent), replyWaitMs_(replyWaitMs) {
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

int CommExchange::WireMs(const QString& settings, qsizetype bytes) {
  const auto line = plat::comm::ParseSettings(settings);
  if (!line || line->baud == 0 || bytes <= 0) return 0;
  // Start bit, eight data bits, the parity bit if any, stop bit.
  const long long bits = line->parity == plat::serial::Parity::kNone ? 10 : 11;
  return static_cast<int>((static_cast<long long>(bytes) * bits * 1000 + line->baud - 1) / line->baud);
}

bool CommExchange::run(int expectLen, const QByteArray& header, bool drain) {
  header_ = header;
  expectLen_ = expectLen;
  if (!Comm1.PortOpen() && !Comm1.SetPortOpen(true)) return Fail(Comm1.ErrorText());
  comm_status = kWaiting;
  if (!SettleLine()) return true;
  Comm1.SetRThreshold(expectLen);
  // A late reply to an earlier request must not be taken for this one.
  if (drain) Comm1.Input();
  if (!Comm1.Output(Module1::frame_buf)) return Fail(Comm1.ErrorText());
  // The meter cannot answer before the request is through, nor the reply be
  // in before its last byte: at 300 baud a 41-byte reply alone takes 1.37 s.
  Timer1.setInterval(replyWaitMs_ + WireMs(Comm1.Settings(), Module1::frame_buf.size() + expectLen));
  Timer1.start();
  QEventLoop loop;
  loop_ = &loop;
  if (comm_status == kWaiting) loop.exec();
  loop_ = nullptr;
  // Left without a status (the application is quitting): nothing may come any more.
  if (comm_status == kWaiting) Timer1.stop();
  return true;
}

void CommExchange::Unsettle(qsizetype taken) {
  const qsizetype outstanding = expectLen_ - taken;
  if (outstanding <= 0) return;
  UnsettledLines()[plat::serial::DeviceForPort(Comm1.CommPort())] = {
      Clock::now(), std::chrono::milliseconds(Timer1.interval()), outstanding};
}

bool CommExchange::SettleLine() {
  const std::string device = plat::serial::DeviceForPort(Comm1.CommPort());
  const auto found = UnsettledLines().find(device);
  if (found == UnsettledLines().end()) return true;
  const Unsettled line = found->second;
  const auto until = line.timedOut + line.wait;
  // A line that never falls quiet must not hold the bench for ever.
  const auto giveUp = until + line.wait;
  // Quiet: two bytes' time and two looks without a byte.
  const auto quietSpan = std::chrono::milliseconds(WireMs(Comm1.Settings(), 2) + 20);
  // What comes now is nobody's reply: no receive event may take it for one.
  Comm1.SetRThreshold(0);
  qsizetype passed = 0;
  Clock::time_point lastByte{};
  for (;;) {
    const qsizetype n = Comm1.Input().size();
    const auto now = Clock::now();
    if (n > 0) {
      passed += n;
      lastByte = now;
    }
    const bool quiet = now - lastByte >= quietSpan;
    if ((quiet && (passed >= line.outstanding || now >= until)) || now >= giveUp) break;
    if (!Module1::delay(kSettleStepSeconds)) return false;
  }
  UnsettledLines().erase(device);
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
    Unsettle(0);
  } else {
    comm_status = kBad;
    Module1::rx_data = Comm1.Input();
    Timer1.stop();
    Note("错误响应!");
    Unsettle(Module1::rx_data.size());
  }
  End();
}
