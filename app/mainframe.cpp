#include "app/mainframe.h"

#include "app/apptexts.h"
#include "app/addplugindlg.h"
#include "app/checktree.h"
#include "app/commbar.h"
#include "app/config.h"
#include "app/managedlg.h"
#include "app/managementpassword.h"
#include "app/plugindescriptor.h"
#include "app/pluginscan.h"
#include "app/programlauncher.h"
#include "controls/cooltabctrl.h"
#include "controls/coolbar.h"
#include "controls/statusbarex.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/dialog/control.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/runtimeclass.h"
#include "platform/window/msgbox.h"
#include "platform/window/toolkitlanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QThread>
#include <QTimer>

namespace {

using plat::win::kBoxDefaultButton2;
using plat::win::kBoxOkCancel;
using plat::win::kIdCancel;
using plat::win::MessageBox;

constexpr int kIdMainToolBar = 59392;
constexpr char kTypeBarCaption[] = "KM系列";
constexpr char kCommBarCaption[] = "通讯控制";
constexpr int kIconTypeTab = 115;

QString RefusalWhileCommunicating(bool english) { return TextIn(english, apptext::kBusyRefusal); }

// Linux has no temporary switch of the display mode; the switch counts as
// failed, so there is never a mode to restore at exit.
bool ChangeDisplayTo1024x768() { return false; }
void RestoreDisplayMode() {}

}  // namespace

CMainFrame::CMainFrame() : QMainWindow(nullptr) {}

CMainFrame::~CMainFrame() {
  if (plat::win::MainWindow() == GetSafeHwnd()) plat::win::SetMainWindow(plat::win::Hwnd());
  RemovePageSet();
}

bool CMainFrame::LoadFrame(int id) {
  if (!PreCreateWindow()) return false;
  SetMenuFromResource(id);
  setWindowTitle(plat::win::AppName());
  if (auto icon = plat::res::LoadIcon(id)) setWindowIcon(*icon);
  plat::win::SetMainWindow(GetSafeHwnd());
  return OnCreate() == 0;
}

bool CMainFrame::PreCreateWindow() {
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->geometry().width() < 1024)
    m_bDisplayChanged = ChangeDisplayTo1024x768();
  // The caption offers no Close command; a close request that still comes
  // runs the shut-down steps (closeEvent).
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint);
  setGeometry(0, 0, 1024, 768);
  return true;
}

int CMainFrame::OnCreate() {
  g_appState.m_szAppDir = QDir::currentPath();
  g_appState.m_strPendingTitle.clear();

  // The main toolbar comes from the program's own set: no pack is loaded yet.
  m_wndToolBar = new CCommBar(this);
  m_wndToolBar->SetOwner(GetSafeHwnd());
  plat::dlg::SetCtrlId(m_wndToolBar, kIdMainToolBar);
  if (!m_wndToolBar->LoadToolBar(IDR_MAINFRAME)) return -1;
  m_nToolBarId = IDR_MAINFRAME;
  addToolBar(Qt::TopToolBarArea, m_wndToolBar);
  m_wndProgramBar = new CCommBar(this);
  m_wndProgramBar->SetOwner(GetSafeHwnd());

  // The language, and the Chinese pack whose absence makes it English.
  config::LanguageSources sources;
  sources.systemChinese = config::SystemLanguageIsChinese();
  sources.registryValue = config::ReadRegistryLanguage();
  sources.langFileLine = config::ReadLangFile(g_appState.m_szAppDir);
  g_appState.m_hLangDll = plat::res::LoadPack(QStringLiteral("chn.dll"));
  sources.chineseDllLoaded = !g_appState.m_hLangDll.IsNull();
  g_appState.m_bEnglish = config::DecideLanguage(sources);
  m_bLanguageRead = true;
  const bool english = g_appState.m_bEnglish != 0;
  plat::win::SetToolkitLanguage(english ? plat::win::ToolkitLanguage::kEnglish : plat::win::ToolkitLanguage::kChinese);
  const models::Captions captions = models::CaptionsFor(english);
  // The labels of the start differ from those the language switch sets.
  const QString record = TextIn(english, apptext::kRecord);
  const QString port = TextIn(english, apptext::kPort);
  const QString baud = TextIn(english, apptext::kBaud);

  m_wndProgramBar->SetSizes(QSize(25, 18), QSize(18, 1));
  m_wndProgramBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  m_wndToolBar->SetCheckGroup(0, 3);
  m_wndToolBar->CheckButton(ID_CALL);
  m_wndToolBar->SetSizes(QSize(40, 40), QSize(25, 18));
  SetToolBarTexts(
      {captions.call, captions.set, captions.singlePatrol, captions.multiPatrol, captions.view, captions.exit});

  m_wndToolBar->CreateControls(record, port, baud);
  plat::dlg::SetCtrlId(m_wndToolBar->m_chkRecord, ID_RECORD_CHECK);
  plat::dlg::SetCtrlId(m_wndToolBar->m_stcPort, IDC_PORT_LABEL);
  plat::dlg::SetCtrlId(m_wndToolBar->m_cboPort, IDC_PORT_LIST);
  plat::dlg::SetCtrlId(m_wndToolBar->m_stcBaud, IDC_BAUD_LABEL);
  plat::dlg::SetCtrlId(m_wndToolBar->m_cboBaud, IDC_BAUD_LIST);

  // Pages find the status bar and the LED by these ids.
  m_wndStatusBar = new CStatusBarEx(this);
  plat::dlg::SetCtrlId(m_wndStatusBar, CStatusBarEx::kId);
  plat::dlg::SetCtrlId(&m_wndStatusBar->m_led, IDC_LINK_LED);
  setStatusBar(m_wndStatusBar);

  // The docking bars; the tree's tab control in the left one.
  m_wndTypeBar = new CCoolBar(QString::fromUtf8(kTypeBarCaption), this);
  plat::dlg::SetCtrlId(m_wndTypeBar, IDW_TYPE_BAR);
  m_wndCommBar = new CCoolBar(QString::fromUtf8(kCommBarCaption), this);
  plat::dlg::SetCtrlId(m_wndCommBar, IDW_COMM_BAR);
  m_tabTree = new CCoolTabCtrl;
  m_tabTree->Create(CCoolTabCtrl::CTS_BOTTOM, QRect(0, 0, 100, 100), m_wndTypeBar, IDC_TREE_TABS);
  m_wndTypeBar->setWidget(m_tabTree);

  // The tree in the chosen language, then the pack becomes the module
  // everything is loaded from. Without a pack the program's own Chinese set
  // stays in charge.
  if (english) {
    plat::res::FreePack(g_appState.m_hLangDll);
    g_appState.m_hLangDll = plat::res::LoadPack(QStringLiteral("en.dll"));
    FillTreeEnglish();
  } else {
    FillTreeChinese();
  }
  plat::res::SetResourceModule(g_appState.m_hLangDll);

  // The page tab control in the right bar.
  addDockWidget(Qt::LeftDockWidgetArea, m_wndTypeBar);
  m_tabPages = new CCoolTabCtrl;
  m_tabPages->Create(CCoolTabCtrl::CTS_BOTTOM, QRect(0, 0, 100, 100), m_wndCommBar, IDC_PAGE_TABS);
  m_wndCommBar->setWidget(m_tabPages);
  addDockWidget(Qt::RightDockWidgetArea, m_wndCommBar);
  OnSize(width());

  setWindowTitle(g_appState.m_strTitle);
  addToolBarBreak(Qt::TopToolBarArea);
  // The program bar docks on any side or floats wherever the operator drags it.
  m_wndProgramBar->setMovable(true);
  m_wndProgramBar->setFloatable(true);
  m_wndProgramBar->setAllowedAreas(Qt::AllToolBarAreas);
  addToolBar(Qt::TopToolBarArea, m_wndProgramBar);

  OpenConfiguredModel();

  // The DDE window, when the program has one.
  if (const plat::dlg::RuntimeClass* dde = plat::dlg::FindRuntimeClass(QString::fromLatin1(kDdeWindowClass))) {
    m_dlgDde = dde->CreateObject();
    if (m_dlgDde && !m_dlgDde->Create(IDD_DDE_WINDOW, nullptr)) m_dlgDde.reset();
  }

  showMaximized();

  // Plug-ins, then the tree's final shape.
  AddPluginNodes();
  m_nProgramCount = 0;
  g_appState.m_nPluginSeq = 1;
  ScanPlugins();
  TidyTree();
  if (m_wndTree->topLevelItemCount() == 0) m_wndTree->InsertItem(g_appState.m_strModel, 0, 0, nullptr);
  m_bReselect = false;
  return 0;
}

