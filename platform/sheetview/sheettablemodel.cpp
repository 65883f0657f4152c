/*
 * Presents the workbook's shown sheet as a Qt table model, in which cell (col, row) counting from
 * 1 sits at index (row - 1, col - 1) and the sheet's row 0 and column 0 serve as header captions.
 * The sheet number and the row and column counts are cached by the constructor and by Restart.
 * Signals about counts, resets, inserted or deleted sheets, or a change of shown sheet reset the
 * whole model and then emit SheetSwitched. Cell changes become dataChanged and headerDataChanged
 * for the part that lies inside the grid, and edits go back through setData to the sheet's
 * SetText.
 */
#include "platform/sheetview/sheettablemodel.h"

#include "platform/sheetview/cellpaint.h"

#include <QBrush>

#include <algorithm>

namespace plat::sheetview {

using plat::sheet::Align;
using plat::sheet::CellKind;
using plat::sheet::Workbook;

SheetTableModel::SheetTableModel(Workbook* book, QObject* parent) : QAbstractTableModel(parent), book_(book) {
  if (book_) {
    sheet_ = book_->ShownSheet();
    rows_ = book_->Shown().Rows();
    cols_ = book_->Shown().Columns();
    connect(book_, &Workbook::CellsChanged, this, &SheetTableModel::OnCells);
    auto restartIfShown = [this](int sheet) {
      // Counts or a reset of any other sheet leave this model alone.
      if (sheet == sheet_) Restart();
    };
    connect(book_, &Workbook::CountsChanged, this, restartIfShown);
    connect(book_, &Workbook::SheetReset, this, restartIfShown);
    connect(book_, &Workbook::ShownSheetChanged, this, [this](int) { Restart(); });
    // sheet_ is cached by number, so any insertion or deletion restarts without checking which
    // sheets moved.
    connect(book_, &Workbook::SheetsInserted, this, [this](int, int) { Restart(); });
    connect(book_, &Workbook::SheetsDeleted, this, [this](int, int) { Restart(); });
    connect(book_, &Workbook::Reset, this, &SheetTableModel::Restart);
    // Protection decides which cells are editable.
    connect(book_, &Workbook::SettingsChanged, this, [this] {
      // An empty roles list means every role. An empty sheet is skipped, since index(-1, -1) would
      // be invalid.
      if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {});
    });
  }
}

const plat::sheet::Sheet* SheetTableModel::Shown() const {
  // Guards against a cached sheet_ that no longer exists before Restart has run.
  if (!book_ || sheet_ < 1 || sheet_ > book_->SheetCount()) return nullptr;
  return &book_->SheetAt(sheet_);
}

void SheetTableModel::Restart() {
  // The counts are read between begin and end of the reset, so views never pair new counts with
  // the old layout.
  beginResetModel();
  if (book_) {
    sheet_ = book_->ShownSheet();
    rows_ = book_->Shown().Rows();
    cols_ = book_->Shown().Columns();
  } else {
    rows_ = cols_ = 0;
  }
  endResetModel();
  emit SheetSwitched();
}

void SheetTableModel::OnCells(int sheet, int col1, int row1, int col2, int row2) {
  if (sheet != sheet_) return;
  // The range reaches row 0, which holds the column captions. Sections count from 0, so with cols_
  // = 4, columns 3..5 become sections 2..3 and column 0 becomes section 0.
  if (row1 <= 0) {
    emit headerDataChanged(Qt::Horizontal, std::max(0, col1 - 1), std::max(0, std::min(col2, cols_) - 1));
  }
  if (col1 <= 0) {
    emit headerDataChanged(Qt::Vertical, std::max(0, row1 - 1), std::max(0, std::min(row2, rows_) - 1));
  }
  // Clipped to the body: a change over (0, 0)-(10, 10) on a 4 by 4 sheet becomes cells (1, 1)-(4,
  // 4), and a range lying wholly outside emits nothing.
  int c1 = std::max(col1, 1), r1 = std::max(row1, 1);
  int c2 = std::min(col2, cols_), r2 = std::min(row2, rows_);
  if (c1 > c2 || r1 > r2) return;
  emit dataChanged(IndexOf(c1, r1), IndexOf(c2, r2));
}

int SheetTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int SheetTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant SheetTableModel::data(const QModelIndex& index, int role) const {
  const auto* s = Shown();
  if (!s || !index.isValid()) return {};
  const int col = ColOf(index), row = RowOf(index);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // Cells of any other kind display and edit as an empty string.
      return s->Kind(col, row) == CellKind::kText ? QVariant(s->Text(col, row)) : QVariant(QString());
    case Qt::FontRole:
      return ResolveFont(s->LookAt(col, row).font, 1.0, 72);
    case Qt::BackgroundRole: {
      QColor c = s->LookAt(col, row).back;
      // No value lets the view fall back to its own palette.
      return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    case Qt::ForegroundRole: {
      QColor c = s->LookAt(col, row).text;
      return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    case Qt::TextAlignmentRole: {
      Align a = s->LookAt(col, row).align;
      int h = a == Align::kCenter ? Qt::AlignHCenter : a == Align::kRight ? Qt::AlignRight : Qt::AlignLeft;
      return QVariant(h | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QString SheetTableModel::ColumnLetters(int col) {
  QString s;
  // Letters count from 1, not 0, hence the n - 1 before both the remainder and the division: 26
  // gives "Z", 27 gives "AA", and 0 or less gives an empty string.
  for (int n = col; n > 0; n = (n - 1) / 26) s.prepend(QChar(u'A' + (n - 1) % 26));
  return s;
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const auto* s = Shown();
  if (!s) return {};
  if (role == Qt::DisplayRole) {
    if (orientation == Qt::Horizontal) {
      QString t = s->Text(section + 1, 0);
      // A caption typed in row 0 replaces the letters, and an empty one falls back to them.
      return t.isEmpty() ? ColumnLetters(section + 1) : t;
    }
    QString t = s->Text(0, section + 1);
    return t.isEmpty() ? QString::number(section + 1) : t;
  }
  if (role == Qt::FontRole) {
    return orientation == Qt::Horizontal ? ResolveFont(s->LookAt(section + 1, 0).font, 1.0, 72)
                                         : ResolveFont(s->LookAt(0, section + 1).font, 1.0, 72);
  }
  return {};
}

Qt::ItemFlags SheetTableModel::flags(const QModelIndex& index) const {
  const auto* s = Shown();
  if (!s || !index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int col = ColOf(index), row = RowOf(index);
  // Locking only counts while the workbook's protect option is on, and only text cells can ever be
  // edited.
  bool protectedCell = book_->Option(plat::sheet::kOptionProtect) && s->IsLocked(col, row);
  if (s->Kind(col, row) == CellKind::kText && !protectedCell) f |= Qt::ItemIsEditable;
  return f;
}

bool SheetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Checking flags here makes protection and cell kind apply to every edit path, not only the
  // view's editor.
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  return book_->SheetAt(sheet_).SetText(ColOf(index), RowOf(index), value.toString());
}

}  // namespace plat::sheetview
