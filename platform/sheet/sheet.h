#pragma once
// One sheet of a workbook: counts, column widths and row heights, cells with
// text, look and type, spans and the active cell. A Sheet works on its own
// (staging, tests); inside a Workbook every change is announced through the
// workbook's signals.
//
// Addressing is (col, row) from 1; row 0 is the header row and column 0 the
// header column. Storage is sparse: a sheet declared with a million rows costs
// nothing until cells are filled, and a filled cell costs about 35 bytes.
//
// Units: column widths are in average characters of the default font, row
// heights in points.
//
// Later additions to this interface are listed here:
// - the limits kMaxNameLength ... kMaxSheetPicturePixels: calls that would
//   make a workbook its file could not hold fail.
// - OwnColumnWidths, OwnRowHeights: the columns and rows with a size of
//   their own, so a view of a million rows need not ask each.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace plat::sheet {

class Workbook;

// Hard limits; counts, positions and files beyond them are refused.
inline constexpr int kMaxSheets = 4096;
inline constexpr int kMaxColumns = 16384;
inline constexpr int kMaxRows = 10'000'000;
inline constexpr int kMaxTextLength = 32767;  // what an Excel cell holds
inline constexpr double kMaxColumnWidth = 255.0;
inline constexpr double kMaxRowHeight = 409.0;
inline constexpr int kMaxNameLength = 255;     // sheet names, font faces, picture names
inline constexpr int kMaxSpans = 10000;        // per sheet
inline constexpr int kMaxTypedCells = 100000;  // button and picture cells per sheet
inline constexpr int kMaxPictureSide = 8192;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t(16) << 20;
inline constexpr std::int64_t kMaxSheetPicturePixels = std::int64_t(64) << 20;

inline constexpr int kDefaultColumns = 20;
inline constexpr int kDefaultRows = 500;
inline constexpr double kDefaultColumnWidth = 9.0;
inline constexpr double kDefaultRowHeight = 13.5;
inline constexpr double kHeaderColumnWidth = 5.0;
inline constexpr char kDefaultFontFace[] = "SimSun";
inline constexpr double kDefaultFontPoints = 9.0;

// (-1, -1) addresses every cell in the look calls; -1 as a column or row
// number in the size calls means every column or row.
inline constexpr int kAll = -1;

struct Font {
  QString face{};     // empty: kDefaultFontFace
  double points = 0;  // 0: kDefaultFontPoints
  int weight = 400;   // 100 ... 900; 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
  bool operator==(const Font&) const = default;
};

enum Border : std::uint8_t { kBorderLeft = 1, kBorderTop = 2, kBorderRight = 4, kBorderBottom = 8, kBorderAll = 15 };
enum class Align : std::uint8_t { kGeneral = 0, kLeft = 1, kCenter = 2, kRight = 3 };

struct Look {
  bool locked = false;
  Font font{};
  QColor back{};             // invalid: no fill
  QColor text{};             // invalid: black
  std::uint8_t borders = 0;  // Border bits, thin black lines
  Align align = Align::kGeneral;
  bool operator==(const Look&) const = default;
};

enum class CellKind { kText = 0, kButton = 10, kPicture = 11 };

inline constexpr int kButtonTextLeft = 8;      // text left, picture right
inline constexpr int kButtonPictureLeft = 16;  // picture left, text right

struct ButtonType {
  QString text{};
  QString picture{};         // name of the picture, resolved by the view
  QString pressedPicture{};  // shown while pressed; empty: picture
  int layout = kButtonPictureLeft;
  int shadow = 2;       // depth of the raised edge in pixels
  QColor face{};        // invalid: the view's button face
  QColor textColour{};  // invalid: black
  bool operator==(const ButtonType&) const = default;
};

inline constexpr int kPictureStretch = 32;     // fills the cell or its span
inline constexpr int kPictureKeepAspect = 34;  // scaled to fit, centred

struct PictureType {
  QImage image{};
  int style = kPictureStretch;
  bool operator==(const PictureType&) const = default;
};

using CellType = std::variant<ButtonType, PictureType>;

struct Span {
  int col = 0;
  int row = 0;
  int cols = 1;
  int rows = 1;
  bool Contains(int c, int r) const { return c >= col && c < col + cols && r >= row && r < row + rows; }
  bool operator==(const Span&) const = default;
};

struct CellPos {
  int col = 1;
  int row = 1;
  bool operator==(const CellPos&) const = default;
};

