/*
 * Shows the pages of a shared PageSource in a scroll area and scales each page's drawing, which is
 * in points, to screen pixels. ComputeLayout derives the scale and the pixel size of all shown
 * pages and gaps from the view type, the zoom toggle, the percentage, the grid counts and the
 * viewport size. Relayout turns that size into scroll bar ranges, and paintEvent computes it again
 * to place the pages from current_ onward. SetSource, ReplaceSource and SetCurrentPage all go
 * through SetCurrentInternal, which clamps the page and decides whether PageChanged is emitted.
 */
#include "platform/sheetview/sheetpreview.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

namespace plat::sheetview {

namespace {
constexpr int kGap = 12;  // pixels around and between pages
constexpr double kMinScale = 0.02;
constexpr int kMaxPercent = 400;
constexpr int kMaxMulti = 8;
}  // namespace

SheetPreview::SheetPreview(QWidget* parent) : QAbstractScrollArea(parent) {
  setBackgroundRole(QPalette::Dark);
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
}

void SheetPreview::SetSource(std::shared_ptr<const PageSource> source) {
  source_ = std::move(source);
  shownCount_ = PageCount();
  zoomed_ = false;
  Relayout();
  // Forced so that a new source always signals, even when page 1 was already current.
  SetCurrentInternal(1, true);
}

void SheetPreview::ReplaceSource(std::shared_ptr<const PageSource> source) {
  source_ = std::move(source);
  int count = PageCount();
  bool countChanged = count != shownCount_;
  shownCount_ = count;
  Relayout();
  // The page is forced to signal only when the count changed: going from 5 pages to 6 with page 2
  // current keeps page 2 but still emits, while the same count emits nothing unless clamping moved
  // the page.
  SetCurrentInternal(current_, countChanged);
}

int SheetPreview::PageCount() const { return source_ ? std::max(0, source_->PageCount()) : 0; }

void SheetPreview::SetCurrentPage(int page) { SetCurrentInternal(page, false); }

void SheetPreview::SetCurrentInternal(int page, bool forceSignal) {
  // The max keeps the upper bound at least 1, so with no pages the current page stays 1 and
  // std::clamp never gets a bound below its lower one.
  int clamped = std::clamp(page, 1, std::max(1, PageCount()));
  bool changed = clamped != current_;
  current_ = clamped;
  // Scrolling goes back to the top only when another page comes up, so a relayout that keeps the
  // page keeps the scroll position.
  if (changed) {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
  }
  viewport()->update();
  if (changed || forceSignal) emit PageChanged(current_);
}

int SheetPreview::PagesPerScreen() const {
  // While zoomed, the layout is the 100% percent view, which shows one page whatever the grid
  // counts.
  if (viewType_ == kViewMultiple && !zoomed_) return multiH_ * multiV_;
  return 1;
}

void SheetPreview::SetViewType(int type) {
  if (type != kViewWholePage && type != kViewPercent && type != kViewFitWidth && type != kViewFitHeight &&
      type != kViewMultiple)
    return;
  viewType_ = type;
  zoomed_ = false;
  Relayout();
}

void SheetPreview::SetViewPercentage(int percent) {
  percent_ = std::clamp(percent, 1, kMaxPercent);
  Relayout();
}

void SheetPreview::SetMultiCountH(int n) {
  multiH_ = std::clamp(n, 1, kMaxMulti);
  Relayout();
}

void SheetPreview::SetMultiCountV(int n) {
  multiV_ = std::clamp(n, 1, kMaxMulti);
  Relayout();
}

void SheetPreview::SetZoomState(int state) {
  if (state != kZoomToggle) return;
  zoomed_ = !zoomed_;
  Relayout();
}

double SheetPreview::Scale() const { return ComputeLayout().scale; }

SheetPreview::Layout SheetPreview::ComputeLayout() const {
  Layout l;
  // Used when there is no source or a size with no area, so the divisions below never divide by
  // zero.
  QSizeF paper = source_ ? source_->PaperSize() : QSizeF(595, 842);
  if (paper.width() <= 0 || paper.height() <= 0) paper = QSizeF(595, 842);
  // With 72 points to the inch, a 96 dpi screen gives 1.333, so at 100% a page 595 points wide is
  // drawn about 793 pixels wide.
  double actual = logicalDpiX() / 72.0;  // 100%: a point on paper is a point on screen
  // Fitting uses the width a vertical scroll bar would leave, so a bar
  // appearing never changes the fit and the layout cannot flicker.
  double availW = std::max(1, viewport()->width() - 2 * kGap);
  double availH = std::max(1, viewport()->height() - 2 * kGap);
  double fitW = std::max(1, viewport()->width() - verticalScrollBar()->sizeHint().width() - 2 * kGap);
  int type = zoomed_ ? kViewPercent : viewType_;
  switch (type) {
    case kViewPercent:
      l.scale = actual * (zoomed_ ? 100 : percent_) / 100.0;
      break;
    case kViewFitWidth:
      l.scale = fitW / paper.width();
      break;
    case kViewFitHeight:
      l.scale = availH / paper.height();
      break;
    case kViewMultiple: {
      l.across = multiH_;
      l.down = multiV_;
      // Each page gets an equal share of the viewport after the gaps: 800 pixels across 2 pages
      // leaves (800 - 36) / 2 = 382. Taking the smaller of the two fits keeps every page whole.
      double cellW = (viewport()->width() - kGap * (l.across + 1)) / double(l.across);
      double cellH = (viewport()->height() - kGap * (l.down + 1)) / double(l.down);
      l.scale = std::min(cellW / paper.width(), cellH / paper.height());
      break;
    }
    default:
      l.scale = std::min(availW / paper.width(), availH / paper.height());
      break;
  }
  // In a tiny window the free size can be 1 pixel or a grid cell negative; the floor keeps the
  // scale positive.
  l.scale = std::max(l.scale, kMinScale);
  int pw = int(paper.width() * l.scale + 0.5);
  int ph = int(paper.height() * l.scale + 0.5);
  // Outside the multiple view, across and down stay 1, so the content is one page with a gap on
  // every side.
  l.content = QSize(l.across * pw + (l.across + 1) * kGap, l.down * ph + (l.down + 1) * kGap);
  return l;
}

void SheetPreview::Relayout() {
  Layout l = ComputeLayout();
  QSize vp = viewport()->size();
  // A range is how far the content overhangs the viewport, and 0 when it fits.
  horizontalScrollBar()->setRange(0, std::max(0, l.content.width() - vp.width()));
  horizontalScrollBar()->setPageStep(vp.width());
  verticalScrollBar()->setRange(0, std::max(0, l.content.height() - vp.height()));
  verticalScrollBar()->setPageStep(vp.height());
  viewport()->update();
}

void SheetPreview::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  Relayout();
}

