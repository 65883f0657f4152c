/*
 * Turns the text typed into a settings field into a ratio or a count, or into nothing when the
 * field must be refused.
 */
#include "pages/sum/suminput.h"

#include <cmath>
#include <limits>

namespace suminput {

std::optional<float> ParseRatio(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v) || v <= 0) return std::nullopt;
  const auto f = static_cast<float>(v);
  // The float check catches what the double check lets through: 1e300 becomes infinity as a float,
  // and 1e-50 becomes 0.
  if (!std::isfinite(f) || f <= 0) return std::nullopt;
  return f;
}

std::optional<std::uint32_t> ParseCount(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  std::uint64_t v = 0;
  for (QChar c : t) {
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
    // Checked after each digit, so v never passes 4294967295 * 10 + 9 and the 64-bit sum cannot
    // overflow; "4294967296" is refused at its last digit.
    if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

}  // namespace suminput
