#pragma once
// The main window's status bar: the idle and prompt pane, the communication
// state pane and the information pane the pages report into, with the link
// LED inside it. A click on the LED asks the main window to show the last
// frames.

#include "controls/statusled.h"

#include <QStatusBar>
#include <QString>

#include <vector>

class CStatusBarEx : public QStatusBar {
  Q_OBJECT

 public:
  static constexpr int kId = 59393;  // the pages look the bar up by it
  static constexpr int PANE_INFO = 2;
  static constexpr int kIndicatorState = 61204;
  static constexpr int kIndicatorInfo = 61205;

  explicit CStatusBarEx(QWidget* parent = nullptr);

  // The main window's status bar, or null.
  static CStatusBarEx* OfMainWindow();

  int GetCount() const { return static_cast<int>(m_panes.size()); }
  QString GetPaneText(int pane) const;
  // With update the pane is drawn before this returns.
  void SetPaneText(int pane, const QString& text, bool update = true);
  QString GetTipText(int pane) const;
  void SetTipText(int pane, const QString& tip);
  QRect GetItemRect(int pane) const;

  // A page's message: the information pane's text and its tip, drawn at once.
  void ReportInfo(const QString& text);
  // The pane captions of the current language, as texts and tips.
  void ShowCaptions();

  // The main window's handlers of IDC_LINK_LED and WM_SHOW_FRAMES.
  void OnLinkLed();
  void OnShowFrames();

  CStatusLed m_led;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;

 private:
  struct Pane {
    QString indicator;  // sets the width
    QString text;
    QString tip;
    mutable int width = -1;  // of the indicator in widthFont
    mutable QFont widthFont;
  };
  std::vector<QRect> Layout() const;

  std::vector<Pane> m_panes;
};
