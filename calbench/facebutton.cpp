#include "calbench/facebutton.h"

namespace {

// A disabled face: the colour half washed out towards grey, so it never reads as a lit button.
QColor Greyed(const QColor& face) {
  return QColor((face.red() + 2 * 150) / 3, (face.green() + 2 * 150) / 3, (face.blue() + 2 * 150) / 3);
}

}  // namespace

FaceButton::FaceButton(const QString& caption, const QColor& face, QWidget* parent)
    : QPushButton(caption, parent), face_(face) {
  const QString f = face.name();
  setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: 2px outset %2;"
                               " border-radius: 3px; font-weight: bold; }"
                               "QPushButton:pressed { background-color: %3; border-style: inset; }"
                               "QPushButton:disabled { color: #c8c8c8; background-color: %4; }")
                    .arg(f, face.lighter(140).name(), face.darker(130).name(), Greyed(face).name()));
}
