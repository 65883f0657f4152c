#include "platform/sheetview/sheetgrid.h"

#include "platform/sheetview/cellpaint.h"
#include "platform/sheetview/sheettablemodel.h"
#include "platform/sheetview/units.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace plat::sheetview {

using plat::sheet::CellKind;
using plat::sheet::CellPos;
using plat::sheet::Workbook;

// The table itself; it hands presses, releases and tip requests to the grid
// before the table's own handling.
class GridView : public QTableView {
 public:
  explicit GridView(SheetGrid* grid) : QTableView(grid), grid_(grid) {}

  bool Editing() const { return state() == EditingState; }

  void CommitAndClose(QWidget* editor) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && grid_->PressAt(e->position().toPoint())) {
      e->accept();
      return;
    }
    QTableView::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && grid_->ReleaseAt(e->position().toPoint())) {
      e->accept();
      return;
    }
    QTableView::mouseReleaseEvent(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // A quick second press on a button is another press, not an edit.
    if (e->button() == Qt::LeftButton && grid_->PressAt(e->position().toPoint())) {
      e->accept();
      return;
    }
    QTableView::mouseDoubleClickEvent(e);
  }
  bool viewportEvent(QEvent* e) override {
    if (e->type() == QEvent::ToolTip) {
      auto* he = static_cast<QHelpEvent*>(e);
      grid_->TipAt(he->pos(), he->globalPos());
      return true;
    }
    return QTableView::viewportEvent(e);
  }

 public:
  // The free width right of the last column, where its texts may run on;
  // empty when the last column reaches the viewport's edge or is not shown.
  QRect FreeStrip() const {
    const int last = model() ? model()->columnCount() - 1 : -1;
    if (last < 0 || isColumnHidden(last)) return {};
    const int right = columnViewportPosition(last) + columnWidth(last);
    if (right <= 0) return {};
    return QRect(QPoint(right, 0), QPoint(viewport()->width() - 1, viewport()->height() - 1));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    // A stretch of the free width that needs painting may hold the end of a
    // last-column text: the cells it comes from are painted again, and what
    // lies outside the stretch stays as it was.
    const QRect strip = FreeStrip();
    const QRegion dirty = e->region().intersected(strip);
    if (dirty.isEmpty()) {
      QTableView::paintEvent(e);
      return;
    }
    const int last = model()->columnCount() - 1;
    const QRect b = dirty.boundingRect();
    QPaintEvent wider(
        e->region().united(QRect(QPoint(columnViewportPosition(last), b.top()), QPoint(strip.left() - 1, b.bottom()))));
    QTableView::paintEvent(&wider);
  }

  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
    QTableView::dataChanged(topLeft, bottomRight, roles);
    // A text of the last column that got shorter leaves the free width beside it.
    const QRect strip = FreeStrip();
    if (strip.isEmpty() || !model() || bottomRight.column() < model()->columnCount() - 1) return;
    const int top = rowViewportPosition(topLeft.row());
    const int bottom = rowViewportPosition(bottomRight.row()) + rowHeight(bottomRight.row());
    viewport()->update(QRect(QPoint(strip.left(), std::max(top, 0)), QPoint(strip.right(), bottom)));
  }

 private:
  SheetGrid* grid_;
};

