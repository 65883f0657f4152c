#pragma once
// meterhost's one main window: the main and program toolbars, the status bar
// with the link LED, the model tree and the page tab control in two docking
// bars, and the DDE window. It reads the settings when it is created, opens
// the configured model, answers the menu, toolbar and page commands, switches
// models and languages, and writes the settings back at exit.

#include "app/modeltable.h"
#include "platform/resources/resources.h"
#include "platform/window/msgwindow.h"

#include <QMainWindow>

#include <array>
#include <map>
#include <memory>

class CCheckTree;
class CCommBar;
class CCoolBar;
class CCoolTabCtrl;
class CStatusBarEx;
class QTreeWidgetItem;

namespace plat::dlg {
class Dialog;
}

// Command and control ids of the frame.
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_CALL = 32772;
inline constexpr int ID_SINGLE_PATROL = 32775;
inline constexpr int ID_SET = 32776;
inline constexpr int ID_VIEW_DATA = 32777;
inline constexpr int ID_MULTI_PATROL = 32780;
inline constexpr int ID_ADD_DESCRIPTOR = 32782;
inline constexpr int ID_ADD_PROGRAM = 32783;
inline constexpr int ID_MANAGE = 32784;
inline constexpr int ID_LANGUAGE = 32785;
inline constexpr int ID_TOGGLE_TYPE_BAR = 32788;
inline constexpr int ID_TOGGLE_COMM_BAR = 32789;
inline constexpr int ID_RECORD_CHECK = 61207;
inline constexpr int IDC_PORT_LABEL = 1110;
inline constexpr int IDC_PORT_LIST = 1111;
inline constexpr int IDC_BAUD_LABEL = 1112;
inline constexpr int IDC_BAUD_LIST = 1113;
inline constexpr int ID_PROGRAM_FIRST = 61336;
inline constexpr int ID_PROGRAM_RANGE_FIRST = 61208;
inline constexpr int ID_PROGRAM_RANGE_LAST = 61464;
inline constexpr int IDC_MODEL_TREE = 100;
inline constexpr int IDC_TREE_TABS = 125;
inline constexpr int IDC_PAGE_TABS = 126;
inline constexpr int IDW_TYPE_BAR = 123;
inline constexpr int IDW_COMM_BAR = 124;
inline constexpr int IDR_MAINFRAME = 132;
inline constexpr int IDR_MENU_SINGLE = 209;
inline constexpr int IDR_TOOLBAR_SINGLE = 210;
inline constexpr int IDR_TOOLBAR_MODBUS = 223;
inline constexpr int IDB_STATE_IMAGES = 231;
inline constexpr int IDD_DDE_WINDOW = 225;

// Windows that other parts of the program provide, found by runtime class
// when they are linked in. Without them the frame goes on without a DDE
// window and greys the view command.
inline constexpr char kDdeWindowClass[] = "CDdeDataDlg";    // created modeless from IDD_DDE_WINDOW
inline constexpr char kDataViewerClass[] = "CViewDataDlg";  // run modally, without parent

class CMainFrame : public QMainWindow, public plat::win::MsgWindow {
  Q_OBJECT

 public:
  static constexpr int kMaxPrograms = 128;

  CMainFrame();
  ~CMainFrame() override;

  // Creates the window from resource `id`: menu and caption, then OnCreate.
  // False when OnCreate failed; the window must then be deleted.
  bool LoadFrame(int id);

  // Commands the application object handles (About); asked for commands the
  // frame does not handle itself.
  struct AppCommands {
    std::function<bool(int id)> handles;
    std::function<void(int id)> run;
  };
  void SetAppCommands(AppCommands c) { m_appCommands = std::move(c); }

  // --- the model tree (also the language switch and management mode use these)
  void FillTreeChinese();
  void FillTreeEnglish();
  // The plug-in root and its phase nodes in the current language.
  void AddPluginNodes();
  // Scans "plugins": descriptors become tree items, programs toolbar buttons.
  void ScanPlugins();
  void ScanPluginFolders();
  void ScanCategory(const QString& folder);
  // Adds the descriptor's model to the tree; its key, or empty when the file
  // could not be read.
  QString ReadDescriptor(const QString& path);
  // Drops plug-in nodes without children and sorts the families that are kept
  // in alphabetical order.
  void TidyTree();
  // The management dialog starts with no model ticked.
  void ClearModelChecks() { m_modelChecked.fill(false); }

