#pragma once
// The print path every spreadsheet printout takes: the caller saves its sheet
// as the workbook "tk" and runs this dialog, which shows "处理数据，请等待......",
// loads "tk" into its own hidden grid, prepares the print options and opens
// the preview.
//
//   if (m_report.SheetSaveFile(CPrintWaitDlg::kPrintFile)) CPrintWaitDlg().DoModal();
//
// or, with the save checked and reported, CPrintWaitDlg::PrintSheet(m_report).

#include "platform/dialog/dialog.h"
#include "print/tspread.h"

class CPrintWaitDlg : public plat::dlg::Dialog {
  Q_OBJECT
 public:
  enum { IDD = 203 };
  // The workbook handed from the caller to the wait dialog, in the current folder.
  static constexpr char kPrintFile[] = "tk";
  static constexpr int kIdPrintPreview = 1031;
  static constexpr int kIdGrid = 1025;

  explicit CPrintWaitDlg(QWidget* parent = nullptr);
  ~CPrintWaitDlg() override;

  // Saves sheet as "tk" and runs the print path. A failed save is reported
  // ("打印数据准备失败！") and an older "tk" is never previewed; false then.
  static bool PrintSheet(TSpread& sheet, QWidget* parent = nullptr);
  // "打印数据准备失败！": what the operator is told when a printout cannot be prepared.
  static void ReportNotReady(QWidget* parent);

  // The grid "tk" is loaded into; the preview shows, prints and exports it.
  TSpread& Spread() { return m_spread; }

 protected:
  bool OnInitDialog() override;
  void OnTimer(int id) override;
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  const plat::dlg::MessageMap& GetMessageMap() const override;

 private:
  void OnPrintPreview();

  int m_nTimer = 0;
  TSpread m_spread;
};