// Nothing is scrolled pixel by pixel: paintEvent reads the scroll bar values itself, so repainting
// is enough.
void SheetPreview::scrollContentsBy(int, int) { viewport()->update(); }

void SheetPreview::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  if (!source_) return;
  Layout l = ComputeLayout();
  QSizeF paper = source_->PaperSize();
  int pw = int(paper.width() * l.scale + 0.5);
  int ph = int(paper.height() * l.scale + 0.5);
  // Pages smaller than the window are centred in it.
  int offX = std::max(0, (viewport()->width() - l.content.width()) / 2) - horizontalScrollBar()->value();
  int offY = std::max(0, (viewport()->height() - l.content.height()) / 2) - verticalScrollBar()->value();
  int count = PageCount();
  for (int i = 0; i < l.across * l.down; ++i) {
    // Slots are filled row by row from the current page; past the last page the loop stops and the
    // rest stay empty.
    int page = current_ + i;
    if (page > count) break;
    int col = i % l.across;
    int row = i / l.across;
    QRect r(offX + kGap + col * (pw + kGap), offY + kGap + row * (ph + kGap), pw, ph);
    p.fillRect(r.translated(3, 3), QColor(0, 0, 0, 90));
    p.fillRect(r, Qt::white);
    p.save();
    p.setClipRect(r);
    p.translate(r.topLeft());
    // The scale comes from the rounded pixel size rather than from l.scale, so the drawing fills
    // the rectangle exactly.
    p.scale(double(pw) / paper.width(), double(ph) / paper.height());
    source_->PaintPage(p, page);
    p.restore();
    p.setPen(QColor(80, 80, 80));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

}  // namespace plat::sheetview
