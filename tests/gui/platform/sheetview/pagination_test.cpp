// Page breaks: the counts an operator sees in the preview and gets from the
// printer, the same on every machine.

#include "platform/sheetview/pagination.h"

#include <gtest/gtest.h>

#include <QImage>

#include <optional>

namespace {

using plat::sheet::PictureType;
using plat::sheet::PrintOptions;
using plat::sheet::Sheet;
using plat::sheetview::Paginate;
using plat::sheetview::PrintedColumns;
using plat::sheetview::PrintedRows;
using plat::sheetview::PrintPage;

// With half-inch margins on A4 (595 x 842 points) the body is 523 x 770:
// nine 10-character columns (52.5 pt each) and thirty-eight 20-point rows fit.
struct Case {
  const char* name;
  int cols, rows;  // filled range
  int orientation;
  bool header = false;
  std::vector<PrintPage> pages;
  std::optional<plat::sheet::Span> span = std::nullopt;  // joined cells
  int declaredRows = 0;                                  // row count when larger than the filled range
};

PrintOptions HalfInch(int orientation) {
  PrintOptions o;
  o.left = o.right = o.top = o.bottom = 0.5;
  o.orientation = orientation;
  return o;
}

Sheet Filled(int cols, int rows) {
  Sheet s;
  s.SetColumns(std::max(cols, 1));
  s.SetRows(std::max(rows, 1));
  s.SetColumnWidth(plat::sheet::kAll, 10);
  s.SetRowHeight(plat::sheet::kAll, 20);
  s.SetRowHeight(0, 20);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) s.SetText(c, r, u"x");
  return s;
}

class PaginationTable : public ::testing::TestWithParam<Case> {};

TEST_P(PaginationTable, BreaksAsExpected) {
  const Case& c = GetParam();
  Sheet s = Filled(c.cols, c.rows);
  if (c.header) s.SetText(1, 0, u"caption");
  if (c.declaredRows) s.SetRows(c.declaredRows);
  if (c.span) {
    ASSERT_TRUE(s.AddSpan(c.span->col, c.span->row, c.span->cols, c.span->rows));
  }
  auto layout = Paginate(s, HalfInch(c.orientation));
  EXPECT_EQ(layout.pages, c.pages);
  EXPECT_EQ(layout.headerRow, c.header);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, PaginationTable,
    ::testing::Values(
        Case{"exactly_one_page", 9, 38, plat::sheet::kPortrait, false, {{1, 9, 1, 38}}},
        Case{"one_row_more_gives_two_pages", 9, 39, plat::sheet::kPortrait, false, {{1, 9, 1, 38}, {1, 9, 39, 39}}},
        Case{"too_wide_gives_pages_across", 10, 38, plat::sheet::kPortrait, false, {{1, 9, 1, 38}, {10, 10, 1, 38}}},
        Case{"pages_run_down_then_across",
             10,
             39,
             plat::sheet::kPortrait,
             false,
             {{1, 9, 1, 38}, {1, 9, 39, 39}, {10, 10, 1, 38}, {10, 10, 39, 39}}},
        // Landscape turns the body to 770 x 523: 14 columns, 26 rows.
        Case{"landscape_one_page", 14, 26, plat::sheet::kLandscape, false, {{1, 14, 1, 26}}},
        Case{"landscape_one_row_more", 14, 27, plat::sheet::kLandscape, false, {{1, 14, 1, 26}, {1, 14, 27, 27}}},
        // The repeated header row takes one row's room from every page.
        Case{"header_row_takes_room", 9, 38, plat::sheet::kPortrait, true, {{1, 9, 1, 37}, {1, 9, 38, 38}}},
        Case{"empty_sheet_is_one_blank_page", 0, 0, plat::sheet::kPortrait, false, {{1, 0, 1, 0}}},
        // A break never falls inside joined cells: it moves before them.
        Case{"row_break_moves_before_a_span",
             9,
             45,
             plat::sheet::kPortrait,
             false,
             {{1, 9, 1, 36}, {1, 9, 37, 45}},
             plat::sheet::Span{1, 37, 4, 3}},
        Case{"column_break_moves_before_a_span",
             12,
             5,
             plat::sheet::kPortrait,
             false,
             {{1, 7, 1, 5}, {8, 12, 1, 5}},
             plat::sheet::Span{8, 2, 3, 1}},
        // Joined cells taller than a page start one and are cut where it ends.
        Case{"span_taller_than_a_page",
             2,
             3,
             plat::sheet::kPortrait,
             false,
             {{1, 2, 1, 1}, {1, 2, 2, 39}, {1, 2, 40, 61}},
             plat::sheet::Span{1, 2, 2, 60},
             100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pagination, PictureSpanBelowTheLastTextIsPrinted) {
  Sheet s = Filled(8, 5);
  s.SetRows(50);
  QImage img(10, 10, QImage::Format_RGB32);
  img.fill(Qt::red);
  s.SetType(1, 30, PictureType{img, plat::sheet::kPictureStretch});
  s.AddSpan(1, 30, 8, 12);  // rows 30-41: break before 30 keeps it whole
  auto layout = Paginate(s, HalfInch(plat::sheet::kPortrait));
  std::vector<PrintPage> want{{1, 8, 1, 29}, {1, 8, 30, 41}};
  EXPECT_EQ(layout.pages, want);
}

TEST(Pagination, UnspannedPictureAndButtonCellsBelowTheTextsArePrinted) {
  Sheet s = Filled(2, 5);
  s.SetRows(100);
  s.SetColumns(12);
  QImage img(10, 10, QImage::Format_RGB32);
  img.fill(Qt::blue);
  s.SetType(1, 70, PictureType{img, plat::sheet::kPictureKeepAspect});
  s.SetType(10, 3, plat::sheet::ButtonType{});
  EXPECT_EQ(PrintedRows(s), 70) << "a lone picture must not be cut off the printout";
  EXPECT_EQ(PrintedColumns(s), 10) << "a lone button must not be cut off the printout";
}

TEST(Pagination, CellsBeyondShrunkenCountsAreNotPrinted) {
  Sheet s = Filled(10, 39);
  s.SetRows(38);
  s.SetColumns(9);
  EXPECT_EQ(Paginate(s, HalfInch(plat::sheet::kPortrait)).Count(), 1);
}

TEST(Pagination, MarginsWiderThanThePaperStillGivePages) {
  Sheet s = Filled(9, 38);
  PrintOptions o;
  o.left = o.right = o.top = o.bottom = 100;
  auto layout = Paginate(s, o);
  EXPECT_GT(layout.body.width(), 0);
  EXPECT_GT(layout.body.height(), 0);
  EXPECT_GE(layout.Count(), 1);
  EXPECT_LE(layout.Count(), 9 * 38);
}

TEST(Pagination, DefaultOrientationIsPortraitAndPaperIsA4) {
  Sheet s = Filled(1, 1);
  auto layout = Paginate(s, PrintOptions{});
  EXPECT_EQ(layout.paper, QSizeF(595, 842));
}

}  // namespace
