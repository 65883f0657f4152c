/*
 * Turns a sheet and its print options into a page layout: the paper, the body inside the margins,
 * whether the header row repeats, and pages that each name a column range and a row range. Columns
 * and rows are broken into bands separately, and every column band is paired with every row band.
 * Margins shrink so the body keeps at least kMinBody points.
 */
#include "platform/sheetview/pagination.h"

#include "platform/sheetview/units.h"

#include <algorithm>
#include <cmath>

namespace plat::sheetview {

using plat::sheet::PrintOptions;
using plat::sheet::Sheet;

namespace {

// Margins that leave less than this of the paper are cut back, so a page
// always has room for something.
constexpr double kMinBody = 36.0;
// Tolerance on the running sum, so a band that adds up to exactly the available extent is not
// refused through rounding.
constexpr double kEpsilon = 1e-6;

// Non-finite, zero or negative margins count as no margin.
double Margin(double inches) { return std::isfinite(inches) && inches > 0 ? inches * kPointsPerInch : 0.0; }

// Shrinks a pair of margins in proportion until they leave kMinBody of extent.
void FitMargins(double extent, double& a, double& b) {
  double room = extent - kMinBody;
  if (room <= 0) {
    a = b = 0;
  } else if (a + b > room) {
    // With a 100-point extent and two 72-point margins, room is 64 and k is 64/144, so each margin
    // becomes 32.
    double k = room / (a + b);
    a *= k;
    b *= k;
  }
}

// Breaks 1..last into bands no longer than `avail`. noBreak[i] forbids a break
// just before i. A band that cannot be closed at an allowed place is closed
// where it overflows.
template <class SizeFn>
std::vector<std::pair<int, int>> Bands(int last, double avail, const std::vector<char>& noBreak, SizeFn size) {
  std::vector<std::pair<int, int>> bands;
  int start = 1;
  while (start <= last) {
    double used = 0;
    int next = start;
    // A band always takes its first item, even one larger than avail, so every pass moves start
    // forward.
    while (next <= last && (next == start || used + size(next) <= avail + kEpsilon)) {
      used += size(next);
      ++next;
    }
    if (next <= last && noBreak[std::size_t(next)]) {
      // Walks back to an allowed break no nearer than start+1; with noBreak[4] and noBreak[5] set,
      // a fill stopping at 5 steps back to 3 and closes band 1..2.
      int b = next;
      while (b > start + 1 && noBreak[std::size_t(b)]) --b;
      if (!noBreak[std::size_t(b)]) next = b;
    }
    bands.emplace_back(start, next - 1);
    start = next;
  }
  return bands;
}

}  // namespace

QSizeF DefaultPaper() { return QPageSize(QPageSize::A4).size(QPageSize::Point); }

int PrintedColumns(const Sheet& sheet) {
  int last = sheet.LastUsedColumn();
  for (const auto& s : sheet.Spans()) last = std::max(last, s.col + s.cols - 1);
  // A picture or button shows without any text of its own.
  for (const auto& c : sheet.TypedCells()) last = std::max(last, c.col);
  return std::clamp(last, 0, sheet.Columns());
}

int PrintedRows(const Sheet& sheet) {
  int last = sheet.LastUsedRow();
  for (const auto& s : sheet.Spans()) last = std::max(last, s.row + s.rows - 1);
  for (const auto& c : sheet.TypedCells()) last = std::max(last, c.row);
  return std::clamp(last, 0, sheet.Rows());
}

PageLayout Paginate(const Sheet& sheet, const PrintOptions& options, QSizeF portraitPaper) {
  PageLayout layout;
  if (!(portraitPaper.width() > 0 && portraitPaper.height() > 0)) portraitPaper = DefaultPaper();
  // Paper is put in portrait first, so landscape dimensions from the caller give the same result.
  QSizeF portrait(std::min(portraitPaper.width(), portraitPaper.height()),
                  std::max(portraitPaper.width(), portraitPaper.height()));
  layout.paper = options.orientation == plat::sheet::kLandscape ? portrait.transposed() : portrait;

  double left = Margin(options.left), right = Margin(options.right);
  double top = Margin(options.top), bottom = Margin(options.bottom);
  FitMargins(layout.paper.width(), left, right);
  FitMargins(layout.paper.height(), top, bottom);
  layout.body = QRectF(left, top, layout.paper.width() - left - right, layout.paper.height() - top - bottom);

  const int lastCol = PrintedColumns(sheet);
  const int lastRow = PrintedRows(sheet);
  layout.headerRow = lastCol > 0 && sheet.HeaderRowHasText();
  layout.headerHeight = layout.headerRow ? sheet.RowHeight(0) : 0;
  // Kept positive even when the header fills the body.
  double bodyHeight = std::max(1.0, layout.body.height() - layout.headerHeight);

  std::vector<char> noColBreak(std::size_t(lastCol) + 2, 0);
  std::vector<char> noRowBreak(std::size_t(lastRow) + 2, 0);
  for (const auto& s : sheet.Spans()) {
    if (s.col > lastCol || s.row > lastRow) continue;
    for (int c = s.col + 1; c <= std::min(s.col + s.cols - 1, lastCol); ++c) noColBreak[std::size_t(c)] = 1;
    for (int r = s.row + 1; r <= std::min(s.row + s.rows - 1, lastRow); ++r) noRowBreak[std::size_t(r)] = 1;
  }

  auto colBands =
      Bands(lastCol, layout.body.width(), noColBreak, [&](int c) { return ColumnPoints(sheet.ColumnWidth(c)); });
  auto rowBands = Bands(lastRow, bodyHeight, noRowBreak, [&](int r) { return sheet.RowHeight(r); });
  // Bands returns nothing when last is 0; this empty range keeps pages non-empty.
  if (colBands.empty()) colBands.emplace_back(1, lastCol);
  if (rowBands.empty()) rowBands.emplace_back(1, lastRow);

  layout.pages.reserve(colBands.size() * rowBands.size());
  // Row bands vary fastest, so pages run down before across.
  for (const auto& [c1, c2] : colBands)
    for (const auto& [r1, r2] : rowBands) layout.pages.push_back(PrintPage{c1, c2, r1, r2});
  return layout;
}

}  // namespace plat::sheetview
