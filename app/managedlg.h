#pragma once
// The management dialog: the software title to save and the management
// password. A right password turns management mode on (the pending title is
// set); the frame then shows every model with check boxes.

#include "platform/dialog/dialog.h"

class CManageDlg : public plat::dlg::Dialog {
 public:
  static constexpr int IDD = 234;
  static constexpr int IDC_TITLE = 1165;
  static constexpr int IDC_PASSWORD = 1166;

  explicit CManageDlg(QWidget* parent = nullptr);

  QString m_strTitle;
  QString m_strPassword;

 protected:
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
};
