// The grid window as the operator meets it: button cells, tips, editing, the
// options that shape it, the tab strip, and the active cell kept in view.

#include "platform/sheetview/sheetgrid.h"
#include "platform/sheetview/sheettablemodel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace {

using plat::sheet::ButtonType;
using plat::sheet::CellPos;
using plat::sheet::Workbook;
using plat::sheetview::SheetGrid;
using plat::sheetview::TipRequest;

// Sheet 1 has 8 columns and 1000 rows. It holds an unlocked button "Next" at column 2, row 1, a
// locked button "Prev" at column 4, row 1, and text at column 6, row 3. The grid is shown and
// exposed so that cell rectangles have real positions.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = book.SheetAt(1);
    s.SetColumns(8);
    s.SetRows(1000);
    ButtonType next;
    next.text = "Next";
    next.layout = plat::sheet::kButtonTextLeft;
    s.SetType(2, 1, next);
    ButtonType prev;
    prev.text = "Prev";
    s.SetType(4, 1, prev);
    s.SetLocked(4, 1, true);
    s.SetText(6, 3, u"text");
    grid = std::make_unique<SheetGrid>(&book);
    grid->resize(640, 360);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    QApplication::processEvents();
  }

  // Sheet positions are 1-based (col, row), while model indexes are 0-based (row, col). For
  // example, (2, 1) becomes index(0, 1).
  QPoint CentreOf(int col, int row) {
    auto* view = grid->View();
    return view->visualRect(view->model()->index(row - 1, col - 1)).center();
  }

  Workbook book;
  std::unique_ptr<SheetGrid> grid;
};

// The press is reported as (col, row). After release, PressedCell goes back to {0, 0}, the value
// meaning no cell is held down.
TEST_F(GridTest, ClickOnUnlockedButtonMakesItActiveAndReportsThePress) {
  QSignalSpy pressed(grid.get(), &SheetGrid::ButtonPressed);
  QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, CentreOf(2, 1));
  ASSERT_EQ(pressed.count(), 1);
  EXPECT_EQ(pressed.at(0).at(0).toInt(), 2);
  EXPECT_EQ(pressed.at(0).at(1).toInt(), 1);
  EXPECT_EQ(book.SheetAt(1).ActiveCell(), (CellPos{2, 1}));
  EXPECT_EQ(grid->PressedCell(), (CellPos{0, 0})) << "the button must spring back after the click";
}

TEST_F(GridTest, ClickOnLockedButtonDoesNothing) {
  book.SheetAt(1).SetActiveCell(6, 3);
  QSignalSpy pressed(grid.get(), &SheetGrid::ButtonPressed);
  QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, CentreOf(4, 1));
  EXPECT_EQ(pressed.count(), 0);
  EXPECT_EQ(book.SheetAt(1).ActiveCell(), (CellPos{6, 3}));
}

// Pressing alone marks the cell as pressed. Releasing over another cell emits no ButtonPressed.
TEST_F(GridTest, PressReleasedOutsideTheButtonIsNoPress) {
  QSignalSpy pressed(grid.get(), &SheetGrid::ButtonPressed);
  QTest::mousePress(grid->View()->viewport(), Qt::LeftButton, {}, CentreOf(2, 1));
  EXPECT_EQ(grid->PressedCell(), (CellPos{2, 1}));
  QTest::mouseRelease(grid->View()->viewport(), Qt::LeftButton, {}, CentreOf(6, 3));
  EXPECT_EQ(pressed.count(), 0);
}

TEST_F(GridTest, ClickOnTextCellMovesTheActiveCellOnly) {
  QSignalSpy pressed(grid.get(), &SheetGrid::ButtonPressed);
  QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, CentreOf(6, 3));
  EXPECT_EQ(pressed.count(), 0);
  EXPECT_EQ(book.SheetAt(1).ActiveCell(), (CellPos{6, 3}));
}

// The handler fills in the request's text and show fields. The first event comes before
// SetTextTips, and col staying 0 proves the handler was not called.
TEST_F(GridTest, TipRequestReachesTheOwnerWithTheCell) {
  int col = 0, row = 0;
  QObject::connect(grid.get(), &SheetGrid::TipRequested, [&](TipRequest* r) {
    col = r->col;
    row = r->row;
    r->text = "Next";
    r->show = true;
  });
  QPoint at = CentreOf(2, 1);
  QHelpEvent off(QEvent::ToolTip, at, grid->View()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid->View()->viewport(), &off);
  EXPECT_EQ(col, 0) << "tips are off until switched on";

  grid->SetTextTips(true);
  QHelpEvent on(QEvent::ToolTip, at, grid->View()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid->View()->viewport(), &on);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 1);
}

