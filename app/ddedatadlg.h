#pragma once
// The DDE window: publishes the latest record row of the meter pages as the
// items "p1" ... "p22" of service "tk", topic "para1", keeps every row in a
// grid of 60000-row sheets that can be exported to Excel, and runs the
// viewer program "ddeview" of the program folder while it lives.
//
// The main window makes it by runtime class from template 225 and shows it
// while "记录数据" is checked. Pages hand a row over by filling
// g_appState.m_strRecord and sending or posting timer IDT_RECORD_READY to
// g_commPort.m_hDdeWnd; g_appState.m_nDdeRow 0 or 1 makes it the header.

#include "platform/dde/dde.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/runtimeclass.h"
#include "print/tspread.h"

#include <QString>

#include <memory>

class QProcess;

class CDdeDataDlg : public plat::dlg::Dialog {
  MH_DECLARE_DYNCREATE(CDdeDataDlg)

 public:
  enum { IDD = 225 };
  static constexpr int kIdGrid = 1025;
  static constexpr int kIdSaveExcel = 4;
  static constexpr int kIdClearData = 1161;
  static constexpr int kIdAutoUpdate = 1004;
  static constexpr int kIdContinue = 1005;
  static constexpr int kColumns = 21;
  static constexpr int kItems = 22;
  static constexpr int kSheetRows = 60000;
  // m_nDdeRow from here on marks "clear data": the overflow starts no sheet.
  static constexpr int kClearMarker = 60005;

  explicit CDdeDataDlg(QWidget* parent = nullptr);
  ~CDdeDataDlg() override;

  // Ends the DDE service and the viewer, then hides the window.
  bool DestroyWindow() override;

  static plat::dde::HData DdeCallback(unsigned type, unsigned format, plat::dde::Hsz hsz1, plat::dde::Hsz hsz2);

  bool m_bAutoUpdate = false;
  bool m_bToggle = false;  // item "p22": flips with every data row
  QString m_strCaptions[kColumns];
  std::unique_ptr<QProcess> m_hViewer;

 protected:
  bool OnInitDialog() override;
  // Enter and Escape leave the window open.
  void OnOK() override {}
  void OnCancel() override {}
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  const plat::dlg::MessageMap& GetMessageMap() const override;
  void OnTimer(int id) override;
  void resizeEvent(QResizeEvent* e) override;
  // The window has no Close command.
  void closeEvent(QCloseEvent* e) override;

  void OnSize(int cx, int cy);
  void OnSaveExcel();
  void OnClearData();
  void OnOptionClicked();
  void OnDestroy();

 private:
  bool StartService();
  void SetUpSheet();
  void HeaderPhase();
  void DataPhase();
  void Overflow();
  void SetCaptionColumn(int col, const QString& caption);
  void StartViewer();

  // This window runs the service in g_ddeInst; OnDestroy ends only that.
  bool m_bServing = false;
};

// The window's file-scope state, living for the whole run.
extern TSpread g_ddeGrid;
extern QString g_ddeItem[CDdeDataDlg::kItems];
extern plat::dde::Hsz g_hszItem[CDdeDataDlg::kItems];
extern plat::dde::Instance g_ddeInst;
extern plat::dde::Hsz g_hszService;
extern plat::dde::Hsz g_hszTopic;

// Registers the DDE window by its runtime class name, under which the main
// window creates it. Safe to call more than once.
void RegisterDdeWindow();
