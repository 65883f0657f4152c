#pragma once
// A label whose text moves: timer 1 steps it across the control in one of
// four directions and brings it back in at the opposite edge once it has
// left; timer 2 makes the text the current time. Line feeds make several
// lines; a single line can be centred either way.

#include "platform/window/msgwindow.h"

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTime>
#include <QWidget>

#include <functional>

class CScrollStatic : public QWidget, public plat::win::MsgWindow {
 public:
  enum Direction { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };
  static constexpr int IDT_SCROLL = 1;
  static constexpr int IDT_CLOCK = 2;

  explicit CScrollStatic(QWidget* parent = nullptr);
  ~CScrollStatic() override;

  // A new text is measured again and drawn at once.
  void SetText(const QString& text);
  const QString& Text() const { return m_strText; }
  // The size of the text in the control's font.
  QSize TextSize();

  QColor m_crText{Qt::black};
  QColor m_crBack{Qt::white};
  int m_nDirection = kLeft;
  int m_nStep = 1;  // pixels per tick of timer 1
  QPoint m_ptPos;   // top left of the text
  bool m_bCenterH = false;
  bool m_bCenterV = false;
  // Draws over the parent's background instead of the background colour.
  bool m_bTransparent = false;
  // The time timer 2 shows; the local time unless replaced.
  std::function<QTime()> m_now;

 protected:
  void OnTimer(int id) override;
  void paintEvent(QPaintEvent*) override;

 private:
  QString m_strText;
  QSize m_sizeText;  // empty until measured
};
