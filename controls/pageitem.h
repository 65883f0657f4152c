#pragma once
// One tab of the page tab control: the page window, whether the control made
// it (and so deletes it), the tab's title and icon, and where the tab is drawn.

#include <QFontMetrics>
#include <QIcon>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

class CPageItem {
 public:
  CPageItem(QWidget* window, bool owned, const QString& title, const QIcon& icon);
  // An owned page object goes with its record, unless it is gone already.
  ~CPageItem();
  CPageItem(const CPageItem&) = delete;
  CPageItem& operator=(const CPageItem&) = delete;

  int GetTabWidth(const QFontMetrics& fm) const;
  // Draws the tab in m_rect with the painter's font and the palette's colours;
  // style is CTS_TOP or CTS_BOTTOM.
  void Draw(QPainter& p, const QPalette& pal, unsigned style, bool selected) const;

  // The title as it fits into `room` pixels: while too wide, up to ten steps
  // of two bytes (one Chinese character or two Latin ones) come off the end,
  // whole characters only; a title that was cut loses one step more and
  // ends in "...".
  static QString ShortenTitle(const QString& title, int room, const std::function<int(const QString&)>& textWidth);

  QPointer<QWidget> m_pWnd;
  bool m_bOwned;
  QString m_strTitle;
  QIcon m_hIcon;
  QRect m_rect;
};