// --- message dispatch

bool CMainFrame::HasHandler(int id) const {
  switch (id) {
    case ID_APP_EXIT:
    case ID_CALL:
    case ID_SET:
    case ID_SINGLE_PATROL:
    case ID_MULTI_PATROL:
    case ID_LANGUAGE:
    case ID_MANAGE:
    case ID_ADD_DESCRIPTOR:
    case ID_ADD_PROGRAM:
    case ID_TOGGLE_TYPE_BAR:
    case ID_TOGGLE_COMM_BAR:
    case ID_RECORD_CHECK:
      return true;
    case ID_VIEW_DATA:
      return plat::dlg::FindRuntimeClass(QString::fromLatin1(kDataViewerClass)) != nullptr;
    default:
      if (id >= ID_PROGRAM_RANGE_FIRST && id <= ID_PROGRAM_RANGE_LAST) return true;
      return m_appCommands.handles && m_appCommands.handles(id);
  }
}

bool CMainFrame::OnCommand(int id) {
  if (id >= ID_PROGRAM_RANGE_FIRST && id <= ID_PROGRAM_RANGE_LAST) {
    OnProgramButton(id);
    return true;
  }
  switch (id) {
    case ID_APP_EXIT:
      OnExit();
      return true;
    case ID_CALL:
      OnCall();
      return true;
    case ID_SET:
      OnSet();
      return true;
    case ID_SINGLE_PATROL:
      OnSinglePatrol();
      return true;
    case ID_MULTI_PATROL:
      OnMultiPatrol();
      return true;
    case ID_VIEW_DATA:
      if (!HasHandler(id)) return false;
      OnViewData();
      return true;
    case ID_LANGUAGE:
      OnLanguage();
      return true;
    case ID_MANAGE:
      OnManage();
      return true;
    case ID_ADD_DESCRIPTOR:
      OnAddDescriptor();
      return true;
    case ID_ADD_PROGRAM:
      OnAddProgram();
      return true;
    case ID_TOGGLE_TYPE_BAR:
      OnToggleTypeBar();
      return true;
    case ID_TOGGLE_COMM_BAR:
      OnToggleCommBar();
      return true;
    case ID_RECORD_CHECK:
      OnRecordCheck();
      return true;
    case IDC_PORT_LIST:
      OnPortSelect();
      return true;
    case IDC_BAUD_LIST:
      OnBaudSelect();
      return true;
    case IDC_LINK_LED:
      OnLinkLed();
      return true;
    case ID_CYCLE_CHANGED:
      OnCycleChanged();
      return true;
    case ID_PAGE_CHANGED:
      OnPageChanged();
      return true;
    default:
      if (m_appCommands.handles && m_appCommands.handles(id)) {
        m_appCommands.run(id);
        return true;
      }
      return false;
  }
}

std::intptr_t CMainFrame::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case WM_SHOW_FRAMES:
      OnShowFrames();
      return 0;
    case WM_MODEL_SELECTED:
      OnModelSelected();
      return 0;
    default:
      return MsgWindow::OnMessage(msg, wParam, lParam);
  }
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  if (!ShutDown()) {
    e->ignore();
    return;
  }
  e->accept();
  // Other top-level windows (the DDE window) must not keep the program alive.
  QCoreApplication::exit(0);
}

