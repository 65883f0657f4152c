#include "platform/sheetview/sheetpages.h"

#include "platform/sheetview/cellpaint.h"
#include "platform/sheetview/units.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cstdint>
#include <set>

namespace plat::sheetview {

using plat::sheet::CellKind;
using plat::sheet::Sheet;

namespace {

constexpr double kPointsPerPixel = 0.75;  // a screen pixel at the 96 dpi reference
constexpr double kGridLine = 0.5;         // points
constexpr double kBorderLine = 0.75;
const QColor kHeaderFill(0xE8, 0xE8, 0xE8);

struct Item {
  Item(const QRectF& r, int c, int rw) : rect(r), col(c), row(rw), room(r) {}
  QRectF rect;
  int col, row;           // the cell drawn: a span's anchor
  QRectF room;            // where its text may show: the cell, or more when it runs on
  bool covered = false;   // an empty cell a neighbour's text runs into
  bool fromLeft = false;  // laid out from the cell's left edge whatever its alignment
};

}  // namespace

SheetPages::SheetPages(const plat::sheet::Workbook* book, QSizeF portraitPaper)
    : book_(book), portrait_(portraitPaper) {
  Update();
}

void SheetPages::Update() {
  if (!book_) {
    layout_ = PageLayout{};
    layout_.paper = portrait_;
    layout_.body = QRectF(QPointF(0, 0), portrait_);
    layout_.pages.push_back(PrintPage{});
    return;
  }
  sheet_ = book_->ShownSheet();
  layout_ = Paginate(book_->SheetAt(sheet_), book_->GetPrintOptions(), portrait_);
}

void SheetPages::PaintPage(QPainter& painter, int page) const {
  if (!book_ || sheet_ < 1 || sheet_ > book_->SheetCount()) return;
  PaintSheetPage(painter, book_->SheetAt(sheet_), layout_, page);
}

void PaintSheetPage(QPainter& p, const Sheet& sheet, const PageLayout& layout, int page) {
  if (page < 1 || page > layout.Count()) return;
  const PrintPage& pg = layout.pages[std::size_t(page - 1)];
  if (pg.col2 < pg.col1) return;

  const double fontUnits = 1.0;  // painter units per point
  const int dpi = p.device() ? p.device()->logicalDpiY() : 72;

  std::vector<double> xs{layout.body.left()};
  for (int c = pg.col1; c <= pg.col2; ++c) xs.push_back(xs.back() + ColumnPoints(sheet.ColumnWidth(c)));
  const double top = layout.body.top() + layout.headerHeight;
  std::vector<double> ys{top};
  for (int r = pg.row1; r <= pg.row2; ++r) ys.push_back(ys.back() + sheet.RowHeight(r));

  auto colLeft = [&](int c) {
    if (c >= pg.col1) return xs[std::size_t(c - pg.col1)];
    double x = xs.front();
    for (int i = c; i < pg.col1; ++i) x -= ColumnPoints(sheet.ColumnWidth(i));
    return x;
  };
  auto colRight = [&](int c) {
    if (c <= pg.col2) return xs[std::size_t(c - pg.col1 + 1)];
    double x = xs.back();
    for (int i = pg.col2 + 1; i <= c; ++i) x += ColumnPoints(sheet.ColumnWidth(i));
    return x;
  };
  auto rowTop = [&](int r) {
    if (r >= pg.row1) return ys[std::size_t(r - pg.row1)];
    double y = ys.front();
    for (int i = r; i < pg.row1; ++i) y -= sheet.RowHeight(i);
    return y;
  };
  auto rowBottom = [&](int r) {
    if (r <= pg.row2) return ys[std::size_t(r - pg.row1 + 1)];
    double y = ys.back();
    for (int i = pg.row2 + 1; i <= r; ++i) y += sheet.RowHeight(i);
    return y;
  };

  // What this page shows; a span appears once, at its full size, clipped to
  // the band when a break had to cut it.
  std::vector<Item> items;
  std::set<std::pair<int, int>> anchors;
  for (int r = pg.row1; r <= pg.row2; ++r) {
    for (int c = pg.col1; c <= pg.col2; ++c) {
      auto span = sheet.SpanAt(c, r);
      if (!span) {
        items.push_back({QRectF(QPointF(xs[std::size_t(c - pg.col1)], ys[std::size_t(r - pg.row1)]),
                                QPointF(xs[std::size_t(c - pg.col1 + 1)], ys[std::size_t(r - pg.row1 + 1)])),
                         c, r});
        continue;
      }
      if (!anchors.insert({span->col, span->row}).second) continue;
      int lastC = span->col + span->cols - 1, lastR = span->row + span->rows - 1;
      items.push_back(
          {QRectF(QPointF(colLeft(span->col), rowTop(span->row)), QPointF(colRight(lastC), rowBottom(lastR))),
           span->col, span->row});
    }
  }

  // A text too wide for its cell runs on into the empty cells beside it, as
  // in a spreadsheet: to the right when it is aligned left, to the left when
  // aligned right, to both sides when centred. It stops at the first cell
  // that holds anything and at the page's edge; past the sheet's last
  // column, where no cell stands, it runs on into the free width of the
  // page. Single cells only; a span has the room it was given.
  const double pixel = kPointsPerPixel;
  std::vector<std::size_t> single((pg.col2 - pg.col1 + 1) * std::size_t(pg.row2 - pg.row1 + 1), SIZE_MAX);
  auto indexOf = [&](int c, int r) -> std::size_t& {
    return single[std::size_t(r - pg.row1) * std::size_t(pg.col2 - pg.col1 + 1) + std::size_t(c - pg.col1)];
  };
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!sheet.SpanAt(items[i].col, items[i].row)) indexOf(items[i].col, items[i].row) = i;
  auto freeCell = [&](int c, int r) -> Item* {
    if (c < pg.col1 || c > pg.col2) return nullptr;
    const std::size_t i = indexOf(c, r);
    if (i == SIZE_MAX || items[i].covered || sheet.Kind(c, r) != CellKind::kText || sheet.TextLength(c, r) > 0)
      return nullptr;
    return &items[i];
  };
  for (Item& it : items) {
    if (it.covered || indexOf(it.col, it.row) == SIZE_MAX || sheet.Kind(it.col, it.row) != CellKind::kText) continue;
    const QString text = sheet.Text(it.col, it.row);
    if (text.isEmpty()) continue;
    const auto look = sheet.LookAt(it.col, it.row);
    const double extra = CellTextWidth(p, text, ResolveFont(look.font, fontUnits, dpi), pixel) - it.rect.width();
    if (extra <= 0) continue;
    // A centred text of the last column starts at its cell's left edge and
    // takes the free width beside it: a filled cell on its left cannot cut it.
    it.fromLeft = look.align == plat::sheet::Align::kCenter && it.col == sheet.Columns() && pg.col2 == sheet.Columns();
    const bool right = look.align != plat::sheet::Align::kRight;
    const bool left =
        !it.fromLeft && (look.align == plat::sheet::Align::kRight || look.align == plat::sheet::Align::kCenter);
    const double want = left && right ? extra / 2 : extra;
    if (right) {
      int c = it.col + 1;
      for (; it.room.right() - it.rect.right() < want; ++c) {
        Item* next = freeCell(c, it.row);
        if (!next) break;
        next->covered = true;
        it.room.setRight(next->rect.right());
      }
      if (c > sheet.Columns() && pg.col2 == sheet.Columns())
        it.room.setRight(std::max(it.room.right(), layout.body.right()));
    }
    if (left) {
      for (int c = it.col - 1; it.rect.left() - it.room.left() < want; --c) {
        Item* next = freeCell(c, it.row);
        if (!next) break;
        next->covered = true;
        it.room.setLeft(next->rect.left());
      }
    }
  }

