/*
 * Computes harmonic percentages and total distortion from one period of 128 voltage samples and
 * 128 current samples. Both waveforms are packed into one complex array and transformed in place
 * by a radix-2 transform that uses fixed cosine and sine tables. Each bin pair k and 128-k is then
 * split back into separate voltage and current magnitudes. Harmonics 2 to 40 are scaled to percent
 * of the fundamental, and all values are formatted into the label texts of HarmonicResult.
 */
#include "pages/sum/harmonics.h"

#include "link/langtext.h"
#include "pages/sum/sumtexts.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kN = 128;
constexpr int kHarmonics = 40;

// Six-bit reversal of the index: the order the first stage reads its inputs in.
constexpr std::uint8_t kBitReverse[64] = {0, 32, 16, 48, 8,  40, 24, 56, 4, 36, 20, 52, 12, 44, 28, 60,
                                          2, 34, 18, 50, 10, 42, 26, 58, 6, 38, 22, 54, 14, 46, 30, 62,
                                          1, 33, 17, 49, 9,  41, 25, 57, 5, 37, 21, 53, 13, 45, 29, 61,
                                          3, 35, 19, 51, 11, 43, 27, 59, 7, 39, 23, 55, 15, 47, 31, 63};

// cos(pi k / 64) and sin(pi k / 64) to nine places, as the meters' own
// analysis uses them; no trigonometry runs per block.
constexpr double kCos[64] = {
    1.000000000,  0.998795456,  0.995184727,  0.989176510,  0.980785280,  0.970031253,  0.956940336,  0.941544065,
    0.923879533,  0.903989293,  0.881921264,  0.857728610,  0.831469612,  0.803207531,  0.773010453,  0.740951125,
    0.707106781,  0.671558955,  0.634393284,  0.595699304,  0.555570233,  0.514102744,  0.471396737,  0.427555093,
    0.382683432,  0.336889853,  0.290284677,  0.242980180,  0.195090322,  0.146730474,  0.098017140,  0.049067674,
    0.000000000,  -0.049067674, -0.098017140, -0.146730474, -0.195090322, -0.242980180, -0.290284677, -0.336889853,
    -0.382683432, -0.427555093, -0.471396737, -0.514102744, -0.555570233, -0.595699304, -0.634393284, -0.671558955,
    -0.707106781, -0.740951125, -0.773010453, -0.803207531, -0.831469612, -0.857728610, -0.881921264, -0.903989293,
    -0.923879533, -0.941544065, -0.956940336, -0.970031253, -0.980785280, -0.989176510, -0.995184727, -0.998795456};
constexpr double kSin[64] = {
    0.000000000, 0.049067674, 0.098017140, 0.146730474, 0.195090322, 0.242980180, 0.290284677, 0.336889853,
    0.382683432, 0.427555093, 0.471396737, 0.514102744, 0.555570233, 0.595699304, 0.634393284, 0.671558955,
    0.707106781, 0.740951125, 0.773010453, 0.803207531, 0.831469612, 0.857728610, 0.881921264, 0.903989293,
    0.923879533, 0.941544065, 0.956940336, 0.970031253, 0.980785280, 0.989176510, 0.995184727, 0.998795456,
    1.000000000, 0.998795456, 0.995184727, 0.989176510, 0.980785280, 0.970031253, 0.956940336, 0.941544065,
    0.923879533, 0.903989293, 0.881921264, 0.857728610, 0.831469612, 0.803207531, 0.773010453, 0.740951125,
    0.707106781, 0.671558955, 0.634393284, 0.595699304, 0.555570233, 0.514102744, 0.471396737, 0.427555093,
    0.382683432, 0.336889853, 0.290284677, 0.242980180, 0.195090322, 0.146730474, 0.098017140, 0.049067674};

QString Label(int k, float value) {
  char text[48];
  // Single-digit orders get a leading zero so the labels line up, as in "03: 5.0"; %4.1f pads the
  // value to four characters.
  std::snprintf(text, sizeof text, k < 10 ? "0%d:%4.1f" : "%d:%4.1f", k, static_cast<double>(value));
  return QString::fromLatin1(text);
}