QMenu* CMainFrame::createPopupMenu() {
  // No menu of the toolkit's own on a right click over the bars: it names no
  // entry and one of them hides the port and baud lists for good. The
  // window menu shows and hides the docking bars.
  return nullptr;
}

void CMainFrame::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  OnSize(width());
}

void CMainFrame::OnSize(int width) {
  // The page bar asks for the client width less 122. Docked beside it, the
  // tree bar keeps its width and the page bar gets what is left of that wish,
  // as the docking layout hands out room one bar after the other.
  if (!m_wndCommBar || !m_wndTypeBar || m_wndCommBar->isHidden()) return;
  if (m_wndTypeBar->isHidden() || m_wndTypeBar->isFloating()) {
    resizeDocks({m_wndCommBar}, {width - 122}, Qt::Horizontal);
    return;
  }
  resizeDocks({m_wndTypeBar, m_wndCommBar}, {m_nTreeBarWidth, std::min(width - 122, width - m_nTreeBarWidth)},
              Qt::Horizontal);
}

bool CMainFrame::event(QEvent* e) {
  const bool handled = QMainWindow::event(e);
  // The operator let go of the separator between the bars: the tree bar keeps
  // the width it was dragged to.
  if (e->type() == QEvent::MouseButtonRelease && m_wndTypeBar && m_wndTypeBar->isVisible() &&
      !m_wndTypeBar->isFloating())
    m_nTreeBarWidth = m_wndTypeBar->width();
  return handled;
}

// --- menus and toolbars

void CMainFrame::SetMenuFromResource(int id) {
  const std::optional<plat::res::Menu> menu = plat::res::LoadMenu(id);
  if (!menu) return;
  auto* bar = new QMenuBar(this);
  m_menuActions.clear();
  std::function<void(QMenu*, const std::vector<plat::res::MenuItem>&)> fill =
      [&](QMenu* into, const std::vector<plat::res::MenuItem>& items) {
        for (const plat::res::MenuItem& item : items) {
          if (item.separator) {
            into->addSeparator();
          } else if (item.IsPopup()) {
            fill(into->addMenu(item.text), item.items);
          } else {
            QAction* a = into->addAction(item.text);
            // Pane 0 shows the command's prompt while the item is under the pointer.
            a->setStatusTip(CommandPrompt(item.id).status);
            a->setCheckable(item.checked);
            a->setChecked(item.checked);
            a->setEnabled(!item.grayed);
            const int command = item.id;
            a->setData(command);
            connect(a, &QAction::triggered, this, [this, command] { plat::win::SendCommand(GetSafeHwnd(), command); });
            m_menuActions[command] = a;
          }
        }
        connect(into, &QMenu::aboutToShow, this, [this, into] {
          for (QAction* a : into->actions())
            if (a->data().isValid()) UpdateCmdUI(a->data().toInt(), a);
        });
      };
  for (const plat::res::MenuItem& popup : menu->items) fill(bar->addMenu(popup.text), popup.items);
  setMenuBar(bar);  // deletes the previous bar
  m_nMenuId = id;
}

void CMainFrame::UpdateCmdUI(int id, QAction* action) {
  if (id == ID_TOGGLE_TYPE_BAR || id == ID_TOGGLE_COMM_BAR) {
    // The item is the way back to a hidden bar: it stays enabled, and its
    // tick tells whether the bar shows.
    const CCoolBar* bar = id == ID_TOGGLE_TYPE_BAR ? m_wndTypeBar : m_wndCommBar;
    action->setEnabled(bar != nullptr);
    action->setCheckable(true);
    action->setChecked(bar && !bar->isHidden());
    return;
  }
  // Without automatic enabling an item keeps the state it was given, but an
  // item that nothing would answer is never offered.
  if (!HasHandler(id))
    action->setEnabled(false);
  else if (m_bAutoMenuEnable)
    action->setEnabled(true);
}

bool CMainFrame::IsMenuItemEnabled(int id) {
  auto it = m_menuActions.find(id);
  if (it == m_menuActions.end()) return false;
  UpdateCmdUI(id, it->second);
  return it->second->isEnabled();
}

bool CMainFrame::IsMenuItemChecked(int id) {
  auto it = m_menuActions.find(id);
  if (it == m_menuActions.end()) return false;
  UpdateCmdUI(id, it->second);
  return it->second->isChecked();
}

void CMainFrame::EnableMenuItem(int id, bool enable) {
  if (auto it = m_menuActions.find(id); it != m_menuActions.end()) it->second->setEnabled(enable);
}

void CMainFrame::SetToolBarTexts(const std::vector<QString>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) m_wndToolBar->SetButtonText(static_cast<int>(i), texts[i]);
  // Toolbar buttons are greyed by the same rule as menu items, whatever the
  // menu's setting.
  for (int i = 0; i < m_wndToolBar->GetCount(); ++i) {
    const int id = m_wndToolBar->GetItemID(i);
    if (QAction* a = id ? m_wndToolBar->ButtonAction(id) : nullptr) a->setEnabled(HasHandler(id));
  }
}

void CMainFrame::LoadFamilyToolBar(int id, int groupLast, const std::vector<QString>& texts) {
  if (!m_wndToolBar->LoadToolBar(id)) return;
  m_nToolBarId = id;
  m_wndToolBar->SetCheckGroup(0, groupLast);
  m_wndToolBar->CheckButton(ID_CALL);
  m_wndToolBar->SetSizes(QSize(40, 40), QSize(25, 18));
  SetToolBarTexts(texts);
}

// --- commands

