#pragma once
// A push button whose caption breaks into lines where it does not fit, as
// the bench tool's long captions always have.

#include <QPushButton>

class WrapButton : public QPushButton {
  Q_OBJECT
 public:
  explicit WrapButton(const QString& text, QWidget* parent = nullptr) : QPushButton(text, parent) {}

 protected:
  void paintEvent(QPaintEvent* e) override;
};
