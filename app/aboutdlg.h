#pragma once
// The About box: product line, notice and the software title.

#include "platform/dialog/dialog.h"

class CAboutDlg : public plat::dlg::Dialog {
 public:
  static constexpr int IDD = 100;
  static constexpr int IDC_TITLE = 1016;

  CAboutDlg();

 protected:
  bool OnInitDialog() override;
};
