#pragma once
// The harmonic content of one sampled period of voltage and current: the
// 6503 sends 128 samples of each, one period of the fundamental, and the page
// shows harmonics 1 to 40 in percent of the fundamental and the total
// harmonic distortion of each. Both waveforms go through one 128-point
// complex transform (voltage as the real part, current as the imaginary
// part) and are separated afterwards by the symmetry of real signals.

#include <QString>

#include <array>
#include <cstdint>
#include <span>

struct HarmonicResult {
  // Label texts of harmonics 1 to 40: "01:100.0", "03: 5.0", "12: 0.4".
  std::array<QString, 40> voltage;
  std::array<QString, 40> current;
  // The totals' captions with their values ("电压谐波数据  总谐波(%)：5.0").
  QString voltageTotal;
  QString currentTotal;
  // The same values as numbers.
  float voltageThd = 0.0f;
  float currentThd = 0.0f;
};

// samples[0..127] the voltage, samples[128..255] the current.
HarmonicResult ComputeHarmonics(std::span<const std::int32_t, 256> samples, bool english);