void CMainFrame::OnExit() {
  if (!ShutDown()) return;
  QMetaObject::invokeMethod(
      qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void CMainFrame::OnCall() { m_tabPages->SetActivePage(0); }
void CMainFrame::OnSet() { m_tabPages->SetActivePage(1); }
void CMainFrame::OnSinglePatrol() { m_tabPages->SetActivePage(2); }
void CMainFrame::OnMultiPatrol() { m_tabPages->SetActivePage(3); }

void CMainFrame::OnViewData() {
  const plat::dlg::RuntimeClass* viewer = plat::dlg::FindRuntimeClass(QString::fromLatin1(kDataViewerClass));
  if (!viewer) return;
  if (std::unique_ptr<plat::dlg::Dialog> dlg = viewer->CreateObject()) dlg->DoModal();
}

void CMainFrame::OnProgramButton(int id) {
  // Only the buttons there are lead anywhere.
  const int n = id - ID_PROGRAM_FIRST;
  if (n < 0 || n >= m_nProgramCount) return;
  const QFileInfo program(m_strProgramPath[static_cast<std::size_t>(n)]);
  // A file that is no longer a program is reported, never handed to anything
  // that would open it some other way.
  if (plugins::IsProgramFile(program) && plugins::StartProgram({program.absoluteFilePath(), {}, g_appState.m_szAppDir}))
    return;
  MessageBox(this, Text(apptext::kProgramCannotStart, {QDir::toNativeSeparators(program.filePath())}));
}

void CMainFrame::OnToggleTypeBar() { m_wndTypeBar->setVisible(m_wndTypeBar->isHidden()); }
void CMainFrame::OnToggleCommBar() { m_wndCommBar->setVisible(m_wndCommBar->isHidden()); }

void CMainFrame::OnRecordCheck() {
  g_appState.m_bRecord = m_wndToolBar->m_chkRecord->isChecked();
  if (m_dlgDde) m_dlgDde->setVisible(g_appState.m_bRecord);
}

void CMainFrame::OnPortSelect() { g_commPort.m_nPort = m_wndToolBar->m_cboPort->currentIndex() + 1; }

void CMainFrame::OnBaudSelect() { g_commPort.m_strBaud = m_wndToolBar->m_cboBaud->currentText(); }

void CMainFrame::OnLinkLed() { m_wndStatusBar->OnLinkLed(); }

void CMainFrame::OnShowFrames() { m_wndStatusBar->OnShowFrames(); }

void CMainFrame::OnCycleChanged() { m_wndToolBar->m_chkRecord->setEnabled(!g_appState.m_bCommunicating); }

void CMainFrame::OnPageChanged() {
  // The tree's tab control reports too, before the page tabs exist.
  if (!m_tabPages) return;
  m_wndToolBar->m_chkRecord->hide();
  switch (m_tabPages->m_nActivePage) {
    case 0:
      m_wndToolBar->CheckButton(ID_CALL);
      m_wndToolBar->m_chkRecord->show();
      break;
    case 1:
      m_wndToolBar->CheckButton(ID_SET);
      break;
    case 2:
      m_wndToolBar->CheckButton(ID_SINGLE_PATROL);
      break;
    case 3:
      m_wndToolBar->CheckButton(ID_MULTI_PATROL);
      break;
    default:
      break;
  }
}

// --- shut-down

bool CMainFrame::ShutDown() {
  const bool english = g_appState.m_bEnglish != 0;
  // Rows of a running patrol are as unsaved as those of a stopped one, and
  // so are the DDE window's rows that went into no record file.
  const bool unsaved = g_appState.m_bUnsaved != 0 || g_appState.m_bDdeRowsUnsaved;
  if (unsaved && MessageBox(this, TextIn(english, apptext::kExitUnsaved), QString(),
                            kBoxOkCancel | kBoxDefaultButton2) == kIdCancel)
    return false;
  // A patrol or cycle still running ends here, before anything below asks
  // the operator again and lets it send under that question. Pages close
  // their record files when they go, so that no row is lost, and let go of
  // the line.
  RemovePageSet();
  g_appState.m_bCommunicating = false;
  SaveAtExit(Asking::kOperator);
  return true;
}

void CMainFrame::EndWithoutAsking() {
  // The pages stay: they go with the window once the loops have unwound, not
  // under a dialog of theirs that is still open.
  SaveAtExit(Asking::kNobody);
}

void CMainFrame::SaveAtExit(Asking asking) {
  const QString& dir = g_appState.m_szAppDir;
  // A run ended while the window was still being built writes back only what
  // it had read; the rest of the files is still the operator's.
  if (m_bLanguageRead && !config::WriteLangFile(dir, g_appState.m_bEnglish) && asking == Asking::kOperator)
    MessageBox(this, Text(apptext::kConfigNotWritten));
  if (m_bIoRead) {
    const int port = m_wndToolBar->m_cboPort->currentIndex();
    const int baud = m_wndToolBar->m_cboBaud->currentIndex();
    QString model = g_appState.m_strModel;
    if (model.startsWith(QLatin1String("tk"))) model += g_appState.m_strModelTitle;
    config::WriteIoFile(dir, config::FormatIoLine(port >= 0 ? port : m_nReadPortIndex,
                                                  baud >= 0 ? baud : m_nReadBaudIndex, g_appState.m_nAddress, model));
  }
  if (m_bDisplayChanged) RestoreDisplayMode();
  // The module choice of management mode is saved only on the operator's yes.
  if (asking == Asking::kOperator && !g_appState.m_strPendingTitle.isEmpty() &&
      MessageBox(this, Text(apptext::kSaveModules), QString(), kBoxOkCancel) != kIdCancel) {
    QString flags;
    for (bool checked : m_modelChecked) flags += checked ? QLatin1Char('1') : QLatin1Char('0');
    config::WriteTreeFile(dir, g_appState.m_strPendingTitle, flags);
  }
  if (m_bLanguageRead) config::WriteRegistryLanguage(g_appState.m_bEnglish);
}

// --- the model tree

namespace {

// Built-in model items carry their position in the visibility flags.
constexpr int kFlagRole = Qt::UserRole + 10;

int FlagOf(const QTreeWidgetItem* item) {
  const QVariant v = item->data(0, kFlagRole);
  return v.isValid() ? v.toInt() : -1;
}

template <class F>
void ForEachItem(QTreeWidgetItem* item, const F& f) {
  f(item);
  for (int i = 0; i < item->childCount(); ++i) ForEachItem(item->child(i), f);
}

template <class F>
void ForEachItem(QTreeWidget* tree, const F& f) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i) ForEachItem(tree->topLevelItem(i), f);
}

}  // namespace

