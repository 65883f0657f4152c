#pragma once
// The main window's resizable docking bar: a strip with a gripper of two
// raised lines and a small close button, along the top of a bar docked left or
// right (or floating) and along the left of a bar docked top or bottom.

#include <QDockWidget>
#include <QPoint>
#include <QRect>

// Where the bar's parts lie, in the coordinates of the bar's window rectangle.
struct CoolBarLayout {
  QRect client;        // what is left for the bar's content
  QPoint closeButton;  // top-left of the close button square
  QRect grips[2];      // the two raised lines
  QRect CloseRect() const;
};

class CCoolBar : public QDockWidget {
  Q_OBJECT

 public:
  static constexpr int kGripper = 12;    // room taken from the client area
  static constexpr int kCloseSize = 13;  // side of the close button
  static constexpr int kEdge = 3;        // the bar's own edge around its client area

  explicit CCoolBar(const QString& title, QWidget* parent = nullptr);

  // The gripper rules. `kitClient` is the client area the plain bar would have;
  // `horz` is true for a bar docked at the top or bottom.
  static CoolBarLayout CalcLayout(const QRect& kitClient, bool horz);

  bool IsHorzDocked() const { return m_bHorz; }
  CoolBarLayout CurrentLayout() const;

  int m_cyGripper = kGripper;
  struct {
    bool bPushed = false;
    bool bRaised = false;
  } m_btnClose;

 private:
  void SetDockedHorz(bool horz);

  bool m_bHorz = false;
};
