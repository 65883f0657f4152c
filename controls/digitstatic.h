#pragma once
// A segment-digit display: its text drawn as lit and dim segments, from the
// glyph bitmaps of the resources (137 the fourteen-segment cell, 138 the
// point, 135 the colon). The cells are stretched to the height of the control
// and share its width in proportion to their own widths.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <map>

class CDigitStatic : public QWidget {
 public:
  static constexpr int IDB_SEGMENTS = 137;
  static constexpr int IDB_POINT = 138;
  static constexpr int IDB_COLON = 135;
  // Cell indexes: 0 for a character the display lacks (a dark cell).
  static constexpr int kPoint = 40;
  static constexpr int kColon = 41;
  static constexpr int kCellCount = 42;

  explicit CDigitStatic(QWidget* parent = nullptr);

  // 1..10 for "0".."9", 11..36 for "A".."Z", 37 "*", 38 "+", 39 "-", 40 ".",
  // 41 ":", 0 for anything else.
  static int IndexOf(QChar c);

  void SetText(const QString& text);
  const QString& Text() const { return m_strText; }
  void SetColors(QColor on, QColor off, QColor background);

  // A character's cell at the bitmap's own size in the current colours; null
  // when the resources lack its bitmap.
  QImage Cell(int index);
  // Width of each cell in bitmap pixels (height: m_nCellHeight).
  int CellWidth(int index) const { return m_cellWidths[static_cast<std::size_t>(index)]; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void LoadGlyphs();

  QString m_strText;
  QColor m_crOn{255, 0, 0};
  QColor m_crOff{64, 0, 0};
  QColor m_crBack{Qt::black};
  std::array<int, kCellCount> m_cellWidths{};
  int m_nCellHeight = 0;
  // Per pixel of each bitmap: the segment it belongs to, -1 for background.
  struct Keyed {
    int width = 0;
    std::vector<signed char> segment;
  };
  Keyed m_segments, m_point, m_colon;
  std::map<int, QImage> m_cache;  // cells in the current colours
};
