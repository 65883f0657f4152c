#pragma once
// meterhost's application object: starts the chart kit, shows the splash
// picture, creates the main window, and tears all of it down at the end.

#include <QString>

#include <functional>
#include <memory>

class CMainFrame;

namespace lifecycle {
class StopSignals;
}

class CMeterHostApp {
 public:
  static constexpr int kSplashMs = 1000;

  CMeterHostApp();
  // The application's name, also the caption of its message boxes, is the
  // title string of the program's own resources.
  static void TakeNameFromResources();
  ~CMeterHostApp();
  CMeterHostApp(const CMeterHostApp&) = delete;
  CMeterHostApp& operator=(const CMeterHostApp&) = delete;

  // Runs the program: the start, the message loop and the end, listening to
  // `stop` from the first moment. The program's exit code.
  int Run(lifecycle::StopSignals& stop);
  // A run ended from outside (a system shutdown, a logout, a kill), at any
  // moment, the start included: the window saves what it has read so far,
  // without asking; every loop that runs ends, a modal one too, and every
  // one opened after it ends at once, so no box holds the end up.
  void EndFromOutside();
  bool IsEnding() const { return m_bEnding; }

  // True when the main window was created and shown.
  bool InitInstance();
  // Takes the message loop's exit code and returns the program's.
  int ExitInstance(int loopCode);

  CMainFrame* MainWindow() const { return m_pMainWnd.get(); }

  // The About command.
  void OnAppAbout();

  // The splash picture, relative to the current directory.
  QString m_strSplashFile = QStringLiteral("tk.jpg");
  // Waits while the splash picture shows. A real wait unless replaced (the
  // start-up benchmark leaves the pause out of its measure).
  std::function<void(int ms)> m_pause;

 private:
  std::unique_ptr<CMainFrame> m_pMainWnd;
  bool m_bEnding = false;
};
