#pragma once
// Pictures that button cells name, registered by the program at start-up the
// way bitmaps are found in a resource module by name.

#include <QPixmap>
#include <QString>

namespace plat::sheetview {

void SetButtonPicture(const QString& name, const QPixmap& picture);
// A null pixmap when nothing is registered under the name.
QPixmap ButtonPicture(const QString& name);

}  // namespace plat::sheetview
