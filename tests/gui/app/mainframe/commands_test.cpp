// Commands and private messages of the frame: page buttons, the record check
// box, the lists, the docking bars, the LED.

#include "tests/gui/app/mainframe/frametest.h"

#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>

namespace apptest {
namespace {

using CommandsTest = FrameTest;

// Each step sends one page command and expects exactly that page shown (ShownPage gives -1 for
// none or several), its toolbar button checked, and the record box visible only on page 0; ID_CALL
// comes last, so the loop ends back on page 0 after the box was hidden three times.
TEST_F(CommandsTest, PageButtonsShowTheirPageAndTheRecordBoxOnlyOnTheFirst) {
  CMainFrame& f = Open();
  // SendCommand goes through the frame's window handle, the way a menu or toolbar command arrives,
  // instead of calling a handler directly.
  const auto send = [&](int id) { plat::win::SendCommand(f.GetSafeHwnd(), id); };
  const struct {
    int command;
    int page;
  } steps[] = {{ID_SET, 1}, {ID_SINGLE_PATROL, 2}, {ID_MULTI_PATROL, 3}, {ID_CALL, 0}};
  for (const auto& s : steps) {
    send(s.command);
    EXPECT_EQ(ShownPage(f), s.page) << s.command;
    EXPECT_TRUE(f.m_wndToolBar->IsButtonChecked(s.command)) << s.command;
    EXPECT_EQ(f.m_wndToolBar->m_chkRecord->isHidden(), s.page != 0) << s.command;
  }
}

// The record box follows m_bCommunicating only when ID_CYCLE_CHANGED is sent, so every change of
// the flag is followed by that command before the check.
TEST_F(CommandsTest, CycleDisablesTheRecordBox) {
  CMainFrame& f = Open();
  g_appState.m_bCommunicating = true;
  plat::win::SendCommand(f.GetSafeHwnd(), ID_CYCLE_CHANGED);
  EXPECT_FALSE(f.m_wndToolBar->m_chkRecord->isEnabled());
  g_appState.m_bCommunicating = false;
  plat::win::SendCommand(f.GetSafeHwnd(), ID_CYCLE_CHANGED);
  EXPECT_TRUE(f.m_wndToolBar->m_chkRecord->isEnabled());
}

TEST_F(CommandsTest, RecordBoxSetsTheFlagAndShowsTheDdeWindow) {
  CMainFrame& f = Open();
  // The DDE window must already exist after opening; RegisterFakes gives its class a FakePage,
  // which IsPage keeps out of the page count.
  ASSERT_TRUE(f.m_dlgDde) << "the DDE window is made from its runtime class";
  EXPECT_EQ(f.m_dlgDde->TemplateId(), 225);
  EXPECT_TRUE(f.m_dlgDde->isHidden());
  // click() toggles the box and emits its signals, so the handler runs as for a real click; the
  // second click must undo both the flag and the window.
  f.m_wndToolBar->m_chkRecord->click();
  EXPECT_TRUE(g_appState.m_bRecord);
  EXPECT_FALSE(f.m_dlgDde->isHidden());
  f.m_wndToolBar->m_chkRecord->click();
  EXPECT_FALSE(g_appState.m_bRecord);
  EXPECT_TRUE(f.m_dlgDde->isHidden());
}

TEST_F(CommandsTest, PortAndBaudListsSetTheSerialSettings) {
  CMainFrame& f = Open();
  QComboBox* port = f.m_wndToolBar->m_cboPort;
  QComboBox* baud = f.m_wndToolBar->m_cboBaud;
  // activated is emitted by hand because setCurrentIndex does not emit it; index 2 must become
  // port 3, so the port number is the index plus one, while the baud takes the list text as it
  // stands, leading space included.
  port->setCurrentIndex(2);
  emit port->activated(2);
  EXPECT_EQ(g_commPort.m_nPort, 3);
  baud->setCurrentIndex(0);
  emit baud->activated(0);
  EXPECT_EQ(g_commPort.m_strBaud, QStringLiteral(" 300"));
}

TEST_F(CommandsTest, ControlsSurviveAReloadedToolbarAndAreFoundById) {
  CMainFrame& f = Open();
  // Picking this family switches to toolbar 223, which rebuilds the toolbar; the controls must
  // still be found by their ids under the frame and be the very objects the frame's members point
  // at.
  Pick(FindItem(f, QStringLiteral("电压表")));
  ASSERT_EQ(f.CurrentToolBarId(), 223);
  EXPECT_EQ(plat::dlg::FindDescendant(&f, ID_RECORD_CHECK), f.m_wndToolBar->m_chkRecord);
  EXPECT_EQ(plat::dlg::FindDescendant(&f, IDC_PORT_LIST), f.m_wndToolBar->m_cboPort);
  EXPECT_EQ(plat::dlg::FindDescendant(&f, IDC_BAUD_LIST), f.m_wndToolBar->m_cboBaud);
  EXPECT_EQ(plat::dlg::FindDescendant(&f, CStatusBarEx::kId), f.m_wndStatusBar);
  EXPECT_EQ(plat::dlg::FindDescendant(&f, IDC_MODEL_TREE), f.m_wndTree);
  // A count of 9 means port indices 0 to 8; itemText(9) is the tenth baud entry.
  EXPECT_EQ(f.m_wndToolBar->m_cboPort->count(), 9);
  EXPECT_EQ(f.m_wndToolBar->m_cboBaud->itemText(9), QStringLiteral("115200"));
  EXPECT_EQ(f.m_wndToolBar->GetCount(), 4);
}

// The type bar starts checked in the menu; each ID_TOGGLE_TYPE_BAR flips both its visibility and
// the check, and ID_TOGGLE_COMM_BAR hides the comm bar the same way.
TEST_F(CommandsTest, DockingBarsToggleFromTheMenu) {
  CMainFrame& f = Open();
  EXPECT_TRUE(f.IsMenuItemChecked(ID_TOGGLE_TYPE_BAR));
  plat::win::SendCommand(f.GetSafeHwnd(), ID_TOGGLE_TYPE_BAR);
  EXPECT_TRUE(f.m_wndTypeBar->isHidden());
  EXPECT_FALSE(f.IsMenuItemChecked(ID_TOGGLE_TYPE_BAR));
  plat::win::SendCommand(f.GetSafeHwnd(), ID_TOGGLE_TYPE_BAR);
  EXPECT_FALSE(f.m_wndTypeBar->isHidden());
  plat::win::SendCommand(f.GetSafeHwnd(), ID_TOGGLE_COMM_BAR);
  EXPECT_TRUE(f.m_wndCommBar->isHidden());
}

// The menu item as the operator finds it after opening its menu.
QAction* OpenedMenuItem(CMainFrame& f, int command) {
  // Searches the menu bar's submenus for the action whose data holds the command id, and emits
  // aboutToShow on the menu that holds it, so anything connected to that signal refreshes the item
  // first; returns null when no menu holds the command.
  for (QMenu* menu : f.menuBar()->findChildren<QMenu*>()) {
    for (QAction* a : menu->actions()) {
      if (a->data().toInt() != command) continue;
      // Only the menu holding the first match is signalled, and the search stops there.
      emit menu->aboutToShow();
      return a;
    }
  }
  return nullptr;
}

// The close rectangle is in bar coordinates; subtracting the strip's origin within the bar
// converts it for the click, e.g. a centre at (170, 8) with the strip at (4, 2) gives a click at
// (166, 6).
void ClickCloseButton(CCoolBar* bar) {
  QWidget* strip = bar->titleBarWidget();
  const QPoint at = bar->CurrentLayout().CloseRect().center() - strip->mapTo(bar, QPoint(0, 0));
  QTest::mouseClick(strip, Qt::LeftButton, {}, at);
}

// For each bar: close it by its button, find an enabled unchecked item, show the bar with it,
// check it, hide it with it, and show it once more, so the second bar is tried with the first one
// visible again.
TEST_F(CommandsTest, ABarClosedByItsButtonComesBackThroughTheMenu) {
  CMainFrame& f = Open();
  // Showing the frame gives the bars and their title strips real geometry for the close rectangle
  // and the click.
  f.show();
  for (const auto& [command, bar] :
       {std::pair{ID_TOGGLE_TYPE_BAR, f.m_wndTypeBar}, std::pair{ID_TOGGLE_COMM_BAR, f.m_wndCommBar}}) {
    ClickCloseButton(bar);
    ASSERT_TRUE(bar->isHidden()) << command;
    QAction* item = OpenedMenuItem(f, command);
    ASSERT_NE(item, nullptr) << command;
    EXPECT_TRUE(item->isEnabled()) << "the hidden bar's item must stay the way back";
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(bar->isHidden()) << command;
    // The item is looked up again so the menu is reopened and its state refreshed after the
    // trigger.
    item = OpenedMenuItem(f, command);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(bar->isHidden()) << "the item hides a shown bar";
    OpenedMenuItem(f, command)->trigger();
  }
}

// A null createPopupMenu means the main window offers no bar menu of its own; a context event sent
// to each bar must leave no popup open.
TEST_F(CommandsTest, RightClickOnTheBarsOffersNoMenuOfTheToolkit) {
  CMainFrame& f = Open();
  f.show();
  EXPECT_EQ(f.createPopupMenu(), nullptr);
  for (QWidget* bar :
       std::initializer_list<QWidget*>{f.m_wndToolBar, f.m_wndProgramBar, f.m_wndTypeBar, f.m_wndCommBar}) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(bar, &e);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << bar->metaObject()->className();
    // A popup that did appear is closed so it does not stay open while the next bar is tried.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }
  // The right clicks must not have hidden the port list on the main toolbar.
  EXPECT_FALSE(f.m_wndToolBar->m_cboPort->isHidden());
}

TEST_F(CommandsTest, OnlyTheProgramBarMoves) {
  CMainFrame& f = Open();
  EXPECT_TRUE(f.m_wndProgramBar->isMovable());
  EXPECT_TRUE(f.m_wndProgramBar->isFloatable());
  EXPECT_EQ(f.m_wndProgramBar->allowedAreas(), Qt::AllToolBarAreas);
  // Re-adding the program bar on the left must move it there, while the main toolbar cannot be
  // moved at all.
  f.addToolBar(Qt::LeftToolBarArea, f.m_wndProgramBar);
  EXPECT_EQ(f.toolBarArea(f.m_wndProgramBar), Qt::LeftToolBarArea);
  EXPECT_FALSE(f.m_wndToolBar->isMovable()) << "the main toolbar with the lists stays put";
}

// Pane 0 shows a command's prompt while the pointer rests on it, and its
// button tells its tip.
struct PromptCase {
  // Non-zero starts the frame in English through lang.txt; 0 starts it in Chinese.
  int english;
  int command;
  const char* prompt;
  const char* tip;  // null: the command has no button
  // False skips the menu half of the test, for a command that only has a button.
  bool inMenu;
};

// Names a case in gtest output as the command id followed by " en" or " zh".
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.command << (c.english ? " en" : " zh"); }

class CommandPrompts : public FrameTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(CommandPrompts, PromptInPaneZeroAndTipOnTheButton) {
  const PromptCase& c = GetParam();
  // Written before Open because the frame reads its start language from lang.txt; SetUp leaves "0"
  // otherwise.
  WriteFile("lang.txt", c.english ? "1" : "0");
  CMainFrame& f = Open();
  f.show();
  if (c.tip) {
    QAction* button = f.m_wndToolBar->ButtonAction(c.command);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.tip));
    QWidget* w = f.m_wndToolBar->widgetForAction(button);
    // Resting the pointer on the button must put the prompt in pane 0; the pointer then moves to
    // the status bar so the hover ends before the menu is checked.
    QTest::mouseMove(w, w->rect().center());
    EXPECT_EQ(f.m_wndStatusBar->GetPaneText(0), QString::fromUtf8(c.prompt)) << "pointer on the button";
    QTest::mouseMove(f.m_wndStatusBar, f.m_wndStatusBar->rect().center());
  }
  if (!c.inMenu) return;
  QAction* item = OpenedMenuItem(f, c.command);
  ASSERT_NE(item, nullptr);
  // showStatusText sends a status tip event from the menu bar, as hovering the item does.
  item->showStatusText(f.menuBar());
  EXPECT_EQ(f.m_wndStatusBar->GetPaneText(0), QString::fromUtf8(c.prompt)) << "pointer on the menu item";
  // The pane's rectangle must be at least as wide as the prompt measured in the status bar's own
  // font.
  const QFontMetrics fm(f.m_wndStatusBar->font());
  EXPECT_GE(f.m_wndStatusBar->GetItemRect(0).width(), fm.horizontalAdvance(QString::fromUtf8(c.prompt)))
      << "the prompt shows whole, although the information pane is wider than the screen";
  // An empty status tip is the event sent when the pointer leaves; pane 0 must fall back to the
  // idle text of the frame's language.
  QStatusTipEvent leave{QString()};
  QCoreApplication::sendEvent(f.menuBar(), &leave);
  EXPECT_EQ(f.m_wndStatusBar->GetPaneText(0), c.english ? "Ready" : "就绪") << "idle text once the pointer leaves";
}