// The grid line takes each cell's last pixel column and row; a border takes
// the line it stands on, the neighbour's last pixel for the left and top
// ones, so two bordered neighbours share one line as on paper.
void DrawEdges(QPainter& p, const QRect& r, std::uint8_t borders, bool grid) {
  p.save();
  if (grid) {
    p.setPen(kGridColour);
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
  }
  if (borders) {
    p.setPen(Qt::black);
    if (borders & plat::sheet::kBorderLeft) p.drawLine(r.left() - 1, r.top() - 1, r.left() - 1, r.bottom());
    if (borders & plat::sheet::kBorderTop) p.drawLine(r.left() - 1, r.top() - 1, r.right(), r.top() - 1);
    if (borders & plat::sheet::kBorderRight) p.drawLine(r.topRight(), r.bottomRight());
    if (borders & plat::sheet::kBorderBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
  }
  p.restore();
}

// Draws buttons, pictures, grid lines and borders, and honours the options that take the
// selection highlight and the focus frame away.
class GridDelegate : public QStyledItemDelegate {
 public:
  explicit GridDelegate(SheetGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* s = grid_->model_->Shown();
    if (!s) return;
    const int col = SheetTableModel::ColOf(index), row = SheetTableModel::RowOf(index);
    QStyleOptionViewItem opt(option);
    if (grid_->book_->Option(plat::sheet::kOptionNoSelection)) opt.state &= ~QStyle::State_Selected;
    if (grid_->book_->Option(plat::sheet::kOptionNoFocusFrame)) opt.state &= ~QStyle::State_HasFocus;
    const auto look = s->LookAt(col, row);
    switch (s->Kind(col, row)) {
      case CellKind::kButton: {
        bool pressed = grid_->pressed_ == CellPos{col, row};
        PaintButton(*p, opt.rect, *s->Button(col, row), ResolveFont(look.font, 1.0, 72), pressed, 1.0);
        break;
      }
      case CellKind::kPicture:
        if (look.back.isValid()) p->fillRect(opt.rect, look.back);
        PaintPicture(*p, opt.rect, *s->Picture(col, row));
        break;
      default:
        if (!PaintRunOn(p, opt, index, look)) QStyledItemDelegate::paint(p, opt, index);
        break;
    }
    DrawEdges(*p, opt.rect, look.borders, s->Kind(col, row) != CellKind::kButton);
  }

  // The sheet's last column has no cells beside it: a text too wide for it
  // starts at the cell's left edge and runs on into the free width right of
  // it, as it does on paper, rather than being cut short. False when the
  // cell is painted the usual way.
  bool PaintRunOn(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index,
                  const plat::sheet::Look& look) const {
    if (index.column() != index.model()->columnCount() - 1) return false;
    const QRect strip = grid_->view_->FreeStrip();
    if (strip.isEmpty()) return false;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    const QFont font = ResolveFont(look.font, 1.0, 72);
    if (text.isEmpty() || CellTextWidth(*p, text, font, 1.0) <= opt.rect.width()) return false;
    opt.text.clear();
    const QWidget* view = opt.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, p, view);
    plat::sheet::Look shown = look;
    // From the cell's left edge, whatever its alignment: the free width lies to the right.
    shown.align = plat::sheet::Align::kLeft;
    if (opt.state & QStyle::State_Selected) shown.text = opt.palette.color(QPalette::HighlightedText);
    const QRect room(opt.rect.topLeft(), QPoint(strip.right(), opt.rect.bottom()));
    PaintCellText(*p, opt.rect, room, text, shown, font, 1.0);
    return true;
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* ed = QStyledItemDelegate::createEditor(parent, option, index);
    grid_->editor_ = ed;
    return ed;
  }

  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    if (grid_->editor_ == editor) grid_->editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
  }

 private:
  SheetGrid* grid_;
};

SheetGrid::SheetGrid(Workbook* book, QWidget* parent) : QWidget(parent), book_(book) {
  model_ = new SheetTableModel(book, this);
  view_ = new GridView(this);
  delegate_ = new GridDelegate(this);
  view_->setModel(model_);
  view_->setItemDelegate(delegate_);
  view_->setShowGrid(false);  // the delegate draws grid lines under the borders
  view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  view_->horizontalHeader()->setMinimumSectionSize(0);
  view_->verticalHeader()->setMinimumSectionSize(0);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view_->setFont(ResolveFont(plat::sheet::Font{}, 1.0, 72));

  tabs_ = new QTabBar(this);
  tabs_->setShape(QTabBar::RoundedSouth);
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_, 1);
  layout->addWidget(tabs_, 0, Qt::AlignLeft);

  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OnCurrentChanged(); });
  connect(model_, &SheetTableModel::SheetSwitched, this, [this] {
    pressed_ = {0, 0};
    ApplySpans();
    ApplySizes();
    ApplyTabs();
    ShowActiveCell();
  });
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
    if (!syncing_ && book_ && i >= 0) book_->SetShownSheet(i + 1);
  });
  if (book_) {
    connect(book_, &Workbook::SizesChanged, this, [this](int sheet) {
      if (sheet == model_->SheetNumber()) ScheduleSizes();
    });
    connect(book_, &Workbook::SpansChanged, this, [this](int sheet) {
      if (sheet == model_->SheetNumber()) ApplySpans();
    });
    connect(book_, &Workbook::ActiveCellChanged, this, [this](int sheet) {
      if (sheet == model_->SheetNumber()) ShowActiveCell();
    });
    connect(book_, &Workbook::SheetRenamed, this, [this](int) { ApplyTabs(); });
    connect(book_, &Workbook::SettingsChanged, this, [this] { ApplySettings(); });
  }
  ApplySettings();
  ApplySpans();
  ApplySizes();
  ApplyTabs();
  ShowActiveCell();
}