void CMainFrame::FillTreeChinese() { FillTree(false); }
void CMainFrame::FillTreeEnglish() { FillTree(true); }

void CMainFrame::FillTree(bool english) {
  // The old tree goes, and with it every item pointer into it.
  if (m_wndTree) {
    m_tabTree->RemoveAllPages();
    delete m_wndTree;
    m_wndTree = nullptr;
  }
  m_familyItems.fill(nullptr);
  m_hCurItem = nullptr;
  m_hLastPluginItem = nullptr;

  const bool management = !english && !g_appState.m_strPendingTitle.isEmpty();
  m_wndTree = new CCheckTree(m_tabTree);
  plat::dlg::SetCtrlId(m_wndTree, IDC_MODEL_TREE);
  if (!english) {
    m_wndTree->SetCheckBoxes(management);
    if (const std::optional<QImage> states = plat::res::LoadBitmap(IDB_STATE_IMAGES))
      m_wndTree->SetStateImages(*states, 13, Qt::white);
    m_wndTree->m_onCheckChanged = [this](QTreeWidgetItem* item, int state) {
      if (const int flag = FlagOf(item); flag >= 0)
        m_modelChecked[static_cast<std::size_t>(flag)] = state == CCheckTree::kChecked;
    };
  }

  // Management mode shows every model and ignores "tk.txt".
  config::TreeSettings file;
  if (!management) file = config::ReadTreeFile(g_appState.m_szAppDir);
  auto addNodes = [&] {
    for (const models::NodeInfo& n : models::Nodes()) {
      if (static_cast<int>(n.node) >= models::kBuiltInNodeCount) break;
      QTreeWidgetItem* parent =
          n.parent == models::Node::kNone ? nullptr : m_familyItems[static_cast<std::size_t>(n.parent)];
      m_familyItems[static_cast<std::size_t>(n.node)] =
          m_wndTree->InsertItem(models::TextOf(n.node, english), 0, 0, parent);
    }
  };
  auto addModel = [&](int flag) {
    const models::ModelRow& row = models::Rows()[static_cast<std::size_t>(flag)];
    QTreeWidgetItem* item =
        m_wndTree->InsertItem(models::TextOf(row, english), 0, 0, m_familyItems[static_cast<std::size_t>(row.node)]);
    item->setData(0, kFlagRole, flag);
  };
  if (file.read && !file.empty) {
    g_appState.m_strTitle = file.title;
    addNodes();
    if (!english) m_szModuleFlags = file.flags;
    for (int i = 0; i < models::kTreeModelCount; ++i)
      if (i < file.flags.size() && file.flags[i] == QLatin1Char('1')) addModel(i);
    // Children come after their parents in the node table, so going backwards
    // removes the deepest empty nodes first.
    for (int n = models::kBuiltInNodeCount - 1; n >= 0; --n) {
      QTreeWidgetItem*& node = m_familyItems[static_cast<std::size_t>(n)];
      if (node && node->childCount() == 0) {
        delete node;
        node = nullptr;
      }
    }
  } else if (!file.read) {
    g_appState.m_strTitle = TextIn(english, apptext::kDefaultTitle);
    addNodes();
    for (int i = 0; i < models::kTreeModelCount; ++i) addModel(i);
  }
  // Management mode keeps its ticks by model across rebuilds of the tree.
  if (management) {
    ForEachItem(m_wndTree, [&](QTreeWidgetItem* item) {
      if (const int flag = FlagOf(item); flag >= 0 && m_modelChecked[static_cast<std::size_t>(flag)])
        m_wndTree->SetCheck(item, CCheckTree::kChecked, false);
    });
  }

  for (models::Node n : models::ExpandedNodes())
    if (QTreeWidgetItem* item = m_familyItems[static_cast<std::size_t>(n)]) item->setExpanded(true);
  m_wndTree->show();
  m_tabTree->AddPage(m_wndTree, TextIn(english, apptext::kTypeTab), kIconTypeTab);
  m_tabTree->Update();
  m_wndStatusBar->ShowCaptions();

  m_hCurItem = FindModelItem(g_appState.m_strModel);
}

QTreeWidgetItem* CMainFrame::FindModelItem(const QString& key) const {
  if (key.isEmpty() || !m_wndTree) return nullptr;
  const models::ModelRow* row = models::Find(key, false);
  QTreeWidgetItem* found = nullptr;
  ForEachItem(m_wndTree, [&](QTreeWidgetItem* item) {
    if (found || item->childCount() > 0) return;
    const int flag = FlagOf(item);
    if (flag >= 0) {
      if (row && &models::Rows()[static_cast<std::size_t>(flag)] == row) found = item;
      return;
    }
    int image = 0, phase = 0;
    CCheckTree::GetItemImage(item, &image, &phase);
    if (image >= 1 ? QStringLiteral("tk%1%2").arg(phase).arg(image) == key : item->text(0) == key) found = item;
  });
  return found;
}

void CMainFrame::AddPluginNodes() {
  const bool english = g_appState.m_bEnglish != 0;
  auto& root = m_familyItems[static_cast<std::size_t>(models::Node::kPluginRoot)];
  root = m_wndTree->InsertItem(models::TextOf(models::Node::kPluginRoot, english), 0, 0, nullptr);
  for (models::Node n : {models::Node::kPluginSingle, models::Node::kPluginThree})
    m_familyItems[static_cast<std::size_t>(n)] = m_wndTree->InsertItem(models::TextOf(n, english), 0, 0, root);
}