// Test names are the command id plus En or Zh; cases with a null tip check only the menu, and the
// ID_VIEW_DATA case, with inMenu false, checks only the button.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandPrompts,
    ::testing::Values(PromptCase{0, ID_CALL, "召测", "召测", true},
                      PromptCase{0, ID_APP_EXIT, "退出应用程序", "退出应用程序", true},
                      PromptCase{0, ID_ADD_DESCRIPTOR, "扩展公司仪表类型或功能", nullptr, true},
                      PromptCase{1, ID_SET, "Set", "Set", true},
                      PromptCase{1, ID_VIEW_DATA, "View data", "View data", false},
                      PromptCase{1, ID_ADD_PROGRAM, "Add external programs and tools", nullptr, true}),
    [](const auto& info) { return std::to_string(info.param.command) + (info.param.english ? "En" : "Zh"); });

// Across a shrink and a regrow, the type bar must stay within 6 of 180 pixels while the comm bar
// takes the rest; at width 700 it must be wider than 700 - 180 - 20 = 500.
TEST_F(CommandsTest, TreeBarKeepsItsWidthAndThePagesTakeTheRest) {
  CMainFrame& f = Open();
  f.showNormal();
  for (const int width : {1024, 700, 900}) {
    f.resize(width, 700);
    // Several rounds of events let the posted layout updates run after each resize before the
    // widths are read.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_NEAR(f.m_wndTypeBar->width(), 180, 6) << width;
    EXPECT_GT(f.m_wndCommBar->width(), f.width() - 180 - 20) << width;
  }
}

