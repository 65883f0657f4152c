#pragma once
// Page breaks of a sheet for printing and preview. Pages run down, then
// across; the header row repeats atop every page when it holds texts; a break
// never falls inside a span (so a picture over a span stays whole) unless the
// span alone is larger than the page.

#include "platform/sheet/workbook.h"

#include <QPageSize>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace plat::sheetview {

struct PrintPage {
  int col1 = 1, col2 = 0;  // inclusive; col2 < col1: no columns
  int row1 = 1, row2 = 0;  // inclusive; row2 < row1: no body rows
  bool operator==(const PrintPage&) const = default;
};

struct PageLayout {
  QSizeF paper;  // points, turned for the orientation
  QRectF body;   // the printable area inside the margins, in points
  bool headerRow = false;
  double headerHeight = 0;       // points, when headerRow
  std::vector<PrintPage> pages;  // in print order; never empty
  int Count() const { return int(pages.size()); }
};

// Paper as the caller's printer has it (portrait); A4 when none is chosen.
QSizeF DefaultPaper();

PageLayout Paginate(const plat::sheet::Sheet& sheet, const plat::sheet::PrintOptions& options,
                    QSizeF portraitPaper = DefaultPaper());

// The last column and row that printing covers: texts, typed cells and spans
// within the counts.
int PrintedColumns(const plat::sheet::Sheet& sheet);
int PrintedRows(const plat::sheet::Sheet& sheet);

}  // namespace plat::sheetview
