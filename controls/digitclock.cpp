/*
 * Shows the time on the digit display from its message-window timer. Start replaces any running
 * timer with the new id, OnTimer ignores other ids and writes the formatted text, and the
 * destructor stops the timer.
 */
#include "controls/digitclock.h"

#include <QApplication>

CDigitClock::CDigitClock(QWidget* parent) : CDigitStatic(parent) {}

CDigitClock::~CDigitClock() { Stop(); }

void CDigitClock::Start(int id, int intervalMs) {
  Stop();
  m_nTimerId = id;
  SetTimer(id, intervalMs);
}

void CDigitClock::Stop() {
  if (IsTimerSet(m_nTimerId)) KillTimer(m_nTimerId);
}

void CDigitClock::OnTimer(int id) {
  if (id != m_nTimerId) return;
  ++m_nCount;
  const QTime t = m_now();
  QString text;
  // With blinking, odd tick counts (1, 3, ...) show only the colons and even counts show the time.
  if (m_bBlink && m_nCount % 2 == 1)
    text = m_bHoursMinutes ? QStringLiteral("  :  ") : QStringLiteral("  :  :  ");
  else if (m_bHoursMinutes)
    text = QString::asprintf("%02d:%02d:", t.hour(), t.minute());
  else
    text = QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
  SetText(text);
  QApplication::beep();
}
