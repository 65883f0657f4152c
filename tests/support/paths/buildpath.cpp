#include "tests/support/paths/buildpath.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

namespace {

QString BuildTop() {
  // /proc/self/exe rather than the application object: some callers run
  // before one exists (static data, benchmarks).
  static const QString top = QDir::cleanPath(
      QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).dir().absoluteFilePath(QStringLiteral("..")));
  return top;
}

}  // namespace

QString InBuild(const char* relative) {
  // Not cleaned: callers append names to a folder given with its slash.
  return BuildTop() + QLatin1Char('/') + QString::fromUtf8(relative);
}

}  // namespace testsupport
