/*
 * Keeps a SheetPreview window supplied with a SheetPages source built from the bound TSpread's
 * workbook and paper. PvSetGrid connects every workbook signal that can move a page break, plus
 * the paper change, to ScheduleUpdate. ScheduleUpdate folds these into one rebuild on the next
 * event-loop turn. The Pv* calls forward to the preview and return defaults once the preview is
 * gone.
 */
#include "print/tpreview.h"

#include "platform/sheetview/sheetpages.h"
#include "print/tspread.h"

#include <QTimer>

using plat::sheet::Workbook;
using plat::sheetview::SheetPages;
using plat::sheetview::SheetPreview;

TPreview::TPreview(QObject* parent) : QObject(parent), preview_(new SheetPreview) {
  connect(preview_, &SheetPreview::PageChanged, this, &TPreview::PageChanged);
}

TPreview::~TPreview() {
  // The preview is created without a parent and may be reparented into a holder. If the holder
  // already destroyed it, the QPointer yields null and the delete does nothing.
  for (const auto& c : links_) disconnect(c);
  delete preview_.data();
}

SheetPreview* TPreview::Attach(QWidget* holder) {
  if (!holder || !preview_) return preview_;
  // The window is already inside this holder, so it is not added to the holder's layout again.
  if (preview_->parentWidget() == holder) return preview_;
  FillHolder(holder, preview_);
  return preview_;
}

void TPreview::PvSetGrid(TSpread* spread) {
  if (!preview_) return;
  // For the same grid with pages already built, the pages are rebuilt in place and the grid is not
  // reconnected.
  if (spread && spread == spread_ && pages_) {
    UpdatePages();
    return;
  }
  // The old connections go first, so changes to a previous grid no longer reach this preview.
  for (const auto& c : links_) disconnect(c);
  links_.clear();
  spread_ = spread;
  if (!spread) {
    pages_.reset();
    preview_->SetSource(nullptr);
    return;
  }
  pages_ = std::make_shared<SheetPages>(&spread->Book(), spread->Paper());
  Workbook* book = &spread->Book();
  auto later = [this] { ScheduleUpdate(); };
  // Whatever can move a page break or change what the pages show.
  links_ << connect(book, &Workbook::CellsChanged, this, later) << connect(book, &Workbook::SpansChanged, this, later)
         << connect(book, &Workbook::CountsChanged, this, later) << connect(book, &Workbook::SizesChanged, this, later)
         << connect(book, &Workbook::SheetsInserted, this, later)
         << connect(book, &Workbook::SheetsDeleted, this, later)
         << connect(book, &Workbook::ShownSheetChanged, this, later)
         << connect(book, &Workbook::SettingsChanged, this, later) << connect(book, &Workbook::SheetReset, this, later)
         << connect(book, &Workbook::Reset, this, later) << connect(spread, &TSpread::PaperChanged, this, later);
  preview_->SetSource(pages_);
}

void TPreview::ScheduleUpdate() {
  // A burst of cell writes breaks the pages once.
  if (updatePending_) return;
  updatePending_ = true;
  // The flag is checked again because UpdatePages may run directly in between, for example from
  // PvSetGrid, and clear it.
  QTimer::singleShot(0, this, [this] {
    if (updatePending_) UpdatePages();
  });
}

void TPreview::UpdatePages() {
  updatePending_ = false;
  if (!pages_ || !spread_ || !preview_) return;
  // A new source object, so the paper the TSpread has now is taken too.
  pages_ = std::make_shared<SheetPages>(&spread_->Book(), spread_->Paper());
  preview_->ReplaceSource(pages_);
}

// With no preview these return page 1, one page per screen and zero pages.
int TPreview::PvGetPageCurrent() const { return preview_ ? preview_->CurrentPage() : 1; }
void TPreview::PvSetPageCurrent(int page) {
  if (preview_) preview_->SetCurrentPage(page);
}
int TPreview::PvGetPagesPerScreen() const { return preview_ ? preview_->PagesPerScreen() : 1; }
int TPreview::PvGetPageCount() const { return preview_ ? preview_->PageCount() : 0; }
void TPreview::PvSetPageViewType(int type) {
  if (preview_) preview_->SetViewType(type);
}
void TPreview::PvSetPageViewPercentage(int percent) {
  if (preview_) preview_->SetViewPercentage(percent);
}
void TPreview::PvSetPageMultiCntH(int count) {
  if (preview_) preview_->SetMultiCountH(count);
}
void TPreview::PvSetPageMultiCntV(int count) {
  if (preview_) preview_->SetMultiCountV(count);
}
void TPreview::PvSetZoomState(int state) {
  if (preview_) preview_->SetZoomState(state);
}
