#pragma once
// Inside of a Sheet, shared by the sheet and its file readers and writers;
// not for callers of the module.
//
// A cell is 32 bytes: texts of up to 22 Latin-1 or 11 other characters live
// inside it, longer ones on the heap. Rows are vectors of cells indexed by
// column, kept in pages of 256 rows that exist only once a row in them is
// filled.

#include "platform/sheet/sheet.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace plat::sheet {

class Cell {
 public:
  Cell() { std::memset(&t_, 0, sizeof t_); }
  ~Cell() { Free(); }
  Cell(const Cell& o) : enc_(kEmpty), len_(0), look_(o.look_) { Assign(o.View()); }
  Cell(Cell&& o) noexcept : t_(o.t_), enc_(o.enc_), len_(o.len_), look_(o.look_) { o.enc_ = kEmpty; }
  Cell& operator=(const Cell& o) {
    if (this != &o) {
      Assign(o.View());
      look_ = o.look_;
    }
    return *this;
  }
  Cell& operator=(Cell&& o) noexcept {
    if (this != &o) {
      Free();
      t_ = o.t_;
      enc_ = o.enc_;
      len_ = o.len_;
      look_ = o.look_;
      o.enc_ = kEmpty;
    }
    return *this;
  }

  bool HasText() const { return enc_ != kEmpty; }
  bool Present() const { return enc_ != kEmpty || look_ != 0; }
  std::uint16_t look() const { return look_; }
  void set_look(std::uint16_t l) { look_ = l; }
  qsizetype Length() const { return enc_ == kHeap ? qsizetype(t_.heap.len) : qsizetype(len_); }

  // The text as UTF-16; Latin-1 texts are widened into buf (22 units).
  QStringView View(char16_t* buf) const {
    switch (enc_) {
      case kLatin1:
        for (int i = 0; i < len_; ++i) buf[i] = static_cast<unsigned char>(t_.l1[i]);
        return QStringView(buf, len_);
      case kUtf16:
        return QStringView(t_.u16, len_);
      case kHeap:
        return QStringView(t_.heap.ptr, qsizetype(t_.heap.len));
      default:
        return {};
    }
  }
  QString Text() const {
    switch (enc_) {
      case kLatin1:
        return QString::fromLatin1(t_.l1, len_);
      case kUtf16:
        return QString(reinterpret_cast<const QChar*>(t_.u16), len_);
      case kHeap:
        return QString(reinterpret_cast<const QChar*>(t_.heap.ptr), qsizetype(t_.heap.len));
      default:
        return {};
    }
  }

  void Assign(QStringView text) {
    Free();
    const qsizetype n = text.size();
    if (n == 0) return;
    if (n <= qsizetype(sizeof t_.l1)) {
      bool latin = true;
      for (QChar c : text) latin = latin && c.unicode() < 256;
      if (latin) {
        for (qsizetype i = 0; i < n; ++i) t_.l1[i] = static_cast<char>(text[i].unicode());
        enc_ = kLatin1;
        len_ = static_cast<std::uint8_t>(n);
        return;
      }
    }
    if (n <= qsizetype(std::size(t_.u16))) {
      std::memcpy(t_.u16, text.utf16(), std::size_t(n) * 2);
      enc_ = kUtf16;
      len_ = static_cast<std::uint8_t>(n);
      return;
    }
    t_.heap.ptr = new char16_t[std::size_t(n)];
    std::memcpy(t_.heap.ptr, text.utf16(), std::size_t(n) * 2);
    t_.heap.len = static_cast<std::uint32_t>(n);
    enc_ = kHeap;
  }
  void ClearText() { Free(); }

 private:
  enum : std::uint8_t { kEmpty, kLatin1, kUtf16, kHeap };
  QStringView View() const {
    static thread_local char16_t buf[22];
    return View(buf);
  }
  void Free() {
    if (enc_ == kHeap) delete[] t_.heap.ptr;
    enc_ = kEmpty;
    len_ = 0;
  }
  union Storage {
    char l1[22];
    char16_t u16[11];
    struct {
      char16_t* ptr;
      std::uint32_t len;
    } heap;
  } t_;
  std::uint8_t enc_ = kEmpty;
  std::uint8_t len_ = 0;
  std::uint16_t look_ = 0;
};
static_assert(sizeof(Cell) == 32);

using Row = std::vector<Cell>;

