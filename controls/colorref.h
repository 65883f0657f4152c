#pragma once
// Colours as the pages give them: 0x00BBGGRR, red in the low byte.

#include <QColor>

#include <cstdint>

using COLORREF = std::uint32_t;

inline QColor ColorOf(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline COLORREF ColorRefOf(const QColor& c) {
  return static_cast<COLORREF>(c.red()) | (static_cast<COLORREF>(c.green()) << 8) |
         (static_cast<COLORREF>(c.blue()) << 16);
}
