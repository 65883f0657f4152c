/*
 * Keeps the sheets, the addressed and shown sheet numbers, grid options, display settings,
 * tab-strip font and print options, and announces each change through a signal. Sheets are owned
 * through unique_ptr; Adopt sets each sheet's owner_ and number_, and Renumber reapplies it after
 * every insert or delete so a sheet's number matches its 1-based place. Insert and delete shift
 * addressed_ and shown_ so they keep pointing at the same sheets where those survive.
 */
#include "platform/sheet/workbook.h"

#include "platform/sheet/sheetstore.h"

#include <QSet>

#include <cmath>

namespace plat::sheet {

// Each listed option number becomes one bit: 3, 4, 10 and 11 give 8 + 16 + 1024 + 2048 = 3096.
std::uint64_t DefaultOptions() {
  std::uint64_t o = 0;
  for (int n : {kOptionColumnHeaders, kOptionRowHeaders, kOptionHScrollBar, kOptionVScrollBar}) o |= 1ull << n;
  return o;
}

namespace {}  // namespace

Workbook::Workbook(QObject* parent) : QObject(parent), options_(DefaultOptions()) {
  sheets_.push_back(std::make_unique<Sheet>());
  sheets_[0]->name_ = QStringLiteral("Sheet1");
  Adopt(*sheets_[0], 1);
}

Workbook::~Workbook() = default;

void Workbook::Adopt(Sheet& s, int number) {
  s.owner_ = this;
  s.number_ = number;
}

void Workbook::Renumber() {
  for (std::size_t i = 0; i < sheets_.size(); ++i) Adopt(*sheets_[i], int(i) + 1);
}

// Builds a fresh Sheet1 instead of clearing the old sheets, so they are destroyed; only Reset is
// emitted, no per-sheet signals.
void Workbook::Clear() {
  sheets_.clear();
  sheets_.push_back(std::make_unique<Sheet>());
  sheets_[0]->name_ = QStringLiteral("Sheet1");
  Adopt(*sheets_[0], 1);
  addressed_ = shown_ = 1;
  options_ = DefaultOptions();
  display_.clear();
  tabFont_ = Font{};
  print_ = PrintOptions{};
  emit Reset();
}

int Workbook::SheetCount() const { return int(sheets_.size()); }

// Uses at(), so n outside 1 ... SheetCount() throws std::out_of_range; n = 0 becomes the largest
// size_t.
Sheet& Workbook::SheetAt(int n) { return *sheets_.at(std::size_t(n - 1)); }
const Sheet& Workbook::SheetAt(int n) const { return *sheets_.at(std::size_t(n - 1)); }

bool Workbook::InsertSheets(int index, int count) {
  // Comparing count against kMaxSheets - SheetCount() bounds the total without adding the two.
  if (index < 0 || index > SheetCount() || count < 0 || count > kMaxSheets - SheetCount()) return false;
  if (count == 0) return true;
  std::vector<std::unique_ptr<Sheet>> added;
  for (int i = 0; i < count; ++i) added.push_back(std::make_unique<Sheet>());
  std::vector<Sheet*> fresh;
  for (auto& s : added) fresh.push_back(s.get());
  sheets_.insert(sheets_.begin() + index, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  QSet<QString> used;
  for (const auto& s : sheets_) used.insert(s->name_);
  int n = 1;
  // Each new sheet takes the lowest free "Sheet%1" name, n only rising across them: with Sheet1
  // and Sheet3 present, two inserted sheets become Sheet2 and Sheet4.
  for (Sheet* s : fresh) {
    while (used.contains(QStringLiteral("Sheet%1").arg(n))) ++n;
    s->name_ = QStringLiteral("Sheet%1").arg(n);
    used.insert(s->name_);
  }
  Renumber();
  const int oldShown = shown_;
  // Numbers are 1-based and index 0-based, so a number above index is a sheet at or after the
  // insertion point; inserting 2 at index 0 moves shown 1 to 3.
  if (addressed_ > index) addressed_ += count;
  if (shown_ > index) shown_ += count;
  emit SheetsInserted(index, count);
  if (shown_ != oldShown) emit ShownSheetChanged(shown_);
  return true;
}

bool Workbook::DeleteSheets(int index, int count) {
  if (index < 0 || count < 0 || index > SheetCount() || count > SheetCount() - index) return false;
  if (count == 0) return true;
  // Deleting every sheet is refused so one always stays.
  if (count >= SheetCount()) return false;
  sheets_.erase(sheets_.begin() + index, sheets_.begin() + index + count);
  Renumber();
  const int oldShown = shown_;
  // gone turns a 1-based number into its 0-based position and tests it against the deleted block.
  auto gone = [&](int n) { return n - 1 >= index && n - 1 < index + count; };
  if (gone(addressed_) || gone(shown_)) {
    addressed_ = shown_ = 1;
  } else {
    if (addressed_ > index) addressed_ -= count;
    if (shown_ > index) shown_ -= count;
  }
  emit SheetsDeleted(index, count);
  // Also fires when the number is unchanged but its sheet was deleted: shown 1 with index 0 stays
  // 1 yet shows another sheet.
  if (shown_ != oldShown || gone(oldShown)) emit ShownSheetChanged(shown_);
  return true;
}

QString Workbook::SheetName(int n) const { return n >= 1 && n <= SheetCount() ? SheetAt(n).name_ : QString(); }

bool Workbook::SetSheetName(int n, const QString& name) {
  if (n < 1 || n > SheetCount() || name.size() > kMaxNameLength) return false;
  SheetAt(n).name_ = name;
  emit SheetRenamed(n);
  return true;
}

int Workbook::AddressedSheet() const { return addressed_; }

// Unlike SetShownSheet, emits no signal.
bool Workbook::SetAddressedSheet(int n) {
  if (n < 1 || n > SheetCount()) return false;
  addressed_ = n;
  return true;
}

Sheet& Workbook::Addressed() { return SheetAt(addressed_); }
const Sheet& Workbook::Addressed() const { return SheetAt(addressed_); }

int Workbook::ShownSheet() const { return shown_; }

bool Workbook::SetShownSheet(int n) {
  if (n < 1 || n > SheetCount()) return false;
  if (n != shown_) {
    shown_ = n;
    emit ShownSheetChanged(n);
  }
  return true;
}

const Sheet& Workbook::Shown() const { return SheetAt(shown_); }

bool Workbook::Option(int number) const {
  // >> binds tighter than &, so this tests bit number of options_.
  return number >= 0 && number <= kMaxOption && (options_ >> number & 1u) != 0;
}

bool Workbook::SetOption(int number, bool on) {
  if (number < 0 || number > kMaxOption) return false;
  const std::uint64_t bit = 1ull << number;
  options_ = on ? options_ | bit : options_ & ~bit;
  emit SettingsChanged();
  return true;
}

int Workbook::DisplaySetting(int number) const {
  auto it = display_.find(number);
  // Numbers never set read as 0, so TabStripShown is false until setting 0 is set to 1.
  return it == display_.end() ? 0 : it->second;
}

bool Workbook::SetDisplaySetting(int number, int value) {
  if (number < 0 || number > kMaxDisplaySetting) return false;
  display_[number] = value;
  emit SettingsChanged();
  return true;
}

Font Workbook::TabStripFont() const { return tabFont_; }

bool Workbook::SetTabStripFont(const Font& font) {
  if (!ValidFont(font)) return false;
  tabFont_ = font;
  emit SettingsChanged();
  return true;
}

PrintOptions Workbook::GetPrintOptions() const { return print_; }

bool Workbook::SetPrintOptions(const PrintOptions& o) {
  // isfinite rejects NaN and infinities before the range test.
  auto margin = [](double m) { return std::isfinite(m) && m >= 0 && m <= 100; };
  if (o.range != kPrintAll && o.range != kPrintCurrentPage && o.range != kPrintPages) return false;
  if (o.from < 0 || o.to < 0 || o.from > kMaxRows || o.to > kMaxRows) return false;
  if (!margin(o.left) || !margin(o.top) || !margin(o.right) || !margin(o.bottom)) return false;
  if (o.orientation < 0 || o.orientation > kLandscape) return false;
  print_ = o;
  emit SettingsChanged();
  return true;
}

}  // namespace plat::sheet