inline constexpr std::size_t kMaxLooks = 65535;  // per sheet, its own look included
inline constexpr double kMaxFontPoints = 409;

// Grid options of a new workbook, and of a file that lists none.
std::uint64_t DefaultOptions();
// Fonts a file can hold: a face of at most kMaxNameLength characters, a
// size of 0 ... 409 points, a weight of 1 ... 1000.
bool ValidFont(const Font& f);

struct Sheet::Store {
  static constexpr int kPageBits = 8;
  static constexpr int kPageRows = 1 << kPageBits;
  struct Page {
    std::array<Row, kPageRows> rows;
  };

  int cols = kDefaultColumns;
  int rows = kDefaultRows;
  double defWidth = kDefaultColumnWidth;
  double defHeight = kDefaultRowHeight;
  std::map<int, double> widths;   // columns with a width of their own, 0 the header
  std::map<int, double> heights;  // rows likewise
  std::vector<std::unique_ptr<Page>> pages;
  std::size_t rowWidthHint = 0;                   // cells the last filled row needed
  std::vector<Look> looks{Look{}};                // [0] the sheet's own look
  std::map<std::pair<int, int>, CellType> types;  // (row, col)
  std::int64_t picturePixels = 0;                 // of every picture in types, kept as they change
  std::vector<Span> spans;
  CellPos active;

  Store() = default;
  Store(const Store& o);
  Store& operator=(const Store&) = delete;

  const Row* FindRow(int row) const {
    const std::size_t p = std::size_t(row) >> kPageBits;
    if (row < 0 || p >= pages.size() || !pages[p]) return nullptr;
    return &pages[p]->rows[std::size_t(row) & (kPageRows - 1)];
  }
  Row* FindRow(int row) { return const_cast<Row*>(std::as_const(*this).FindRow(row)); }
  Row& MakeRow(int row);
  const Cell* FindCell(int col, int row) const {
    const Row* r = FindRow(row);
    return r && col >= 0 && std::size_t(col) < r->size() ? &(*r)[std::size_t(col)] : nullptr;
  }
  Cell* FindCell(int col, int row) { return const_cast<Cell*>(std::as_const(*this).FindCell(col, row)); }
  Cell& MakeCell(int col, int row);
  // Highest row number that has a row vector, or -1.
  int LastStoredRow() const;
  // Index of the look, added when new; -1 when the table is full.
  int Intern(const Look& look);
  // Pixels of the sheet's pictures, the one at (col, row) left out.
  std::int64_t PicturePixels(int col, int row) const;
  // Every change of types goes through these, so picturePixels stays true.
  void PutType(int col, int row, const CellType& type);
  std::map<std::pair<int, int>, CellType>::iterator EraseType(std::map<std::pair<int, int>, CellType>::iterator it);
};

// What a load may add to memory. A file names counts and far positions in a
// few bytes, and a picture decodes to much more than its file holds, so a
// load charges what it builds as it builds it and fails once the budget is
// spent. Charges are a little above the real cost.
inline constexpr qint64 kMaxLoadBytes = qint64(256) << 20;

class LoadBudget {
 public:
  explicit LoadBudget(qint64 bytes = kMaxLoadBytes) : left_(bytes) {}

  bool Charge(qint64 bytes) {
    if (bytes < 0 || bytes > left_) {
      left_ = -1;
      return false;
    }
    left_ -= bytes;
    return true;
  }
  // A QString of this length kept by the model.
  static qint64 StringCost(qsizetype length) { return length ? 2 * qint64(length) + 32 : 0; }
  // A cell text beyond what fits inside the cell.
  static qint64 CellTextCost(qsizetype length) { return length > 11 ? 2 * qint64(length) + 16 : 0; }
  // Row `row` made `cells` cells wide: the cells, the row's page when it is
  // new and the growth of the page table.
  static qint64 RowCost(const Sheet::Store& s, int row, qint64 cells) {
    const std::size_t p = std::size_t(row) >> Sheet::Store::kPageBits;
    qint64 cost = cells * qint64(sizeof(Cell));
    if (p >= s.pages.size()) cost += qint64(p + 1 - s.pages.size()) * qint64(sizeof(void*));
    if (p >= s.pages.size() || !s.pages[p]) cost += qint64(sizeof(Sheet::Store::Page));
    return cost;
  }
  // One entry of a std::map or std::vector of small things.
  static constexpr qint64 kEntryCost = 64;

 private:
  qint64 left_;
};

}  // namespace plat::sheet
