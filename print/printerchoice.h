#pragma once
// The system print dialog as the print path and the text printer show it:
// no page numbers, no selection, and the toolkit's print to a PDF file beside
// the installed printers, so that a machine without a printer still produces
// its reports. It can be replaced, so that tests choose a PDF printer and no
// dialog ever waits for an operator.

#include <functional>

class QPrinter;
class QWidget;

// Sets up printer as the operator chooses; false when the dialog is cancelled.
using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;

bool ChoosePrinter(QPrinter& printer, QWidget* parent);
// An empty chooser brings the system dialog back.
void SetPrinterChooser(PrinterChooser chooser);
// False while printing would go nowhere: no printer installed or chosen, and
// no file to print into.
bool PrinterHasDestination(const QPrinter& printer);
