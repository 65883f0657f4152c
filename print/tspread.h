#pragma once
// TSpread: a dialog's handle on a spreadsheet. It owns the workbook and,
// once attached to its place in a dialog, the grid window that shows it. A
// TSpread that is never attached works hidden (the report sheets of the
// pages). The operations carry the names the dialogs use for them; cell and
// size calls go to the addressed sheet, printing and export to the shown one.

#include "platform/sheet/workbook.h"
#include "platform/sheetview/sheetgrid.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <memory>

class QPrinter;

// Puts a window into its place in a dialog, filling it.
void FillHolder(QWidget* holder, QWidget* window);

// Text-tip setting: status 0 is off, any other status shows tips; delay in ms.
struct TextTip {
  int status = 0;
  int delay = 500;
};

class TSpread : public QObject {
  Q_OBJECT
 public:
  explicit TSpread(QObject* parent = nullptr);
  ~TSpread() override;

  // Puts the grid window into holder, filling it. Once per TSpread.
  plat::sheetview::SheetGrid* Attach(QWidget* holder);
  // Null while hidden.
  plat::sheetview::SheetGrid* Grid() const { return grid_; }
  plat::sheet::Workbook& Book() { return *book_; }
  const plat::sheet::Workbook& Book() const { return *book_; }

  // Files. Every one returns its real result; a failed load leaves the
  // workbook as it was. Cell editing ends before anything is written.
  [[nodiscard]] bool SheetLoadFile(const QString& path);
  [[nodiscard]] bool SheetSaveFile(const QString& path);
  [[nodiscard]] bool SheetExportExcelBook(const QString& path);
  [[nodiscard]] bool SheetExportToTextFile(const QString& path);
  // A record file replaces the whole workbook by one sheet holding it.
  [[nodiscard]] bool SheetLoadTextFile(const QString& path);

  // Cell texts.
  bool SheetSetData(int col, int row, const QString& text);
  QString SheetGetData(int col, int row) const;
  int SheetGetDataLen(int col, int row) const;
  void SheetClearData(int col, int row);
  void SheetClearRange(int col1, int row1, int col2, int row2);

  // Counts and sizes (widths in characters, heights in points).
  bool SheetSetMaxCols(int count);
  int SheetGetMaxCols() const;
  bool SheetSetMaxRows(int count);
  int SheetGetMaxRows() const;
  bool SheetSetColWidth(int col, double width);
  double SheetGetColWidth(int col) const;
  bool SheetSetRowHeight(int row, double height);
  double SheetGetRowHeight(int row) const;

  bool SheetAddCellSpan(int col, int row, int cols, int rows);
  bool SheetRemoveCellSpan(int col, int row);

  // Setting the active cell scrolls it into view.
  bool SheetSetActiveCell(int col, int row);
  plat::sheet::CellPos SheetGetActiveCell() const;

  // Cell types and looks; (-1, -1) means every cell.
  bool SheetSetCellType(int col, int row, const plat::sheet::CellType& type);
  // 10 for a button, 11 for a picture, 0 for a text cell.
  int SheetGetCellType(int col, int row) const;
  const plat::sheet::ButtonType* SheetGetButtonType(int col, int row) const;
  bool SheetSetLock(int col, int row, bool locked);
  bool SheetIsCellLocked(int col, int row) const;
  bool SheetSetFont(int col, int row, const plat::sheet::Font& font);
  bool SheetSetColor(int col, int row, const QColor& back, const QColor& text);

  // Sheets: numbers from 1; insert and delete take a 0-based position.
  int SheetGetSheetCount() const;
  bool SheetInsertSheets(int index, int count);
  bool SheetDeleteSheets(int index, int count);
  bool SheetSetSheet(int sheet);        // the addressed sheet
  bool SheetSetActiveSheet(int sheet);  // the shown sheet
  int SheetGetActiveSheet() const;
  bool SheetSetSheetName(int sheet, const QString& name);
  QString SheetGetSheetName(int sheet) const;
  void SheetSetTabStripFont(const plat::sheet::Font& font);

  // Switches.
  bool SheetSetBool(int option, bool on);
  bool SheetGetBool(int option) const;
  bool SheetSetDisplaySetting(int setting, int value);
  bool SheetGetEditMode() const;
  void SheetSetEditMode(bool editing);
  TextTip SheetGetTextTip() const { return tip_; }
  void SheetSetTextTip(const TextTip& tip);
  // Pointer shape per area; kept for the owner, the grid's pointers are the
  // toolkit's own.
  void SheetSetCursor(int area, int cursor);

  // Printing: the shown sheet, on Paper() (A4 until the owner picks another).
  plat::sheet::PrintOptions SheetGetPrintOptions() const;
  bool SheetSetPrintOptions(const plat::sheet::PrintOptions& options);
  int SheetGetPrintPageCount() const;
  // Prints the print range as a job named jobName; currentPage is the page
  // a range of "current page" means. False when nothing could be printed.
  [[nodiscard]] bool SheetPrint(const QString& jobName, int currentPage = 1);
  // The printer the sheet prints on; made on first use.
  QPrinter& Printer();
  QSizeF Paper() const { return paper_; }
  // Portrait size in points, e.g. the paper of a printer the operator chose.
  void SetPaper(QSizeF portraitPoints);

 signals:
  // An unlocked button cell was pressed; it is now the active cell.
  void ButtonPressed(int col, int row);
  // The pointer rests on a cell while text tips are on.
  void TipRequested(plat::sheetview::TipRequest* request);
  // Paper or anything else the pages depend on outside the workbook.
  void PaperChanged();

 private:
  plat::sheet::Sheet& Addressed() { return book_->Addressed(); }
  const plat::sheet::Sheet& Addressed() const { return book_->Addressed(); }
  void EndEdit();

  std::unique_ptr<plat::sheet::Workbook> book_;
  QPointer<plat::sheetview::SheetGrid> grid_;
  std::unique_ptr<QPrinter> printer_;
  QSizeF paper_;
  TextTip tip_;
  std::map<int, int> cursors_;
};