void CMainFrame::ScanPlugins() {
  // A rescan replaces the program buttons instead of adding a second set.
  m_wndProgramBar->RemoveAllButtons();
  m_strProgramPath.fill(QString());
  ScanPluginFolders();
}

void CMainFrame::ScanPluginFolders() {
  for (const QString& category : plugins::CategoryFolders(g_appState.m_szAppDir)) ScanCategory(category);
}

void CMainFrame::ScanCategory(const QString& folder) {
  const plugins::CategoryFiles files = plugins::ListCategory(folder);
  for (const QString& plg : files.descriptors) ReadDescriptor(plg);
  for (const QString& program : files.programs) {
    if (m_nProgramCount >= kMaxPrograms) break;
    AppendProgramButton(program);
  }
}

void CMainFrame::AppendProgramButton(const QString& path) {
  m_strProgramPath[static_cast<std::size_t>(m_nProgramCount)] = path;
  m_wndProgramBar->AddButton(ID_PROGRAM_FIRST + m_nProgramCount, m_nProgramCount, QString::number(m_nProgramCount));
  ++m_nProgramCount;
}

QString CMainFrame::ReadDescriptor(const QString& path) {
  const std::optional<plugins::Descriptor> d = plugins::ReadUsableDescriptor(path);
  if (!d) return {};
  const int type = std::atoi(d->type.toLatin1().constData());
  const models::Node family = models::NodeOfLei(std::atoi(d->lei.toLatin1().constData()));
  QTreeWidgetItem* parent = nullptr;
  if (family != models::Node::kNone)
    parent = m_familyItems[static_cast<std::size_t>(family)];
  else
    parent = m_familyItems[static_cast<std::size_t>(type % 3 == 1 ? models::Node::kPluginSingle
                                                                  : models::Node::kPluginThree)];
  // A family that shows no model has no node any more.
  if (!parent) parent = m_familyItems[static_cast<std::size_t>(models::Node::kPluginRoot)];
  m_hLastPluginItem = m_wndTree->InsertItem(d->title, g_appState.m_nPluginSeq, type, parent);
  const QString key = plugins::KeyOf(d->type, g_appState.m_nPluginSeq);
  ++g_appState.m_nPluginSeq;
  return key;
}

void CMainFrame::RemoveEmptyPluginNodes() {
  for (models::Node n : {models::Node::kPluginSingle, models::Node::kPluginThree, models::Node::kPluginRoot}) {
    QTreeWidgetItem*& node = m_familyItems[static_cast<std::size_t>(n)];
    if (node && node->childCount() == 0) {
      delete node;
      node = nullptr;
    }
  }
}

void CMainFrame::TidyTree() {
  RemoveEmptyPluginNodes();
  for (models::Node n : models::SortedNodes()) m_wndTree->SortChildren(m_familyItems[static_cast<std::size_t>(n)]);
  m_hCurItem = FindModelItem(g_appState.m_strModel);
}

// --- opening models

void CMainFrame::OpenConfiguredModel() {
  const config::IoFile io = config::ReadIoFile(g_appState.m_szAppDir);
  if (io.state == config::IoState::kRead) {
    const config::IoSettings& s = io.settings;
    m_nReadPortIndex = s.portIndex;
    m_nReadBaudIndex = s.baudIndex;
    QComboBox* port = m_wndToolBar->m_cboPort;
    QComboBox* baud = m_wndToolBar->m_cboBaud;
    port->setCurrentIndex(s.portIndex < port->count() ? s.portIndex : -1);
    baud->setCurrentIndex(s.baudIndex < baud->count() ? s.baudIndex : -1);
    g_commPort.m_nPort = port->currentIndex() + 1;
    g_appState.m_nAddress = s.address;
    g_commPort.m_strBaud = baud->currentText();
  } else {
    m_wndToolBar->m_cboPort->setCurrentIndex(0);
    m_wndToolBar->m_cboBaud->setCurrentIndex(0);
    g_commPort.m_nPort = 1;
    g_commPort.m_strBaud = QStringLiteral("300");
  }
  m_bIoRead = true;
  // A run ended before its exit leaves the line written at start, which names
  // no model; it opens the first model as a missing file does, or the window
  // would come up without a single page.
  if (io.state != config::IoState::kRead || !io.settings.HasModel()) {
    const QString key = QString::fromLatin1(config::kDefaultModel);
    g_appState.m_strModel = g_appState.m_strModelTitle = key;
    g_appState.m_nModelType = 1;
    OpenModel(key, 0, 0, true);
    return;
  }

  const config::IoSettings& s = io.settings;
  QString key = s.key;
  g_appState.m_strModel = g_appState.m_strModelTitle = key;
  g_appState.m_nModelType = 1;
  int phase = 0, n = 0;
  if (key.startsWith(QLatin1String("tk"))) {
    // The line keeps key and title run together; the plug-ins there are tell
    // where one ends, whatever the number of digits of the running number.
    if (const auto saved = plugins::ResolveSaved(g_appState.m_szAppDir, s.key + s.title)) {
      key = saved->key;
      phase = saved->phase;
      n = saved->n;
      g_appState.m_strModelTitle = saved->title;
    } else {
      phase = key.mid(2, 1).toInt();
      n = key.mid(3).toInt();
      // The title names record files: one with a path in it is not taken.
      g_appState.m_strModelTitle = s.title.isEmpty() || plugins::IsPlainFileName(s.title) ? s.title : key;
    }
    g_appState.m_strModel = key;
  }
  OpenModel(key, phase, n, true);
}

