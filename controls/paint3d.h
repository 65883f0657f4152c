#pragma once
// The classic raised and sunken edges the controls draw by hand, and the
// rectangles they are laid out in.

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

// A rectangle from its edges the way the layouts count them: right and bottom
// lie just outside it.
inline QRect RectFromEdges(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}