QString Total(float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%4.1f", static_cast<double>(value));
  return QString::fromLatin1(text);
}

}  // namespace

HarmonicResult ComputeHarmonics(std::span<const std::int32_t, 256> s, bool english) {
  float re[kN];
  float im[kN];
  // The first radix-2 stage folded into the load. Sums of two samples are
  // formed wide, so that no pair of samples can overflow.
  for (int i = 0; i < 64; ++i) {
    const int c = kBitReverse[i];
    const std::int64_t u0 = s[c], u1 = s[c + 64], i0 = s[128 + c], i1 = s[192 + c];
    re[2 * i] = static_cast<float>(u0 + u1);
    re[2 * i + 1] = static_cast<float>(u0 - u1);
    im[2 * i] = static_cast<float>(i0 + i1);
    im[2 * i + 1] = static_cast<float>(i0 - i1);
  }
  // The remaining six stages, d = 2 up to 64, each merge two d-point transforms into one of e
  // points.
  for (int d = 2; d < kN; d *= 2) {
    const int e = 2 * d;
    for (int g = 0; g <= kN - e; g += e) {
      for (int m = 0; m < d; ++m) {
        // This maps m onto the 64-entry tables: with d = 2 and e = 4, m = 1 gives k = 32, the
        // cosine and sine of pi/2. Because m < d, k stays below 64.
        const int k = m * kN / e;
        const double c = kCos[k], sn = kSin[k];
        const int a = g + m, b = a + d;
        // tr and ti are the real and imaginary parts of b's value times cos - i·sin, that is,
        // times e^(-i·pi·k/64).
        const auto tr = static_cast<float>(re[b] * c + im[b] * sn);
        const auto ti = static_cast<float>(im[b] * c - re[b] * sn);
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] = re[a] + tr;
        im[a] = im[a] + ti;
      }
    }
  }

  float mU[kHarmonics];
  float mI[kHarmonics];
  float sumU = 0.0f, sumI = 0.0f;
  HarmonicResult r;
  for (int k = 1; k <= kHarmonics; ++k) {
    // For real x and y packed as x + iy, X[k] = (Z[k] + conj Z[128-k])/2 and Y[k] = (Z[k] - conj
    // Z[128-k])/(2i). p + iq and a + ib are those sums without the halving, so both magnitudes are
    // doubled alike.
    const float p = re[k] + re[kN - k], q = im[k] - im[kN - k];
    const float a = re[k] - re[kN - k], b = im[k] + im[kN - k];
    const float u2 = p * p + q * q, i2 = a * a + b * b;
    mU[k - 1] = std::sqrt(u2);
    mI[k - 1] = std::sqrt(i2);
    if (k >= 2) {
      sumU += u2;
      sumI += i2;
      // The square joins the sum before the magnitude becomes a percentage, so the distortion uses
      // raw energies, while mU[0] itself stays raw.
      if (mU[0] > 0) mU[k - 1] = mU[k - 1] / mU[0] * 100.0f;
      if (mI[0] > 0) mI[k - 1] = mI[k - 1] / mI[0] * 100.0f;
    }
    r.voltage[static_cast<std::size_t>(k - 1)] = Label(k, mU[k - 1]);
    r.current[static_cast<std::size_t>(k - 1)] = Label(k, mI[k - 1]);
  }
  // Without a fundamental nothing is scaled: the totals keep the sums.
  r.voltageThd = mU[0] > 0 ? std::sqrt(sumU) / mU[0] * 100.0f : sumU;
  r.currentThd = mI[0] > 0 ? std::sqrt(sumI) / mI[0] * 100.0f : sumI;
  // The fundamental's label is fixed at 100 percent and replaces the raw magnitude written in the
  // loop.
  r.voltage[0] = QStringLiteral("01:100.0");
  r.current[0] = QStringLiteral("01:100.0");
  r.voltageTotal = TextIn(english, sumtext::kVoltageThd) + Total(r.voltageThd);
  r.currentTotal = TextIn(english, sumtext::kCurrentThd) + Total(r.currentThd);
  return r;
}
