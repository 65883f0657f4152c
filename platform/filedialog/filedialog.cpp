/*
 * Sends every open or save request to the installed chooser when one is set, and otherwise to a
 * modal QFileDialog built from the request's fields.
 */
#include "platform/filedialog/filedialog.h"

#include <QFileDialog>

namespace plat::filedlg {

namespace {

Chooser& Current() {
  static Chooser chooser;
  return chooser;
}

// Open mode accepts only an existing file. Cancelling, or accepting with nothing selected, gives
// nullopt; otherwise the first selected path is returned.
std::optional<QString> SystemDialog(const Request& r, QWidget* parent) {
  QFileDialog dlg(parent, r.title, r.folder);
  dlg.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dlg.setFileMode(r.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!r.filters.isEmpty()) dlg.setNameFilters(r.filters);
  if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
  if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
  // Only a save dialog skips the overwrite question, and only when the request asks it to.
  if (!r.open && !r.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles().constFirst();
}

}  // namespace

std::optional<QString> Choose(const Request& request, QWidget* parent) {
  // An empty std::function tests false, so SetChooser({}) brings this branch back to the system
  // dialog.
  if (Current()) return Current()(request, parent);
  return SystemDialog(request, parent);
}

void SetChooser(Chooser chooser) { Current() = std::move(chooser); }

}  // namespace plat::filedlg
