// All sheets as an .xlsx workbook through libxlsxwriter.

#include "platform/sheet/workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <filesystem>

namespace plat::sheet {

namespace {

constexpr int kExcelRows = 1048576;
constexpr int kExcelColumns = 16384;
constexpr int kExcelNameLength = 31;

// Excel's rules for sheet names: at most 31 characters, none of []:*?/\,
// no apostrophe at either end, not empty, unique regardless of case.
QString ExcelSheetName(const QString& name, int number, const QStringList& taken) {
  QString n = name;
  for (QChar& c : n)
    if (QStringView(u"[]:*?/\\").contains(c) || c.unicode() < 0x20) c = u'_';
  while (n.startsWith(u'\'')) n.remove(0, 1);
  while (n.endsWith(u'\'')) n.chop(1);
  if (n.trimmed().isEmpty()) n = QStringLiteral("Sheet%1").arg(number);
  auto cut = [](QString s, int max) {
    if (s.size() > max) {
      s.truncate(max);
      if (s.back().isHighSurrogate()) s.chop(1);
    }
    return s;
  };
  auto used = [&](const QString& s) { return taken.contains(s, Qt::CaseInsensitive); };
  QString candidate = cut(n, kExcelNameLength);
  for (int k = 2; used(candidate); ++k) {
    const QString suffix = QStringLiteral("(%1)").arg(k);
    candidate = cut(n, kExcelNameLength - int(suffix.size())) + suffix;
  }
  return candidate;
}

bool WriteSheet(lxw_worksheet* ws, const Sheet& sheet) {
  const int cols = std::min(sheet.Columns(), kExcelColumns);
  for (int c = 1; c <= cols;) {
    const double w = sheet.ColumnWidth(c);
    int last = c;
    while (last < cols && sheet.ColumnWidth(last + 1) == w) ++last;
    if (worksheet_set_column(ws, lxw_col_t(c - 1), lxw_col_t(last - 1), w, nullptr) != LXW_NO_ERROR) return false;
    c = last + 1;
  }

  const int usedCols = sheet.LastUsedColumn();
  const int lastRow = sheet.LastUsedRow();
  const int header = sheet.HeaderRowHasText() ? 1 : 0;
  if (lastRow + header > kExcelRows || usedCols > kExcelColumns) return false;
  bool ok = true;
  for (int r = header ? 0 : 1; r <= lastRow && ok; ++r) {
    const lxw_row_t row = lxw_row_t(r - 1 + header);
    sheet.ForEachText(r, [&](int c, QStringView text) {
      if (!ok || c < 1 || c > usedCols) return;
      const QByteArray utf8 = text.toUtf8();
      ok = worksheet_write_string(ws, row, lxw_col_t(c - 1), utf8.constData(), nullptr) == LXW_NO_ERROR;
    });
  }
  return ok;
}

}  // namespace

bool Workbook::ExportExcel(const QString& path) const {
  // libxlsxwriter writes the whole file when the workbook is closed; it goes
  // to a temporary name first so that a failure leaves an older file alone.
  const QFileInfo target(path);
  QTemporaryFile tmp(target.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX").arg(target.fileName())));
  if (!tmp.open()) return false;
  tmp.close();
  const QByteArray tmpName = QFile::encodeName(tmp.fileName());

  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;
  lxw_workbook* wb = workbook_new_opt(tmpName.constData(), &options);
  if (!wb) return false;

  bool ok = true;
  QStringList names;
  for (int n = 1; n <= SheetCount() && ok; ++n) {
    const QString name = ExcelSheetName(SheetName(n), n, names);
    names << name;
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.toUtf8().constData());
    ok = ws && WriteSheet(ws, SheetAt(n));
    if (ok && n == shown_) worksheet_activate(ws);
  }
  // Closing also frees the workbook, so it runs whatever happened above.
  const bool closed = workbook_close(wb) == LXW_NO_ERROR;
  if (!ok || !closed) return false;

  // The temporary file was made private; the export is an ordinary file.
  QFile::setPermissions(tmp.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
  std::error_code ec;
  std::filesystem::rename(tmpName.constData(), QFile::encodeName(target.absoluteFilePath()).constData(), ec);
  if (ec) return false;
  tmp.setAutoRemove(false);
  return true;
}

}  // namespace plat::sheet
