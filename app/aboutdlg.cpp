/*
 * Fills the About box's title control from the shared application title.
 */
#include "app/aboutdlg.h"

#include "link/appstate.h"

CAboutDlg::CAboutDlg() : Dialog(IDD) {}

bool CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDlgItemText(IDC_TITLE, g_appState.m_strTitle);
  return true;
}
