#include "app/pluginscan.h"

#include "app/plugindescriptor.h"

#include <QDir>

#include <cstdlib>

namespace plugins {

QStringList CategoryFolders(const QString& appDir) {
  const QDir folder(appDir + QLatin1Char('/') + QLatin1String(kFolder));
  QStringList folders;
  for (const QFileInfo& category : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    folders << category.filePath();
  return folders;
}

bool IsProgramFile(const QFileInfo& file) {
  return file.isFile() && file.isExecutable() && file.suffix().compare(QLatin1String("plg"), Qt::CaseInsensitive) != 0;
}

CategoryFiles ListCategory(const QString& folder) {
  const QDir dir(folder);
  CategoryFiles files;
  for (const QFileInfo& plg : dir.entryInfoList({QStringLiteral("*.plg")}, QDir::Files, QDir::Name))
    files.descriptors << plg.filePath();
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name))
    if (IsProgramFile(f)) files.programs << f.filePath();
  return files;
}

QString KeyOf(const QString& type, int n) {
  // The model switch knows a plug-in by the numbers its tree item carries, so
  // the key is made of the same numbers, whatever else the type text holds.
  return QStringLiteral("tk%1%2").arg(std::atoi(type.toLatin1().constData())).arg(n);
}

std::optional<SavedPlugin> ResolveSaved(const QString& appDir, const QString& saved) {
  int n = 1;
  for (const QString& folder : CategoryFolders(appDir)) {
    for (const QString& path : ListCategory(folder).descriptors) {
      const std::optional<Descriptor> d = ReadUsableDescriptor(path);
      if (!d) continue;
      const QString key = KeyOf(d->type, n);
      const int phase = std::atoi(d->type.toLatin1().constData());
      if (saved == key + d->title) return SavedPlugin{key, phase, n, d->title};
      // A model added while the program ran goes by its file's name.
      const QString name = QFileInfo(path).fileName();
      const QString stem = name.left(name.size() - 4);
      if (saved == key + stem) return SavedPlugin{key, phase, n, stem};
      ++n;
    }
  }
  return std::nullopt;
}

}  // namespace plugins
