#pragma once
// The data viewer: opens a saved patrol workbook (".ss7"), a saved poll
// workbook (".tb7") or a record file (".txt") into a grid and prints it
// through the print path.

#include "platform/dialog/runtimeclass.h"
#include "platform/dialog/dialog.h"
#include "print/tspread.h"

class CViewDataDlg : public plat::dlg::Dialog {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(CViewDataDlg)

 public:
  enum { IDD = 204 };
  static constexpr int kIdGrid = 1025;
  static constexpr int kIdOpen = 15;
  static constexpr int kIdPrint = 6;

  explicit CViewDataDlg(QWidget* parent = nullptr);
  ~CViewDataDlg() override;

  TSpread& Spread() { return m_spread; }

 protected:
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  bool OnInitDialog() override;
  const plat::dlg::MessageMap& GetMessageMap() const override;

 private:
  void OnOpen();
  void OnPrint();

  TSpread m_spread;
};

// The main window's "查看数据" command and the patrol pages' view button.
void ShowViewDataDialog(QWidget* parent = nullptr);