// The editor is found as a QLineEdit under the viewport. EndEdit writes its text into the sheet
// cell.
TEST_F(GridTest, EndingTheEditKeepsWhatWasTyped) {
  book.SheetAt(1).SetActiveCell(3, 5);
  grid->StartEdit();
  ASSERT_TRUE(grid->IsEditing());
  auto* editor = grid->View()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("typed");
  grid->EndEdit();
  EXPECT_FALSE(grid->IsEditing());
  EXPECT_EQ(book.SheetAt(1).Text(3, 5), "typed");
}

// Editing is refused only when the cell is locked and the book's protect option is on together.
TEST_F(GridTest, LockedCellsCannotBeEditedWhileProtected) {
  book.SheetAt(1).SetLocked(3, 5, true);
  book.SheetAt(1).SetActiveCell(3, 5);
  grid->StartEdit();
  EXPECT_TRUE(grid->IsEditing()) << "a lock alone does not protect";
  grid->EndEdit();
  book.SetOption(plat::sheet::kOptionProtect, true);
  grid->StartEdit();
  EXPECT_FALSE(grid->IsEditing());
}

// The checks come straight after SetOption, with no event processing, so the book's options must
// reach the view at once.
TEST_F(GridTest, OptionsHideHeadersAndScrollBars) {
  auto* view = grid->View();
  EXPECT_TRUE(view->horizontalHeader()->isVisible());
  book.SetOption(plat::sheet::kOptionColumnHeaders, false);
  book.SetOption(plat::sheet::kOptionRowHeaders, false);
  book.SetOption(plat::sheet::kOptionHScrollBar, false);
  book.SetOption(plat::sheet::kOptionVScrollBar, false);
  EXPECT_FALSE(view->horizontalHeader()->isVisible());
  EXPECT_FALSE(view->verticalHeader()->isVisible());
  EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// InsertSheets(1, 1) brings the book to two sheets. Tab indexes start at 0, so tab 1 is sheet 2,
// and selecting it makes sheet 2 the shown one.
TEST_F(GridTest, TabStripShowsSheetNamesAndSwitchesTheShownSheet) {
  EXPECT_FALSE(grid->TabStrip()->isVisible());
  book.InsertSheets(1, 1);
  book.SetSheetName(2, "2");
  book.SetDisplaySetting(plat::sheet::kDisplayTabStrip, 1);
  plat::sheet::Font f;
  f.weight = 700;
  f.italic = true;
  book.SetTabStripFont(f);
  ASSERT_TRUE(grid->TabStrip()->isVisible());
  EXPECT_EQ(grid->TabStrip()->count(), 2);
  EXPECT_EQ(grid->TabStrip()->tabText(1), "2");
  EXPECT_TRUE(grid->TabStrip()->font().italic());
  grid->TabStrip()->setCurrentIndex(1);
  EXPECT_EQ(book.ShownSheet(), 2);
}

// Row 900 is model row 899. processEvents lets the grid react to the owner's change, making it
// current and scrolling it into the viewport.
TEST_F(GridTest, ActiveCellSetByTheOwnerIsScrolledIntoView) {
  book.SheetAt(1).SetActiveCell(1, 900);
  QApplication::processEvents();
  auto* view = grid->View();
  QModelIndex i = view->model()->index(899, 0);
  EXPECT_EQ(view->currentIndex(), i);
  EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(i)));
}

// AddSpan(1, 6, 5, 2) covers 5 columns and 2 rows from column 1, row 6, which is view cell (5, 0).
// ColumnPixels and RowPixels turn sheet size units into view pixels. Removing the span brings the
// view back to 1.
TEST_F(GridTest, SpansAndSizesFollowTheModel) {
  auto& s = book.SheetAt(1);
  s.AddSpan(1, 6, 5, 2);
  s.SetColumnWidth(3, 20);
  s.SetRowHeight(7, 30);
  QApplication::processEvents();
  auto* view = grid->View();
  EXPECT_EQ(view->columnSpan(5, 0), 5);
  EXPECT_EQ(view->rowSpan(5, 0), 2);
  EXPECT_EQ(view->columnWidth(2), grid->ColumnPixels(20));
  EXPECT_EQ(view->rowHeight(6), grid->RowPixels(30));
  s.RemoveSpan(1, 6);
  EXPECT_EQ(view->columnSpan(5, 0), 1);
}

