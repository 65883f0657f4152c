// All sheets as an .xlsx workbook through libxlsxwriter.

#include "platform/sheet/workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <optional>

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

// Excel holds 15 significant digits; a longer number would not read back
// as the text it was.
constexpr int kMaxNumberDigits = 15;

// The decimals of a plain decimal number as the pages and record files write
// readings: an optional minus, digits without a leading zero (a lone 0
// aside), and optionally a point with at least one digit. Nothing for any
// other text: leading zeros, a plus, blanks, exponents and too many digits
// would not show as they were typed once Excel holds them as a number.
std::optional<int> PlainDecimals(QStringView text) {
  qsizetype i = text.startsWith(u'-') ? 1 : 0;
  const qsizetype intStart = i;
  while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80) ++i;
  const qsizetype intDigits = i - intStart;
  if (intDigits == 0 || (intDigits > 1 && text[intStart] == u'0')) return std::nullopt;
  qsizetype decimals = 0;
  if (i < text.size() && text[i] == u'.') {
    const qsizetype fracStart = ++i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80) ++i;
    decimals = i - fracStart;
    if (decimals == 0) return std::nullopt;
  }
  if (i != text.size() || intDigits + decimals > kMaxNumberDigits) return std::nullopt;
  return int(decimals);
}

// One number format per count of decimals, made when first needed.
class NumberFormats {
 public:
  explicit NumberFormats(lxw_workbook* wb) : wb_(wb) {}
  lxw_format* For(int decimals) {
    lxw_format*& f = formats_[std::size_t(decimals)];
    if (!f) {
      f = workbook_add_format(wb_);
      const QByteArray code = decimals ? "0." + QByteArray(decimals, '0') : QByteArray("0");
      if (f) format_set_num_format(f, code.constData());
    }
    return f;
  }

 private:
  lxw_workbook* wb_;
  std::array<lxw_format*, kMaxNumberDigits + 1> formats_{};
};

// What a new file of ours gets: 0666 less the umask, as QSaveFile and the
// shell make files. Read without changing the process's umask.
QFileDevice::Permissions NewFilePermissions() {
  mode_t mask = 022;
  QFile status(QStringLiteral("/proc/self/status"));
  bool found = false;
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("Umask:")) continue;
      bool ok = false;
      const uint v = line.mid(6).trimmed().toUInt(&ok, 8);
      if (ok) {
        mask = mode_t(v);
        found = true;
      }
      break;
    }
  }
  if (!found) {
    mask = ::umask(022);
    ::umask(mask);
  }
  const mode_t mode = 0666 & ~mask;
  QFileDevice::Permissions p;
  const std::pair<mode_t, QFileDevice::Permission> bits[] = {
      {S_IRUSR, QFileDevice::ReadOwner},  {S_IWUSR, QFileDevice::WriteOwner}, {S_IRGRP, QFileDevice::ReadGroup},
      {S_IWGRP, QFileDevice::WriteGroup}, {S_IROTH, QFileDevice::ReadOther},  {S_IWOTH, QFileDevice::WriteOther}};
  for (const auto& [bit, perm] : bits)
    if (mode & bit) p |= perm;
  // Qt counts the owner twice: as owner and as the user running us.
  if (mode & S_IRUSR) p |= QFileDevice::ReadUser;
  if (mode & S_IWUSR) p |= QFileDevice::WriteUser;
  return p;
}

bool WriteSheet(lxw_worksheet* ws, const Sheet& sheet, NumberFormats& formats) {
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
      // Readings go in as numbers, so that Excel sums and charts them.
      if (const std::optional<int> decimals = PlainDecimals(text)) {
        ok = worksheet_write_number(ws, row, lxw_col_t(c - 1), text.toDouble(), formats.For(*decimals)) == LXW_NO_ERROR;
        return;
      }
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
  NumberFormats formats(wb);
  QStringList names;
  for (int n = 1; n <= SheetCount() && ok; ++n) {
    const QString name = ExcelSheetName(SheetName(n), n, names);
    names << name;
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.toUtf8().constData());
    ok = ws && WriteSheet(ws, SheetAt(n), formats);
    if (ok && n == shown_) worksheet_activate(ws);
  }
  // Closing also frees the workbook, so it runs whatever happened above.
  const bool closed = workbook_close(wb) == LXW_NO_ERROR;
  if (!ok || !closed) return false;

  // The temporary file was made private; the export is an ordinary file: it
  // keeps the mode of the file it replaces, or a new file's mode.
  const QString targetPath = target.absoluteFilePath();
  QFile::setPermissions(tmp.fileName(),
                        QFile::exists(targetPath) ? QFile::permissions(targetPath) : NewFilePermissions());
  std::error_code ec;
  std::filesystem::rename(tmpName.constData(), QFile::encodeName(target.absoluteFilePath()).constData(), ec);
  if (ec) return false;
  tmp.setAutoRemove(false);
  return true;
}

}  // namespace plat::sheet
