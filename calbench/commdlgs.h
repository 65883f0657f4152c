#pragma once
// The open and save dialogs as the bench tool asks for them.

#include <QString>

class QWidget;

namespace CommDlgs {

// open: 1 opens, anything else saves. filter: pairs of description and
// pattern, each followed by a zero character ("jd\0*.jd\0"). The chosen path,
// with the default extension added to a name typed without one; "" when the
// operator cancels. Saving asks before replacing a file; opening takes only
// a file that exists.
QString file_dialog(QWidget* owner, int open, const QString& title, const QString& default_name, const QString& filter,
                    const QString& folder, const QString& default_ext);

}  // namespace CommDlgs