SheetGrid::~SheetGrid() = default;

QTableView* SheetGrid::View() const { return view_; }

int SheetGrid::ColumnPixels(double characters) const {
  return int(std::lround(PointsToPixels(ColumnPoints(characters), logicalDpiX())));
}

int SheetGrid::RowPixels(double points) const { return int(std::lround(PointsToPixels(points, logicalDpiY()))); }

bool SheetGrid::IsEditing() const { return view_->Editing() && editor_; }

void SheetGrid::StartEdit() {
  QModelIndex i = view_->currentIndex();
  if (i.isValid() && (model_->flags(i) & Qt::ItemIsEditable)) view_->edit(i);
}

void SheetGrid::EndEdit() {
  if (editor_) view_->CommitAndClose(editor_);
}

void SheetGrid::ApplySettings() {
  if (!book_) return;
  view_->horizontalHeader()->setVisible(book_->Option(plat::sheet::kOptionColumnHeaders));
  view_->verticalHeader()->setVisible(book_->Option(plat::sheet::kOptionRowHeaders));
  view_->setHorizontalScrollBarPolicy(book_->Option(plat::sheet::kOptionHScrollBar) ? Qt::ScrollBarAsNeeded
                                                                                    : Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(book_->Option(plat::sheet::kOptionVScrollBar) ? Qt::ScrollBarAsNeeded
                                                                                  : Qt::ScrollBarAlwaysOff);
  tabs_->setFont(ResolveFont(book_->TabStripFont(), 1.0, 72));
  tabs_->setVisible(book_->TabStripShown());
  view_->viewport()->update();
}

void SheetGrid::ScheduleSizes() {
  // A caller setting twenty widths in a row gets one pass over the sections.
  if (sizesPending_) return;
  sizesPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (sizesPending_) ApplySizes();
  });
}

void SheetGrid::ApplySizes() {
  sizesPending_ = false;
  const auto* s = model_->Shown();
  if (!s) return;
  QHeaderView* hh = view_->horizontalHeader();
  QHeaderView* vh = view_->verticalHeader();
  const int defCol = ColumnPixels(s->ColumnWidth(plat::sheet::kAll));
  const int defRow = RowPixels(s->RowHeight(plat::sheet::kAll));
  // Setting a default visits every section, and puts each back to it.
  if (hh->defaultSectionSize() != defCol) hh->setDefaultSectionSize(defCol);
  if (vh->defaultSectionSize() != defRow) vh->setDefaultSectionSize(defRow);
  // Only sections with a size of their own are visited, now or last time: a
  // sheet of a million rows is shown again at every switch of a patrol.
  const auto apply = [](QHeaderView* h, std::vector<int>& sized, int def, int count,
                        const std::vector<std::pair<int, double>>& own, auto pixels) {
    for (int i : sized)
      if (i <= h->count() && h->sectionSize(i - 1) != def) h->resizeSection(i - 1, def);
    sized.clear();
    for (const auto& [i, size] : own) {
      if (i < 1 || i > count) continue;
      const int px = pixels(size);
      if (h->sectionSize(i - 1) != px) h->resizeSection(i - 1, px);
      if (px != def) sized.push_back(i);
    }
  };
  apply(hh, sizedCols_, defCol, s->Columns(), s->OwnColumnWidths(), [this](double w) { return ColumnPixels(w); });
  apply(vh, sizedRows_, defRow, s->Rows(), s->OwnRowHeights(), [this](double h) { return RowPixels(h); });
  hh->setFixedHeight(std::max(RowPixels(s->RowHeight(0)), 1));
  vh->setMinimumWidth(ColumnPixels(s->ColumnWidth(0)));
}

