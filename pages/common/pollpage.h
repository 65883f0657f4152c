#pragma once
// The poll page: Call reads one address, or cycles over a range of addresses
// with a delay between them until Stop; each good address becomes a record
// row for the record file and the DDE window; Save and Print fill the hidden
// report sheet from the template "99.mod".
//
// A page class states what is its own as data (labels, items, columns) and
// small overrides (steps, decoding, report cells).

#include "link/langtext.h"
#include "pages/common/meterpage.h"
#include "pages/common/pagetexts.h"
#include "pages/common/recordfile.h"
#include "print/tspread.h"

#include <QString>

#include <climits>
#include <memory>
#include <optional>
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

  // A cell of the report sheet: the text of a control (a value or caption
  // label, or an item's check box) after the fixed text, or the fixed text
  // alone when control is 0; or the picture of the chart `control` when
  // `picture` names a picture style.
  struct ReportCell {
    int col;
    int row;
    int control = 0;
    LangPair fixed{"", ""};
    const char* prefix = "";  // put in front of the control's text
    int whenTicked = 0;       // the cell is written only while this check box is ticked
    int cols = 1;             // the cell joined over this many columns and rows
    int rows = 1;
    int picture = 0;  // plat::sheet::kPictureStretch or kPictureKeepAspect
  };

  // What differs between poll pages as data.
  struct Layout {
    std::vector<int> values;    // value labels in order
    std::vector<int> captions;  // caption labels; their texts replace the captions of columns 2, 3, ...
    std::vector<int> items;     // check boxes of the items in sending order
    std::vector<LangPair> columns;
    std::vector<ReportCell> report;  // the page's cells below the title
    int titleSize = 28;
    int startCaption = IDC_START_CAPTION;
    const char* saveFilter = "tb7(*.tb7)|*.tb7||";
    // A sequence begins with the page's basic request (kBasicStep) before the
    // ticked items; without it, the first ticked item goes first.
    bool basicStep = true;
    // The header is posted to the DDE window, not handed over at once.
    bool postHeader = false;
    // The items the template names start ticked; without it none do.
    bool tickNamedItems = true;
    // A cycle hands the header over only while the DDE window's rows have
    // not begun (or into a record file it has just opened); else at every
    // cycle start.
    bool headerOnlyAtFirstRow = false;
    // Controls whose texts replace the captions of columns 2, 3, ... instead
    // of the caption labels' (pages that caption their items with check boxes).
    std::vector<int> columnCaptions = {};
    // Rows go to the DDE window and a cycle's rows into the record file;
    // a page without records hands nothing over and leaves the record box
    // to the other pages.
    bool records = true;
    // A cycle runs from the start address up to the address and over again;
    // without a range every pass polls the address of the edit.
    bool addressRange = true;
    // After a sequence whose replies were rejected, the pane sums up the
    // items; without, the last rejection's own text stays.
    bool failureSummary = true;
    // Buttons other than Call that start a sequence of their own (a read of
    // waveforms, a control command). One sequence runs at a time: while it
    // does, all of them are greyed; they are usable while the cycle box is
    // clear, since the cycle belongs to Call.
    std::vector<int> sequenceButtons{};
    int addrSpin = IDC_ADDR_SPIN;
    int delaySpin = IDC_DELAY_SPIN;
    int delayMin = 0;  // the delay the edit accepts, in ms
    int delayMax = INT_MAX;
    int delaySpinMax = 3000;
    int titleCol = 4;      // the report's title cell in row 1
    int valueSize = 18;    // font size of the value labels
    int captionSize = 18;  // of the caption labels; 0 keeps the template's font
    // The start address's spin, shown with the start address while cycling;
    // 0: the page has no start address.
    int startSpin = IDC_START_SPIN;
    // The Call button's text while a cycle runs, and again after Stop.
    LangPair stopText = pagetext::kStop;
    LangPair callText = pagetext::kCall;
  };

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
  // Prints the report sheet; a page that prints otherwise overrides it.
  virtual void OnPrint();
  // Fills m_report from "99.mod": the title, the page's cells, print all.
  // False when the template could not be read.
  [[nodiscard]] virtual bool FillReport();

  bool IsCycling() const { return m_run == Run::kCycle; }
  // True from any start of a sequence until the page is idle again.
  bool IsBusy() const { return m_run != Run::kIdle; }

  std::vector<int> AllSteps() const override;

 protected:
  static constexpr int kBasicStep = -1;

  CPollPage(const Layout& layout, CFrameRules& rules);

  // One sequence from `first` on, as a button of the layout's
  // sequenceButtons asks for it; nothing while another runs.
  void CallSequence(int first);
  // True while a pass of a cycle started by the cycle delay runs (not the
  // pass the Call button started).
  bool IsCyclePass() const { return m_bCyclePass; }

  bool OnInitDialog() override;
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  const plat::dlg::MessageMap& GetMessageMap() const override;
  void OnOK() override;

  // The basic request first (when the page has one), then every ticked item in order.
  int NextStep(int after) const override;
  void ReportRejected(int step) override;
  void ReportTimedOut(int step, const Silence& silence) override;
  void AfterTimeOut() override;
  void PrepareOfflineReply() override;
  void OnSequenceEnd(const Outcome& outcome) override;
  void OnOtherTimer(int id) override;

  // Whether Call may start a run at all. A page that has nothing it could
  // read keeps Call greyed, whatever else the operator does on it.
  virtual bool CallAllowed() const { return true; }
  // The first step of an address's sequence: where the run began (the
  // basic request, or a sequence button's step), else the first ticked item.
  virtual int FirstStep() const;
  // Whether a good address gives a record row; a page without records gives none.
  virtual bool RowAtSequenceEnd() const { return m_layout.records; }
  // A cycle's first address, and the address after its last.
  virtual int CycleFirstAddress() const { return m_nStartAddr; }
  virtual int CycleWrapAddress() const { return m_nStartAddr; }
  // Whether a cycle keeps the port open from one address to the next
  // instead of closing it at each address's end and opening it anew.
  virtual bool KeepsPortOverCycle() const { return false; }

  // The page's own cells of the report; by default those of its layout.
  [[nodiscard]] virtual bool FillReportCells() { return WriteReportCells(m_layout.report); }
  // False when the sheet refused a text; a chart that gives no picture, or
  // whose picture the sheet cannot hold, only leaves its cell out.
  [[nodiscard]] bool WriteReportCells(const std::vector<ReportCell>& cells);
  // The text a label shows, stored in its column when there is one (>= 0).
  void Show(int label, int column, const QString& text);
  QString LabelText(int id) const { return GetDlgItemText(id); }

  // One record line, the header or a data row, goes out: into the shared
  // record for the DDE window, handed to it, and into the record file when
  // this cycle records. m_strRow is emptied. False when the record file
  // should have taken the line and did not (the operator has been told).
  enum class Line { kHeader, kRow };
  [[nodiscard]] bool PublishRecord(Line line);

  const Layout& m_layout;

 private:
  enum class Run { kIdle, kSingle, kCycle, kStopping };

  void Start(int first, bool mayCycle);
  void Stop();
  void GoIdle();
  // Call and the other sequence buttons, as the page's state allows them.
  void EnableSequenceButtons(bool idle);
  void StartSequence();
  void PutChartPicture(const ReportCell& c);
  void OnCycleDelay();
  // The cycle's next address: the port reopened and its first request sent.
  void NextCycleAddress();
  // What the operator sees at the end of an address: the LED, the summary
  // or the port's failure, and the record row. failedItems: the names of
  // the rejected items as the address left them.
  void ShowSequenceEnd(const Outcome& outcome, const QString& failedItems);
  // Shows the end of the address that waits for it, if one does.
  void ShowAddressEnd();
  void PutCaptions();
  void OpenRecordFile();
  // The row of a good address: time and address, then published.
  void WriteRecordRow(const QString& summary);

  // An address of a cycle without delay whose end is shown while the next
  // address's first request is on the line: until then, what it left.
  struct AddressEnd {
    int addr;
    Outcome outcome;
    QString failedItems;
    std::vector<QString> row;
  };

  Run m_run = Run::kIdle;
  std::optional<AddressEnd> m_addressEnd;
  bool m_bRowAtOnce = false;     // the DDE window takes a row when it is published
  int m_firstStep = kBasicStep;  // where the sequences of this run begin
  bool m_bCyclePass = false;
};
