/*
 * Paints the caption twice, centred. The light copy goes in the rectangle with its left edge moved
 * in by the shift, and the dark copy goes over it, one full shift to the left.
 */
#include "calbench/shadowtitle.h"

#include <QPainter>

ShadowTitle::ShadowTitle(const QString& text, const QColor& light, const QColor& dark, int shiftPixels, QWidget* parent)
    : QWidget(parent), text_(text), light_(light), dark_(dark), shift_(shiftPixels) {
  setAccessibleName(text);
}

void ShadowTitle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  const QRect r = rect().adjusted(shift_, 0, 0, 0);
  p.setPen(light_);
  p.drawText(r, Qt::AlignCenter, text_);
  p.setPen(dark_);
  p.drawText(r.translated(-shift_, 0), Qt::AlignCenter, text_);
}
