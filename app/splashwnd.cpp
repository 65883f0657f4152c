/*
 * Shows a picture in a frameless splash window. The constructor loads it; Show sizes the window to
 * it, centres it on the primary screen and forces a paint before returning. paintEvent copies the
 * picture unscaled to the top-left corner.
 */
#include "app/splashwnd.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

CSplashWnd::CSplashWnd(const QString& picturePath)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), m_picture(picturePath) {
  // The picture covers every pixel, so Qt need not clear the background before painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
}

bool CSplashWnd::Show() {
  if (!IsLoaded()) return false;
  resize(m_picture.size());
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
  show();
  // Let the window system map it, then paint synchronously: the caller blocks
  // right after this returns.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return true;
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (IsLoaded()) p.drawImage(QPoint(0, 0), m_picture);
}
