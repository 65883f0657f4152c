/*
 * Keeps pixmaps in one function-local static hash keyed by upper-cased name, so lookups ignore
 * case. Registering a null pixmap removes the name, and an empty name is never looked up.
 */
#include "platform/sheetview/buttonpictures.h"

#include <QHash>

namespace plat::sheetview {

namespace {
QHash<QString, QPixmap>& Pictures() {
  static QHash<QString, QPixmap> pictures;
  return pictures;
}
}  // namespace

void SetButtonPicture(const QString& name, const QPixmap& picture) {
  if (picture.isNull())
    Pictures().remove(name.toUpper());
  else
    Pictures().insert(name.toUpper(), picture);
}

QPixmap ButtonPicture(const QString& name) {
  if (name.isEmpty()) return {};
  return Pictures().value(name.toUpper());
}

}  // namespace plat::sheetview
