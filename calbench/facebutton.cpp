#include "calbench/facebutton.h"

FaceButton::FaceButton(const QString& caption, const QColor& face, QWidget* parent)
    : QPushButton(caption, parent), face_(face) {
  const QString f = face.name();
  setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: 2px outset %2;"
                               " border-radius: 3px; font-weight: bold; }"
                               "QPushButton:pressed { background-color: %3; border-style: inset; }"
                               "QPushButton:disabled { color: #c8c8c8; background-color: %4; }")
                    .arg(f, face.lighter(140).name(), face.darker(130).name(), face.lighter(160).name()));
}
