#pragma once
// The model's units and the paper's. Column widths are counted in average
// characters of the default font and row heights in points; both turn into
// points at one fixed reference, never at a screen's or a printer's
// resolution, so a sheet breaks into the same pages on every machine.

namespace plat::sheetview {

// The default font's average character at the 96 dpi reference: 7 pixels.
inline constexpr double kPointsPerCharacter = 5.25;
inline constexpr double kPointsPerInch = 72.0;

inline double ColumnPoints(double characters) { return characters * kPointsPerCharacter; }

// Points to pixels of a device with the given logical resolution.
inline double PointsToPixels(double points, double dpi) { return points * dpi / kPointsPerInch; }

}  // namespace plat::sheetview
