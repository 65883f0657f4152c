#pragma once
// Acting on a modal dialog from inside its own event loop, the way an
// operator would once it is on the screen.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace printtest {

// Runs act once on the first visible top-level T. A dialog that never shows
// fails the test, and whatever modal dialog is up is closed so the test ends.
template <class T>
void WhenShown(std::function<void(T&)> act, int timeoutMs = 60000) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, act, timeoutMs] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) {
        timer->stop();
        timer->deleteLater();
        act(*t);
        return;
      }
    }
    if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the expected dialog was never shown";
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    }
  });
  timer->start(10);
}

// Fails the test when a T shows up while the returned guard lives.
template <class T>
class NeverShown {
 public:
  NeverShown() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) {
          ADD_FAILURE() << "a dialog appeared that must not";
          t->close();
        }
      }
    });
    timer_.start(10);
  }

 private:
  QTimer timer_;
};

}  // namespace printtest
