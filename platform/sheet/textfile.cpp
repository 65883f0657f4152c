// Record files in and the shown sheet out as comma-separated text.

#include "platform/sheet/sheetstore.h"
#include "platform/sheet/workbook.h"
#include "platform/text/text.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace plat::sheet {

namespace {

constexpr qint64 kMaxLineBytes = 1 << 20;

enum class Encoding { kCp936, kUtf8 };

// Reads the next line, its end included, into buf from its start; buf is
// kept from line to line and grows to the longest line read, at most a little
// beyond kMaxLineBytes. The line's length, or -1 on a read error.
qint64 ReadLine(QFile& file, QByteArray& buf) {
  constexpr qsizetype kMost = kMaxLineBytes + 4;
  qint64 n = 0;
  for (;;) {
    if (buf.size() - n < 2) {
      if (buf.size() >= kMost) return n;  // the caller finds it too long
      buf.resize(std::min(std::max<qsizetype>(buf.size() * 2, qsizetype(1) << 12), kMost));
    }
    const qint64 got = file.readLine(buf.data() + n, buf.size() - n);
    if (got < 0) return -1;
    n += got;
    if (got == 0 || buf[n - 1] == '\n' || file.atEnd()) return n;
  }
}

// Reads the file into a detached sheet's store, line by line. Fails on an
// unreadable file, an overlong line, more rows, columns or characters than a
// sheet holds, more memory than a load may take, and, in UTF-8, on bytes that
// are not UTF-8.
bool ReadRecords(QFile& file, Encoding enc, Sheet::Store& out, int* rows, int* cols) {
  if (enc == Encoding::kUtf8) file.seek(3);
  *rows = *cols = 0;
  LoadBudget budget;
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QByteArray buffer;
  while (!file.atEnd()) {
    const qint64 n = ReadLine(file, buffer);
    if (n <= 0) return false;
    QByteArrayView line(buffer.constData(), n);
    if (line.endsWith('\n')) {
      line.chop(1);
    } else if (!file.atEnd()) {
      return false;  // longer than a line may be
    }
    if (line.endsWith('\r')) line.chop(1);
    if (line.size() > kMaxLineBytes || *rows >= kMaxRows) return false;
    const int row = ++*rows;

    QString text;
    if (enc == Encoding::kUtf8) {
      text = utf8.decode(line);
      if (utf8.hasError()) return false;
    } else {
      text = text::FromCp936(line);
    }
    QStringView view(text);
    if (view.endsWith(u',')) view.chop(1);
    if (view.isEmpty()) continue;
    const qsizetype fields = view.count(u',') + 1;
    if (fields > kMaxColumns || !budget.Charge(LoadBudget::RowCost(out, row, fields + 1))) return false;
    out.MakeRow(row).reserve(std::size_t(fields) + 1);
    int col = 0;
    for (QStringView field : view.tokenize(u',')) {
      ++col;
      if (field.isEmpty()) continue;
      if (field.size() > kMaxTextLength || !budget.Charge(LoadBudget::CellTextCost(field.size()))) return false;
      out.MakeCell(col, row).Assign(field);
    }
    *cols = std::max(*cols, col);
  }
  return file.error() == QFileDevice::NoError;
}

}  // namespace

bool Workbook::LoadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  Sheet staged;
  int rows = 0, cols = 0;
  Encoding enc = file.peek(3) == QByteArray("\xEF\xBB\xBF") ? Encoding::kUtf8 : Encoding::kCp936;
  if (!ReadRecords(file, enc, *staged.s_, &rows, &cols)) {
    // A file that starts like UTF-8 but is not is read as code page 936.
    if (enc != Encoding::kUtf8 || !file.seek(0)) return false;
    staged = Sheet();
    if (!ReadRecords(file, Encoding::kCp936, *staged.s_, &rows, &cols)) return false;
  }

  Sheet& target = Addressed();
  // Quietly: the whole sheet is announced once at the end.
  Workbook* owner = target.owner_;
  target.owner_ = nullptr;
  target.ClearRange(0, 0, kMaxColumns, kMaxRows);
  Sheet::Store& s = *target.s_;
  // Row by row, each staged row freed as it moves, so the import never holds
  // the records twice. A row of the target that keeps only looks takes the
  // texts into its own cells.
  char16_t buf[22];
  for (int r = 1; r <= rows; ++r) {
    Row* from = staged.s_->FindRow(r);
    if (!from || from->empty()) continue;
    Row& to = s.MakeRow(r);
    if (to.empty()) {
      to.swap(*from);
    } else {
      for (std::size_t c = 0; c < from->size(); ++c)
        if ((*from)[c].HasText()) s.MakeCell(int(c), r).Assign((*from)[c].View(buf));
    }
    Row().swap(*from);
  }
  s.cols = std::max(s.cols, cols);
  s.rows = std::max(s.rows, rows);
  target.owner_ = owner;
  target.Replaced();
  return true;
}

bool Workbook::ExportText(const QString& path) const {
  const Sheet& sheet = Shown();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const int cols = sheet.LastUsedColumn();
  const int lastRow = sheet.LastUsedRow();
  QString line;
  for (int r = sheet.HeaderRowHasText() ? 0 : 1; r <= lastRow; ++r) {
    line.clear();
    int at = 1;  // columns written so far + 1
    sheet.ForEachText(r, [&](int c, QStringView text) {
      if (c < 1 || c > cols) return;
      for (; at < c; ++at) line += u',';
      line += text;
    });
    // Nothing pads a row out to the used width: one text far down and right
    // would otherwise cost every row above it thousands of commas.
    QByteArray bytes = line.isEmpty() ? QByteArray() : text::ToCp936(line);
    bytes += "\r\n";
    if (file.write(bytes) != bytes.size()) {
      file.cancelWriting();
      return false;
    }
  }
  return file.commit();
}

}  // namespace plat::sheet