// About and the data viewer stay grey because their targets are absent here, while the language
// command stays enabled; after picking the voltage family, manage and set must still be enabled
// and about still grey.
TEST_F(CommandsTest, CommandsWithoutTheirWindowAreGreyed) {
  CMainFrame& f = Open();
  EXPECT_FALSE(f.IsMenuItemEnabled(ID_APP_ABOUT)) << "no application object in this test";
  EXPECT_FALSE(f.m_wndToolBar->ButtonAction(ID_VIEW_DATA)->isEnabled()) << "no data viewer linked in";
  EXPECT_TRUE(f.IsMenuItemEnabled(ID_LANGUAGE));
  Pick(FindItem(f, QStringLiteral("电压表")));  // a family that turns automatic enabling off
  EXPECT_FALSE(f.IsMenuItemEnabled(ID_APP_ABOUT));
  EXPECT_TRUE(f.IsMenuItemEnabled(ID_MANAGE));
  EXPECT_TRUE(f.IsMenuItemEnabled(ID_SET));
}

TEST_F(CommandsTest, LedAndFramesReachTheStatusBar) {
  CMainFrame& f = Open();
  // The LED row is taken from m_nLinkState when IDC_LINK_LED reaches the main window, and the
  // column must be 0.
  g_commPort.m_nLinkState = LED_OK;
  plat::win::SendCommand(plat::win::MainWindow(), IDC_LINK_LED);
  EXPECT_EQ(f.m_wndStatusBar->m_led.m_nRow, LED_OK);
  EXPECT_EQ(f.m_wndStatusBar->m_led.m_nCol, 0);
  // The Tx text ends in one space and the expected pane shows three before the receive label, so
  // the frame adds two; the empty Rx leaves nothing after the label.
  g_appState.m_strTxHex = QStringLiteral("55 1 10 66 ");
  g_appState.m_strRxHex.clear();
  plat::win::SendMessage(plat::win::MainWindow(), WM_SHOW_FRAMES);
  EXPECT_EQ(f.m_wndStatusBar->GetPaneText(CStatusBarEx::PANE_INFO), QStringLiteral("信息: 发送：55 1 10 66   接收："));
}

}  // namespace
}  // namespace apptest
