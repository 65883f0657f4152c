/*
 * Paints the parts of a sheet cell with a QPainter: aligned text, bevelled buttons with a picture
 * and caption, stored pictures and border lines. The pixel argument is the length of one device
 * pixel in painter units, so padding, bevels and gaps stay a set number of device pixels at any
 * scale. ResolveFont builds the QFont that the text and button painters receive, and CellTextWidth
 * measures text with the same padding PaintCellText leaves.
 */
#include "platform/sheetview/cellpaint.h"

#include "platform/sheetview/buttonpictures.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace plat::sheetview {

using plat::sheet::Align;
using plat::sheet::ButtonType;
using plat::sheet::Look;
using plat::sheet::PictureType;

namespace {
// Bevel depth in device pixels is capped here, although files may give a shadow of up to 100.
constexpr int kMaxShadow = 8;
// Device pixels between a button's picture and its text.
constexpr double kPictureGap = 3;
}  // namespace

QFont ResolveFont(const plat::sheet::Font& f, double unitsPerPoint, int deviceDpi) {
  QFont font(f.face.isEmpty() ? QString::fromLatin1(plat::sheet::kDefaultFontFace) : f.face);
  double points = f.points > 0 ? f.points : plat::sheet::kDefaultFontPoints;
  // Qt sizes a font by the device's resolution and then applies the
  // painter's transform; this undoes the first so only the transform counts.
  font.setPointSizeF(std::max(0.5, points * unitsPerPoint * 72.0 / std::max(1, deviceDpi)));
  // Sheet weights run from 1 to 1000 but are clamped into QFont's 100 to 900 range.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 100, 900)));
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  return font;
}

void PaintCellText(QPainter& p, const QRectF& r, const QString& text, const Look& look, const QFont& font,
                   double pixel) {
  // The cell itself is the only room the text may paint into.
  PaintCellText(p, r, r, text, look, font, pixel);
}

void PaintCellText(QPainter& p, const QRectF& r, const QRectF& room, const QString& text, const Look& look,
                   const QFont& font, double pixel) {
  if (text.isEmpty()) return;
  int h = Qt::AlignLeft;
  if (look.align == Align::kCenter) h = Qt::AlignHCenter;
  if (look.align == Align::kRight) h = Qt::AlignRight;
  // Padding is taken off both sides of the cell, not off room.
  QRectF inner = r.adjusted(kTextPadding * pixel, 0, -kTextPadding * pixel, 0);
  p.save();
  // The text is laid out against its own cell and only then cut, so a text
  // that runs on keeps the place its alignment gives it.
  p.setClipRect(room, Qt::IntersectClip);
  p.setFont(font);
  p.setPen(look.text.isValid() ? look.text : QColor(Qt::black));
  p.drawText(inner, h | Qt::AlignVCenter | Qt::TextDontClip, text);
  p.restore();
}

double CellTextWidth(const QPainter& p, const QString& text, const QFont& font, double pixel) {
  if (text.isEmpty()) return 0;
  // Adds both paddings, so the width matches the box PaintCellText lays text out in.
  return QFontMetricsF(font, p.device()).horizontalAdvance(text) + 2 * kTextPadding * pixel;
}