class Sheet {
 public:
  Sheet();
  ~Sheet();
  // A copy is detached from any workbook.
  Sheet(const Sheet& other);
  // Replaces the content (calbench copies a pattern sheet this way); keeps
  // the name and the place in the workbook and announces the whole sheet as
  // replaced.
  Sheet& operator=(const Sheet& other);

  QString Name() const;

  // Counts. Shrinking keeps the cells beyond the new counts: they stay in the
  // model and its files but are not shown, printed or exported.
  int Columns() const;
  int Rows() const;
  bool SetColumns(int count);  // 0 ... kMaxColumns
  bool SetRows(int count);     // 0 ... kMaxRows

  // Sizes; col/row 0 is the header, kAll sets every column (row) including
  // those not yet declared.
  double ColumnWidth(int col) const;
  bool SetColumnWidth(int col, double width);  // 0 ... kMaxColumnWidth
  double RowHeight(int row) const;
  bool SetRowHeight(int row, double height);  // 0 ... kMaxRowHeight
  // The columns (rows) whose size is their own, with it, in rising order;
  // the header column (row) 0 included when it has one.
  std::vector<std::pair<int, double>> OwnColumnWidths() const;
  std::vector<std::pair<int, double>> OwnRowHeights() const;

  // Texts. A write outside the counts (headers aside) or longer than
  // kMaxTextLength is refused and returns false. Reads anywhere return what
  // is stored, cells beyond shrunken counts included.
  QString Text(int col, int row) const;
  qsizetype TextLength(int col, int row) const;
  bool SetText(int col, int row, QStringView text);
  // Clearing removes text, type and span; the look stays.
  void ClearCell(int col, int row);
  void ClearRange(int col1, int row1, int col2, int row2);

  // Looks. (kAll, kAll) changes every cell, present and future; a single
  // cell without a look of its own shows the sheet's look.
  Look LookAt(int col, int row) const;
  bool SetLook(int col, int row, const Look& look);
  bool SetLocked(int col, int row, bool locked);
  bool IsLocked(int col, int row) const;
  bool SetFont(int col, int row, const Font& font);
  bool SetBackColour(int col, int row, const QColor& colour);
  bool SetTextColour(int col, int row, const QColor& colour);
  bool SetBorders(int col, int row, std::uint8_t borders);
  bool SetAlign(int col, int row, Align align);

  // Cell types; a cell with no type is a text cell.
  CellKind Kind(int col, int row) const;
  const ButtonType* Button(int col, int row) const;
  const PictureType* Picture(int col, int row) const;
  bool SetType(int col, int row, const CellType& type);
  void ClearType(int col, int row);
  // Every cell that has a type, beyond the counts included, row by row.
  std::vector<CellPos> TypedCells() const;

  // Spans, anchored at their top-left cell. A new span replaces the spans it
  // overlaps; 1 x 1 is no span.
  bool AddSpan(int col, int row, int cols, int rows);
  bool RemoveSpan(int col, int row);
  const std::vector<Span>& Spans() const;
  std::optional<Span> SpanAt(int col, int row) const;  // the span covering the cell

  CellPos ActiveCell() const;
  bool SetActiveCell(int col, int row);

  // The used range: the last column and row within the counts holding a
  // text (0 when none); the header row counts only when it holds texts.
  int LastUsedColumn() const;
  int LastUsedRow() const;
  bool HeaderRowHasText() const;

  // Calls f(col, text) for each non-empty text of the row in column order,
  // columns beyond the counts included.
  template <class F>
  void ForEachText(int row, F&& f) const;

  // Number of stored cells (with text, look or type), for measurements.
  std::size_t StoredCells() const;

  struct Store;  // storage, defined in sheet.cpp

 private:
  friend class Workbook;
  // Every change goes through these so a workbook can announce it.
  void Changed(int col1, int row1, int col2, int row2);
  void CountsChanged();
  void SizesChanged();
  void SpansChanged();
  void ActiveChanged();
  void Replaced();
  void VisitRow(int row, void* ctx, void (*fn)(void*, int, QStringView)) const;

  std::unique_ptr<Store> s_;
  Workbook* owner_ = nullptr;
  int number_ = 0;
  QString name_;
};

template <class F>
void Sheet::ForEachText(int row, F&& f) const {
  VisitRow(row, &f, [](void* ctx, int col, QStringView text) { (*static_cast<F*>(ctx))(col, text); });
}

}  // namespace plat::sheet
