#pragma once
// Cell drawing shared by the grid on screen and the pages on paper, so a
// printout looks like the grid. Painter units differ: pixels on screen,
// points on paper; `pixel` is one screen pixel in the painter's units.

#include "platform/sheet/sheet.h"

#include <QFont>
#include <QRectF>

class QPainter;

namespace plat::sheetview {

// Face used for buttons when the cell gives none.
inline const QColor kButtonFace{0xC0, 0xC0, 0xC0};
// The light lines between cells, on screen and on paper.
inline const QColor kGridColour{0xC0, 0xC0, 0xC0};
// Room left and right of a cell's text, in screen pixels.
inline constexpr double kTextPadding = 2;

// The model's font for a painter whose units are `unitsPerPoint` per point
// on a device of `deviceDpi` (logical, before the painter's transform).
QFont ResolveFont(const plat::sheet::Font& font, double unitsPerPoint, int deviceDpi);

// The text in its cell r as the cell's alignment places it. A text wider
// than its cell is cut at `room`, which is the cell itself unless the text
// may run on into empty cells beside it; the room holds r.
void PaintCellText(QPainter& p, const QRectF& r, const QString& text, const plat::sheet::Look& look, const QFont& font,
                   double pixel);
void PaintCellText(QPainter& p, const QRectF& r, const QRectF& room, const QString& text, const plat::sheet::Look& look,
                   const QFont& font, double pixel);
// The width a cell needs to show text whole, padding included.
double CellTextWidth(const QPainter& p, const QString& text, const QFont& font, double pixel);
void PaintButton(QPainter& p, const QRectF& r, const plat::sheet::ButtonType& button, const QFont& font, bool pressed,
                 double pixel);
void PaintPicture(QPainter& p, const QRectF& r, const plat::sheet::PictureType& picture);
void PaintBorders(QPainter& p, const QRectF& r, std::uint8_t borders, double width);

}  // namespace plat::sheetview
