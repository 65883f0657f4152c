// The application object: chart kit, splash pause, main window, About.

#include "tests/gui/app/mainframe/frametest.h"

#include "app/aboutdlg.h"
#include "app/meterhostapp.h"
#include "app/config.h"
#include "app/splashwnd.h"
#include "app/stopsignals.h"
#include "link/appstate.h"
#include "platform/chart/chartkit.h"
#include "platform/window/msgbox.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <functional>

namespace apptest {
namespace {

using AppObjectTest = FrameTest;

struct PauseSeen {
  int ms = -1;
  bool splashShown = false;
};

PauseSeen StartAndWatchThePause(CMeterHostApp& app) {
  PauseSeen seen;
  app.m_pause = [&](int ms) {
    seen.ms = ms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (dynamic_cast<CSplashWnd*>(w) && w->isVisible()) seen.splashShown = true;
  };
  EXPECT_TRUE(app.InitInstance());
  return seen;
}

TEST_F(AppObjectTest, SplashPausesOneSecondEvenWithoutItsPicture) {
  QFile::remove(ProgramDir() + QStringLiteral("/tk.jpg"));
  CMeterHostApp app;
  const PauseSeen seen = StartAndWatchThePause(app);
  EXPECT_EQ(seen.ms, 1000);
  EXPECT_FALSE(seen.splashShown);
  ASSERT_NE(app.MainWindow(), nullptr);
  EXPECT_TRUE(app.MainWindow()->isVisible());
  EXPECT_TRUE(plat::chart::KitAttached());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  EXPECT_EQ(app.ExitInstance(0), 0);
  EXPECT_FALSE(plat::chart::KitAttached());
  EXPECT_TRUE(g_appState.m_hLangDll.IsNull()) << "the pack is freed at exit";
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"))
      << "and Qt's Chinese texts with it";
}

TEST_F(AppObjectTest, SplashIsOnScreenDuringThePause) {
  QImage picture(60, 40, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  ASSERT_TRUE(picture.save(ProgramDir() + QStringLiteral("/tk.jpg")));
  CMeterHostApp app;
  const PauseSeen seen = StartAndWatchThePause(app);
  EXPECT_EQ(seen.ms, 1000);
  EXPECT_TRUE(seen.splashShown);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_EQ(dynamic_cast<CSplashWnd*>(w), nullptr) << "the splash is gone once the main window is up";
  app.ExitInstance(0);
  QFile::remove(ProgramDir() + QStringLiteral("/tk.jpg"));
}

TEST_F(AppObjectTest, AboutIsTheApplicationsCommandAndShowsTheTitle) {
  CMeterHostApp app;
  app.m_pause = [](int) {};
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(app.MainWindow()->IsMenuItemEnabled(ID_APP_ABOUT));
  CAboutDlg about;
  ASSERT_TRUE(about.Create(CAboutDlg::IDD, nullptr));
  EXPECT_EQ(about.GetDlgItemText(CAboutDlg::IDC_TITLE), QStringLiteral("[哈洛塔维克仪器]"));
  about.DestroyWindow();
  app.ExitInstance(0);
}

// Stands for what SIGTERM did before the program caught it (the default ends
// the process); counts what reaches it instead.
class EarlierAction {
 public:
  EarlierAction() {
    s_count = 0;
    struct sigaction a {};
    a.sa_handler = [](int) { ++s_count; };
    sigemptyset(&a.sa_mask);
    ::sigaction(SIGTERM, &a, &old_);
  }
  ~EarlierAction() { ::sigaction(SIGTERM, &old_, nullptr); }
  EarlierAction(const EarlierAction&) = delete;
  EarlierAction& operator=(const EarlierAction&) = delete;
  static int Count() { return s_count; }

 private:
  static inline std::atomic<int> s_count{0};
  struct sigaction old_ {};
};

bool ProgramCatches(int signal) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN && now.sa_handler != nullptr;
}

struct StopCase {
  const char* what;
  QByteArray ioBefore;  // empty: none, as on a first run
  QByteArray ioAfter;
};

// A shutdown while a page's box waits at start-up for an answer that will
// not come (nobody is there): the box ends, so does every box after it, the
// start completes without the loop ever running, the settings are saved,
// and a second signal goes where it went before the program caught it.
TEST_F(AppObjectTest, StopDuringAStartUpBoxEndsTheRunAndSavesTheSettings) {
  const StopCase cases[] = {
      {"first run", QByteArray(), "00  06501"},
      {"saved settings are written back as read", "42 12KM6133", "42 12KM6133"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(ProgramDir() + QStringLiteral("/io.65"));
    if (!c.ioBefore.isEmpty()) WriteFile(QStringLiteral("io.65"), c.ioBefore);
    WriteFile(QStringLiteral("lang.txt"), "1");
    config::WriteRegistryLanguage(0);

    FakePage::s_onCreate = [] { plat::win::MessageBox(nullptr, QStringLiteral("start-up box")); };
    int shown = 0;
    bool waitedOut = false;
    EarlierAction earlier;
    lifecycle::StopSignals stop;
    ASSERT_TRUE(ProgramCatches(SIGTERM));
    plat::win::SetBoxResponder([&](const plat::win::BoxCall&) {
      // As a box on screen: it waits in a loop of its own.
      if (++shown == 1) ::raise(SIGTERM);
      if (shown == 2) ::raise(SIGTERM);
      QEventLoop box;
      QTimer::singleShot(5000, &box, [&] {
        waitedOut = true;
        box.quit();
      });
      box.exec();
      return plat::win::kIdOk;
    });
    CMeterHostApp app;
    app.m_pause = [](int) {};
    const int code = app.Run(stop);
    plat::win::SetBoxResponder(testsupport::BoxRecorder::DefaultResponder());
    FakePage::s_onCreate = {};

    EXPECT_EQ(code, 0);
    EXPECT_FALSE(waitedOut) << "a box of the start outlived the stop";
    EXPECT_GE(shown, 2) << "every page of the model opens its box";
    EXPECT_EQ(EarlierAction::Count(), 1) << "the second signal is the program's no more";
    EXPECT_EQ(ReadFile(QStringLiteral("io.65")), c.ioAfter);
    EXPECT_EQ(ReadFile(QStringLiteral("lang.txt")), QByteArray("1"));
    EXPECT_EQ(config::ReadRegistryLanguage(), QStringLiteral("1"));
    EXPECT_EQ(FakePage::s_live, 0);
    EXPECT_TRUE(LoopRuns()) << "the process can run loops again";
  }
}

// The stop that comes while the loop runs, as it usually does: with nothing
// open, or while a dialog waits for the operator (its loop ends too).
TEST_F(AppObjectTest, StopWhileRunningSavesTheSettingsAndEndsTheLoop) {
  for (const bool dialogOpen : {false, true}) {
    SCOPED_TRACE(dialogOpen ? "a dialog open" : "nothing open");
    WriteFile(QStringLiteral("io.65"), "42 12KM6133");
    CMeterHostApp app;
    app.m_pause = [](int) {};
    EarlierAction earlier;
    lifecycle::StopSignals stop;
    ASSERT_TRUE(ProgramCatches(SIGTERM));
    bool waitedOut = false;
    QObject timers;  // no timer of this round outlives it
    // Once the loop runs: the operator picks 9600 baud, then the system
    // shuts down.
    std::function<void()> whenRunning = [&] {
      if (QThread::currentThread()->loopLevel() == 0 || !app.MainWindow()) {
        QTimer::singleShot(10, &timers, whenRunning);
        return;
      }
      app.MainWindow()->m_wndToolBar->m_cboBaud->setCurrentIndex(5);
      if (!dialogOpen) {
        ::raise(SIGTERM);
        return;
      }
      QTimer::singleShot(50, &timers, [] { ::raise(SIGTERM); });
      QTimer::singleShot(5000, &timers, [&] {
        waitedOut = true;
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      });
      app.OnAppAbout();
    };
    QTimer::singleShot(0, &timers, whenRunning);
    EXPECT_EQ(app.Run(stop), 0);
    EXPECT_FALSE(waitedOut) << "the dialog outlived the stop";
    EXPECT_EQ(ReadFile(QStringLiteral("io.65")), QByteArray("45 12KM6133"));
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(LoopRuns());
  }
}

}  // namespace
}  // namespace apptest
