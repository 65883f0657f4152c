/*
 * Reads big-endian 16-bit samples from the shared reply buffer and draws them as the line of
 * series 0. The chart is first made with zero points that later plots overwrite. HarmonicText
 * formats one harmonic's line.
 */
#include "pages/sum/waveforms.h"

#include "controls/curvechart.h"
#include "link/appstate.h"

#include <cstddef>

namespace sumwave {

std::uint16_t WordAt(int at) {
  // Example: bytes 0x12, 0x34 give 0x1234, and SampleAt reads 0xFFFE as -2.
  return static_cast<std::uint16_t>((g_appState.m_rxBuf[at] << 8) | g_appState.m_rxBuf[at + 1]);
}

std::int16_t SampleAt(int at) { return static_cast<std::int16_t>(WordAt(at)); }

void ReadSamples(int at, std::span<std::int32_t> out) {
  for (std::size_t j = 0; j < out.size(); ++j) out[j] = SampleAt(at + 2 * static_cast<int>(j));
}

void StyleWave(CCurveChart& chart, COLORREF color, int xStep) {
  (void)chart.SetSeriesType(0, CCurveSeries::kLine);
  (void)chart.SetSeriesColor(0, color);
  (void)chart.SetSeriesWidth(0, 2);
  (void)chart.SetYDivisions(10);
  (void)chart.SetXStep(xStep);
  (void)chart.SetTitle(QStringLiteral(" "));
}

void MakeWave(CCurveChart& chart, COLORREF background, int points) {
  (void)chart.SetShowYLabels(false);
  (void)chart.SetBkColor(background);
  for (int i = 0; i < points; ++i) (void)chart.AddPoint(0, 0.0);
}

void Plot(CCurveChart& chart, std::span<const std::int32_t> samples) {
  for (std::size_t n = 0; n < samples.size(); ++n) (void)chart.SetPoint(0, static_cast<int>(n), samples[n]);
}

QString HarmonicText(int k, float value, int decimals) {
  // A k below 10 gets a leading zero: k 7, value 1.25 and 2 decimals give "07: 1.25".
  return QString::asprintf(k < 10 ? "0%d:%5.*f" : "%d:%5.*f", k, decimals, static_cast<double>(value));
}

}  // namespace sumwave
