/*
 * Runs window-style timers and messages on top of Qt. Each MsgWindow owns a Sink QObject. Qt
 * timers started on the sink come back through Sink::timerEvent to DeliverQtTimer, which finds the
 * program's id and dispatches kWmTimer to OnTimer. Posted messages are queued with the sink as
 * context, while sent messages call Dispatch at once. Hwnd holds a QPointer to the sink, so
 * handles turn null when the window is destroyed. One static slot holds the main window's handle.
 */
#include "msgwindow.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace plat::win {

namespace detail {
void Sink::timerEvent(QTimerEvent* e) { owner_->DeliverQtTimer(e->timerId()); }
}  // namespace detail

namespace {

Hwnd& MainSlot() {
  static Hwnd h;
  return h;
}

}  // namespace

MsgWindow::MsgWindow() : sink_(new detail::Sink(this)) {}

// Deleting the sink also ends its Qt timers and any calls still queued for it.
MsgWindow::~MsgWindow() { delete sink_; }

void MsgWindow::SetTimer(int id, int ms) {
  // Killing the old timer first means reusing an id restarts it instead of leaving a second Qt
  // timer firing. Negative intervals become 0.
  KillTimer(id);
  timers_[id] = sink_->startTimer(ms < 0 ? 0 : ms, Qt::PreciseTimer);
}

void MsgWindow::KillTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  sink_->killTimer(it->second);
  timers_.erase(it);
}

void MsgWindow::KillAllTimers() {
  for (const auto& [id, q] : timers_) sink_->killTimer(q);
  timers_.clear();
}

// This is a linear search by Qt id. A Qt id with no entry, such as a timer killed after its event
// was queued, is ignored.
void MsgWindow::DeliverQtTimer(int qtId) {
  for (const auto& [id, q] : timers_) {
    if (q == qtId) {
      Dispatch(kWmTimer, static_cast<std::uintptr_t>(id), 0);
      return;
    }
  }
}

std::intptr_t MsgWindow::Dispatch(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case kWmTimer:
      OnTimer(static_cast<int>(wParam));
      return 0;
    case kWmCommand:
      // Handled commands answer 0, unhandled ones 1.
      return OnCommandMessage(wParam, lParam) ? 0 : 1;
    default:
      return OnMessage(msg, wParam, lParam);
  }
}

std::intptr_t MsgWindow::OnMessage(unsigned, std::uintptr_t, std::intptr_t) { return 0; }

void PostMessage(const Hwnd& w, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  detail::Sink* sink = w.sink();
  if (!sink) return;
  // The sink is the context: if the window dies before the queue gets here,
  // Qt drops the call.
  QMetaObject::invokeMethod(
      sink, [sink, msg, wParam, lParam] { sink->owner()->Dispatch(msg, wParam, lParam); }, Qt::QueuedConnection);
}

// This runs inside the caller's own call, before SendMessage returns.
std::intptr_t SendMessage(const Hwnd& w, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  MsgWindow* target = w.get();
  return target ? target->Dispatch(msg, wParam, lParam) : 0;
}

void SetMainWindow(const Hwnd& w) { MainSlot() = w; }
Hwnd MainWindow() { return MainSlot(); }

}  // namespace plat::win
