#include "platform/sheetview/columnfit.h"

#include "platform/sheetview/cellpaint.h"
#include "platform/sheetview/units.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

namespace plat::sheetview {

namespace {

// Texts are measured as a printer draws them, at a resolution high enough
// that no rounding of the glyphs makes them narrower than on paper.
constexpr int kMeasureDpi = 1200;
constexpr double kUnitsPerPoint = kMeasureDpi / kPointsPerInch;
// The cell's padding on paper, and room for the screen's own margins.
constexpr double kPaperPixel = 0.75;
constexpr double kSlackCharacters = 0.5;

// Advances of one font, character by character: a record file has a
// million texts but few distinct characters.
class Advances {
 public:
  Advances(const QFont& font, QPaintDevice* device) : fm_(font, device) { ascii_.fill(-1); }

  double Of(QStringView text) {
    double w = 0;
    for (QChar ch : text) {
      const char16_t c = ch.unicode();
      if (c < ascii_.size()) {
        double& a = ascii_[c];
        if (a < 0) a = fm_.horizontalAdvance(ch);
        w += a;
        continue;
      }
      auto it = other_.find(c);
      if (it == other_.end()) it = other_.insert(c, fm_.horizontalAdvance(ch));
      w += *it;
    }
    return w;
  }

 private:
  QFontMetricsF fm_;
  std::array<double, 128> ascii_;
  QHash<char16_t, double> other_;
};

}  // namespace

void FitColumnsToTexts(plat::sheet::Sheet& sheet) {
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
  device.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
  std::vector<std::pair<plat::sheet::Font, std::unique_ptr<Advances>>> fonts;
  auto advancesOf = [&](const plat::sheet::Font& f) -> Advances& {
    for (auto& [font, adv] : fonts)
      if (font == f) return *adv;
    fonts.emplace_back(f, std::make_unique<Advances>(ResolveFont(f, kUnitsPerPoint, kMeasureDpi), &device));
    return *fonts.back().second;
  };

  std::map<int, double> widest;  // column -> points
  const int lastRow = sheet.LastUsedRow();
  for (int r = sheet.HeaderRowHasText() ? 0 : 1; r <= lastRow; ++r) {
    sheet.ForEachText(r, [&](int c, QStringView text) {
      if (c < 1 || c > sheet.Columns()) return;
      const double points = advancesOf(sheet.LookAt(c, r).font).Of(text) / kUnitsPerPoint;
      double& w = widest[c];
      w = std::max(w, points);
    });
  }
  const double padding = 2 * kTextPadding * kPaperPixel;
  for (const auto& [col, points] : widest) {
    const double characters = (points + padding) / kPointsPerCharacter + kSlackCharacters;
    sheet.SetColumnWidth(col, std::min(characters, plat::sheet::kMaxColumnWidth));
  }
}

}  // namespace plat::sheetview
