// Commands and private messages of the frame: page buttons, the record check
// box, the lists, the docking bars, the LED.

#include "tests/gui/app/mainframe/frametest.h"

#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

namespace apptest {
namespace {

using CommandsTest = FrameTest;

TEST_F(CommandsTest, PageButtonsShowTheirPageAndTheRecordBoxOnlyOnTheFirst) {
  CMainFrame& f = Open();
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
  ASSERT_TRUE(f.m_dlgDde) << "the DDE window is made from its runtime class";
  EXPECT_EQ(f.m_dlgDde->TemplateId(), 225);
  EXPECT_TRUE(f.m_dlgDde->isHidden());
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
  port->setCurrentIndex(2);
  emit port->activated(2);
  EXPECT_EQ(g_commPort.m_nPort, 3);
  baud->setCurrentIndex(0);
  emit baud->activated(0);
  EXPECT_EQ(g_commPort.m_strBaud, QStringLiteral(" 300"));
}

TEST_F(CommandsTest, ControlsSurviveAReloadedToolbarAndAreFoundById) {
  CMainFrame& f = Open();
  Pick(FindItem(f, QStringLiteral("电压表")));
  ASSERT_EQ(f.CurrentToolBarId(), 223);
  EXPECT_EQ(plat::dlg::FindDescendant(&f, ID_RECORD_CHECK), f.m_wndToolBar->m_chkRecord);
  EXPECT_EQ(plat::dlg::FindDescendant(&f, IDC_PORT_LIST), f.m_wndToolBar->m_cboPort);
  EXPECT_EQ(plat::dlg::FindDescendant(&f, IDC_BAUD_LIST), f.m_wndToolBar->m_cboBaud);
  EXPECT_EQ(plat::dlg::FindDescendant(&f, CStatusBarEx::kId), f.m_wndStatusBar);
  EXPECT_EQ(plat::dlg::FindDescendant(&f, IDC_MODEL_TREE), f.m_wndTree);
  EXPECT_EQ(f.m_wndToolBar->m_cboPort->count(), 9);
  EXPECT_EQ(f.m_wndToolBar->m_cboBaud->itemText(9), QStringLiteral("115200"));
  EXPECT_EQ(f.m_wndToolBar->GetCount(), 4);
}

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

TEST_F(CommandsTest, TreeBarKeepsItsWidthAndThePagesTakeTheRest) {
  CMainFrame& f = Open();
  f.showNormal();
  for (const int width : {1024, 700, 900}) {
    f.resize(width, 700);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_NEAR(f.m_wndTypeBar->width(), 180, 6) << width;
    EXPECT_GT(f.m_wndCommBar->width(), f.width() - 180 - 20) << width;
  }
}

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
  g_commPort.m_nLinkState = LED_OK;
  plat::win::SendCommand(plat::win::MainWindow(), IDC_LINK_LED);
  EXPECT_EQ(f.m_wndStatusBar->m_led.m_nRow, LED_OK);
  EXPECT_EQ(f.m_wndStatusBar->m_led.m_nCol, 0);
  g_appState.m_strTxHex = QStringLiteral("55 1 10 66 ");
  g_appState.m_strRxHex.clear();
  plat::win::SendMessage(plat::win::MainWindow(), WM_SHOW_FRAMES);
  EXPECT_EQ(f.m_wndStatusBar->GetPaneText(CStatusBarEx::PANE_INFO), QStringLiteral("信息: 发送：55 1 10 66   接收："));
}

}  // namespace
}  // namespace apptest
