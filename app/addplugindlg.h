#pragma once
// The add-plug-in dialog: picks a meter descriptor or a program (as
// g_appState.m_bPickProgram says) and copies it into its category folder
// under "plugins", never over a file that is there already.

#include "platform/dialog/dialog.h"

class CAddPluginDlg : public plat::dlg::Dialog {
 public:
  static constexpr int IDD = 228;
  static constexpr int IDC_CATEGORY = 1162;
  static constexpr int IDC_BROWSE = 1163;
  static constexpr int IDC_FILE = 1164;
  static constexpr char kProgramCategory[] = "generic";

  explicit CAddPluginDlg(QWidget* parent = nullptr);

  QString m_strFile;
  QString m_strCategory;
  QString m_strTarget;  // the copy's full path once OK went through

 protected:
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  const plat::dlg::MessageMap& GetMessageMap() const override;
  void OnOK() override;
  void OnBrowse();

 private:
  // The copy's path, or empty when the file cannot be added.
  QString Copy();
};
