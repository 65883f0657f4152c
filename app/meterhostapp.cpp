#include "app/meterhostapp.h"

#include "app/aboutdlg.h"
#include "app/mainframe.h"
#include "app/splashwnd.h"
#include "link/appstate.h"
#include "platform/chart/chartkit.h"
#include "platform/resources/resources.h"
#include "platform/window/msgbox.h"

#include <QCoreApplication>
#include <QThread>

CMeterHostApp::CMeterHostApp() : m_pause([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }) {}

CMeterHostApp::~CMeterHostApp() = default;

void CMeterHostApp::TakeNameFromResources() {
  const QString name = plat::res::LoadString(57344, plat::res::BuiltinModule()).value_or(QStringLiteral("meterhost"));
  QCoreApplication::setApplicationName(name);
  plat::win::SetAppName(name);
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
  return loopCode;
}

void CMeterHostApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}
