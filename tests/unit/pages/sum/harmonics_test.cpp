// The harmonic analysis of one sampled period: known mixtures of sines come
// out as the percentages and totals the operator reads, and the transform
// agrees with a plain DFT of each waveform alone.

#include "pages/sum/harmonics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

// One sine in a test waveform: its order relative to the fundamental, its peak in sample units and
// its phase in radians.
struct Tone {
  int order;
  double amplitude;
  double phase = 0.0;
};

// Builds a 256-sample block: samples 0 to 127 hold one fundamental period of voltage and 128 to
// 255 one period of current, each the sum of its tones.
std::array<std::int32_t, 256> Block(const std::vector<Tone>& voltage, const std::vector<Tone>& current) {
  std::array<std::int32_t, 256> s{};
  for (int n = 0; n < 128; ++n) {
    double u = 0, i = 0;
    for (const Tone& t : voltage) u += t.amplitude * std::sin(2 * std::numbers::pi * t.order * n / 128 + t.phase);
    for (const Tone& t : current) i += t.amplitude * std::sin(2 * std::numbers::pi * t.order * n / 128 + t.phase);
    // Rounding to whole samples adds a little noise, which the direct-transform comparison allows
    // for with its tolerances.
    s[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(std::lround(u));
    s[static_cast<std::size_t>(128 + n)] = static_cast<std::int32_t>(std::lround(i));
  }
  return s;
}

// Every label but the ones named reads 0.0.
void ExpectLabels(const std::array<QString, 40>& labels, const std::vector<std::pair<int, const char*>>& named) {
  // Label k sits at index k - 1, with order and value padded to fixed widths, as in "03: 5.0" or
  // "05:10.0".
  for (int k = 1; k <= 40; ++k) {
    QString expected = k < 10 ? QStringLiteral("0%1: 0.0").arg(k) : QStringLiteral("%1: 0.0").arg(k);
    // The first label reads 100.0 in every case here, including the all-zero and no-fundamental
    // ones.
    if (k == 1) expected = QStringLiteral("01:100.0");
    for (const auto& [order, text] : named)
      if (order == k) expected = QString::fromLatin1(text);
    EXPECT_EQ(labels[static_cast<std::size_t>(k - 1)], expected) << "harmonic " << k;
  }
}

struct MixCase {
  const char* name;
  std::vector<Tone> voltage, current;
  std::vector<std::pair<int, const char*>> voltageLabels, currentLabels;
  const char* voltageTotal;
  const char* currentTotal;
  friend void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }
};

class Harmonics : public ::testing::TestWithParam<MixCase> {};

TEST_P(Harmonics, LabelsAndTotalsOfKnownMixtures) {
  const MixCase& c = GetParam();
  const auto block = Block(c.voltage, c.current);
  // false selects the Chinese captions; EnglishCaptions below passes true.
  const HarmonicResult r = ComputeHarmonics(block, false);
  ExpectLabels(r.voltage, c.voltageLabels);
  ExpectLabels(r.current, c.currentLabels);
  EXPECT_EQ(r.voltageTotal, QStringLiteral("电压谐波数据  总谐波(%)：") + QString::fromLatin1(c.voltageTotal));
  EXPECT_EQ(r.currentTotal, QStringLiteral("电流谐波数据  总谐波(%)：") + QString::fromLatin1(c.currentTotal));
}