// Sizes belong to their sheet: another sheet shown, or a size taken back,
// shows the default again.
TEST_F(GridTest, SizesOfOneSheetDoNotFollowIntoAnother) {
  // Sheet 1 is the one given the sizes, and the newly inserted sheet 2 never has them.
  ASSERT_TRUE(book.InsertSheets(1, 1));
  auto& s = book.SheetAt(1);
  s.SetColumnWidth(3, 20);
  s.SetRowHeight(7, 30);
  QApplication::processEvents();
  auto* view = grid->View();
  const int defCol = grid->ColumnPixels(plat::sheet::kDefaultColumnWidth);
  const int defRow = grid->RowPixels(plat::sheet::kDefaultRowHeight);
  ASSERT_TRUE(book.SetShownSheet(2));
  QApplication::processEvents();
  EXPECT_EQ(view->columnWidth(2), defCol);
  EXPECT_EQ(view->rowHeight(6), defRow);
  ASSERT_TRUE(book.SetShownSheet(1));
  QApplication::processEvents();
  EXPECT_EQ(view->columnWidth(2), grid->ColumnPixels(20));
  EXPECT_EQ(view->rowHeight(6), grid->RowPixels(30));
  // Setting a row back to the default height gives the default pixels. kAll sets the width of
  // every column, the first one included.
  s.SetRowHeight(7, plat::sheet::kDefaultRowHeight);
  s.SetColumnWidth(plat::sheet::kAll, 12);
  QApplication::processEvents();
  EXPECT_EQ(view->rowHeight(6), defRow);
  EXPECT_EQ(view->columnWidth(2), grid->ColumnPixels(12));
  EXPECT_EQ(view->columnWidth(0), grid->ColumnPixels(12));
}

// A text too wide for the last column runs on into the free width right of
// it instead of being cut short; one that fits leaves that width empty.
TEST_F(GridTest, TheLastColumnsTextRunsOnIntoTheFreeWidth) {
  auto* view = grid->View();
  // right is the pixel edge of column 8 (view column 7), and at least 80 pixels must stay free
  // beyond it.
  const int right = view->columnViewportPosition(7) + view->columnWidth(7);
  ASSERT_LT(right + 80, view->viewport()->width()) << "room beside the last column";
  // Counts dark pixels (gray below 128) to the right of the last column in one row. The top and
  // bottom pixel lines are skipped so grid lines do not count.
  const auto inkBeside = [&](int row) {
    const QImage image = view->viewport()->grab().toImage();
    const int top = view->rowViewportPosition(row - 1), height = view->rowHeight(row - 1);
    int ink = 0;
    for (int y = top + 1; y < top + height - 1; ++y)
      for (int x = right + 1; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++ink;
    return ink;
  };
  auto& s = book.SheetAt(1);
  // Row 2 has a long text in column 8. Row 4 has a short one. Row 5 has a long text in column 7,
  // which has column 8 beside it.
  s.SetText(8, 2, u"2026_12_01 10:00:00");
  s.SetText(8, 4, u"10:00:00");
  s.SetText(7, 5, u"2026_12_01 10:00:00");
  QApplication::processEvents();
  EXPECT_GT(inkBeside(2), 20) << "the end of the long text";
  EXPECT_EQ(inkBeside(4), 0) << "a text that fits stays in its cell";
  EXPECT_EQ(inkBeside(5), 0) << "a column with cells beside it keeps its text";
  s.SetText(8, 2, u"1");
  QApplication::processEvents();
  EXPECT_EQ(inkBeside(2), 0) << "nothing of the long text is left";

  // Centred or not, it starts at the cell's left edge: nothing of its
  // beginning is cut, and it shows as the same text aligned left does.
  s.SetText(8, 6, u"2026_12_01 10:00:00");
  s.SetAlign(8, 6, plat::sheet::Align::kCenter);
  s.SetText(8, 7, u"2026_12_01 10:00:00");
  QApplication::processEvents();
  // One picture covers both rows, so rows 6 and 7 are compared from the same drawing.
  const QImage image = view->viewport()->grab().toImage();
  // Lists each x, from column 8's left edge onward, that has any dark pixel inside the row. Equal
  // lists for rows 6 and 7 mean the centred text is drawn where the left-aligned one is.
  const auto inkColumns = [&](int row) {
    std::vector<int> xs;
    const int top = view->rowViewportPosition(row - 1);
    for (int x = view->columnViewportPosition(7); x < image.width(); ++x)
      for (int y = top + 1; y < top + view->rowHeight(row - 1) - 1; ++y)
        if (qGray(image.pixel(x, y)) < 128) {
          xs.push_back(x);
          break;
        }
    return xs;
  };
  EXPECT_FALSE(inkColumns(7).empty());
  EXPECT_EQ(inkColumns(6), inkColumns(7));
}

// Row 0 texts become the horizontal header captions. A column without one shows letters: view
// column 2 shows "C", and 28 gives "AB" (26 letters, then AA is 27).
TEST_F(GridTest, HeaderRowTextsAreTheColumnCaptions) {
  book.SheetAt(1).SetText(2, 0, u"p2:U");
  auto* m = grid->View()->model();
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "p2:U");
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "C");
  EXPECT_EQ(plat::sheetview::SheetTableModel::ColumnLetters(28), "AB");
}

}  // namespace
