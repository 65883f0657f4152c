#pragma once
// The link LED in the status bar: one 16 x 16 cell of bitmap 140, drawn over
// whatever lies behind it. The row is the link state (LED_ERROR red, LED_OK
// green, LED_BUSY blue); the column picks lit, dark or grey.

#include <QPixmap>
#include <QWidget>

class CStatusLed : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCell = 16;

  explicit CStatusLed(QWidget* parent = nullptr);

  // Stores the cell and draws it at once: the caller may block right after.
  void SetState(int row, int col, int rowOffset);
  void Draw(QPainter& p, int row, int col, int rowOffset);

  int m_nRow = 0;
  int m_nCol = 1;  // dark until the first update
  int m_nRowOffset = 0;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QPixmap m_bitmap;  // magenta made transparent
  bool m_bPressed = false;
};
