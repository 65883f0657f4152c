#include "platform/text/text.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>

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

}  // namespace plat::text
