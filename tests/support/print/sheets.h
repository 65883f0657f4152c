#pragma once
// Sheets of a known number of printed pages and the operator's clicks on the
// preview's button bar.

#include "platform/sheetview/sheetgrid.h"
#include "print/previewdlg.h"
#include "print/tspread.h"

#include <QPrinter>
#include <QTableView>
#include <QTest>

namespace printtest {

// One row per page: rows taller than half the printable height of A4 in
// either orientation, each holding "<prefix>-<row>".
inline void FillPages(TSpread& s, int pages, const QString& prefix = QStringLiteral("Row")) {
  s.SheetSetMaxCols(3);
  s.SheetSetMaxRows(pages);
  for (int r = 1; r <= pages; ++r) {
    s.SheetSetRowHeight(r, 400);
    s.SheetSetData(1, r, prefix + u'-' + QString::number(r));
  }
}

// A workbook of `sheets` one-page sheets, sheet n holding "sheet-n".
inline void FillSheets(TSpread& s, int sheets) {
  if (sheets > s.SheetGetSheetCount()) s.SheetInsertSheets(s.SheetGetSheetCount(), sheets - s.SheetGetSheetCount());
  for (int n = 1; n <= sheets; ++n) {
    s.SheetSetSheet(n);
    s.SheetSetMaxCols(2);
    s.SheetSetMaxRows(2);
    s.SheetSetData(1, 1, QStringLiteral("sheet-%1").arg(n));
  }
  s.SheetSetSheet(1);
}

inline void PrintToPdf(TSpread& s, const QString& file) {
  s.Printer().setOutputFormat(QPrinter::PdfFormat);
  s.Printer().setOutputFileName(file);
}

inline void ClickBar(CPreviewDlg& dlg, int col) {
  QTableView* view = dlg.Bar().Grid()->View();
  QRect cell = view->visualRect(view->model()->index(0, col - 1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace printtest
