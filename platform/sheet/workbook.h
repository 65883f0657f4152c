#pragma once
// A workbook: sheets numbered from 1, the addressed sheet (the one cell and
// size calls of a grid go to) apart from the shown sheet, grid options, the
// tab-strip font and the print options; with its files: our own XML workbook
// format (docs/workbook-format.md), text import and export, Excel export.
//
// It works with or without a view; a view follows it through the signals.
//
// Later additions to this interface are listed here:
// - SetTabStripFont returns whether the font was taken (faces up to
//   kMaxNameLength characters).

#include "platform/sheet/sheet.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace plat::sheet {

// Grid options with a meaning; the others (0, 18, ...) are stored only.
inline constexpr int kOptionColumnHeaders = 3;  // header row shown
inline constexpr int kOptionRowHeaders = 4;     // header column shown
inline constexpr int kOptionHScrollBar = 10;
inline constexpr int kOptionVScrollBar = 11;
inline constexpr int kOptionProtect = 13;       // locked cells cannot be edited
inline constexpr int kOptionNoSelection = 23;   // no selection highlight
inline constexpr int kOptionNoFocusFrame = 24;  // no frame round the active cell
inline constexpr int kMaxOption = 63;
// Display settings (number, value); setting 0 with value 1 shows the sheet
// tab strip.
inline constexpr int kDisplayTabStrip = 0;
inline constexpr int kMaxDisplaySetting = 63;

inline constexpr int kPrintAll = 0;
inline constexpr int kPrintCurrentPage = 1;
inline constexpr int kPrintPages = 4;
inline constexpr int kPortrait = 1;
inline constexpr int kLandscape = 2;

struct PrintOptions {
  int range = kPrintAll;  // kPrintAll, kPrintCurrentPage or kPrintPages
  int from = 1;
  int to = 1;
  double left = 0.5;  // margins in inches
  double top = 0.75;
  double right = 0.5;
  double bottom = 0.75;
  int orientation = 0;  // 0 the printer's default until set, kPortrait, kLandscape
  bool operator==(const PrintOptions&) const = default;
};

class Workbook : public QObject {
  Q_OBJECT
 public:
  // One empty sheet named "Sheet1" of kDefaultColumns x kDefaultRows.
  explicit Workbook(QObject* parent = nullptr);
  ~Workbook() override;

  // Back to a new workbook; announced by Reset.
  void Clear();

  // Sheets, numbered from 1.
  int SheetCount() const;
  Sheet& SheetAt(int n);  // n outside 1 ... SheetCount() is a caller's fault
  const Sheet& SheetAt(int n) const;
  // Inserts count new sheets before 0-based position index (0 ... SheetCount()).
  bool InsertSheets(int index, int count);
  // Deletes count sheets from 0-based position index; at least one sheet stays.
  // When the addressed or the shown sheet goes, both become sheet 1.
  bool DeleteSheets(int index, int count);
  QString SheetName(int n) const;
  bool SetSheetName(int n, const QString& name);

  int AddressedSheet() const;
  bool SetAddressedSheet(int n);
  Sheet& Addressed();
  const Sheet& Addressed() const;
  int ShownSheet() const;
  bool SetShownSheet(int n);
  const Sheet& Shown() const;

  // Switches.
  bool Option(int number) const;
  bool SetOption(int number, bool on);  // 0 ... kMaxOption
  int DisplaySetting(int number) const;
  bool SetDisplaySetting(int number, int value);  // 0 ... kMaxDisplaySetting
  bool TabStripShown() const { return DisplaySetting(kDisplayTabStrip) == 1; }
  Font TabStripFont() const;
  bool SetTabStripFont(const Font& font);
  PrintOptions GetPrintOptions() const;
  bool SetPrintOptions(const PrintOptions& options);

  // Files. Load is all or nothing: on false the workbook is unchanged. Save
  // writes a temporary file and renames it over the target.
  [[nodiscard]] bool Load(const QString& path);
  [[nodiscard]] bool Save(const QString& path) const;
  // A record file into the addressed sheet: its texts, types and spans are
  // replaced, counts grow to fit. All or nothing.
  [[nodiscard]] bool LoadText(const QString& path);
  // The shown sheet as comma-separated text, code page 936, CR LF.
  [[nodiscard]] bool ExportText(const QString& path) const;
  // All sheets as an .xlsx workbook.
  [[nodiscard]] bool ExportExcel(const QString& path) const;

 signals:
  // Texts, looks or types of a range of cells of sheet n.
  void CellsChanged(int sheet, int col1, int row1, int col2, int row2);
  void SpansChanged(int sheet);
  void CountsChanged(int sheet);
  void SizesChanged(int sheet);  // column widths, row heights
  void ActiveCellChanged(int sheet);
  void SheetsInserted(int index, int count);  // 0-based position, as InsertSheets
  void SheetsDeleted(int index, int count);
  void SheetRenamed(int sheet);
  void ShownSheetChanged(int sheet);
  // Grid options, display settings, tab-strip font, print options.
  void SettingsChanged();
  // One sheet's content replaced as a whole (copy, text import).
  void SheetReset(int sheet);
  // Everything replaced (load, Clear).
  void Reset();

 private:
  friend class Sheet;
  struct FileState;
  friend struct FileState;
  void Renumber();
  void Adopt(Sheet& s, int number);
  void InstallFrom(FileState&& state);

  std::vector<std::unique_ptr<Sheet>> sheets_;
  int addressed_ = 1;
  int shown_ = 1;
  std::uint64_t options_ = 0;
  std::map<int, int> display_;
  Font tabFont_;
  PrintOptions print_;
};

}  // namespace plat::sheet
