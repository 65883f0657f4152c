#include "app/pluginscan.h"

#include "app/plugindescriptor.h"

#include <QDir>

#include <cstdlib>

namespace plugins {

QStringList CategoryFolders(const QString& appDir) {
  const QDir folder(appDir + QLatin1Char('/') + QLatin1String(kFolder));
  QStringList folders;
  for (const QFileInfo& category : folder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
    folders << category.filePath();
  return folders;
}

bool IsProgramFile(const QFileInfo& file) {
  return file.isFile() && file.isExecutable() && file.suffix().compare(QLatin1String("plg"), Qt::CaseInsensitive) != 0;
}

CategoryFiles ListCategory(const QString& folder) {
  const QDir dir(folder);
  CategoryFiles files;
  for (const QFileInfo& plg : dir.entryInfoList({QStringLiteral("*.plg")}, QDir::Files | QDir::Hidden, QDir::Name))
    files.descriptors << plg.filePath();
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
    if (IsProgramFile(f)) files.programs << f.filePath();
  return files;
}

QString KeyOf(const QString& type, int n) {
  // The model switch knows a plug-in by the numbers its tree item carries, so
  // the key is made of the same numbers, whatever else the type text holds.
  return QStringLiteral("tk%1%2").arg(std::atoi(type.toLatin1().constData())).arg(n);
}

namespace {

// Walks the usable descriptors in scan order with the running number each
// gets, until visit returns true.
template <class Visit>
void ForEachNumbered(const QString& appDir, const Visit& visit) {
  int n = 1;
  for (const QString& folder : CategoryFolders(appDir)) {
    for (const QString& path : ListCategory(folder).descriptors) {
      const std::optional<Descriptor> d = ReadUsableDescriptor(path);
      if (!d) continue;
      if (visit(path, *d, n)) return;
      ++n;
    }
  }
}

}  // namespace

std::optional<SavedPlugin> ResolveSaved(const QString& appDir, const QString& saved) {
  std::optional<SavedPlugin> found;
  ForEachNumbered(appDir, [&](const QString& path, const Descriptor& d, int n) {
    const QString key = KeyOf(d.type, n);
    const int phase = std::atoi(d.type.toLatin1().constData());
    // A model added while the program ran goes by its file's name.
    const QString name = QFileInfo(path).fileName();
    const QString stem = name.left(name.size() - 4);
    if (saved == key + d.title)
      found = SavedPlugin{key, phase, n, d.title};
    else if (saved == key + stem)
      found = SavedPlugin{key, phase, n, stem};
    return found.has_value();
  });
  return found;
}

QString NumberedDescriptor(const QString& appDir, int n, const QString& title) {
  QString found;
  ForEachNumbered(appDir, [&](const QString& path, const Descriptor& d, int number) {
    const QString name = QFileInfo(path).fileName();
    if (number == n && (d.title == title || name.left(name.size() - 4) == title)) found = path;
    return number >= n;
  });
  return found;
}

}  // namespace plugins
