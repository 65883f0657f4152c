#pragma once
// The item model a QTableView reads: the shown sheet of a workbook, cell
// (col, row) at index (row - 1, col - 1), following the workbook's signals.
// It stores nothing of its own.

#include "platform/sheet/workbook.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace plat::sheetview {

class SheetTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit SheetTableModel(plat::sheet::Workbook* book, QObject* parent = nullptr);

  plat::sheet::Workbook* Book() const { return book_; }
  int SheetNumber() const { return sheet_; }
  // Null when the workbook is gone.
  const plat::sheet::Sheet* Shown() const;

  static int ColOf(const QModelIndex& i) { return i.column() + 1; }
  static int RowOf(const QModelIndex& i) { return i.row() + 1; }
  QModelIndex IndexOf(int col, int row) const { return index(row - 1, col - 1); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // "A", ..., "Z", "AA", ...
  static QString ColumnLetters(int col);

 signals:
  // The shown sheet is another one, or was replaced: spans, sizes and the
  // active cell must be applied again.
  void SheetSwitched();

 private:
  void Restart();
  void OnCells(int sheet, int col1, int row1, int col2, int row2);

  QPointer<plat::sheet::Workbook> book_;
  int sheet_ = 1;
  int rows_ = 0;
  int cols_ = 0;
};

}  // namespace plat::sheetview
