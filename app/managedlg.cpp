/*
 * Runs the management dialog: opening it fills the title from the shared app state, and OK checks
 * the typed password with management::Check under a wait cursor, then wipes it before acting on
 * the verdict. A right password puts the title into g_appState as the pending title and closes
 * with OK. When no password is set, the dialog closes as cancelled. A wrong password keeps the
 * dialog open for another try.
 */
#include "app/managedlg.h"

#include "app/apptexts.h"
#include "app/managementpassword.h"
#include "link/appstate.h"

#include <QApplication>
#include <QLineEdit>

namespace {


}  // namespace

CManageDlg::CManageDlg(QWidget* parent) : Dialog(IDD, parent) {}

void CManageDlg::DoDataExchange(plat::dlg::DataExchange& dx) {
  plat::dlg::DdxText(dx, IDC_PASSWORD, m_strPassword);
  plat::dlg::DdxText(dx, IDC_TITLE, m_strTitle);
}

bool CManageDlg::OnInitDialog() {
  m_strTitle = g_appState.m_strTitle;
  return Dialog::OnInitDialog();
}

void CManageDlg::OnOK() {
  // UpdateData(true) copies the controls into the members; when that exchange fails, the dialog
  // stays open unchanged.
  if (!UpdateData(true)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const management::Verdict verdict = management::Check(m_strPassword);
  QApplication::restoreOverrideCursor();
  // The typed password is kept no longer than its check.
  m_strPassword.fill(QLatin1Char(' '));
  m_strPassword.clear();
  // The edit is emptied too, so a retry starts blank and the next exchange cannot copy the old
  // text back into m_strPassword.
  if (auto* edit = DlgItem<QLineEdit>(IDC_PASSWORD)) edit->clear();

  switch (verdict) {
    case management::Verdict::kNotSet:
      plat::win::MessageBox(this, Text(apptext::kNoManagementPassword));
      // Without a stored record there is nothing to retry against, so the dialog ends as
      // cancelled.
      EndDialog(plat::win::kIdCancel);
      return;
    case management::Verdict::kWrong:
      plat::win::MessageBox(this, Text(apptext::kWrongPassword));
      if (QWidget* edit = GetDlgItem(IDC_PASSWORD)) edit->setFocus();
      return;
    case management::Verdict::kRight:
      // One blank keeps the mode on when the title is left empty.
      g_appState.m_strPendingTitle = m_strTitle.isEmpty() ? QStringLiteral(" ") : m_strTitle;
      EndDialog(plat::win::kIdOk);
      return;
  }
}

void CManageDlg::OnCancel() {
  // Cleared so that a caller reading m_strTitle after a cancel finds it empty.
  m_strTitle.clear();
  Dialog::OnCancel();
}
