#include "platform/text/text.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>

#include <charconv>
#include <cmath>

namespace plat::text {

QString FromCp936(QByteArrayView bytes) {
  QStringDecoder gb18030("GB18030");
  QString text = gb18030.decode(bytes);
  if (!gb18030.hasError()) return text;
  // The Windows code page puts the euro sign at 0x80, which GB18030 lacks;
  // without this our own files holding it would not read back.
  QStringDecoder cp936("windows-936");
  QString windows = cp936.decode(bytes);
  return cp936.hasError() ? text : windows;
}

QByteArray ToCp936(QStringView text) {
  QStringEncoder gbk("GBK");
  return gbk.encode(text);
}

QByteArray ToCp936CrLf(QStringView text) {
  QByteArray bytes = ToCp936(text);
  QByteArray out;
  out.reserve(bytes.size() + bytes.count('\n'));
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out.append('\r');
    out.append(bytes[i]);
  }
  return out;
}

qsizetype Cp936Size(QStringView text) { return ToCp936(text).size(); }

LineReader::LineReader(QIODevice* device) : device_(device) {}

LineReader::LineReader(const QByteArray& data) : device_(&buffer_) {
  buffer_.setData(data);
  buffer_.open(QIODevice::ReadOnly);
}

bool LineReader::Next(QByteArray* line) {
  if (!device_ || device_->atEnd()) return false;
  QByteArray l = device_->readLine();
  if (l.isEmpty()) return false;
  if (l.endsWith('\n')) {
    l.chop(1);
    if (l.endsWith('\r')) l.chop(1);
  }
  *line = l;
  return true;
}

bool LineReader::Next(QString* line) {
  QByteArray bytes;
  if (!Next(&bytes)) return false;
  *line = FromCp936(bytes);
  return true;
}

QString HexText(std::span<const std::uint8_t> bytes, LastBlank last) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()) * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text += QString::number(bytes[i], 16);
    if (last == LastBlank::kKeep || i + 1 < bytes.size()) text += QLatin1Char(' ');
  }
  return text;
}

namespace {

// The number at the start of text: its value and the characters it took
// (0 when there is none). std::from_chars never looks at the locale.
struct Leading {
  double value = 0;
  qsizetype used = 0;
  bool inRange = true;
};

Leading ReadNumber(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  // from_chars takes a minus but no plus; the plus is ours to skip.
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  QByteArray ascii;
  ascii.reserve(text.size() - i);
  for (qsizetype k = i; k < text.size() && text[k].unicode() < 0x80; ++k) ascii.append(char(text[k].unicode()));
  // A second sign after ours is no number.
  if (ascii.startsWith('-') || ascii.startsWith('+')) return {};
  double v = 0;
  const auto [end, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), v);
  if (ec == std::errc::invalid_argument) return {};
  Leading r;
  r.used = i + (end - ascii.constData());
  r.inRange = ec == std::errc();
  r.value = r.inRange ? (negative ? -v : v) : 0;
  return r;
}

}  // namespace

double ReadLeadingDecimal(QStringView text) {
  const Leading n = ReadNumber(text);
  return n.inRange && std::isfinite(n.value) ? n.value : 0;
}

std::optional<double> ParseDecimal(QStringView text) {
  const QStringView t = text.trimmed();
  const Leading n = ReadNumber(t);
  if (n.used == 0 || n.used != t.size() || !n.inRange || !std::isfinite(n.value)) return std::nullopt;
  return n.value;
}

}  // namespace plat::text
