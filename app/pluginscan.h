#pragma once
// What lies in the plug-in folder: one folder per category under "plugins",
// each holding descriptors ("*.plg") and programs. Everything is listed in
// name order: plug-in keys are running numbers in the order of the scan, so
// the order must be the same on every run (a directory's own order is not).

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>

namespace plugins {

// Full paths of the category folders, hidden ones too, in name order; none
// without "plugins".
QStringList CategoryFolders(const QString& appDir);

// Hidden files count like the others.
struct CategoryFiles {
  QStringList descriptors;  // "*.plg"
  QStringList programs;     // the files IsProgramFile accepts
};
CategoryFiles ListCategory(const QString& folder);

// A program of the program toolbar: a regular file its user may execute
// (whatever its name, "*.exe" too), other than a descriptor.
bool IsProgramFile(const QFileInfo& file);

// The plug-in model a saved model text names: the key "tk" + phase + running
// number followed directly by the title, as "io.65" keeps it.
struct SavedPlugin {
  QString key;
  int phase = 0;
  int n = 0;
  QString title;
};
// Matched against the descriptors a scan finds now, by their title or (for a
// model added while the program ran) their file name without ".plg", so that
// a running number of two digits or more is read whole; nothing when no
// descriptor matches.
std::optional<SavedPlugin> ResolveSaved(const QString& appDir, const QString& saved);

// The descriptor the scan gives running number n, when its title (or file
// name without ".plg") is `title`, a check that the folder has not changed
// since; empty otherwise.
QString NumberedDescriptor(const QString& appDir, int n, const QString& title);

// The key of the descriptor with this type text and running number.
QString KeyOf(const QString& type, int n);

}  // namespace plugins
