/*
 * Turns the programs' file-dialog requests into a QFileDialog, unless a chooser installed with
 * SetFileChooser answers them instead. ChooseFile checks that static chooser first. NameFilters
 * converts the Windows pipe-separated filter into Qt name filters for the real dialog.
 */
#include "print/filechoice.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

FileChooser& Chooser() {
  static FileChooser chooser;
  return chooser;
}

std::optional<QString> SystemDialog(const FileDialogCall& call, QWidget* parent) {
  QFileDialog dlg(parent);
  dlg.setAcceptMode(call.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dlg.setFileMode(call.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dlg.setNameFilters(NameFilters(call.filter));
  if (!call.defaultExt.isEmpty()) dlg.setDefaultSuffix(call.defaultExt);
  // Qt asks before overwriting by default, so the prompt is switched off unless the call wants it.
  if (!call.open && !call.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
  if (!call.initialPath.isEmpty()) dlg.selectFile(call.initialPath);
  // A cancel, or an accept with no file, yields nothing.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles().constFirst();
}

}  // namespace

QStringList NameFilters(const QString& windowsFilter) {
  QStringList parts = windowsFilter.split(u'|');
  QStringList out;
  // The filter is read as name/pattern pairs, stopping at the first empty name, which is the "||"
  // ending. For example, "TXT(*.txt)|*.txt||" splits into "TXT(*.txt)", "*.txt", "", "" and gives
  // one filter. A name "Text" with patterns "*.txt;*.log" becomes "Text (*.txt *.log)". A name
  // without its pattern is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& name = parts[i];
    if (name.isEmpty()) break;
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    // Qt reads the patterns from the last parentheses of the name.
    out << (name.endsWith(u')') && name.contains(u'(') ? name : name + QStringLiteral(" (") + patterns + u')');
  }
  return out;
}

std::optional<QString> ChooseFile(const FileDialogCall& call, QWidget* parent) {
  if (Chooser()) return Chooser()(call, parent);
  return SystemDialog(call, parent);
}

void SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }
