#include "app/meterhostapp.h"

#include "app/aboutdlg.h"
#include "app/mainframe.h"
#include "app/splashwnd.h"
#include "app/stopsignals.h"
#include "link/appstate.h"
#include "platform/chart/chartkit.h"
#include "platform/resources/resources.h"
#include "platform/window/msgbox.h"
#include "platform/window/toolkitlanguage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

CMeterHostApp::CMeterHostApp() : m_pause([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }) {}

CMeterHostApp::~CMeterHostApp() = default;

void CMeterHostApp::TakeNameFromResources() {
  const QString name = plat::res::LoadString(57344, plat::res::BuiltinModule()).value_or(QStringLiteral("meterhost"));
  QCoreApplication::setApplicationName(name);
  plat::win::SetAppName(name);
}

int CMeterHostApp::Run(lifecycle::StopSignals& stop) {
  // A stop that comes while the window is built must end the box that waits
  // for an answer then, not wait for the start to finish.
  stop.Listen([this] { EndFromOutside(); });
  if (!InitInstance()) return ExitInstance(1);
  if (m_bEnding) {
    // The start went on once its boxes had ended: save what it finished too.
    EndFromOutside();
    const int code = ExitInstance(0);
    // Qt stays told to end every loop until its main loop is entered; enter
    // it for a moment, so that the process can run loops again (a test's
    // process goes on after this).
    QTimer::singleShot(0, qApp, [] { QThread::currentThread()->exit(0); });
    QCoreApplication::exec();
    m_bEnding = false;
    return code;
  }
  return ExitInstance(QApplication::exec());
}

void CMeterHostApp::EndFromOutside() {
  m_bEnding = true;
  if (m_pMainWnd) m_pMainWnd->EndWithoutAsking();
  // Qt ends every running loop and keeps later ones from starting until the
  // main loop is entered again, which it then never is.
  QCoreApplication::exit(0);
}

bool CMeterHostApp::InitInstance() {
  plat::chart::KitEntry(plat::chart::kProcessAttach);
  {
    // Without a picture there is no window, but the pause stays.
    CSplashWnd splash(m_strSplashFile);
    splash.Show();
    m_pause(kSplashMs);
  }
  m_pMainWnd = std::make_unique<CMainFrame>();
  m_pMainWnd->SetAppCommands({[](int id) { return id == ID_APP_ABOUT; }, [this](int) { OnAppAbout(); }});
  if (!m_pMainWnd->LoadFrame(IDR_MAINFRAME)) {
    m_pMainWnd.reset();
    return false;
  }
  m_pMainWnd->show();
  m_pMainWnd->update();
  return true;
}

int CMeterHostApp::ExitInstance(int loopCode) {
  m_pMainWnd.reset();
  plat::chart::KitEntry(plat::chart::kProcessDetach);
  plat::res::FreePack(g_appState.m_hLangDll);
  g_appState.m_hLangDll = plat::res::Module();
  plat::win::SetToolkitLanguage(plat::win::ToolkitLanguage::kEnglish);
  return loopCode;
}

void CMeterHostApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}
