// The application object: chart kit, splash pause, main window, About.

#include "tests/gui/app/mainframe/frametest.h"

#include "app/aboutdlg.h"
#include "app/meterhostapp.h"
#include "app/splashwnd.h"
#include "link/appstate.h"
#include "platform/chart/chartkit.h"

#include <QApplication>
#include <QImage>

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
  EXPECT_EQ(app.ExitInstance(0), 0);
  EXPECT_FALSE(plat::chart::KitAttached());
  EXPECT_TRUE(g_appState.m_hLangDll.IsNull()) << "the pack is freed at exit";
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

}  // namespace
}  // namespace apptest
