#include "controls/statusled.h"

#include "controls/statusaccessible.h"
#include "platform/resources/resources.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kLedBitmap = 140;
constexpr QRgb kTransparent = 0xFFFF00FF;  // magenta

}  // namespace

CStatusLed::CStatusLed(QWidget* parent) : QWidget(parent) {
  InstallStatusAccessibility();
  // No background of its own: the status bar shows through around the light.
  if (auto image = plat::res::LoadBitmap(kLedBitmap, plat::res::BuiltinModule())) {
    QImage rgb = image->convertToFormat(QImage::Format_RGB32);
    m_bitmap = QPixmap::fromImage(rgb);
    m_bitmap.setMask(QBitmap::fromImage(rgb.createMaskFromColor(kTransparent, Qt::MaskInColor)));
  }
}

void CStatusLed::SetState(int row, int col, int rowOffset) {
  m_nRow = row;
  m_nCol = col;
  m_nRowOffset = rowOffset;
  repaint();
  NotifyLedChanged(this);
}

void CStatusLed::Draw(QPainter& p, int row, int col, int rowOffset) {
  if (m_bitmap.isNull()) return;
  QPoint at(0, 0);
  // Only a window with room for the whole cell centres it; a smaller one
  // shows the cell from its top-left corner.
  if (width() > 15 && height() > 15) at = QPoint((width() - kCell) / 2, (height() - kCell) / 2);
  p.drawPixmap(at, m_bitmap, QRect(col * kCell, row + rowOffset, kCell, kCell));
}

void CStatusLed::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Draw(p, m_nRow, m_nCol, m_nRowOffset);
}

void CStatusLed::mousePressEvent(QMouseEvent* e) { m_bPressed = e->button() == Qt::LeftButton; }

void CStatusLed::mouseReleaseEvent(QMouseEvent* e) {
  const bool click = m_bPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  m_bPressed = false;
  if (click) emit clicked();
}
