/*
 * A sheet's cells, looks, cell types and spans, kept in one Store that a copy duplicates in full.
 * Rows sit in pages made on first write, and each row is a vector of cells indexed by column. A
 * cell holds its look as an index into an interned table, where entry 0 is the default. Buttons
 * and pictures live in a map keyed by (row, col) beside a running total of picture pixels. Setters
 * check their arguments and return false without change; when something changes they announce it
 * through the owning workbook's signals, tagged with this sheet's number.
 */
#include "platform/sheet/sheet.h"

#include "platform/sheet/sheetstore.h"
#include "platform/sheet/workbook.h"

#include <algorithm>
#include <cmath>

namespace plat::sheet {

namespace {

// Rows start with the width the previous row needed, so a sheet filled row by
// row allocates each row once; the hint is capped so that one wide row does
// not make every later row wide.
constexpr std::size_t kMaxRowHint = 64;

// Position 0 on either axis is the header row or column, so it is allowed; the upper limits are
// inclusive.
bool ValidPos(int col, int row) { return col >= 0 && col <= kMaxColumns && row >= 0 && row <= kMaxRows; }

// One column width or row height, or with kAll the default for all but the
// header.
bool SetSize(std::map<int, double>& sizes, double& def, int n, int maxN, double v, double maxV) {
  // NaN and infinities fail the isfinite test, so they are refused along with negatives and values
  // over the maximum.
  if (!std::isfinite(v) || v < 0 || v > maxV) return false;
  if (n == kAll) {
    def = v;
    // upper_bound(0) starts just after key 0, so the header's own size survives: widths {0:8,
    // 3:20} become {0:8}, and every other column falls back to the new default.
    sizes.erase(sizes.upper_bound(0), sizes.end());
  } else if (n >= 0 && n <= maxN) {
    sizes[n] = v;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// A font needs a face name within the name limit, a finite size from 0 to the point limit, and a
// weight from 1 to 1000.
bool ValidFont(const Font& f) {
  return f.face.size() <= kMaxNameLength && std::isfinite(f.points) && f.points >= 0 && f.points <= kMaxFontPoints &&
         f.weight >= 1 && f.weight <= 1000;
}

// ---- Store ----

Sheet::Store::Store(const Store& o)
    : cols(o.cols),
      rows(o.rows),
      defWidth(o.defWidth),
      defHeight(o.defHeight),
      widths(o.widths),
      heights(o.heights),
      rowWidthHint(o.rowWidthHint),
      looks(o.looks),
      types(o.types),
      picturePixels(o.picturePixels),
      spans(o.spans),
      active(o.active) {
  // Each page is copied into a new allocation, so the two sheets share no rows; pages that were
  // never made stay null in the copy.
  pages.resize(o.pages.size());
  for (std::size_t i = 0; i < o.pages.size(); ++i)
    if (o.pages[i]) pages[i] = std::make_unique<Page>(*o.pages[i]);
}

Row& Sheet::Store::MakeRow(int row) {
  // The high bits of the row pick the page and the low bits pick the slot within it; missing pages
  // are added as nulls and made only when written.
  const std::size_t p = std::size_t(row) >> kPageBits;
  if (p >= pages.size()) pages.resize(p + 1);
  if (!pages[p]) pages[p] = std::make_unique<Page>();
  return pages[p]->rows[std::size_t(row) & (kPageRows - 1)];
}

Cell& Sheet::Store::MakeCell(int col, int row) {
  Row& r = MakeRow(row);
  const std::size_t need = std::size_t(col) + 1;
  // Growth doubles the capacity, and a row's first allocation is at least the hint. For example,
  // an empty row written at column 2 with a hint of 10 needs 3 cells but reserves 10.
  if (r.size() < need) {
    if (r.capacity() < need) {
      std::size_t cap = std::max(need, r.capacity() * 2);
      if (r.empty()) cap = std::max(cap, rowWidthHint);
      r.reserve(cap);
    }
    r.resize(need);
    // After resize the size equals need, so the hint becomes min(need, 64): a write at column 99
    // leaves a hint of 64, not 100.
    rowWidthHint = std::min(std::max(need, r.size()), kMaxRowHint);
  }
  return r[std::size_t(col)];
}

int Sheet::Store::LastStoredRow() const {
  // Pages and their rows are both scanned from the end; an empty row counts as unused, and -1
  // means no row holds anything.
  for (std::size_t p = pages.size(); p-- > 0;) {
    if (!pages[p]) continue;
    for (int i = kPageRows; i-- > 0;)
      if (!pages[p]->rows[std::size_t(i)].empty()) return int(p) * kPageRows + i;
  }
  return -1;
}

int Sheet::Store::Intern(const Look& look) {
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (looks[i] == look) return int(i);
  // When the table is full it is compacted. Every index a cell uses is marked, and index 0 is
  // always kept as the default. The kept looks are renumbered in their old order and the cells
  // rewritten. For example, with [A,B,C,D] and cells using 0 and 2, the table becomes [A,C] and
  // look 2 becomes 1. Indices handed out before a compaction are therefore stale afterwards.
  if (looks.size() >= kMaxLooks) {
    // Drop the looks no cell uses any more and renumber the rest.
    std::vector<int> map(looks.size(), -1);
    map[0] = 0;
    for (auto& page : pages)
      if (page)
        for (Row& r : page->rows)
          for (Cell& c : r) map[c.look()] = 1;
    std::vector<Look> kept;
    for (std::size_t i = 0; i < looks.size(); ++i)
      if (map[i] >= 0) {
        map[i] = int(kept.size());
        kept.push_back(looks[i]);
      }
    for (auto& page : pages)
      if (page)
        for (Row& r : page->rows)
          for (Cell& c : r) c.set_look(std::uint16_t(map[c.look()]));
    looks = std::move(kept);
    // If every look is still in use after compaction, nothing is added and the caller gets -1.
    if (looks.size() >= kMaxLooks) return -1;
  }
  looks.push_back(look);
  return int(looks.size() - 1);
}

namespace {

// Width times height is taken in 64 bits so that large sides cannot overflow; a button counts as
// 0.
std::int64_t PixelsOf(const CellType& type) {
  const auto* p = std::get_if<PictureType>(&type);
  return p ? std::int64_t(p->image.width()) * p->image.height() : 0;
}

}  // namespace

// Sheets may hold up to kMaxTypedCells pictures, so the total is kept rather
// than summed on every change.
std::int64_t Sheet::Store::PicturePixels(int col, int row) const {
  // This gives the sheet's total with this cell's current picture left out, which is what a
  // replacement at this cell would add to.
  auto it = types.find({row, col});
  return picturePixels - (it == types.end() ? 0 : PixelsOf(it->second));
}

void Sheet::Store::PutType(int col, int row, const CellType& type) {
  CellType& slot = types[{row, col}];
  // The total moves by the difference between the new entry and the old one, so replacing a
  // picture with a button subtracts its pixels.
  picturePixels += PixelsOf(type) - PixelsOf(slot);
  slot = type;
}

// The next iterator is returned so that ClearRange can erase while it walks the map.
std::map<std::pair<int, int>, CellType>::iterator Sheet::Store::EraseType(
    std::map<std::pair<int, int>, CellType>::iterator it) {
  picturePixels -= PixelsOf(it->second);
  return types.erase(it);
}

// ---- Sheet ----

Sheet::Sheet() : s_(std::make_unique<Store>()) {}
Sheet::~Sheet() = default;
Sheet::Sheet(const Sheet& other) : s_(std::make_unique<Store>(*other.s_)), name_(other.name_) {}

Sheet& Sheet::operator=(const Sheet& other) {
  if (this != &other) {
    // Only the contents are replaced; the name and owner stay. Listeners get SheetReset rather
    // than per-cell changes.
    s_ = std::make_unique<Store>(*other.s_);
    Replaced();
  }
  return *this;
}

QString Sheet::Name() const { return name_; }

int Sheet::Columns() const { return s_->cols; }
int Sheet::Rows() const { return s_->rows; }

bool Sheet::SetColumns(int count) {
  if (count < 0 || count > kMaxColumns) return false;
  // Listeners hear of a new count only when it differs from the old one.
  if (count != s_->cols) {
    s_->cols = count;
    CountsChanged();
  }
  return true;
}

bool Sheet::SetRows(int count) {
  if (count < 0 || count > kMaxRows) return false;
  if (count != s_->rows) {
    s_->rows = count;
    CountsChanged();
  }
  return true;
}

double Sheet::ColumnWidth(int col) const {
  auto it = s_->widths.find(col);
  if (it != s_->widths.end()) return it->second;
  // Column 0 is the header and has its own default width; the default set with kAll covers only
  // the others.
  return col == 0 ? kHeaderColumnWidth : s_->defWidth;
}

bool Sheet::SetColumnWidth(int col, double width) {
  if (!SetSize(s_->widths, s_->defWidth, col, kMaxColumns, width, kMaxColumnWidth)) return false;
  SizesChanged();
  return true;
}

double Sheet::RowHeight(int row) const {
  auto it = s_->heights.find(row);
  return it != s_->heights.end() ? it->second : s_->defHeight;
}

// Only sizes set on single columns or rows are listed, in ascending index order as the map holds
// them.
std::vector<std::pair<int, double>> Sheet::OwnColumnWidths() const { return {s_->widths.begin(), s_->widths.end()}; }

std::vector<std::pair<int, double>> Sheet::OwnRowHeights() const { return {s_->heights.begin(), s_->heights.end()}; }

bool Sheet::SetRowHeight(int row, double height) {
  if (!SetSize(s_->heights, s_->defHeight, row, kMaxRows, height, kMaxRowHeight)) return false;
  SizesChanged();
  return true;
}

QString Sheet::Text(int col, int row) const {
  const Cell* c = s_->FindCell(col, row);
  return c ? c->Text() : QString();
}

qsizetype Sheet::TextLength(int col, int row) const {
  const Cell* c = s_->FindCell(col, row);
  return c ? c->Length() : 0;
}

bool Sheet::SetText(int col, int row, QStringView text) {
  // The cell must lie within the current counts, header row and column included.
  if (col < 0 || row < 0 || col > s_->cols || row > s_->rows || text.size() > kMaxTextLength) return false;
  // Empty text clears the text of an existing cell without creating one, and nothing is announced
  // when there was no text to clear.
  if (text.isEmpty()) {
    Cell* c = s_->FindCell(col, row);
    if (!c || !c->HasText()) return true;
    c->ClearText();
  } else {
    s_->MakeCell(col, row).Assign(text);
  }
  Changed(col, row, col, row);
  return true;
}

void Sheet::ClearCell(int col, int row) { ClearRange(col, row, col, row); }

void Sheet::ClearRange(int col1, int row1, int col2, int row2) {
  // Reversed corners are swapped and the range is clamped to the sheet limits; a range wholly
  // outside them returns without any announcement.
  if (col1 > col2) std::swap(col1, col2);
  if (row1 > row2) std::swap(row1, row2);
  col1 = std::max(col1, 0);
  row1 = std::max(row1, 0);
  col2 = std::min(col2, kMaxColumns);
  row2 = std::min(row2, kMaxRows);
  if (col1 > col2 || row1 > row2) return;

  // The walk stops at the last stored row, so a range reaching kMaxRows does not visit rows that
  // were never written.
  const int last = std::min(row2, s_->LastStoredRow());
  for (int r = row1; r <= last; ++r) {
    Row* row = s_->FindRow(r);
    if (!row || row->empty()) {
      // Skip whole missing pages at once.
      if (!row) r = ((r >> Store::kPageBits) + 1) * Store::kPageRows - 1;
      continue;
    }
    const std::size_t end = std::min(row->size(), std::size_t(col2) + 1);
    for (std::size_t c = std::size_t(col1); c < end; ++c) (*row)[c].ClearText();
    while (!row->empty() && !row->back().Present()) row->pop_back();
    if (row->empty()) Row().swap(*row);
  }

  auto& types = s_->types;
  // Keys are (row, col), so lower_bound starts at the first row in range; entries in those rows
  // outside the columns are stepped over.
  for (auto it = types.lower_bound({row1, col1}); it != types.end() && it->first.first <= row2;) {
    if (it->first.second >= col1 && it->first.second <= col2)
      it = s_->EraseType(it);
    else
      ++it;
  }
  const std::size_t spans = s_->spans.size();
  // A span is dropped when its top-left cell lies in the range, even if it reaches outside it.
  std::erase_if(s_->spans,
                [&](const Span& s) { return s.col >= col1 && s.col <= col2 && s.row >= row1 && s.row <= row2; });
  Changed(col1, row1, col2, row2);
  if (spans != s_->spans.size()) SpansChanged();
}

// ---- Looks ----

namespace {

template <class F>
bool ModifyLook(Sheet::Store& s, int col, int row, F&& mutate) {
  // With kAll on both axes every interned look, the default included, is changed in place, so all
  // cells change at once without touching any cell.
  if (col == kAll && row == kAll) {
    for (Look& l : s.looks) mutate(l);
    return true;
  }
  if (!ValidPos(col, row)) return false;
  const Cell* existing = s.FindCell(col, row);
  // The new look starts from the cell's current one, or from the default when the cell is not
  // stored.
  Look look = s.looks[existing ? existing->look() : 0];
  mutate(look);
  const int idx = s.Intern(look);
  if (idx < 0) return false;
  // Ending on the default look for a cell that is not stored needs no storage at all.
  if (idx == 0 && !existing) return true;
  s.MakeCell(col, row).set_look(std::uint16_t(idx));
  return true;
}

}  // namespace

Look Sheet::LookAt(int col, int row) const {
  const Cell* c = s_->FindCell(col, row);
  return s_->looks[c ? c->look() : 0];
}

// A change made with kAll is announced for the whole sheet; any other change is announced for the
// one cell.
#define MH_SHEET_LOOK_SETTER(expr)                                      \
  if (!ModifyLook(*s_, col, row, [&](Look& l) { expr; })) return false; \
  if (col == kAll)                                                      \
    Changed(0, 0, s_->cols, s_->rows);                                  \
  else                                                                  \
    Changed(col, row, col, row);                                        \
  return true;

bool Sheet::SetLook(int col, int row, const Look& look) {
  if (!ValidFont(look.font)) return false;
  MH_SHEET_LOOK_SETTER(l = look)
}
bool Sheet::SetLocked(int col, int row, bool locked) { MH_SHEET_LOOK_SETTER(l.locked = locked) }
bool Sheet::SetFont(int col, int row, const Font& font) {
  if (!ValidFont(font)) return false;
  MH_SHEET_LOOK_SETTER(l.font = font)
}
bool Sheet::SetBackColour(int col, int row, const QColor& colour) { MH_SHEET_LOOK_SETTER(l.back = colour) }
bool Sheet::SetTextColour(int col, int row, const QColor& colour) { MH_SHEET_LOOK_SETTER(l.text = colour) }
bool Sheet::SetBorders(int col, int row, std::uint8_t borders) {
  // Only the known border bits are kept.
  MH_SHEET_LOOK_SETTER(l.borders = borders & kBorderAll)
}
bool Sheet::SetAlign(int col, int row, Align align) { MH_SHEET_LOOK_SETTER(l.align = align) }

#undef MH_SHEET_LOOK_SETTER

bool Sheet::IsLocked(int col, int row) const { return LookAt(col, row).locked; }

// ---- Types ----

CellKind Sheet::Kind(int col, int row) const {
  auto it = s_->types.find({row, col});
  if (it == s_->types.end()) return CellKind::kText;
  return std::holds_alternative<ButtonType>(it->second) ? CellKind::kButton : CellKind::kPicture;
}

const ButtonType* Sheet::Button(int col, int row) const {
  auto it = s_->types.find({row, col});
  return it == s_->types.end() ? nullptr : std::get_if<ButtonType>(&it->second);
}

const PictureType* Sheet::Picture(int col, int row) const {
  auto it = s_->types.find({row, col});
  return it == s_->types.end() ? nullptr : std::get_if<PictureType>(&it->second);
}

bool Sheet::SetType(int col, int row, const CellType& type) {
  if (!ValidPos(col, row)) return false;
  // A new typed cell is refused once the limit is reached, but an existing one can still be
  // replaced.
  if (!s_->types.count({row, col}) && s_->types.size() >= std::size_t(kMaxTypedCells)) return false;
  if (auto* b = std::get_if<ButtonType>(&type)) {
    if (b->layout != kButtonTextLeft && b->layout != kButtonPictureLeft) return false;
    if (b->text.size() > kMaxTextLength || b->picture.size() > kMaxNameLength ||
        b->pressedPicture.size() > kMaxNameLength || b->shadow < 0 || b->shadow > 100)
      return false;
  }
  if (auto* p = std::get_if<PictureType>(&type)) {
    if (p->style != kPictureStretch && p->style != kPictureKeepAspect) return false;
    const std::int64_t pixels = std::int64_t(p->image.width()) * p->image.height();
    // The sheet total leaves out this cell's old picture, so replacing a picture with one of the
    // same size is not refused.
    if (p->image.width() > kMaxPictureSide || p->image.height() > kMaxPictureSide || pixels > kMaxPicturePixels ||
        s_->PicturePixels(col, row) + pixels > kMaxSheetPicturePixels)
      return false;
  }
  s_->PutType(col, row, type);
  Changed(col, row, col, row);
  return true;
}

std::vector<CellPos> Sheet::TypedCells() const {
  std::vector<CellPos> out;
  out.reserve(s_->types.size());
  // Map keys are (row, col); CellPos takes the column first.
  for (const auto& [pos, type] : s_->types) out.push_back({pos.second, pos.first});
  return out;
}

void Sheet::ClearType(int col, int row) {
  auto it = s_->types.find({row, col});
  if (it == s_->types.end()) return;
  s_->EraseType(it);
  Changed(col, row, col, row);
}

// ---- Spans ----

bool Sheet::AddSpan(int col, int row, int cols, int rows) {
  if (col < 1 || row < 1 || cols < 1 || rows < 1) return false;
  // The limits are written as cols > kMax - col + 1 rather than col + cols - 1 > kMax so the sum
  // cannot overflow.
  if (cols > kMaxColumns - col + 1 || rows > kMaxRows - row + 1) return false;
  const Span span{col, row, cols, rows};
  // Two spans overlap when their half-open rectangles intersect on both axes.
  auto overlaps = [&](const Span& s) {
    return s.col < span.col + span.cols && span.col < s.col + s.cols && s.row < span.row + span.rows &&
           span.row < s.row + s.rows;
  };
  // A 1x1 request stores nothing and only removes the spans it overlaps, which undoes a merge. The
  // product is taken in 64 bits to avoid overflow.
  const bool spanned = cols * std::int64_t(rows) > 1;
  // The limit counts only the spans that would remain after the overlapping ones are removed.
  if (spanned && std::ranges::count_if(s_->spans, [&](const Span& s) { return !overlaps(s); }) >= kMaxSpans)
    return false;
  std::erase_if(s_->spans, overlaps);
  if (spanned) s_->spans.push_back(span);
  SpansChanged();
  return true;
}

bool Sheet::RemoveSpan(int col, int row) {
  // A span is matched only by its top-left cell.
  const std::size_t n = std::erase_if(s_->spans, [&](const Span& s) { return s.col == col && s.row == row; });
  if (n) SpansChanged();
  return n != 0;
}

const std::vector<Span>& Sheet::Spans() const { return s_->spans; }

std::optional<Span> Sheet::SpanAt(int col, int row) const {
  // Spans never overlap, because AddSpan removes any that would, so at most one can contain the
  // cell.
  for (const Span& s : s_->spans)
    if (s.Contains(col, row)) return s;
  return std::nullopt;
}

// ---- Active cell, used range ----

CellPos Sheet::ActiveCell() const { return s_->active; }

bool Sheet::SetActiveCell(int col, int row) {
  // The active cell is never in the header and always lies within the current counts.
  if (col < 1 || row < 1 || col > s_->cols || row > s_->rows) return false;
  s_->active = {col, row};
  ActiveChanged();
  return true;
}

bool Sheet::HeaderRowHasText() const {
  const Row* r = s_->FindRow(0);
  if (!r) return false;
  // Column 0 is skipped, and only text counts, not looks.
  for (std::size_t c = 1; c < r->size() && c <= std::size_t(s_->cols); ++c)
    if ((*r)[c].HasText()) return true;
  return false;
}

int Sheet::LastUsedColumn() const {
  int last = 0;
  const int lastRow = std::min(s_->rows, s_->LastStoredRow());
  for (int r = 0; r <= lastRow; ++r) {
    const Row* row = s_->FindRow(r);
    if (!row) continue;
    const std::size_t top = std::min(row->size(), std::size_t(s_->cols) + 1);
    // Only columns above the best found so far are checked. With last at 5 and a row of 10 cells,
    // columns 9 down to 6 are scanned.
    for (std::size_t c = top; c-- > std::size_t(last) + 1;)
      if ((*row)[c].HasText()) {
        last = int(c);
        break;
      }
  }
  return last;
}

int Sheet::LastUsedRow() const {
  // Row 0 is the header and is never returned; 0 means no row below it holds text.
  for (int r = std::min(s_->rows, s_->LastStoredRow()); r >= 1; --r) {
    const Row* row = s_->FindRow(r);
    if (!row) continue;
    for (std::size_t c = 1; c < row->size() && c <= std::size_t(s_->cols); ++c)
      if ((*row)[c].HasText()) return r;
  }
  return 0;
}

void Sheet::VisitRow(int row, void* ctx, void (*fn)(void*, int, QStringView)) const {
  const Row* r = s_->FindRow(row);
  if (!r) return;
  // The view passed to fn may be built in buf, so fn must not keep it beyond the call.
  char16_t buf[22];
  for (std::size_t c = 0; c < r->size(); ++c)
    if ((*r)[c].HasText()) fn(ctx, int(c), (*r)[c].View(buf));
}

std::size_t Sheet::StoredCells() const {
  std::size_t n = 0;
  for (const auto& page : s_->pages)
    if (page)
      for (const Row& r : page->rows)
        for (const Cell& c : r) n += c.Present();
  return n;
}

// ---- Announcements ----

void Sheet::Changed(int col1, int row1, int col2, int row2) {
  // A sheet without an owner changes silently.
  if (owner_) emit owner_->CellsChanged(number_, col1, row1, col2, row2);
}
void Sheet::CountsChanged() {
  if (owner_) emit owner_->CountsChanged(number_);
}
void Sheet::SizesChanged() {
  if (owner_) emit owner_->SizesChanged(number_);
}
void Sheet::SpansChanged() {
  if (owner_) emit owner_->SpansChanged(number_);
}
void Sheet::ActiveChanged() {
  if (owner_) emit owner_->ActiveCellChanged(number_);
}
void Sheet::Replaced() {
  if (owner_) emit owner_->SheetReset(number_);
}

}  // namespace plat::sheet
