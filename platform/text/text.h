#pragma once
// Text at the programs' boundaries: files in code page 936 with Windows line
// ends, and frames shown as hexadecimal text. Inside the programs every string
// is a QString.

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

class QIODevice;

namespace plat::text {

// Code page 936 bytes to text. Read as GB18030, its superset, so files written
// by newer tools still come in whole.
QString FromCp936(QByteArrayView bytes);
// Text to code page 936; characters it lacks become '?'.
QByteArray ToCp936(QStringView text);
// As ToCp936, with every line feed written as CR LF the way the Windows
// programs' text-mode files hold them.
QByteArray ToCp936CrLf(QStringView text);
// Length of the text in code page 936 bytes: limits on names and fields are
// counted in these bytes, not in characters.
qsizetype Cp936Size(QStringView text);

// Yields the lines of a file ending in LF or CR LF, without their end. A last
// line without an end is still a line; an empty input has none.
class LineReader {
 public:
  explicit LineReader(QIODevice* device);
  explicit LineReader(const QByteArray& data);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool Next(QByteArray* line);
  // The next line decoded from code page 936.
  bool Next(QString* line);

 private:
  QBuffer buffer_;
  QIODevice* device_;
};

// A frame as the status bar shows it: each byte "%x" (lower case, no leading
// zero) followed by one blank. The 8-byte writes leave the blank off their
// last byte.
enum class LastBlank { kKeep, kDrop };
QString HexText(std::span<const std::uint8_t> bytes, LastBlank last = LastBlank::kKeep);

// Numbers typed by the operator or read from our files always use a decimal
// point, whatever the system's locale says: "0.5" is a half on a German
// desktop too, and "0,5" is 0 followed by other text.
//
// The number at the start of text, as strtod reads it in the C locale: blanks,
// a sign, digits with an optional point and exponent; whatever follows is
// ignored. 0 when no number starts there or it is out of range.
double ReadLeadingDecimal(QStringView text);
// The whole text (blanks around it allowed) as a finite number, else nothing.
std::optional<double> ParseDecimal(QStringView text);

}  // namespace plat::text
