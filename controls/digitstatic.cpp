#include "controls/digitstatic.h"

#include "platform/resources/resources.h"

#include <QPainter>

namespace {

// The segments each cell lights, bit k for segment k: 0 top, 1 upper right,
// 2 lower right, 3 bottom, 4 lower left, 5 upper left, 6 middle left,
// 7 middle right, 8 upper-left diagonal, 9 upper centre, 10 upper-right
// diagonal, 11 lower-left diagonal, 12 lower centre, 13 lower-right diagonal.
enum : unsigned {
  A = 1u << 0,
  B = 1u << 1,
  C = 1u << 2,
  D = 1u << 3,
  E = 1u << 4,
  F = 1u << 5,
  G1 = 1u << 6,
  G2 = 1u << 7,
  H = 1u << 8,
  I = 1u << 9,
  J = 1u << 10,
  K = 1u << 11,
  L = 1u << 12,
  M = 1u << 13,
};

constexpr unsigned kMasks[CDigitStatic::kPoint] = {
    0,                                // blank
    A | B | C | D | E | F | J | K,    // 0
    B | C,                            // 1
    A | B | G1 | G2 | E | D,          // 2
    A | B | G2 | C | D,               // 3
    F | G1 | G2 | B | C,              // 4
    A | F | G1 | G2 | C | D,          // 5
    A | F | E | D | C | G1 | G2,      // 6
    A | B | C,                        // 7
    A | B | C | D | E | F | G1 | G2,  // 8
    A | B | C | D | F | G1 | G2,      // 9
    A | B | C | E | F | G1 | G2,      // A
    A | B | C | D | G2 | I | L,       // B
    A | D | E | F,                    // C
    A | B | C | D | I | L,            // D
    A | D | E | F | G1,               // E
    A | E | F | G1,                   // F
    A | C | D | E | F | G2,           // G
    B | C | E | F | G1 | G2,          // H
    A | D | I | L,                    // I
    B | C | D | E,                    // J
    E | F | G1 | J | M,               // K
    D | E | F,                        // L
    B | C | E | F | H | J,            // M
    B | C | E | F | H | M,            // N
    A | B | C | D | E | F,            // O
    A | B | E | F | G1 | G2,          // P
    A | B | C | D | E | F | M,        // Q
    A | B | E | F | G1 | G2 | M,      // R
    A | C | D | F | G1 | G2,          // S
    A | I | L,                        // T
    B | C | D | E | F,                // U
    E | F | K | J,                    // V
    B | C | E | F | K | M,            // W
    H | J | K | M,                    // X
    H | J | L,                        // Y
    A | D | J | K,                    // Z
    G1 | G2 | H | I | J | K | L | M,  // *
    G1 | G2 | I | L,                  // +
    G1 | G2,                          // -
};

constexpr int kSegmentCount = 14;

// The bitmaps mark segment k with red 255, green 16 * k, blue 0; anything
// else is background.
int SegmentOf(QRgb px) {
  if (qRed(px) != 255 || qBlue(px) != 0 || qGreen(px) % 16 != 0) return -1;
  const int k = qGreen(px) / 16;
  return k < kSegmentCount ? k : -1;
}

}  // namespace

CDigitStatic::CDigitStatic(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted; nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  LoadGlyphs();
}

int CDigitStatic::IndexOf(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return 1 + (u - u'0');
  if (u >= u'A' && u <= u'Z') return 11 + (u - u'A');
  switch (u) {
    case u'*':
      return 37;
    case u'+':
      return 38;
    case u'-':
      return 39;
    case u'.':
      return kPoint;
    case u':':
      return kColon;
    default:
      return 0;
  }
}

void CDigitStatic::LoadGlyphs() {
  auto load = [this](int id, Keyed& into) {
    const std::optional<QImage> bitmap = plat::res::LoadBitmap(id);
    if (!bitmap || bitmap->isNull()) return;
    const QImage img = bitmap->convertToFormat(QImage::Format_RGB32);
    into.width = img.width();
    into.segment.resize(static_cast<std::size_t>(img.width()) * static_cast<std::size_t>(img.height()));
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        into.segment[static_cast<std::size_t>(y * img.width() + x)] =
            static_cast<signed char>(SegmentOf(img.pixel(x, y)));
    m_nCellHeight = img.height();
  };
  load(IDB_SEGMENTS, m_segments);
  load(IDB_POINT, m_point);
  load(IDB_COLON, m_colon);
  for (int i = 0; i < kCellCount; ++i)
    m_cellWidths[static_cast<std::size_t>(i)] = i == kPoint   ? m_point.width
                                                : i == kColon ? m_colon.width
                                                              : m_segments.width;
}

void CDigitStatic::SetText(const QString& text) {
  if (text == m_strText) return;
  m_strText = text;
  update();
}

void CDigitStatic::SetColors(QColor on, QColor off, QColor background) {
  m_crOn = on;
  m_crOff = off;
  m_crBack = background;
  m_cache.clear();
  update();
}

QImage CDigitStatic::Cell(int index) {
  if (index < 0 || index >= kCellCount) index = 0;
  if (auto it = m_cache.find(index); it != m_cache.end()) return it->second;
  const Keyed& keyed = index == kPoint ? m_point : index == kColon ? m_colon : m_segments;
  if (keyed.width == 0) return {};
  // The point and the colon are lit whenever they are shown.
  const unsigned mask = index >= kPoint ? ~0u : kMasks[index];
  QImage cell(keyed.width, m_nCellHeight, QImage::Format_RGB32);
  for (int y = 0; y < cell.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
    for (int x = 0; x < cell.width(); ++x) {
      const int k = keyed.segment[static_cast<std::size_t>(y * keyed.width + x)];
      line[x] = (k < 0 ? m_crBack : (mask >> k) & 1u ? m_crOn : m_crOff).rgb();
    }
  }
  m_cache[index] = cell;
  return cell;
}

void CDigitStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), m_crBack);
  int total = 0;
  for (QChar c : m_strText) total += CellWidth(IndexOf(c));
  if (total == 0 || m_nCellHeight == 0) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  int units = 0;
  for (QChar c : m_strText) {
    const int index = IndexOf(c);
    // Edges from the running sum, so rounding never leaves a gap at the end.
    const int x0 = width() * units / total;
    units += CellWidth(index);
    const int x1 = width() * units / total;
    p.drawImage(QRect(x0, 0, x1 - x0, height()), Cell(index));
  }
}
