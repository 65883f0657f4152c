#pragma once
// The picture shown for a moment while meterhost starts.

#include <QImage>
#include <QWidget>

class CSplashWnd : public QWidget {
 public:
  // Loads the picture; a missing or unreadable file leaves it unloaded.
  explicit CSplashWnd(const QString& picturePath);

  // Opens the window centred on the screen and paints it at once, so it is
  // on screen before the caller pauses. False, with no window, when there is
  // no picture.
  bool Show();
  bool IsLoaded() const { return !m_picture.isNull(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage m_picture;
};
