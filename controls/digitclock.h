#pragma once
// A clock on the segment-digit display: on every tick of its timer it shows
// the local time, optionally hours and minutes only, and with blinking on
// every other tick shows only the colons. Each tick beeps.

#include "controls/digitstatic.h"
#include "platform/window/msgwindow.h"

#include <QTime>

#include <functional>

class CDigitClock : public CDigitStatic, public plat::win::MsgWindow {
 public:
  explicit CDigitClock(QWidget* parent = nullptr);
  ~CDigitClock() override;

  // Starts the ticks under timer id `id`.
  void Start(int id, int intervalMs = 1000);
  void Stop();

  bool m_bHoursMinutes = false;
  bool m_bBlink = false;
  int m_nTimerId = 0;
  int m_nCount = 0;
  // The time shown; the local time unless replaced.
  std::function<QTime()> m_now = [] { return QTime::currentTime(); };

 protected:
  void OnTimer(int id) override;
};
