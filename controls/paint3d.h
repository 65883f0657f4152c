#pragma once
// The classic raised and sunken edges the controls draw by hand.

#include <QColor>
#include <QPainter>
#include <QRect>

// One-pixel frame: topLeft along the top and left edges, bottomRight along the
// bottom and right edges (which own the corners they meet).
inline void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  if (r.width() <= 0 || r.height() <= 0) return;
  p.fillRect(r.left(), r.top(), r.width() - 1, 1, topLeft);
  p.fillRect(r.left(), r.top(), 1, r.height() - 1, topLeft);
  p.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
  p.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
}
