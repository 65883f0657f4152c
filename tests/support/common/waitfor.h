#pragma once
// Runs the event loop until a condition holds, for tests that wait on the
// serial line, the bus or a posted notice.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace testsupport {

// False when the time-out passed first.
inline bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 60000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!cond()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

}  // namespace testsupport
