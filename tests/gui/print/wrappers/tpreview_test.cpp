// The preview as the preview dialog drives it: binding to a grid, paging,
// several pages to a screen, the view types and the zoom toggle.

#include "print/tpreview.h"
#include "print/tspread.h"
#include "platform/sheetview/pagination.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

using plat::sheetview::SheetPreview;

// The holder is shown and exposed before the grid is bound, so the viewport has its real size when
// the scale checks run.
class TPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(5 * 54);  // five pages at the default print options
    holder.resize(800, 600);
    preview.Attach(&holder);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    preview.PvSetGrid(&grid);
  }
  // The max rows are set first, then column 1 gets each row's number so every row holds content.
  void Fill(int rows) {
    grid.SheetSetMaxRows(rows);
    for (int r = 1; r <= rows; ++r) grid.SheetSetData(1, r, QString::number(r));
  }
  SheetPreview* View() { return preview.Preview(); }
  QSize Viewport() { return View()->viewport()->size(); }

  // Declared before preview, so the grid is destroyed after it.
  TSpread grid;
  TPreview preview;
  QWidget holder;
};

TEST_F(TPreviewTest, BindingShowsTheGridsPagesFromTheFirst) {
  EXPECT_EQ(preview.PvGetPageCount(), 5);
  EXPECT_EQ(preview.PvGetPageCount(), grid.SheetGetPrintPageCount());
  EXPECT_EQ(preview.PvGetPageCurrent(), 1);
  EXPECT_EQ(preview.PvGetPagesPerScreen(), 1);
}

// 99 clamps to 5 and 0 to 1; setting 1 again changes nothing and emits nothing, leaving three
// signals carrying 3, 5 and 1.
TEST_F(TPreviewTest, PagingIsClampedAndAnnounced) {
  QSignalSpy changed(&preview, &TPreview::PageChanged);
  preview.PvSetPageCurrent(3);
  EXPECT_EQ(preview.PvGetPageCurrent(), 3);
  preview.PvSetPageCurrent(99);
  EXPECT_EQ(preview.PvGetPageCurrent(), 5);
  preview.PvSetPageCurrent(0);
  EXPECT_EQ(preview.PvGetPageCurrent(), 1);
  preview.PvSetPageCurrent(1);  // no change, no notice
  ASSERT_EQ(changed.count(), 3);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
  EXPECT_EQ(changed.at(1).at(0).toInt(), 5);
}

// Two across and two down give 4 pages per screen, and the scale must fit both paper widths and
// both paper heights in the viewport.
TEST_F(TPreviewTest, SeveralPagesToAScreen) {
  preview.PvSetPageViewType(plat::sheetview::kViewMultiple);
  preview.PvSetPageMultiCntH(2);
  preview.PvSetPageMultiCntV(2);
  EXPECT_EQ(preview.PvGetPagesPerScreen(), 4);
  // Four pages side by side must fit the window without scrolling.
  double scale = View()->Scale();
  QSizeF paper = plat::sheetview::DefaultPaper();
  EXPECT_LE(2 * paper.width() * scale, Viewport().width());
  EXPECT_LE(2 * paper.height() * scale, Viewport().height());
  preview.PvSetPageViewType(plat::sheetview::kViewWholePage);
  EXPECT_EQ(preview.PvGetPagesPerScreen(), 1);
}

// logicalDpiX / 72 converts points to screen pixels, which is actual size; a 50 percent view
// halves it.
TEST_F(TPreviewTest, ViewTypesScaleThePage) {
  const QSizeF paper = plat::sheetview::DefaultPaper();
  const double actual = View()->logicalDpiX() / 72.0;

  preview.PvSetPageViewType(plat::sheetview::kViewWholePage);
  double whole = View()->Scale();
  EXPECT_LE(paper.width() * whole, Viewport().width());
  EXPECT_LE(paper.height() * whole, Viewport().height());

  preview.PvSetPageViewType(plat::sheetview::kViewPercent);
  preview.PvSetPageViewPercentage(50);
  EXPECT_DOUBLE_EQ(View()->Scale(), actual * 0.5);

  preview.PvSetPageViewType(plat::sheetview::kViewFitWidth);
  double width = View()->Scale();
  EXPECT_LE(paper.width() * width, Viewport().width());
  // Fit width has to fill more than 80 percent of the viewport width without going past it.
  EXPECT_GT(paper.width() * width, Viewport().width() * 0.8);

  preview.PvSetPageViewType(plat::sheetview::kViewFitHeight);
  double height = View()->Scale();
  EXPECT_LE(paper.height() * height, Viewport().height());
  EXPECT_GT(paper.height() * height, Viewport().height() * 0.8);

  preview.PvSetPageViewType(1);  // not a view type: ignored
  EXPECT_EQ(View()->ViewType(), plat::sheetview::kViewFitHeight);
}

// Three across gives 3 pages per screen; zoom state 3 switches to actual size with one page, and a
// second call restores the fitted scale and all three pages.
TEST_F(TPreviewTest, ZoomStateThreeTogglesBetweenTheViewAndActualSize) {
  preview.PvSetPageViewType(plat::sheetview::kViewMultiple);
  preview.PvSetPageMultiCntH(3);
  double fitted = View()->Scale();
  preview.PvSetZoomState(3);
  EXPECT_DOUBLE_EQ(View()->Scale(), View()->logicalDpiX() / 72.0);
  EXPECT_EQ(preview.PvGetPagesPerScreen(), 1);
  preview.PvSetZoomState(3);
  EXPECT_DOUBLE_EQ(View()->Scale(), fitted);
  EXPECT_EQ(preview.PvGetPagesPerScreen(), 3);
}

// Landscape gives 36 rows a page, and 270 / 36 = 7.5 rounds up to 8. Rebinding keeps page 4, which
// is still in range, and emits PageChanged.
TEST_F(TPreviewTest, RebindingAfterSetupKeepsThePageAndFollowsNewBreaks) {
  preview.PvSetPageCurrent(4);
  auto o = grid.SheetGetPrintOptions();
  o.orientation = plat::sheet::kLandscape;  // 36 rows a page: 8 pages
  grid.SheetSetPrintOptions(o);
  QSignalSpy changed(&preview, &TPreview::PageChanged);
  preview.PvSetGrid(&grid);
  EXPECT_EQ(preview.PvGetPageCount(), 8);
  EXPECT_EQ(preview.PvGetPageCurrent(), 4);
  EXPECT_GE(changed.count(), 1) << "the page counter must be told the count changed";
}

// QTRY_COMPARE waits for the preview to notice the change; at 54 rows only page 1 remains, so the
// current page clamps from 5 to 1.
TEST_F(TPreviewTest, PreviewFollowsTheGridWhenItShrinks) {
  preview.PvSetPageCurrent(5);
  grid.SheetSetMaxRows(54);
  QTRY_COMPARE(preview.PvGetPageCount(), 1);
  EXPECT_EQ(preview.PvGetPageCurrent(), 1);
}

// Unbinding leaves no pages, yet the current page stays at 1.
TEST_F(TPreviewTest, UnboundPreviewHasNoPages) {
  preview.PvSetGrid(nullptr);
  EXPECT_EQ(preview.PvGetPageCount(), 0);
  EXPECT_EQ(preview.PvGetPageCurrent(), 1);
}

}  // namespace
