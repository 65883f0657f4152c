#pragma once
// The coloured button of the parameter window: a white caption on a face of
// the button's own colour, darker while pressed, greyed while disabled.

#include <QColor>
#include <QPushButton>

class FaceButton : public QPushButton {
  Q_OBJECT
 public:
  FaceButton(const QString& caption, const QColor& face, QWidget* parent = nullptr);
  QColor Face() const { return face_; }

 private:
  QColor face_;
};
