/*
 * Routes every printer choice through one replaceable chooser kept in a function-local static.
 * Without a chooser it falls back to the toolkit's print dialog, with page range, selection and
 * current page switched off and print to file switched on. PrinterHasDestination accepts a PDF
 * printer that has a file name, or a valid printer that has a name.
 */
#include "print/printerchoice.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

PrinterChooser& Chooser() {
  static PrinterChooser chooser;
  return chooser;
}

bool SystemDialog(QPrinter& printer, QWidget* parent) {
  QPrintDialog dlg(&printer, parent);
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
  dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace

bool ChoosePrinter(QPrinter& printer, QWidget* parent) {
  // An empty std::function tests false, so clearing the chooser through SetPrinterChooser goes
  // back to the system dialog.
  if (Chooser()) return Chooser()(printer, parent);
  return SystemDialog(printer, parent);
}

void SetPrinterChooser(PrinterChooser chooser) { Chooser() = std::move(chooser); }

bool PrinterHasDestination(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
  return printer.isValid() && !printer.printerName().isEmpty();
}
