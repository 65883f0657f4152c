// calbench's chart style files (qx1.qx, qx2.qx beside the program), and the
// values the harmonics window puts on the charts they style. The first byte
// picks what the operator has chosen (the order filter, the curves shown, a
// zoom), the second how many values follow as big-endian floats, repeated
// over every point of both subsets as the meter's replies fill them; the
// rest is the style file. Both charts of the window load it as the window
// does at its start, take the values and are drawn at their size.
//
// A style that loads must save, and what was saved must load again and save
// to the same bytes: the file holds the whole look and load and save agree.

#include "platform/chartctl/chartcontrol.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QFile>
#include <QVariantList>

#include <bit>
#include <cstdlib>
#include <memory>
#include <vector>

using plat::chartctl::ChartControl;
using plat::chartctl::Plot;

namespace {

// The harmonics window's charts: 64 bars of voltage and current, 128 points of their waveforms.
struct ChartKind {
  Plot plot;
  int points;
  QSize size;
};
constexpr ChartKind kBars{Plot::Bars, 64, QSize(605, 300)};
constexpr ChartKind kWave{Plot::Lines, 128, QSize(605, 293)};

QByteArray Saved(const ChartControl& c, const QString& path) {
  if (!c.SaveStyle(path)) std::abort();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) std::abort();
  return f.readAll();
}

void RoundTrip(const ChartKind& kind, const QString& style) {
  ChartControl first(kind.plot, 2, kind.points);
  if (!first.LoadStyle(style)) return;
  const QString path = fuzzsupport::Folder().filePath(QStringLiteral("round.qx"));
  const QByteArray once = Saved(first, path);
  ChartControl back(kind.plot, 2, kind.points);
  if (!back.LoadStyle(path) || Saved(back, path) != once) std::abort();
}

// The window's own settings of each chart after the style, as it makes them at its start.
void InitAsTheWindow(ChartControl& c, const ChartKind& kind) {
  for (int p = 0; p < kind.points; ++p)
    c.SetPointLabel(p, p == 0 && kind.plot == Plot::Bars ? QStringLiteral("总 ") : QString::number(p + 1));
  c.SetSubsetColour(0, Qt::red);
  c.SetSubsetColour(1, Qt::green);
  if (kind.plot == Plot::Bars) {
    c.SetWorkingAxis(1);
    c.SetAxisTitle(QStringLiteral("电流  "));
    c.SetWorkingAxis(0);
    c.SetAxisTitle(QStringLiteral("电压  "));
    c.SetSubsetsPerAxis(0, 1);
    c.SetMissingData(0);
  } else {
    c.SetSetting(268, QStringLiteral("|.0|"));
    c.SetMissingData(-9999);
    c.SetSubsetsPerAxis(0, 17);
  }
}

void Show(const ChartKind& kind, const QString& style, std::uint8_t choices, const std::vector<float>& values) {
  ChartControl c(kind.plot, 2, kind.points);
  c.resize(kind.size);
  if (c.LoadStyle(style)) {
    c.SetValue(0, -1, 0);
    c.Unzoom();
  }
  InitAsTheWindow(c, kind);
  for (int p = 0; p < kind.points; ++p)
    for (int s = 0; s < 2; ++s)
      c.SetValue(s, p, values.empty() ? 0.0f : values[std::size_t(2 * p + s) % values.size()]);
  c.Rebuild();
  // The order filter: all, odd or even orders.
  if (const int filter = choices & 3; filter == 1 || filter == 2) {
    c.SetPointFilter(true);
    for (int k = 0; k < kind.points / 2; ++k) c.SetPointToShow(k, filter - 1 + 2 * k);
  }
  // The curves: both, or one.
  if (const int curves = (choices >> 2) & 3; curves == 1 || curves == 2) {
    c.SetSubsetToShow(0, -1);
    c.SetSubsetToShow(0, curves - 1);
  }
  if (choices & 0x10) c.ZoomTo(QRect(QPoint(choices, 40), QPoint(400, 250)));
  (void)c.PixelToGraph(0, QPoint(300, 150));
  (void)c.PixelToGraph(1, QPoint(300, 150));
  (void)c.Render(kind.size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t choices = data[0];
  const std::size_t count = std::min<std::size_t>(data[1], (size - 2) / 4);
  std::vector<float> values;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint8_t* b = data + 2 + 4 * k;
    values.push_back(
        std::bit_cast<float>(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3]));
  }
  const std::size_t at = 2 + 4 * count;
  static fuzzsupport::MemFile file;
  const QString style = file.Hold(fuzzsupport::Bytes(data + at, size - at));
  for (const ChartKind& kind : {kBars, kWave}) {
    RoundTrip(kind, style);
    Show(kind, style, choices, values);
  }
  return 0;
}
