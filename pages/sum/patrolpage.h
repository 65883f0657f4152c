#pragma once
// What the patrol pages share: a patrol asks meters one request at a time,
// with a delay between a reply and the next request, round after round until
// the operator stops it, and writes every reply as a row of the page's grid:
// its values, then in the last column the time of a good reply or what went
// wrong. The grid is saved as a workbook, viewed, printed and saved as the
// page's template. Every row written, during a patrol as after Stop, leaves
// the page's data marked unsaved until a save really succeeds; the main
// window asks before they are lost while any page holds such rows.
//
// A page says which address comes next, where a reply's row goes and what
// else a good reply feeds (the trend chart).

#include "link/sumframe.h"
#include "pages/common/meterpage.h"
#include "print/tspread.h"

#include <QString>

#include <optional>
#include <vector>

// A float of the reply shown in a grid column.
struct PatrolValue {
  int col;
  int floatIndex;  // float i is reply bytes 3+4i .. 6+4i
  const char* format;
};

// What the meters of a family answer to a patrol: the request and the
// columns its reply fills.
struct PatrolForm {
  SumCommand command;
  std::vector<PatrolValue> values;
};

// A family answers in its short form for one model type, else in its full form.
struct PatrolFamily {
  int shortType;
  PatrolForm shortForm;
  PatrolForm form;
  const PatrolForm& FormFor(int modelType) const { return modelType == shortType ? shortForm : form; }
};

namespace patrol {
// The three-phase meters (request 0x34); the 6501 (type 1) answers in 52 bytes.
const PatrolFamily& ThreePhase();
// The same meters as the single-address page shows them.
const PatrolFamily& ThreePhaseOneAddress();
// The single-phase meters (request 0x10); the 6305_06B (type 2) answers without power factor.
const PatrolFamily& SinglePhase();
}  // namespace patrol

class CPatrolPage : public CMeterPage {
  Q_OBJECT
 public:
  static constexpr int IDC_CONTINUE = 1004;
  static constexpr int IDC_DELAY = 1013;
  static constexpr int IDC_DELAY_SPIN = 1014;
  static constexpr int IDC_GRID = 1025;
  static constexpr int ID_SAVE_DATA = 1003;
  static constexpr int ID_VIEW_DATA = 5;
  static constexpr int ID_PRINT = 6;
  static constexpr int ID_SAVE_TEMPLATE = 15;
  // Every patrol waits this long for a reply.
  static constexpr int kReplyWaitMs = 2000;
  // A patrol ends when its grid has taken this many rows.
  static constexpr int kMaxRows = 1'000'000;

  ~CPatrolPage() override;

  unsigned m_nDelay = 1000;  // ms between a reply and the next request
  int m_nRow = 1;            // the grid row the next reply fills
  QString m_strAddrCaption;
  TSpread m_grid;

  bool IsPatrolling() const { return m_bRunning; }

  void OnDeltaposSpin(plat::dlg::Notification& n);
  void OnSaveData();
  void OnPrint();
  void OnViewData();
  void OnSaveTemplate();

 protected:
  // templateFile: the page's grid template in the program folder.
  CPatrolPage(const PatrolFamily& family, const char* templateFile);

  bool OnInitDialog() override;
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  void OnOK() override;
  void OnCancel() override {}

  // One request per address.
  int NextStep(int) const override { return kNoStep; }
  StepInfo Step(int step) const override;
  bool SendFrame(int step, int addr) override;
  void Decode(int step) override;
  void ReportRejected(int step) override;
  void ReportTimedOut(int step, const Silence& silence) override;
  void OnSequenceEnd(const Outcome& outcome) override;
  void OnOtherTimer(int id) override;

  // --- what the page decides
  // Makes the grid ready for a patrol that starts now; the address of its
  // first request, or none when the page refused the start (and has told
  // the operator why).
  virtual std::optional<int> PrepareStart() = 0;
  // Moves m_nCurAddr (and m_nRow at a new round) on after a delay.
  virtual void NextAddress() = 0;
  // Makes the sheet of m_nCurAddr the one cells go to and the one shown.
  virtual void ShowSheetOfAddress() {}
  // The text of the last column of a good reply.
  virtual QString TimeText() const = 0;
  // After a reply's row (good or failed) was written.
  virtual void AfterRow() = 0;
  // A good reply was written: what else it feeds.
  virtual void OnGoodReply() {}
  // Whether m_nRow lies beyond what the grid takes.
  virtual bool RowsFull() const;
  // Just before the patrol starts, and once it has ended: after Stop, when
  // the exchange then in flight has been written.
  virtual void OnPatrolStarts() {}
  virtual void OnPatrolStopped() {}
  // The port would not open again before a request (once per loss; the
  // patrol tries again at each delay), and it opened again after that.
  virtual void OnPortLost() {}
  virtual void OnPortBack() {}
  // Around a save or a print of the grid: the page may add to the sheet
  // what is not data (a picture) and take it away again.
  virtual void BeforeOutput() {}
  virtual void AfterOutput() {}
  // The buttons that write the grid to a file or the printer.
  virtual void EnableOutput(bool enable);
  // The workbook's default extension and filter for Save.
  virtual const char* SaveFilter() const { return "SS7(*.ss7)|*.ss7||"; }

  const PatrolForm& Form() const;
  int LastColumn() const { return m_nLastCol; }
  void SetLastColumn(int col) { m_nLastCol = col; }
  QString TemplatePath() const;
  // Loads the grid template; one that cannot be read leaves a new empty workbook.
  void LoadTemplate();
  // A cell of the addressed sheet; a write the sheet refuses ends the patrol.
  void Put(int col, int row, const QString& text);
  // The value of float i of the reply in m_rxBuf.
  static float Reply(int floatIndex);

  // Ends the patrol: no further request; the one in flight still completes.
  void Stop();

 private:
  void Start();
  void GoIdle();
  // A row was written into the grid; a save that succeeded took them all.
  void MarkUnsaved(bool unsaved);
  void OnPatrolDelay();
  void StopFull();
  void WriteFailure(const QString& cell);

  CSumRules m_frames;
  const PatrolFamily& m_family;
  const char* m_templateFile;
  int m_nLastCol = 10;
  bool m_bRunning = false;
  // Stopped while a request waits for its reply: the page still counts as
  // communicating until that reply or its time-out is written.
  bool m_bStopping = false;
  bool m_bRowsFull = false;
  bool m_bPortLost = false;  // the port has not opened since a request went out
};
