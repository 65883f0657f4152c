#pragma once
// What the panel meters' settings pages accept from their fields before
// anything is written: a float the meter can hold, a whole number in a range,
// and the old protocol's scaled number.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace modbusinput {

// The whole text a finite number that a float holds; atof would take "abc"
// as 0 and write it.
std::optional<float> ParseFloat(const QString& text);
// The whole text a whole number from lo to hi.
std::optional<int> ParseWhole(const QString& text, int lo, int hi);
// The old protocol's scaled number: d digits after the point (at most 3; any
// beyond are cut off) and the value times 10^d, truncated; it goes out as
// 0x00, 3 - d, and the value's two bytes. Nothing when the text is no number
// or the value does not fit in those two bytes (negative, or above 65535).
std::optional<std::array<std::uint8_t, 4>> ParseScaled(const QString& text);

}  // namespace modbusinput
