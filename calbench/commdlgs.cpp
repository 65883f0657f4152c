/*
 * Turns the bench tool's dialog call into a platform file-dialog request and returns the chosen
 * path, with the default extension added to a saved name typed without one.
 */
#include "calbench/commdlgs.h"

#include "platform/filedialog/filedialog.h"

#include <QFileInfo>
#include <QStringList>

namespace CommDlgs {

QString file_dialog(QWidget* owner, int open, const QString& title, const QString& default_name, const QString& filter,
                    const QString& folder, const QString& default_ext) {
  plat::filedlg::Request r;
  r.open = open == 1;
  r.title = title;
  r.fileName = default_name;
  r.folder = folder;
  r.defaultSuffix = default_ext;
  r.overwritePrompt = true;
  const QStringList parts = filter.split(QChar(u'\0'));
  // Parts are taken in pairs; an empty description or an unpaired last part ends the list. For
  // example, "jd\0*.jd\0" splits into "jd", "*.jd", "" and gives one filter, "jd (*.jd)".
  for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
    if (parts[k].isEmpty()) break;
    r.filters << parts[k] + QStringLiteral(" (") + QString(parts[k + 1]).replace(u';', u' ') + u')';
  }
  const auto chosen = plat::filedlg::Choose(r, owner);
  if (!chosen || chosen->isEmpty()) return {};
  QString path = *chosen;
  // Only when saving: an opened file keeps the name it was chosen by.
  if (!r.open && !default_ext.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += u'.' + default_ext;
  return path;
}

}  // namespace CommDlgs
