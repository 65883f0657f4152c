/*
 * Tests MsgWindow through Recorder, a subclass that logs timer ids, command ids and private
 * messages. A posted timer notice is expected to run only when the event loop next runs, to be
 * dropped for a destroyed window, and to stay queued after KillTimer. Timers set with SetTimer
 * repeat until killed and restart their period when set again. SendCommand and SendMessage are
 * expected to dispatch at once and return the handler's result.
 */
#include "platform/window/msgwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using plat::win::MsgWindow;

struct Recorder : MsgWindow {
  std::vector<int> timers;
  std::vector<int> commands;
  std::vector<unsigned> messages;
  std::function<void(int)> onTimer;
  void OnTimer(int id) override {
    timers.push_back(id);
    if (onTimer) onTimer(id);
  }
  bool OnCommand(int id) override {
    commands.push_back(id);
    return true;
  }
  std::intptr_t OnMessage(unsigned msg, std::uintptr_t, std::intptr_t lp) override {
    messages.push_back(msg);
    // Returns lp + 1 so the test can see SendMessage hand back the handler's result: 41 comes back
    // as 42.
    return lp + 1;
  }
};

// Runs the event loop for ms milliseconds, spending at most 5 ms per round, so timers get a chance
// to fire.
void PumpFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(MsgWindow, PostedTimerArrivesAfterTheCurrentHandlerReturns) {
  Recorder w;
  plat::win::PostTimer(w.GetSafeHwnd(), 0);
  EXPECT_TRUE(w.timers.empty()) << "a posted notice must not be handled inside the poster";
  QCoreApplication::processEvents();
  EXPECT_EQ(w.timers, std::vector<int>{0});
}

TEST(MsgWindow, NoticeToADestroyedWindowIsDropped) {
  auto w = std::make_unique<Recorder>();
  auto h = w->GetSafeHwnd();
  plat::win::PostTimer(h, 0);
  w.reset();
  // h was copied before the window was destroyed, yet it is expected to test false afterwards.
  EXPECT_FALSE(h);
  QCoreApplication::processEvents();  // must not touch the dead window
  plat::win::PostTimer(h, 0);         // posting to a dead handle is harmless
  EXPECT_EQ(plat::win::SendCommand(h, 5), 0);
}

TEST(MsgWindow, KillTimerLeavesAQueuedNoticeInPlace) {
  Recorder w;
  w.SetTimer(1, 10000);
  plat::win::PostTimer(w.GetSafeHwnd(), 1);
  w.KillTimer(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.timers, std::vector<int>{1});
}

TEST(MsgWindow, TimersArePeriodicUntilKilledAndRestartWhenSetAgain) {
  Recorder w;
  w.onTimer = [&](int id) {
    // Timer 2 is killed from inside its third notice; at a 5 ms period the 200 ms pump would
    // otherwise deliver many more.
    if (id == 2 && w.timers.size() == 3) w.KillTimer(2);
  };
  w.SetTimer(2, 5);
  PumpFor(200);
  EXPECT_EQ(w.timers, (std::vector<int>{2, 2, 2}));
  EXPECT_FALSE(w.IsTimerSet(2));

  w.timers.clear();
  w.SetTimer(1, 400);
  PumpFor(200);
  // Setting the timer again at about 200 ms moves its first notice to about 600 ms, so there is
  // none by 400 ms and one by 800 ms.
  w.SetTimer(1, 400);  // restart: the first period starts again
  PumpFor(200);
  EXPECT_TRUE(w.timers.empty());
  PumpFor(400);
  EXPECT_FALSE(w.timers.empty());
}

TEST(MsgWindow, SendDispatchesCommandsAndPrivateMessagesAtOnce) {
  Recorder w;
  plat::win::SendCommand(w.GetSafeHwnd(), 1114);
  EXPECT_EQ(w.commands, std::vector<int>{1114});
  EXPECT_EQ(plat::win::SendMessage(w.GetSafeHwnd(), plat::win::kWmUser + 100, 0, 41), 42);
  EXPECT_EQ(w.messages, std::vector<unsigned>{plat::win::kWmUser + 100});
}

// A control's notice carries its code in the high word and its handle in
// lParam; a window that reads only ids still gets the id.
TEST(MsgWindow, CommandFromAControlKeepsItsCodeAndHandle) {
  struct Full : Recorder {
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> full;
    bool OnCommandMessage(std::uintptr_t wp, std::intptr_t lp) override {
      full.emplace_back(wp, lp);
      return Recorder::OnCommandMessage(wp, lp);
    }
  } w;
  // The code 3969 sits in the high word and the id 1001 in the low word: 3969 x 65536 + 1001 =
  // 260113385.
  const std::uintptr_t wp = (std::uintptr_t{3969} << 16) | 1001;
  // SendMessage is expected to return 0 here even though the Recorder's OnCommand returns true.
  EXPECT_EQ(plat::win::SendMessage(w.GetSafeHwnd(), plat::win::kWmCommand, wp, 0x4001), 0);
  ASSERT_EQ(w.full.size(), 1u);
  EXPECT_EQ(w.full[0].first, wp);
  EXPECT_EQ(w.full[0].second, 0x4001);
  EXPECT_EQ(w.commands, std::vector<int>{1001});
}

}  // namespace
