#include "app/plugindescriptor.h"

#include "controls/xmldoc.h"

#include <algorithm>

namespace plugins {

std::optional<Descriptor> ReadDescriptorFile(const QString& path) {
  const std::optional<QByteArray> text = ReadDescriptorText(path);
  if (!text) return std::nullopt;
  // The parser reads up to a terminating zero.
  QByteArray bytes = *text;
  bytes.append('\0').append('\0');
  Descriptor d;
  // Children are found in document order only; a fresh walk per element reads
  // them whatever order the file has them in.
  auto childText = [&](const char* name) {
    CXmlDoc walk;
    walk.Parse(bytes.constData());
    return walk.FindChild(QString::fromLatin1(name)) ? walk.GetChildText() : QString();
  };
  d.type = childText("type");
  d.title = childText("title");
  d.lei = childText("lei");
  d.yb = childText("yb");
  return d;
}

bool HasUsableTitle(const Descriptor& d) { return d.title.isEmpty() || IsPlainFileName(d.title); }

std::optional<Descriptor> ReadUsableDescriptor(const QString& path) {
  std::optional<Descriptor> d = ReadDescriptorFile(path);
  if (d && !HasUsableTitle(*d)) return std::nullopt;
  return d;
}

QString FileNameOfPath(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  if (cut < 0) return path;
  if (cut == path.size() - 1) return path.left(cut);
  return path.mid(cut + 1);
}

}  // namespace plugins
