#pragma once
// What the page tests share: a main window stand-in with the real status bar
// that records the commands the pages send it, a DDE window stand-in that
// records every row handed to it, a meter on a pseudo-terminal as the port,
// and a page made from its template the way the tab control makes it.

#include "controls/statusbarex.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/dialog/runtimeclass.h"
#include "platform/resources/resources.h"
#include "platform/window/msgwindow.h"
#include "tests/support/common/boxrecorder.h"
#include "tests/support/common/waitfor.h"
#include "instsim/simulator.h"
#include "instsim/sumprotocol.h"
#include "tests/support/paths/buildpath.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QMainWindow>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace pagetest {

// The main window as far as the pages see it: commands by id, the status bar
// found by its id, and the LED state of every IDC_LINK_LED.
class Host : public QMainWindow, public plat::win::MsgWindow {
 public:
  Host() {
    bar = new CStatusBarEx(this);
    setStatusBar(bar);
    holder = new QWidget(this);
    setCentralWidget(holder);
    plat::win::SetMainWindow(GetSafeHwnd());
    resize(760, 560);
    bar->installEventFilter(this);
    show();
    // Drawing before the window is on the screen draws nothing.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
  }
  ~Host() override { plat::win::SetMainWindow({}); }

  QString Pane() const { return bar->GetPaneText(CStatusBarEx::PANE_INFO); }
  QString Tip() const { return bar->GetTipText(CStatusBarEx::PANE_INFO); }
  int Count(int command) const { return static_cast<int>(std::count(commands.begin(), commands.end(), command)); }

  CStatusBarEx* bar;
  QWidget* holder;
  std::vector<int> commands;
  std::vector<int> leds;  // link state at each LED command
  QStringList panes;      // every text the information pane was drawn with, in order

 protected:
  bool OnCommand(int id) override {
    commands.push_back(id);
    if (id == IDC_LINK_LED) {
      leds.push_back(g_commPort.m_nLinkState);
      bar->OnLinkLed();
    }
    return true;
  }

  // The pages draw the pane at once; each drawing with a new text is recorded,
  // so that a test sees the texts of single steps too.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == bar && e->type() == QEvent::Paint && (panes.isEmpty() || panes.back() != Pane())) panes << Pane();
    return QMainWindow::eventFilter(o, e);
  }
};

// Takes every hand-off: the 21 strings of the record as they were when it came.
class DdeSink : public plat::win::MsgWindow {
 public:
  DdeSink() { g_commPort.m_hDdeWnd = GetSafeHwnd(); }
  ~DdeSink() override { g_commPort.m_hDdeWnd = {}; }
  std::vector<QStringList> rows;
  std::vector<bool> inRecordFile;  // each row, as the page said when it handed it over

 protected:
  void OnTimer(int id) override {
    if (id != IDT_RECORD_READY) return;
    QStringList row;
    for (const QString& s : g_appState.m_strRecord) row << s;
    while (!row.isEmpty() && row.back().isEmpty()) row.removeLast();
    rows.push_back(row);
    inRecordFile.push_back(g_appState.m_bRecordInFile);
  }
};

using testsupport::WaitFor;

inline void Pump(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

// A meter (or several) on a pseudo-terminal that the program opens as port 3,
// speaking the protocol Proto.
template <class Proto>
class LineOf {
 public:
  static constexpr int kPort = 3;
  LineOf() {
    started = sim.Start();
    setenv("COM3", sim.DevicePath().c_str(), 1);
    g_commPort.Close();
    g_commPort.m_nPort = kPort;
    g_commPort.m_strBaud = QStringLiteral("9600");
  }
  ~LineOf() {
    g_commPort.Close();
    sim.Stop();
    unsetenv("COM3");
  }
  // The line stops taking bytes, as one whose adapter hung up does, or takes
  // them again. Only while the program has the port closed: it holds the
  // line for itself when open.
  bool SetOutputHeld(bool held) const {
    const int fd = ::open(sim.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = ::tcflow(fd, held ? TCOOFF : TCOON) == 0;
    ::close(fd);
    return done;
  }
  // The frames the meters received, as hex text ("55 01 10 66").
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const auto& e : sim.Log())
      if (e.direction == instsim::Direction::In) out.push_back(instsim::Simulator::Hex(e.bytes));
    return out;
  }
  Proto proto;
  instsim::Simulator sim{proto};
  bool started = false;
};

using Line = LineOf<instsim::SumProtocol>;

// A fresh application state, as the main window leaves it for a model.
inline void ResetState(const QString& modelTitle, int type, bool english) {
  g_appState.m_szAppDir = QDir::currentPath();
  g_appState.m_strModelTitle = modelTitle;
  g_appState.m_strModel = modelTitle;
  g_appState.m_nModelType = type;
  g_appState.m_bEnglish = english ? 1 : 0;
  g_appState.m_nAddress = 1;
  g_appState.m_bRecord = false;
  g_appState.m_bCommunicating = false;
  g_appState.m_bDdeContinue = false;
  g_appState.m_nDdeRow = 0;
  g_appState.m_strRecordFile.clear();
  for (QString& s : g_appState.m_strRecord) s.clear();
  g_commPort.m_strError.clear();
  g_commPort.m_nLinkState = 0;
  g_commPort.m_hNotifyWnd = {};
}

// The language the pages load their templates in: the program's own Chinese
// set, or the English pack of the program folder.
class Language {
 public:
  explicit Language(bool english) {
    if (!english) return;
    pack = plat::res::LoadPack(testsupport::InBuild(MH_PROGRAM_DIR "/en.dll"));
    EXPECT_FALSE(pack.IsNull()) << "en.dll missing in " << testsupport::InBuild(MH_PROGRAM_DIR).toStdString();
    plat::res::SetResourceModule(pack);
  }
  ~Language() {
    plat::res::SetResourceModule({});
    if (!pack.IsNull()) plat::res::FreePack(pack);
  }
  plat::res::Module pack;
};

// A page of the class made from the template inside the host, as the tab
// control makes it.
template <class Page>
std::unique_ptr<Page> MakePage(Host& host, int templateId) {
  auto page = std::make_unique<Page>();
  EXPECT_TRUE(page->Create(templateId, host.holder)) << "template " << templateId;
  page->setGeometry(host.holder->rect());
  page->show();
  return page;
}

// What the operator's click does: a disabled control takes no click.
inline bool Click(plat::dlg::Dialog& page, int id) {
  auto* b = page.DlgItem<QAbstractButton>(id);
  if (!b || !b->isEnabled() || !b->isVisible()) return false;
  b->click();
  return true;
}

// Types the text into an edit or a drop-down combo's edit field.
inline void Type(plat::dlg::Dialog& page, int id, const QString& text) { page.SetDlgItemText(id, text); }

// A workbook template of the program into the program folder.
inline void CopyTemplate(const QString& name) {
  const QString target = QDir::current().filePath(name);
  QFile::remove(target);
  ASSERT_TRUE(QFile::copy(testsupport::InBuild(MH_TEMPLATE_DIR "/") + name, target)) << name.toStdString();
  // The copy keeps the source's read-only bits; the pages may save over their templates.
  QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
}

inline void CopyReportTemplate() { CopyTemplate(QStringLiteral("99.mod")); }

}  // namespace pagetest
