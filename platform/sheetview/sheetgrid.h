#pragma once
// The grid window: a table view on a workbook's shown sheet with its headers,
// spans, button and picture cells, looks, grid options and the sheet tab
// strip. All content lives in the workbook; the grid only shows and edits it.

#include "platform/sheet/workbook.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QTabBar;
class QTableView;

namespace plat::sheetview {

class SheetTableModel;
class GridView;
class GridDelegate;

// Asked of the owner when the pointer rests on a cell while text tips are on.
struct TipRequest {
  int col = 0;
  int row = 0;
  QString text;
  bool show = false;
  // The width the owner asks for; a tip sizes itself to its text, so this is
  // only kept for the owner's own use.
  int width = 0;
};

class SheetGrid : public QWidget {
  Q_OBJECT
 public:
  explicit SheetGrid(plat::sheet::Workbook* book, QWidget* parent = nullptr);
  ~SheetGrid() override;

  plat::sheet::Workbook* Book() const { return book_; }
  QTableView* View() const;
  QTabBar* TabStrip() const { return tabs_; }

  bool IsEditing() const;
  // Opens the editor on the active cell when it may be edited.
  void StartEdit();
  // Ends cell editing, keeping what was typed.
  void EndEdit();

  bool TextTips() const { return tips_; }
  void SetTextTips(bool on) { tips_ = on; }

  // The button cell held down, (0, 0) when none.
  plat::sheet::CellPos PressedCell() const { return pressed_; }

  // Pixels of the grid for the model's sizes.
  int ColumnPixels(double characters) const;
  int RowPixels(double points) const;

 signals:
  // An unlocked button cell was pressed and released; it is the active cell.
  void ButtonPressed(int col, int row);
  void TipRequested(plat::sheetview::TipRequest* request);

 private:
  friend class GridView;
  friend class GridDelegate;

  void ApplySettings();
  void ScheduleSizes();
  void ApplySizes();
  void ApplySpans();
  void ApplyTabs();
  void ShowActiveCell();
  void OnCurrentChanged();
  bool PressAt(const QPoint& pos);
  bool ReleaseAt(const QPoint& pos);
  bool TipAt(const QPoint& pos, const QPoint& global);

  QPointer<plat::sheet::Workbook> book_;
  // Sections ApplySizes gave a size of their own, 1-based.
  std::vector<int> sizedCols_;
  std::vector<int> sizedRows_;
  SheetTableModel* model_ = nullptr;
  GridView* view_ = nullptr;
  GridDelegate* delegate_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QPointer<QWidget> editor_;
  plat::sheet::CellPos pressed_{0, 0};
  bool tips_ = false;
  bool syncing_ = false;
  bool sizesPending_ = false;
};

}  // namespace plat::sheetview