// First mixture: the voltage third is 500 / 10000 = 5.0 %, and the current's fifth and seventh are
// 200 / 2000 = 10 % and 100 / 2000 = 5 %. Their total is sqrt(10² + 5²) = 11.18, shown as 11.2.
// No-fundamental case: a 100-peak cosine at order 32 samples as 100, 0, -100, 0, whose bin is
// 6400, so its label reads 12800 and its total 12800² = 163840000. The current's 3-peak sine gives
// bin 192, label 384 and total 147456.
INSTANTIATE_TEST_SUITE_P(
    Mixtures, Harmonics,
    ::testing::Values(MixCase{"ThirdInTheVoltageFifthAndSeventhInTheCurrent",
                              {{1, 10000}, {3, 500}},
                              {{1, 2000}, {5, 200}, {7, 100}},
                              {{3, "03: 5.0"}},
                              {{5, "05:10.0"}, {7, "07: 5.0"}},
                              " 5.0",
                              "11.2"},
                      MixCase{"AllZero", {}, {}, {}, {}, " 0.0", " 0.0"},
                      MixCase{"VoltageOnly", {{1, 10000}, {3, 500}}, {}, {{3, "03: 5.0"}}, {}, " 5.0", " 0.0"},
                      // Without a fundamental nothing is divided: each label shows the
                      // harmonic's raw magnitude (twice its DFT bin) and the total the
                      // raw sum of their squares. A period of four samples is
                      // transformed without rounding.
                      MixCase{"NoFundamentalLeavesLabelsAndTotalsUnscaled",
                              {{32, 100, std::numbers::pi / 2}},
                              {{32, 3}},
                              {{32, "32:12800.0"}},
                              {{32, "32:384.0"}},
                              "163840000.0",
                              "147456.0"},
                      MixCase{"HarmonicsNineAndTenShowTheirNumbersAsTheyShould",
                              {{1, 10000}, {9, 1000}, {10, 200}},
                              {},
                              {{9, "09:10.0"}, {10, "10: 2.0"}},
                              {},
                              "10.2",
                              " 0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the current's fundamental is present, so its total reads 0.0 under the English caption too.
TEST(HarmonicTotals, EnglishCaptions) {
  const auto block = Block({{1, 10000}, {3, 500}}, {{1, 2000}});
  const HarmonicResult r = ComputeHarmonics(block, true);
  EXPECT_EQ(r.voltageTotal, QStringLiteral("UTHD uthdall(%): 5.0"));
  EXPECT_EQ(r.currentTotal, QStringLiteral("ATHD athdall(%): 0.0"));
}

// Each waveform's result is its own transform: |X[k]| / |X[1]| in percent.
TEST(HarmonicTransform, AgreesWithADirectTransformOfEachWaveform) {
  // Unrounded phases and orders up to 40, the highest label, exercise every bin the labels report.
  const auto block = Block({{1, 8000, 0.3}, {2, 700, 1.1}, {5, 330, -0.4}, {13, 90, 2.0}, {39, 40, 0.7}},
                           {{1, 1500, -1.0}, {3, 400, 0.2}, {11, 120, 1.5}, {40, 30, -2.2}});
  const HarmonicResult r = ComputeHarmonics(block, false);
  // Each waveform's reference is a plain DFT over its own 128 samples, so any mixing of voltage
  // and current would show as a mismatch.
  for (int wave = 0; wave < 2; ++wave) {
    std::array<double, 41> mag{};
    for (int k = 1; k <= 40; ++k) {
      double a = 0, b = 0;
      for (int n = 0; n < 128; ++n) {
        const double x = block[static_cast<std::size_t>(128 * wave + n)];
        a += x * std::cos(2 * std::numbers::pi * k * n / 128);
        b -= x * std::sin(2 * std::numbers::pi * k * n / 128);
      }
      mag[static_cast<std::size_t>(k)] = std::hypot(a, b);
    }
    double sum = 0;
    for (int k = 2; k <= 40; ++k) {
      // Bins 2 to 40 give the percentages, and their squared magnitudes give the total; the
      // fundamental bin serves only as the divisor.
      const double percent = mag[static_cast<std::size_t>(k)] / mag[1] * 100;
      sum += mag[static_cast<std::size_t>(k)] * mag[static_cast<std::size_t>(k)];
      const QString& label = (wave == 0 ? r.voltage : r.current)[static_cast<std::size_t>(k - 1)];
      // mid(3) drops the "kk:" prefix, and the tolerance covers the label's one-decimal rounding.
      EXPECT_NEAR(label.mid(3).toDouble(), percent, 0.051) << (wave == 0 ? "voltage" : "current") << " h" << k;
    }
    // The numeric total must match the square root of the summed squares over the fundamental,
    // times 100.
    EXPECT_NEAR(wave == 0 ? r.voltageThd : r.currentThd, std::sqrt(sum) / mag[1] * 100, 0.01);
  }
}

// Samples at the limits of their range never overflow the first stage.
TEST(HarmonicTransform, ExtremeSamplesGiveFiniteResults) {
  std::array<std::int32_t, 256> block{};
  // Alternating the two extremes gives the largest swing between neighbouring samples in both
  // waveforms. Its energy lies at order 64 and in a small offset, outside the reported orders, and
  // the test asks only that both totals come out finite.
  for (std::size_t n = 0; n < block.size(); ++n) block[n] = n % 2 ? INT32_MAX : INT32_MIN;
  const HarmonicResult r = ComputeHarmonics(block, false);
  EXPECT_TRUE(std::isfinite(r.voltageThd));
  EXPECT_TRUE(std::isfinite(r.currentThd));
}

}  // namespace