void CMainFrame::OpenModel(QString key, int phase, int n, bool startup) {
  const bool english = g_appState.m_bEnglish != 0;
  QCheckBox* record = m_wndToolBar->m_chkRecord;
  if (!startup) {
    g_appState.m_nDdeRow = 1;
    record->show();
    record->setEnabled(true);
    g_appState.m_bUnsaved = 0;
  }
  g_appState.m_strModel = key;
  g_appState.m_nModelType = 1;
  char family = '0';
  bool alias = false;
  const models::ModelRow* row = nullptr;
  if (n < 1) {
    g_appState.m_strModelTitle = key;
    row = models::Find(key, startup);
  } else {
    g_appState.m_nModelType = 0;
    g_appState.m_strModel = QStringLiteral("tk%1%2").arg(phase).arg(n);
    family = '1';
    if (!key.startsWith(QLatin1String("tk"))) g_appState.m_strModelTitle = key;
    if (phase <= 3) {
      row = &models::PluginRow(phase);
    } else {
      const QString& title = g_appState.m_strModelTitle;
      QString path = plugins::FindDescriptor(g_appState.m_szAppDir, n, title.isEmpty() ? key : title);
      // Neither name fits a descriptor whose file is named otherwise (or lies
      // in another category); the plug-in's own running number still finds it.
      if (path.isEmpty()) path = plugins::NumberedDescriptor(g_appState.m_szAppDir, n, title);
      if (path.isEmpty() && !startup) {
        MessageBox(this, Text(apptext::kPluginTemplateMissing));
        return;
      }
      if (!path.isEmpty()) {
        if (const std::optional<plugins::Descriptor> d = plugins::ReadDescriptorFile(path)) {
          g_appState.m_strModelTitle = d->title;
          key = d->yb;
          g_appState.m_nModelType = 1;
        }
      }
      family = '0';
      alias = true;
      row = models::Find(key, startup);
    }
  }

  if (row) {
    family = row->family;
    // An alias keeps the type code its descriptor gave it.
    if (!alias) g_appState.m_nModelType = row->type;
    if (startup && row->startupKeepsKey) g_appState.m_strModel = key;
    if (startup && english && row->englishKey && key == QString::fromUtf8(row->key))
      g_appState.m_strModelTitle = QString::fromUtf8(row->englishKey);
    for (const models::Page& page : models::PagesOf(*row, english)) {
      // A page whose class or template is missing is skipped.
      if (const plat::dlg::RuntimeClass* cls = plat::dlg::FindRuntimeClass(page.cls))
        m_tabPages->AddPage(cls, page.templateId, page.caption, page.icon);
    }
    if (row->recordOff) record->setEnabled(false);
  }
  ApplyFamily(family, english);
}

void CMainFrame::ApplyFamily(char family, bool english) {
  const models::Captions c = models::CaptionsFor(english);
  switch (family) {
    case '1':
      m_tabPages->SetActivePage(0);
      m_tabPages->Update();
      SetMenuFromResource(IDR_MENU_SINGLE);
      m_bAutoMenuEnable = true;
      LoadFamilyToolBar(IDR_TOOLBAR_SINGLE, 0, {c.call, c.view, c.exit});
      break;
    case '2':
      m_tabPages->SetActivePage(1);
      m_tabPages->Update();
      m_tabPages->SetActivePage(0);
      m_tabPages->Update();
      SetMenuFromResource(IDR_MAINFRAME);
      EnableMenuItem(ID_SET, true);
      EnableMenuItem(ID_SINGLE_PATROL, false);
      EnableMenuItem(ID_MULTI_PATROL, false);
      m_bAutoMenuEnable = false;
      LoadFamilyToolBar(IDR_TOOLBAR_MODBUS, 1, {c.call, c.set, c.view, c.exit});
      break;
    default:
      for (int page : {3, 2, 1, 0}) {
        m_tabPages->SetActivePage(page);
        m_tabPages->Update();
      }
      SetMenuFromResource(IDR_MAINFRAME);
      EnableMenuItem(ID_SET, true);
      EnableMenuItem(ID_SINGLE_PATROL, true);
      m_bAutoMenuEnable = true;
      LoadFamilyToolBar(IDR_MAINFRAME, 3, {c.call, c.set, c.singlePatrol, c.multiPatrol, c.view, c.exit});
      break;
  }
}

void CMainFrame::RemovePageSet() {
  if (m_tabPages) m_tabPages->RemoveAllPages();
}

void CMainFrame::OnModelSelected() {
  const bool english = g_appState.m_bEnglish != 0;
  QTreeWidgetItem* selected = m_wndTree ? m_wndTree->GetSelectedItem() : nullptr;
  QString key;
  int phase = 0, n = 0;
  if (m_bReselect) {
    key = g_appState.m_strModel;
    if (key.startsWith(QLatin1String("tk"))) {
      phase = key.mid(2, 1).toInt();
      n = key.mid(3).toInt();
    }
  } else {
    if (!selected || selected->childCount() > 0) return;
    key = selected->text(0);
    int image = 0, selectedImage = 0;
    CCheckTree::GetItemImage(selected, &image, &selectedImage);
    if (key == g_appState.m_strModel || QStringLiteral("tk%1%2").arg(selectedImage).arg(image) == g_appState.m_strModel)
      return;
    if (MessageBox(this, TextIn(english, apptext::kConfirmModel), QString(), kBoxOkCancel | kBoxDefaultButton2) ==
        kIdCancel) {
      m_wndTree->SelectItem(m_hCurItem);
      return;
    }
    phase = selectedImage;
    n = image;
  }
  m_bReselect = false;
  if (g_appState.m_bCommunicating) {
    m_wndTree->SelectItem(m_hCurItem);
    if (key != g_appState.m_strModel) MessageBox(this, RefusalWhileCommunicating(english));
    return;
  }
  m_hCurItem = selected ? selected : FindModelItem(key);
  RemovePageSet();
  OpenModel(key, phase, n, false);
}

// --- the language switch

