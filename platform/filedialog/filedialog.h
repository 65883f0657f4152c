#pragma once
// The system's open and save dialogs as one call. Tests install a chooser in
// place of the dialog, so no test ever waits on a window.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace plat::filedlg {

struct Request {
  bool open = true;
  QString title;
  QString fileName;             // the name the dialog starts with
  QString folder;               // where it starts; empty: the current folder
  QStringList filters;          // Qt name filters: "jd (*.jd)"
  QString defaultSuffix;        // added to a name typed without one
  bool overwritePrompt = true;  // save: ask before replacing a file
};

using Chooser = std::function<std::optional<QString>(const Request& request, QWidget* parent)>;

// The chosen path, or nothing when the operator cancels.
std::optional<QString> Choose(const Request& request, QWidget* parent);
// An empty chooser brings the system dialog back.
void SetChooser(Chooser chooser);

}  // namespace plat::filedlg