void SheetGrid::ApplySpans() {
  view_->clearSpans();
  const auto* s = model_->Shown();
  if (!s) return;
  for (const auto& sp : s->Spans()) {
    if (sp.col < 1 || sp.row < 1 || sp.col > s->Columns() || sp.row > s->Rows()) continue;
    int cols = std::min(sp.cols, s->Columns() - sp.col + 1);
    int rows = std::min(sp.rows, s->Rows() - sp.row + 1);
    if (cols > 1 || rows > 1) view_->setSpan(sp.row - 1, sp.col - 1, rows, cols);
  }
}

void SheetGrid::ApplyTabs() {
  if (!book_) return;
  syncing_ = true;
  while (tabs_->count() > book_->SheetCount()) tabs_->removeTab(tabs_->count() - 1);
  for (int n = 1; n <= book_->SheetCount(); ++n) {
    // Each change lays the whole strip out again: a workbook of hundreds of
    // sheets that switches sheets at every reply touches only what changed.
    const QString name = book_->SheetName(n);
    if (n > tabs_->count())
      tabs_->addTab(name);
    else if (tabs_->tabText(n - 1) != name)
      tabs_->setTabText(n - 1, name);
  }
  tabs_->setCurrentIndex(book_->ShownSheet() - 1);
  syncing_ = false;
}

void SheetGrid::ShowActiveCell() {
  const auto* s = model_->Shown();
  if (!s || syncing_) return;
  CellPos a = s->ActiveCell();
  QModelIndex i =
      model_->IndexOf(std::clamp(a.col, 1, std::max(1, s->Columns())), std::clamp(a.row, 1, std::max(1, s->Rows())));
  if (!i.isValid()) return;
  syncing_ = true;
  view_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
  view_->scrollTo(i);
  syncing_ = false;
}

void SheetGrid::OnCurrentChanged() {
  if (syncing_ || !book_) return;
  QModelIndex i = view_->currentIndex();
  if (!i.isValid()) return;
  syncing_ = true;
  book_->SheetAt(model_->SheetNumber()).SetActiveCell(SheetTableModel::ColOf(i), SheetTableModel::RowOf(i));
  syncing_ = false;
}

bool SheetGrid::PressAt(const QPoint& pos) {
  const auto* s = model_->Shown();
  QModelIndex i = view_->indexAt(pos);
  if (!s || !i.isValid()) return false;
  int col = SheetTableModel::ColOf(i), row = SheetTableModel::RowOf(i);
  if (s->Kind(col, row) != CellKind::kButton) return false;
  // A locked button is a disabled one: the press goes nowhere.
  if (s->IsLocked(col, row)) return true;
  EndEdit();
  pressed_ = {col, row};
  book_->SheetAt(model_->SheetNumber()).SetActiveCell(col, row);
  view_->viewport()->update(view_->visualRect(i));
  return true;
}

bool SheetGrid::ReleaseAt(const QPoint& pos) {
  if (pressed_ == CellPos{0, 0}) return false;
  CellPos was = pressed_;
  pressed_ = {0, 0};
  view_->viewport()->update();
  QModelIndex i = view_->indexAt(pos);
  if (i.isValid() && CellPos{SheetTableModel::ColOf(i), SheetTableModel::RowOf(i)} == was)
    emit ButtonPressed(was.col, was.row);
  return true;
}

bool SheetGrid::TipAt(const QPoint& pos, const QPoint& global) {
  QModelIndex i = view_->indexAt(pos);
  if (!tips_ || !i.isValid()) {
    QToolTip::hideText();
    return false;
  }
  TipRequest req;
  req.col = SheetTableModel::ColOf(i);
  req.row = SheetTableModel::RowOf(i);
  emit TipRequested(&req);
  if (req.show && !req.text.isEmpty())
    QToolTip::showText(global, req.text, view_->viewport(), view_->visualRect(i));
  else
    QToolTip::hideText();
  return req.show;
}

}  // namespace plat::sheetview
