#pragma once
// What a printed PDF holds, read with poppler's tools the way an operator
// would read the paper: its pages, its text and its title.

#include "print/printerchoice.h"

#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace printtest {

inline QString RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of every page; pages are separated by form feeds.
inline QString PdfText(const QString& pdf) {
  return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

inline QString PdfInfoField(const QString& pdf, const QString& field) {
  const QStringList lines = RunTool(QStringLiteral("pdfinfo"), {pdf}).split(u'\n');
  for (const QString& l : lines)
    if (l.startsWith(field + u':')) return l.mid(field.size() + 1).trimmed();
  return {};
}

// -1 when the file is no readable PDF.
inline int PdfPages(const QString& pdf) {
  bool ok = false;
  int n = PdfInfoField(pdf, QStringLiteral("Pages")).toInt(&ok);
  return ok ? n : -1;
}

// The printer dialog as an operator answers it: a PDF printer writing file,
// or Cancel. Counts how often it was asked when asked is given.
inline PrinterChooser ChoosePdf(const QString& file, bool accept = true, int* asked = nullptr) {
  return [file, accept, asked](QPrinter& printer, QWidget*) {
    if (asked) ++*asked;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return accept;
  };
}

}  // namespace printtest