  // Menu state as the window would show it on opening the menu.
  bool IsMenuItemEnabled(int id);
  bool IsMenuItemChecked(int id);
  bool HasMenuItem(int id) const { return m_menuActions.count(id) != 0; }
  int CurrentMenuId() const { return m_nMenuId; }
  int CurrentToolBarId() const { return m_nToolBarId; }

  // The shut-down steps shared by Exit and Close; false when the operator
  // chose to keep running.
  bool ShutDown();
  // A run ended from outside (a system shutdown, a logout, a kill): the
  // settings are saved as at exit but nothing is asked, since nobody may be
  // there to answer. Also while the window is still being built: what it has
  // not read yet is not written. Ending the loops is the application's part.
  void EndWithoutAsking();

  // No menu of the toolkit's own over the toolbars and docking bars.
  QMenu* createPopupMenu() override;

  // --- members
  CCommBar* m_wndToolBar = nullptr;
  CCommBar* m_wndProgramBar = nullptr;
  CStatusBarEx* m_wndStatusBar = nullptr;
  int m_nProgramCount = 0;
  // Line 2 of "tk.txt" as read by the Chinese fill; only 48 characters count.
  QString m_szModuleFlags;
  CCoolBar* m_wndTypeBar = nullptr;
  CCoolBar* m_wndCommBar = nullptr;
  CCheckTree* m_wndTree = nullptr;
  CCoolTabCtrl* m_tabTree = nullptr;
  CCoolTabCtrl* m_tabPages = nullptr;
  QTreeWidgetItem* m_hCurItem = nullptr;
  std::array<QString, kMaxPrograms> m_strProgramPath;
  bool m_bDisplayChanged = false;
  bool m_bReselect = false;
  std::unique_ptr<plat::dlg::Dialog> m_dlgDde;
  QTreeWidgetItem* m_hLastPluginItem = nullptr;
  std::array<QTreeWidgetItem*, models::kNodeCount> m_familyItems{};
  // MFC's automatic greying of menu items without a handler; the Modbus
  // families turn it off to keep their patrol items grey.
  bool m_bAutoMenuEnable = true;

 protected:
  // The window procedure: commands and private messages.
  bool OnCommand(int id) override;
  std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

  bool PreCreateWindow();
  int OnCreate();
  void OnSize(int width);
  void OnExit();
  void OnCall();
  void OnSet();
  void OnSinglePatrol();
  void OnMultiPatrol();
  void OnViewData();
  void OnLanguage();
  void OnManage();
  void OnAddDescriptor();
  void OnAddProgram();
  void OnProgramButton(int id);
  void OnToggleTypeBar();
  void OnToggleCommBar();
  void OnRecordCheck();
  void OnPortSelect();
  void OnBaudSelect();
  void OnLinkLed();
  void OnCycleChanged();
  void OnPageChanged();
  void OnShowFrames();
  void OnModelSelected();

 private:
  bool HasHandler(int id) const;
  void UpdateCmdUI(int id, QAction* action);
  void SetMenuFromResource(int id);
  void EnableMenuItem(int id, bool enable);
  void SetToolBarTexts(const std::vector<QString>& texts);
  void LoadFamilyToolBar(int id, int groupLast, const std::vector<QString>& texts);

  void FillTree(bool english);
  // The plug-in root and both phase nodes, made anew where they are missing.
  void EnsurePluginNodes();
  // Removes the plug-in phase nodes and the root when they have no children.
  void RemoveEmptyPluginNodes();
  void AppendProgramButton(const QString& path);
  QTreeWidgetItem* FindModelItem(const QString& key) const;

  // Reads "io.65" and opens its model.
  void OpenConfiguredModel();
  // Opens the pages of a model; phase and n describe a plug-in (n >= 1).
  void OpenModel(QString key, int phase, int n, bool startup);
  void ApplyFamily(char family, bool english);
  void RemovePageSet();
  // Whether the operator is there to answer: without one nothing is reported
  // and management mode's module choice, which waits for a yes, is not saved.
  enum class Asking { kOperator, kNobody };
  // The settings files, the registry value and the display mode, at exit.
  void SaveAtExit(Asking asking);

  AppCommands m_appCommands;
  std::map<int, QAction*> m_menuActions;
  int m_nTreeBarWidth = 180;
  int m_nMenuId = 0;
  int m_nToolBarId = 0;
  // The list indices "io.65" held, written back while a list has no selection.
  int m_nReadPortIndex = 0;
  int m_nReadBaudIndex = 0;
  // How far the start has read the settings.
  bool m_bLanguageRead = false;
  bool m_bIoRead = false;
  // Management mode's ticks by model, in flag order, kept across rebuilds.
  std::array<bool, models::kTreeModelCount> m_modelChecked{};
};
