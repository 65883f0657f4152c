#pragma once
// Turns SIGTERM, SIGHUP and SIGINT (a system shutdown, a logout, a kill,
// Ctrl-C) into a call on the GUI thread, where the run can end as it ends on
// Exit. The handler itself only writes a byte into a socket pair; a notifier
// on the GUI thread reads it.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace lifecycle {

class StopSignals : public QObject {
 public:
  // Catches the signals from now on; one that comes before Listen waits for
  // it. Signals ignored when the program started (nohup) stay ignored. Only
  // one instance at a time catches anything; when the signals cannot be
  // caught, they end the process as they always would.
  StopSignals();
  // Gives the signals their earlier actions back.
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Runs `onStop` on the first stop request. After it the signals have their
  // earlier actions again, so that a second one ends a run that is stuck.
  void Listen(std::function<void()> onStop);

 private:
  void OnReadable();
  void Release();

  QSocketNotifier* m_notifier = nullptr;
  std::function<void()> m_onStop;
};

}  // namespace lifecycle
