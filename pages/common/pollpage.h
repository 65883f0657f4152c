#pragma once
// The poll page: Call reads one address, or cycles over a range of addresses
// with a delay between them until Stop; each good address becomes a record
// row for the record file and the DDE window; Save and Print fill the hidden
// report sheet from the template "99.mod".
//
// A page class states what is its own as data (labels, items, columns) and
// small overrides (steps, decoding, report cells).

#include "pages/common/meterpage.h"
#include "pages/common/recordfile.h"
#include "print/tspread.h"

#include <QString>

#include <memory>
#include <vector>

class CPollPage : public CMeterPage {
  Q_OBJECT
 public:
  static constexpr int IDC_CYCLE = 1004;
  static constexpr int IDC_DELAY = 1013;
  static constexpr int IDC_DELAY_SPIN = 1014;
  static constexpr int IDC_DELAY_CAPTION = 1016;
  static constexpr int IDC_START = 1038;
  static constexpr int IDC_START_SPIN = 1039;
  static constexpr int IDC_START_CAPTION = 1027;
  static constexpr int ID_SAVE = 4;
  static constexpr int ID_PRINT = 1209;

  struct Column {
    const char* chinese;
    const char* english;
  };
  // What differs between poll pages as data.
  struct Layout {
    std::vector<int> values;    // value labels in order
    std::vector<int> captions;  // caption labels; their texts replace the captions of columns 2, 3, ...
    std::vector<int> items;     // check boxes of the optional items in sending order
    std::vector<Column> columns;
    int titleSize = 28;
    int startCaption = IDC_START_CAPTION;
    const char* saveFilter = "tb7(*.tb7)|*.tb7||";
  };

  explicit CPollPage(const Layout& layout);
  ~CPollPage() override;

  int m_nStartAddr = 0;
  bool m_bCycle = false;
  int m_nDelay = 1000;
  QString m_strAddrCaption;
  std::vector<std::unique_ptr<CBannerLabel>> m_lblValues;
  std::vector<std::unique_ptr<CBannerLabel>> m_lblCaptions;
  std::vector<QString> m_strRow;  // [0] time, [1] address, then the values
  CRecordFile m_fileRecord;
  TSpread m_report;

  void OnCycleCheck();
  void OnDeltaposSpin(plat::dlg::Notification& n);
  void OnSaveData();
  void OnPrint();
  // Fills m_report from "99.mod": the title, the page's cells, print all.
  virtual void FillReport();

  bool IsCycling() const { return m_run == Run::kCycle; }

 protected:
  static constexpr int kBasicStep = -1;

  bool OnInitDialog() override;
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  const plat::dlg::MessageMap& GetMessageMap() const override;
  void OnOK() override;

  // The basic request first, then every ticked item in order.
  int NextStep(int after) const override;
  void ReportRejected(int step) override;
  void ReportTimedOut(int step, bool someBytes) override;
  void AfterTimeOut() override;
  void OnSequenceEnd(const Outcome& outcome) override;
  void OnOtherTimer(int id) override;

  // The page's own cells of the report.
  virtual void FillReportCells() = 0;
  // The text a label shows, stored in its column when there is one (>= 0).
  void Show(int label, int column, const QString& text);
  QString LabelText(int id) const { return GetDlgItemText(id); }
  int ItemIndex(int checkId) const;
  bool IsItemTicked(int index) const;

  const Layout& m_layout;

 private:
  enum class Run { kIdle, kSingle, kCycle, kStopping };

  void Stop();
  void GoIdle();
  void StartSequence();
  void OnCycleDelay();
  void PutCaptions();
  // Moves the captions into the shared record and builds the header line.
  QString TakeHeader();
  void OpenRecordFile();
  void WriteRecordRow();
  void HandToDde(bool send);

  Run m_run = Run::kIdle;
};
