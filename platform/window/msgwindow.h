#pragma once
// The message core every window of the programs stands on: timers by id,
// posted and sent messages, and commands to another window. It keeps the
// programs' single-threaded, message-driven shape on top of Qt's event loop.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <map>

namespace plat::win {

// Message numbers the programs exchange. Private messages start at kWmUser.
inline constexpr unsigned kWmCommand = 0x0111;
inline constexpr unsigned kWmTimer = 0x0113;
inline constexpr unsigned kWmUser = 0x0400;

class MsgWindow;

namespace detail {
// The QObject that stands for a MsgWindow in the event loop. It dies with its
// window, which is what makes a queued message to a destroyed window vanish.
class Sink : public QObject {
  Q_OBJECT
 public:
  explicit Sink(MsgWindow* owner) : owner_(owner) {}
  MsgWindow* owner() const { return owner_; }

 protected:
  void timerEvent(QTimerEvent* e) override;

 private:
  MsgWindow* owner_;
};
}  // namespace detail

// A weak handle to a window: null once the window is gone.
class Hwnd {
 public:
  Hwnd() = default;
  explicit Hwnd(detail::Sink* s) : sink_(s) {}
  MsgWindow* get() const { return sink_ ? sink_->owner() : nullptr; }
  explicit operator bool() const { return !sink_.isNull(); }
  bool operator==(const Hwnd& o) const { return sink_.data() == o.sink_.data(); }
  detail::Sink* sink() const { return sink_.data(); }

 private:
  QPointer<detail::Sink> sink_;
};

// Mixed into every window class that takes timers or messages (pages, dialogs,
// the main frame). Not a QObject itself, so it combines with any widget base.
class MsgWindow {
 public:
  MsgWindow();
  virtual ~MsgWindow();
  MsgWindow(const MsgWindow&) = delete;
  MsgWindow& operator=(const MsgWindow&) = delete;

  Hwnd GetSafeHwnd() const { return Hwnd(sink_); }

  // Periodic until KillTimer; setting an id that runs restarts it.
  void SetTimer(int id, int ms);
  void KillTimer(int id);
  // Stops every timer of this window, as destroying the window does.
  void KillAllTimers();
  bool IsTimerSet(int id) const { return timers_.count(id) != 0; }

  // Dispatches one message the way the window procedure would.
  std::intptr_t Dispatch(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

 protected:
  virtual void OnTimer(int id) { (void)id; }
  // Returns true when the command was handled.
  virtual bool OnCommand(int id) {
    (void)id;
    return false;
  }
  // A command as it came: the id in the low word of wParam, a control's
  // notification code in the high word, and lParam (a control's handle). The
  // default hands the id to OnCommand.
  virtual bool OnCommandMessage(std::uintptr_t wParam, std::intptr_t lParam) {
    (void)lParam;
    return OnCommand(static_cast<int>(wParam & 0xFFFF));
  }
  virtual std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  friend class detail::Sink;
  void DeliverQtTimer(int qtId);
  detail::Sink* sink_;
  std::map<int, int> timers_;  // our id -> Qt timer id
};

// Queued delivery after the current handler returns; dropped when the window
// no longer exists by then. KillTimer does not remove a notice already queued.
void PostMessage(const Hwnd& w, unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
// Immediate delivery; returns 0 when the window is gone.
std::intptr_t SendMessage(const Hwnd& w, unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

inline void PostTimer(const Hwnd& w, int id) { PostMessage(w, kWmTimer, static_cast<std::uintptr_t>(id), 0); }
inline std::intptr_t SendCommand(const Hwnd& w, int id) {
  return SendMessage(w, kWmCommand, static_cast<std::uintptr_t>(id), 0);
}

// The application's main window, the one pages address their commands to.
void SetMainWindow(const Hwnd& w);
Hwnd MainWindow();

}  // namespace plat::win
