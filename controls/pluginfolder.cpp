/*
 * Locates and reads plug-in descriptor files. IsPlainFileName guards every name before it is
 * joined to the folder path. ReadDescriptorText caps how much is read, and the FindDescriptor pair
 * builds the new-products folder path and tries the numbered file before the named one.
 */
#include "controls/pluginfolder.h"

#include <QFile>
#include <QFileInfo>

namespace plugins {

bool IsPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

std::optional<QByteArray> ReadDescriptorText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // Read one byte past the limit rather than trust the size the file
  // reports: a file can grow while it is read.
  QByteArray bytes = f.read(kMaxDescriptorBytes + 1);
  // An oversized file gives an empty array rather than nullopt, so a caller can still tell a file
  // that cannot be opened from one that is too large.
  if (bytes.size() > kMaxDescriptorBytes) return QByteArray();
  return bytes;
}

QString FindDescriptor(const QString& appDir, int n, const QString& name) {
  // The number is written in decimal, so n = 7 looks for "tk7.plg".
  return FindDescriptor(appDir, QString::number(n), name);
}

QString FindDescriptor(const QString& appDir, const QString& number, const QString& name) {
  const QString folder = appDir + QLatin1Char('/') + QLatin1String(kFolder) + QLatin1Char('/') +
                         QString::fromUtf8(kNewProducts) + QLatin1Char('/');
  const QString numbered = QStringLiteral("tk") + number;
  // A number text that carries a separator, such as "7/x", fails the plain-name check, and the
  // search falls through to the name.
  if (IsPlainFileName(numbered) && QFileInfo(folder + numbered + QLatin1String(".plg")).isFile())
    return folder + numbered + QLatin1String(".plg");
  if (!IsPlainFileName(name)) return {};
  const QString byName = folder + name + QLatin1String(".plg");
  return QFileInfo(byName).isFile() ? byName : QString();
}

}  // namespace plugins