void PaintButton(QPainter& p, const QRectF& r, const ButtonType& b, const QFont& font, bool pressed, double pixel) {
  const QColor face = b.face.isValid() ? b.face : kButtonFace;
  const QColor light = face.lighter(140);
  const QColor dark = face.darker(170);
  p.save();
  p.setClipRect(r, Qt::IntersectClip);
  p.fillRect(r, face);

  // The raised edge, one pixel line per step of shadow; pressed turns it in.
  const int depth = std::clamp(b.shadow, 0, kMaxShadow);
  p.setPen(Qt::NoPen);
  // Each step draws a one-pixel band on the top and left in one shade and on the bottom and right
  // in the other, moving one pixel inward; pressing swaps the shades.
  for (int i = 0; i < depth; ++i) {
    QRectF e = r.adjusted(i * pixel, i * pixel, -i * pixel, -i * pixel);
    p.setBrush(pressed ? dark : light);
    p.drawRect(QRectF(e.left(), e.top(), e.width(), pixel));
    p.drawRect(QRectF(e.left(), e.top(), pixel, e.height()));
    p.setBrush(pressed ? light : dark);
    p.drawRect(QRectF(e.left(), e.bottom() - pixel, e.width(), pixel));
    p.drawRect(QRectF(e.right() - pixel, e.top(), pixel, e.height()));
  }

  // The content sits one pixel inside the bevel: a shadow of 2 insets it 3 pixels on every side.
  QRectF content = r.adjusted((depth + 1) * pixel, (depth + 1) * pixel, -(depth + 1) * pixel, -(depth + 1) * pixel);
  if (pressed) content.translate(pixel, pixel);

  // A pressed button with no pressed picture named shows its normal picture.
  QPixmap pic = ButtonPicture(pressed && !b.pressedPicture.isEmpty() ? b.pressedPicture : b.picture);
  QSizeF picSize;
  if (!pic.isNull()) {
    picSize = pic.deviceIndependentSize() * pixel;
    // Only shrinks, keeping the aspect ratio, to fit the content height; a content height of zero
    // leaves the picture unscaled.
    if (picSize.height() > content.height() && content.height() > 0)
      picSize.scale(picSize.width(), content.height(), Qt::KeepAspectRatio);
  }
  p.setFont(font);
  QFontMetricsF fm(font, p.device());
  QRectF textBox = fm.boundingRect(QRectF(0, 0, content.width(), content.height()), Qt::AlignCenter, b.text);
  double textW = b.text.isEmpty() ? 0 : textBox.width();
  double gap = (!pic.isNull() && textW > 0) ? kPictureGap * pixel : 0;
  double total = textW + gap + picSize.width();
  // Text, gap and picture are centred as one group: text 40, gap 3 and picture 16 make 59, so the
  // group starts 29.5 left of centre.
  double x = content.center().x() - total / 2;

  // kButtonTextLeft puts the text before the picture; any other layout puts the picture first.
  double textX = b.layout == plat::sheet::kButtonTextLeft ? x : x + picSize.width() + gap;
  double picX = b.layout == plat::sheet::kButtonTextLeft ? x + textW + gap : x;
  if (!pic.isNull()) {
    QRectF target(QPointF(picX, content.center().y() - picSize.height() / 2), picSize);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, pic, QRectF(pic.rect()));
  }
  if (textW > 0) {
    p.setPen(b.textColour.isValid() ? b.textColour : QColor(Qt::black));
    p.drawText(QRectF(textX, content.top(), textW + pixel, content.height()), Qt::AlignCenter, b.text);
  }
  p.restore();
}

void PaintPicture(QPainter& p, const QRectF& r, const PictureType& picture) {
  // Nothing is drawn for a null image or an empty rectangle.
  if (picture.image.isNull() || r.isEmpty()) return;
  QRectF target = r;
  // Other styles stretch the image over the whole rectangle; this one fits it inside and centres
  // it.
  if (picture.style == plat::sheet::kPictureKeepAspect) {
    QSizeF s = QSizeF(picture.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
    target = QRectF(QPointF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2), s);
  }
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, picture.image);
  p.restore();
}

void PaintBorders(QPainter& p, const QRectF& r, std::uint8_t borders, double width) {
  // Each set bit draws its side along the rectangle's own edge, in black with a pen of the given
  // width.
  if (!borders) return;
  p.save();
  p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap));
  if (borders & plat::sheet::kBorderLeft) p.drawLine(r.topLeft(), r.bottomLeft());
  if (borders & plat::sheet::kBorderTop) p.drawLine(r.topLeft(), r.topRight());
  if (borders & plat::sheet::kBorderRight) p.drawLine(r.topRight(), r.bottomRight());
  if (borders & plat::sheet::kBorderBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
  p.restore();
}

}  // namespace plat::sheetview
