#pragma once
// What the settings pages of the additive-sum families accept from their
// fields before anything is written to a meter.

#include <QString>

#include <cstdint>
#include <optional>

namespace suminput {

// A ratio as typed: the whole text a finite number above 0 that a float
// holds; nothing otherwise.
std::optional<float> ParseRatio(const QString& text);

// A count as typed (hours, minutes): the whole text, blanks around it aside,
// decimal digits only; nothing otherwise, and nothing beyond 32 bits.
std::optional<std::uint32_t> ParseCount(const QString& text);

}  // namespace suminput