void CMainFrame::OnLanguage() {
  const bool toEnglish = g_appState.m_bEnglish == 0;
  if (g_appState.m_bCommunicating) {
    MessageBox(this, RefusalWhileCommunicating(!toEnglish));
    return;
  }
  if (g_appState.m_bUnsaved != 0 && MessageBox(this, TextIn(!toEnglish, apptext::kLanguageUnsaved), QString(),
                                               kBoxOkCancel | kBoxDefaultButton2) == kIdCancel)
    return;
  plat::res::FreePack(g_appState.m_hLangDll);
  g_appState.m_hLangDll = plat::res::Module();
  if (const QString other = models::TranslatedKey(g_appState.m_strModel, toEnglish); !other.isEmpty())
    g_appState.m_strModel = other;

  // A pack that cannot be loaded leaves the program's own Chinese set in charge.
  g_appState.m_hLangDll = plat::res::LoadPack(toEnglish ? QStringLiteral("en.dll") : QStringLiteral("chn.dll"));
  plat::res::SetResourceModule(g_appState.m_hLangDll);
  struct SwitchTexts {
    const char* packFailed;
    const char* port;
    const char* baud;
    const char* record;
    const char* dde[4];  // controls 4, 1161, 1004 and 1005 of the DDE window
    const char* done;
  };
  static const SwitchTexts kChinese{"载入中文库chn.dll失败！",
                                    "端口:",
                                    "波特率:",
                                    "记录数据",
                                    {"另存为（Excel）", "清除数据", "自动更新", "连续衔接"},
                                    "中文版，完成!"};
  static const SwitchTexts kEnglish{"Load en.dll Failed!!!",
                                    "IO:",
                                    "Band:",
                                    "Recorder",
                                    {"Save as(Excel)", "Clear data", "Auto", "Countinue"},
                                    "English,ok!"};
  const SwitchTexts& t = toEnglish ? kEnglish : kChinese;
  if (!toEnglish) QThread::msleep(1000);
  if (g_appState.m_hLangDll.IsNull()) MessageBox(this, QString::fromUtf8(t.packFailed));
  g_appState.m_bEnglish = toEnglish ? 1 : 0;
  plat::win::SetToolkitLanguage(toEnglish ? plat::win::ToolkitLanguage::kEnglish
                                          : plat::win::ToolkitLanguage::kChinese);
  m_wndToolBar->m_stcPort->setText(QString::fromUtf8(t.port));
  m_wndToolBar->m_stcBaud->setText(QString::fromUtf8(t.baud));
  m_wndToolBar->m_chkRecord->setText(QString::fromUtf8(t.record));
  if (m_dlgDde) {
    const int ids[] = {4, 1161, 1004, 1005};
    for (int i = 0; i < 4; ++i) m_dlgDde->SetDlgItemText(ids[i], QString::fromUtf8(t.dde[i]));
  }
  FillTree(toEnglish);
  AddPluginNodes();
  MessageBox(this, QString::fromUtf8(t.done));

  m_nProgramCount = 0;
  g_appState.m_nPluginSeq = 1;
  ScanPlugins();
  TidyTree();

  m_bReselect = true;
  OnModelSelected();

  setWindowTitle(g_appState.m_strTitle);
  if (m_wndTree->topLevelItemCount() == 0) m_wndTree->InsertItem(g_appState.m_strModel, 0, 0, nullptr);
}

// --- plug-ins added while running, and management mode

void CMainFrame::EnsurePluginNodes() {
  const bool english = g_appState.m_bEnglish != 0;
  auto& root = m_familyItems[static_cast<std::size_t>(models::Node::kPluginRoot)];
  if (!root) root = m_wndTree->InsertItem(models::TextOf(models::Node::kPluginRoot, english), 0, 0, nullptr);
  for (models::Node n : {models::Node::kPluginSingle, models::Node::kPluginThree}) {
    auto& node = m_familyItems[static_cast<std::size_t>(n)];
    if (!node) node = m_wndTree->InsertItem(models::TextOf(n, english), 0, 0, root);
  }
}

void CMainFrame::OnAddProgram() {
  const bool english = g_appState.m_bEnglish != 0;
  if (m_nProgramCount >= kMaxPrograms) {
    MessageBox(this, TextIn(english, apptext::kProgramsFull));
    return;
  }
  g_appState.m_bPickProgram = 1;
  CAddPluginDlg dlg(this);
  if (dlg.DoModal() != plat::win::kIdOk) return;
  AppendProgramButton(dlg.m_strTarget);
}

void CMainFrame::OnAddDescriptor() {
  g_appState.m_bPickProgram = 0;
  CAddPluginDlg dlg(this);
  if (dlg.DoModal() != plat::win::kIdOk) return;
  EnsurePluginNodes();
  const QString key = dlg.m_strTarget.isEmpty() ? QString() : ReadDescriptor(dlg.m_strTarget);
  QTreeWidgetItem* added = key.isEmpty() ? nullptr : m_hLastPluginItem;
  RemoveEmptyPluginNodes();
  if (!added) return;
  // The new model opens as a model switch would, and like one it waits for
  // the communication to stop: the open pages keep their model.
  if (g_appState.m_bCommunicating) {
    MessageBox(this, RefusalWhileCommunicating(g_appState.m_bEnglish != 0));
    return;
  }
  g_appState.m_strModel = key;
  // The file's own name, which is what the model switch finds an alias by.
  const QString name = plugins::FileNameOfPath(dlg.m_strTarget);
  g_appState.m_strModelTitle = name.left(std::max<qsizetype>(0, name.size() - 4));
  m_bReselect = true;
  for (models::Node n : {models::Node::kPluginSingle, models::Node::kPluginThree})
    if (QTreeWidgetItem* node = m_familyItems[static_cast<std::size_t>(n)]) node->setExpanded(true);
  m_wndTree->SelectItem(added);
  m_wndTree->setFocus();
}

void CMainFrame::OnManage() {
  const bool english = g_appState.m_bEnglish != 0;
  // Without a password nothing could open the mode; say so before asking.
  if (!management::IsSet()) {
    MessageBox(this, TextIn(english, apptext::kNoManagementPassword));
    return;
  }
  CManageDlg dlg(this);
  if (dlg.DoModal() != plat::win::kIdOk) return;
  ClearModelChecks();
  FillTreeChinese();
}
