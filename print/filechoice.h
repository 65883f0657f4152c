#pragma once
// The open and save-as dialogs of the print path and the data viewer, given
// the way the programs describe them (a Windows filter string, a default
// extension). Replaceable, so tests answer them without a dialog.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

struct FileDialogCall {
  bool open = true;
  QString defaultExt;  // appended when the chosen name has no extension; empty: none
  QString filter;      // "巡检文挡(*.ss7)|*.ss7|所有文件(*.*)|*.*||"
  bool overwritePrompt = false;
  QString initialPath;  // the file the dialog starts on; empty: none
};

// The filter as Qt's name filters: "巡检文挡(*.ss7)", "所有文件(*.*)".
QStringList NameFilters(const QString& windowsFilter);

using FileChooser = std::function<std::optional<QString>(const FileDialogCall& call, QWidget* parent)>;

// The chosen path, or nothing when the operator cancels.
std::optional<QString> ChooseFile(const FileDialogCall& call, QWidget* parent);
// An empty chooser brings the system dialog back.
void SetFileChooser(FileChooser chooser);
