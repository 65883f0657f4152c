#pragma once
// What the harmonic and waveform pages share: the 16-bit words of their
// sample replies, the look of their waveform charts and the texts of the
// harmonics their meters compute.

#include "controls/colorref.h"

#include <QString>

#include <cstdint>
#include <span>

class CCurveChart;

namespace sumwave {

// The reply's byte pair at `at` of g_appState.m_rxBuf, most significant byte
// first: as a signed sample, or as an unsigned count.
std::int16_t SampleAt(int at);
std::uint16_t WordAt(int at);
// Consecutive samples from `at` on, one per pair of bytes.
void ReadSamples(int at, std::span<std::int32_t> out);

// A waveform chart as the pages draw it: one line of width 2 in the colour,
// 10 Y divisions, an X label every xStep points, a blank title (which
// repaints the chart).
void StyleWave(CCurveChart& chart, COLORREF color, int xStep);
// A waveform chart made in the place of a template control: no Y labels,
// the background, and `points` zero points that the replies overwrite.
void MakeWave(CCurveChart& chart, COLORREF background, int points);
// The samples as points 0, 1, ... of series 0.
void Plot(CCurveChart& chart, std::span<const std::int32_t> samples);

// "03: 12.3": harmonic k (two digits) and the value in five characters with
// the decimals given.
QString HarmonicText(int k, float value, int decimals);

}  // namespace sumwave
