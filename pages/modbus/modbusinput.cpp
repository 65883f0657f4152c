/*
 * Turns a settings field's text into a value the meter can take, or into nothing: a finite float,
 * a whole number within given bounds, or the old protocol's four-byte scaled number. Each parser
 * trims surrounding blanks first and rejects text that is only partly numeric through Qt's ok
 * flag.
 */
#include "pages/modbus/modbusinput.h"

#include <algorithm>
#include <cmath>

namespace modbusinput {

namespace {

constexpr int kMaxDecimals = 3;

}  // namespace

std::optional<float> ParseFloat(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  const auto f = static_cast<float>(v);
  // A double can be finite and still too large for a float: 1e300 passes the first check but
  // becomes infinity after the cast.
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

std::optional<int> ParseWhole(const QString& text, int lo, int hi) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<std::array<std::uint8_t, 4>> ParseScaled(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v) || v < 0) return std::nullopt;
  // The digits as typed decide the scale, so "220.50" is sent in hundredths.
  const qsizetype point = t.indexOf(u'.');
  int decimals = 0;
  if (point >= 0) {
    for (qsizetype i = point + 1; i < t.size() && t[i].isDigit(); ++i) ++decimals;
  }
  decimals = std::min(decimals, kMaxDecimals);
  // The text's own digits, not the double's, so 0.125 stays 125 and never 124.
  QString digits = point >= 0 ? t.left(point) + t.mid(point + 1, decimals) : t;
  if (digits.startsWith(u'+')) digits.remove(0, 1);
  if (digits.isEmpty()) digits = QStringLiteral("0");
  bool whole = false;
  const qlonglong scaled = digits.toLongLong(&whole);
  // Example: "220.50" gives decimals 2 and digits "22050", which goes out as 0x00, 1, 0x56, 0x22.
  // "70000" fails the two-byte bound.
  if (!whole || scaled < 0 || scaled > 0xFFFF) return std::nullopt;
  return std::array<std::uint8_t, 4>{0x00, static_cast<std::uint8_t>(kMaxDecimals - decimals),
                                     static_cast<std::uint8_t>(scaled >> 8), static_cast<std::uint8_t>(scaled & 0xFF)};
}

}  // namespace modbusinput
