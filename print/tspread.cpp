/*
 * Puts the Sheet* call set over a Workbook that the TSpread owns, an optional on-screen SheetGrid
 * and a QPrinter made on first use. Cell, size, span, type and style calls go through Addressed(),
 * while sheet-count and shown-sheet calls go to the workbook itself. Every load, save, export and
 * print ends a cell edit first. The page count and printing each build their paging fresh from the
 * book and the current paper.
 */
#include "print/tspread.h"

#include "platform/sheetview/sheetpages.h"

#include <QPrinter>
#include <QVBoxLayout>

#include <algorithm>

using plat::sheet::CellKind;
using plat::sheet::Workbook;
using plat::sheetview::SheetGrid;

// An existing layout is reused; a new one has zero margins so the window fills the holder.
void FillHolder(QWidget* holder, QWidget* window) {
  auto* layout = holder->layout();
  if (!layout) {
    layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  window->setParent(holder);
  layout->addWidget(window);
  window->show();
}

TSpread::TSpread(QObject* parent)
    : QObject(parent), book_(std::make_unique<Workbook>()), paper_(plat::sheetview::DefaultPaper()) {}

// The grid is deleted here, and the QPointer yields null if its holder widget has already
// destroyed it.
TSpread::~TSpread() { delete grid_.data(); }

SheetGrid* TSpread::Attach(QWidget* holder) {
  // A TSpread has one grid at most: a second Attach returns the first grid, and a null holder
  // returns the current one, which may be null.
  if (grid_ || !holder) return grid_;
  grid_ = new SheetGrid(book_.get(), holder);
  FillHolder(holder, grid_);
  // Tips set before the grid existed take effect now.
  grid_->SetTextTips(tip_.status != 0);
  connect(grid_, &SheetGrid::ButtonPressed, this, &TSpread::ButtonPressed);
  connect(grid_, &SheetGrid::TipRequested, this, &TSpread::TipRequested);
  return grid_;
}

void TSpread::EndEdit() {
  if (grid_) grid_->EndEdit();
}

bool TSpread::SheetLoadFile(const QString& path) {
  // Ending the edit first puts text still being typed into a cell into the book before the book is
  // replaced or written.
  EndEdit();
  return book_->Load(path);
}

bool TSpread::SheetSaveFile(const QString& path) {
  EndEdit();
  return book_->Save(path);
}

bool TSpread::SheetExportExcelBook(const QString& path) {
  EndEdit();
  return book_->ExportExcel(path);
}

bool TSpread::SheetExportToTextFile(const QString& path) {
  EndEdit();
  return book_->ExportText(path);
}

bool TSpread::SheetLoadTextFile(const QString& path) {
  EndEdit();
  // A record file is a workbook of one sheet: what was open before goes with
  // all its sheets, so the sheet on the screen and on paper is the record.
  plat::sheet::Workbook staged;
  // Loading into a staged book first leaves the current book untouched when the text file cannot
  // be read.
  if (!staged.LoadText(path)) return false;
  book_->Clear();
  book_->SheetAt(1) = staged.SheetAt(1);
  return true;
}

bool TSpread::SheetSetData(int col, int row, const QString& text) { return Addressed().SetText(col, row, text); }
QString TSpread::SheetGetData(int col, int row) const { return Addressed().Text(col, row); }
int TSpread::SheetGetDataLen(int col, int row) const { return int(Addressed().TextLength(col, row)); }
void TSpread::SheetClearData(int col, int row) { Addressed().ClearCell(col, row); }
void TSpread::SheetClearRange(int col1, int row1, int col2, int row2) {
  Addressed().ClearRange(col1, row1, col2, row2);
}

bool TSpread::SheetSetMaxCols(int count) { return Addressed().SetColumns(count); }
int TSpread::SheetGetMaxCols() const { return Addressed().Columns(); }
bool TSpread::SheetSetMaxRows(int count) { return Addressed().SetRows(count); }
int TSpread::SheetGetMaxRows() const { return Addressed().Rows(); }
bool TSpread::SheetSetColWidth(int col, double width) { return Addressed().SetColumnWidth(col, width); }
double TSpread::SheetGetColWidth(int col) const { return Addressed().ColumnWidth(col); }
bool TSpread::SheetSetRowHeight(int row, double height) { return Addressed().SetRowHeight(row, height); }
double TSpread::SheetGetRowHeight(int row) const { return Addressed().RowHeight(row); }

bool TSpread::SheetAddCellSpan(int col, int row, int cols, int rows) {
  return Addressed().AddSpan(col, row, cols, rows);
}
bool TSpread::SheetRemoveCellSpan(int col, int row) { return Addressed().RemoveSpan(col, row); }

bool TSpread::SheetSetActiveCell(int col, int row) { return Addressed().SetActiveCell(col, row); }
plat::sheet::CellPos TSpread::SheetGetActiveCell() const { return Addressed().ActiveCell(); }

bool TSpread::SheetSetCellType(int col, int row, const plat::sheet::CellType& type) {
  return Addressed().SetType(col, row, type);
}
int TSpread::SheetGetCellType(int col, int row) const { return int(Addressed().Kind(col, row)); }
const plat::sheet::ButtonType* TSpread::SheetGetButtonType(int col, int row) const {
  return Addressed().Button(col, row);
}
bool TSpread::SheetSetLock(int col, int row, bool locked) { return Addressed().SetLocked(col, row, locked); }
bool TSpread::SheetIsCellLocked(int col, int row) const { return Addressed().IsLocked(col, row); }
bool TSpread::SheetSetFont(int col, int row, const plat::sheet::Font& font) {
  return Addressed().SetFont(col, row, font);
}
bool TSpread::SheetSetColor(int col, int row, const QColor& back, const QColor& text) {
  // By short-circuit, the text colour is not set when setting the back colour fails, and false is
  // returned.
  return Addressed().SetBackColour(col, row, back) && Addressed().SetTextColour(col, row, text);
}

int TSpread::SheetGetSheetCount() const { return book_->SheetCount(); }
bool TSpread::SheetInsertSheets(int index, int count) { return book_->InsertSheets(index, count); }
bool TSpread::SheetDeleteSheets(int index, int count) { return book_->DeleteSheets(index, count); }
// SheetSetSheet moves the addressed sheet used by the cell calls; SheetSetActiveSheet moves the
// shown sheet, which TPreview follows.
bool TSpread::SheetSetSheet(int sheet) { return book_->SetAddressedSheet(sheet); }
bool TSpread::SheetSetActiveSheet(int sheet) { return book_->SetShownSheet(sheet); }
int TSpread::SheetGetActiveSheet() const { return book_->ShownSheet(); }
bool TSpread::SheetSetSheetName(int sheet, const QString& name) { return book_->SetSheetName(sheet, name); }
QString TSpread::SheetGetSheetName(int sheet) const { return book_->SheetName(sheet); }
void TSpread::SheetSetTabStripFont(const plat::sheet::Font& font) { book_->SetTabStripFont(font); }

bool TSpread::SheetSetBool(int option, bool on) { return book_->SetOption(option, on); }
bool TSpread::SheetGetBool(int option) const { return book_->Option(option); }
bool TSpread::SheetSetDisplaySetting(int setting, int value) { return book_->SetDisplaySetting(setting, value); }

// Returns false without a grid, since only the grid can be editing.
bool TSpread::SheetGetEditMode() const { return grid_ && grid_->IsEditing(); }

void TSpread::SheetSetEditMode(bool editing) {
  if (!grid_) return;
  if (editing)
    grid_->StartEdit();
  else
    grid_->EndEdit();
}

void TSpread::SheetSetTextTip(const TextTip& tip) {
  tip_ = tip;
  // A status of 0 switches tips off; any other value switches them on.
  if (grid_) grid_->SetTextTips(tip.status != 0);
}

void TSpread::SheetSetCursor(int area, int cursor) { cursors_[area] = cursor; }

plat::sheet::PrintOptions TSpread::SheetGetPrintOptions() const { return book_->GetPrintOptions(); }
bool TSpread::SheetSetPrintOptions(const plat::sheet::PrintOptions& options) { return book_->SetPrintOptions(options); }

// Builds a throwaway paging, so the count reflects the current book, print options and paper.
int TSpread::SheetGetPrintPageCount() const { return plat::sheetview::SheetPages(book_.get(), paper_).PageCount(); }

bool TSpread::SheetPrint(const QString& jobName, int currentPage) {
  EndEdit();
  plat::sheetview::SheetPages pages(book_.get(), paper_);
  auto o = book_->GetPrintOptions();
  // The range starts as all pages. kPrintCurrentPage prints only the caller's currentPage, so 3
  // gives first = last = 3. kPrintPages uses the stored from and to, which the set-up dialog keeps
  // at from >= 1 and to >= from.
  int first = 1, last = pages.PageCount();
  if (o.range == plat::sheet::kPrintCurrentPage) {
    first = last = currentPage;
  } else if (o.range == plat::sheet::kPrintPages) {
    first = o.from;
    last = o.to;
  }
  return plat::sheetview::PrintPages(pages, Printer(), jobName, first, last);
}

QPrinter& TSpread::Printer() {
  // The printer is made at high resolution on first use and then kept, so a printer chosen in
  // set-up stays for later prints.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void TSpread::SetPaper(QSizeF portraitPoints) {
  // The test is written negated so that NaN sizes are rejected too; a rejected size emits no
  // PaperChanged.
  if (!(portraitPoints.width() > 0 && portraitPoints.height() > 0)) return;
  paper_ = portraitPoints;
  // TPreview listens for this signal and rebuilds its pages on the new paper.
  emit PaperChanged();
}
