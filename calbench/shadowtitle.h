#pragma once
// A caption drawn twice, as the parameter window's title: once in the light
// colour and once shifted to the left in the dark one, over it.

#include <QColor>
#include <QWidget>

class ShadowTitle : public QWidget {
 public:
  ShadowTitle(const QString& text, const QColor& light, const QColor& dark, int shiftPixels, QWidget* parent = nullptr);
  QString Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString text_;
  QColor light_;
  QColor dark_;
  int shift_;
};