  // The band of cells, widened so the lines on its edges print whole, and
  // to the texts that run on past the last column.
  double bandRight = xs.back();
  for (const Item& it : items) bandRight = std::max(bandRight, it.room.right());
  const QRectF band = QRectF(QPointF(xs.front(), layout.body.top()), QPointF(bandRight, ys.back()))
                          .adjusted(-kBorderLine, -kBorderLine, kBorderLine, kBorderLine);
  p.save();
  p.setClipRect(band, Qt::IntersectClip);

  // Header row: the column captions repeated on every page.
  if (layout.headerRow) {
    for (int c = pg.col1; c <= pg.col2; ++c) {
      QRectF r(QPointF(xs[std::size_t(c - pg.col1)], layout.body.top()),
               QPointF(xs[std::size_t(c - pg.col1 + 1)], top));
      auto look = sheet.LookAt(c, 0);
      p.fillRect(r, look.back.isValid() ? look.back : kHeaderFill);
      p.setPen(QPen(kGridColour, kGridLine));
      p.drawRect(r);
      PaintCellText(p, r, sheet.Text(c, 0), look, ResolveFont(look.font, fontUnits, dpi), kPointsPerPixel);
    }
  }

  for (const Item& it : items) {
    auto look = sheet.LookAt(it.col, it.row);
    if (look.back.isValid()) p.fillRect(it.rect, look.back);
  }
  // A text that runs on crosses no grid line: its room is framed as one.
  p.setPen(QPen(kGridColour, kGridLine));
  p.setBrush(Qt::NoBrush);
  // The free width past the last column is no cell and gets no frame.
  for (const Item& it : items)
    if (!it.covered)
      p.drawRect(QRectF(it.room.topLeft(), QPointF(std::min(it.room.right(), xs.back()), it.room.bottom())));

  for (const Item& it : items) {
    auto look = sheet.LookAt(it.col, it.row);
    QFont font = ResolveFont(look.font, fontUnits, dpi);
    switch (sheet.Kind(it.col, it.row)) {
      case CellKind::kButton:
        PaintButton(p, it.rect, *sheet.Button(it.col, it.row), font, false, kPointsPerPixel);
        break;
      case CellKind::kPicture:
        PaintPicture(p, it.rect, *sheet.Picture(it.col, it.row));
        break;
      default:
        if (it.fromLeft) look.align = plat::sheet::Align::kLeft;
        PaintCellText(p, it.rect, it.room, sheet.Text(it.col, it.row), look, font, kPointsPerPixel);
        break;
    }
    PaintBorders(p, it.rect, look.borders, kBorderLine);
  }
  p.restore();
}

bool PrintPages(const PageSource& source, QPrinter& printer, const QString& jobName, int first, int last) {
  const int count = source.PageCount();
  first = std::max(first, 1);
  last = std::min(last, count);
  if (first > last) return false;

  QSizeF paper = source.PaperSize();
  QPageLayout::Orientation orient = paper.width() > paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
  QSizeF portrait(std::min(paper.width(), paper.height()), std::max(paper.width(), paper.height()));
  printer.setDocName(jobName);
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point), orient, QMarginsF(0, 0, 0, 0)));

  QPainter p;
  if (!p.begin(&printer)) return false;
  const double scale = printer.resolution() / kPointsPerInch;
  for (int page = first; page <= last; ++page) {
    if (page > first && !printer.newPage()) {
      p.end();
      return false;
    }
    p.save();
    p.scale(scale, scale);
    source.PaintPage(p, page);
    p.restore();
  }
  return p.end();
}

}  // namespace plat::sheetview
