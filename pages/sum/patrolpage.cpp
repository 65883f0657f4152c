#include "pages/sum/patrolpage.h"

#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "pages/common/pagetexts.h"
#include "pages/sum/sumformat.h"
#include "pages/sum/sumtexts.h"
#include "platform/window/msgbox.h"
#include "print/filechoice.h"
#include "print/printwaitdlg.h"
#include "print/viewdatadlg.h"

#include <algorithm>
#include <climits>
#include <set>

namespace patrol {

const PatrolFamily& ThreePhase() {
  // Columns 1-3 the phase voltages, 4-6 the phase currents, then the total
  // power, its power factor and the frequency where the reply has them.
  static const PatrolFamily family{
      1,
      {sumcmd::kThreePhaseShort,
       {{1, 0, "%10.2f"},
        {2, 3, "%10.2f"},
        {3, 6, "%10.2f"},
        {4, 1, "%10.3f"},
        {5, 4, "%10.3f"},
        {6, 7, "%10.3f"},
        {7, 11, "%10.2f"}}},
      {sumcmd::kThreePhase,
       {{1, 0, "%10.1f"},
        {2, 4, "%10.1f"},
        {3, 8, "%10.1f"},
        {4, 1, "%10.3f"},
        {5, 5, "%10.3f"},
        {6, 9, "%10.3f"},
        {7, 14, "%10.2f"},
        {8, 15, "%10.2f"},
        {9, 16, "%10.2f"}}},
  };
  return family;
}

const PatrolFamily& ThreePhaseOneAddress() {
  // As ThreePhase, but the full reply's columns 2 and 5 take each other's
  // decimals: Ub three, Ib one, as the single-address page shows them.
  static const PatrolFamily family{
      1,
      ThreePhase().shortForm,
      {sumcmd::kThreePhase,
       {{1, 0, "%10.1f"},
        {2, 4, "%10.3f"},
        {3, 8, "%10.1f"},
        {4, 1, "%10.3f"},
        {5, 5, "%10.1f"},
        {6, 9, "%10.3f"},
        {7, 14, "%10.2f"},
        {8, 15, "%10.2f"},
        {9, 16, "%10.2f"}}},
  };
  return family;
}

const PatrolFamily& SinglePhase() {
  // U, I, P, power factor and frequency; the short reply has no power factor,
  // and its column stays empty.
  static const PatrolFamily family{
      2,
      {sumcmd::kBasicNoPf, {{1, 0, "%10.2f"}, {2, 1, "%10.3f"}, {3, 2, "%10.2f"}, {5, 3, "%10.2f"}}},
      {sumcmd::kBasic, {{1, 0, "%10.2f"}, {2, 1, "%10.3f"}, {3, 2, "%10.2f"}, {4, 4, "%10.2f"}, {5, 3, "%10.2f"}}},
  };
  return family;
}

}  // namespace patrol

namespace {

// A patrol whose port cannot be opened tries again at its delay, but never
// more often than this.
constexpr int kReopenRetryMinMs = 100;

const std::vector<int>& NoItems() {
  static const std::vector<int> none;
  return none;
}

int DelayMs(unsigned delay) { return static_cast<int>(std::min<unsigned>(delay, INT_MAX)); }

// The patrol pages whose grid holds rows no save has taken. A model has two
// such pages, and a save of one must not hide the other's readings.
std::set<const CPatrolPage*>& PagesWithUnsavedRows() {
  static std::set<const CPatrolPage*> pages;
  return pages;
}

}  // namespace

CPatrolPage::CPatrolPage(const PatrolFamily& family, const char* templateFile)
    : CMeterPage(m_frames, NoItems()), m_family(family), m_templateFile(templateFile) {
  m_nStep = 0;
}

CPatrolPage::~CPatrolPage() { PagesWithUnsavedRows().erase(this); }

void CPatrolPage::MarkUnsaved(bool unsaved) {
  std::set<const CPatrolPage*>& pages = PagesWithUnsavedRows();
  if (unsaved)
    pages.insert(this);
  else
    pages.erase(this);
  g_appState.m_bUnsaved = pages.empty() ? 0 : -1;
}

void CPatrolPage::EnableOutput(bool enable) {
  for (int id : {ID_SAVE_DATA, ID_PRINT, ID_SAVE_TEMPLATE}) EnableDlgItem(id, enable);
}

const PatrolForm& CPatrolPage::Form() const { return m_family.FormFor(g_appState.m_nModelType); }

QString CPatrolPage::TemplatePath() const { return g_appState.m_szAppDir + u'/' + QString::fromLatin1(m_templateFile); }

void CPatrolPage::LoadTemplate() {
  if (m_grid.SheetLoadFile(TemplatePath())) return;
  // Without its template the grid still starts afresh, so that no old rows
  // stay among the new ones.
  m_grid.Book().Clear();
}

float CPatrolPage::Reply(int floatIndex) { return g_appState.GetFloat(floatIndex); }

void CPatrolPage::DoDataExchange(plat::dlg::DataExchange& dx) {
  if (!dx.saving && !m_grid.Grid()) m_grid.Attach(GetDlgItem(IDC_GRID));
  CMeterPage::DoDataExchange(dx);
  plat::dlg::DdxText(dx, IDC_ADDR_CAPTION, m_strAddrCaption);
  plat::dlg::DdxText(dx, IDC_DELAY, m_nDelay);
}

bool CPatrolPage::OnInitDialog() {
  if (plat::dlg::SpinButton* spin = Spin(IDC_DELAY_SPIN)) spin->SetRange(1, 65000);
  CMeterPage::OnInitDialog();
  SetLinkState(LED_BUSY);
  StyleTitle(22);
  StyleAddressEdit(-15, 400);
  return true;
}

void CPatrolPage::OnDeltaposSpin(plat::dlg::Notification& n) { n.result = UpdateData(true) ? 0 : 1; }

// --- start and stop

void CPatrolPage::OnOK() {
  g_commPort.m_strError.clear();
  if (m_bRunning) {
    Stop();
    return;
  }
  if (m_bStopping) return;
  Start();
}

void CPatrolPage::Start() {
  if (!UpdateData(true)) return;
  g_appState.m_nAddress = m_nAddr;
  SetLinkState(LED_BUSY);
  const std::optional<int> first = PrepareStart();
  if (!first) return;
  m_nCurAddr = *first;
  if (RowsFull()) {
    plat::win::MessageBox(this, Text(sumtext::kRowsFull));
    return;
  }
  if (!ReopenPort()) {
    g_commPort.m_bOpened = false;
    EnableDlgItem(plat::dlg::kIdOk, true);
    plat::win::MessageBox(this, Text(pagetext::kPortError));
    return;
  }
  ShowSheetOfAddress();
  SetDlgItemText(plat::dlg::kIdOk, Text(sumtext::kPatrolStop));
  m_bRunning = true;
  m_bRowsFull = false;
  m_bPortLost = false;
  g_appState.m_bCommunicating = true;
  OnPatrolStarts();
  SendStep(0);
}

void CPatrolPage::Stop() {
  KillTimer(IDT_CYCLE_DELAY);
  SetDlgItemText(plat::dlg::kIdOk, Text(sumtext::kPatrol));
  m_bRunning = false;
  // Whatever the patrol gathered is at risk until it is saved.
  MarkUnsaved(true);
  if (IsRequestInFlight()) {
    // The reply on its way (or its time-out) is still written into the row
    // of its round. Until then the page keeps communicating: nothing may
    // make the grid anew or take it away (the range, another model or
    // language), and a save or print waits for that row.
    m_bStopping = true;
    EnableDlgItem(plat::dlg::kIdOk, false);
    EnableOutput(false);
    return;
  }
  GoIdle();
}

void CPatrolPage::StopFull() {
  if (!m_bRunning) return;
  Stop();
  plat::win::MessageBox(this, Text(sumtext::kRowsFull));
}

void CPatrolPage::GoIdle() {
  m_bStopping = false;
  KillTimer(IDT_CYCLE_DELAY);
  KillTimer(IDT_REPLY_TIMEOUT);
  if (OwnsPort()) g_commPort.m_nExpectLen = 0;
  ClosePort();
  g_appState.m_bCommunicating = false;
  OnPatrolStopped();
  EnableOutput(true);
  EnableDlgItem(plat::dlg::kIdOk, true);
}

void CPatrolPage::OnOtherTimer(int id) {
  if (id == IDT_CYCLE_DELAY) OnPatrolDelay();
}

void CPatrolPage::OnPatrolDelay() {
  KillTimer(IDT_CYCLE_DELAY);
  if (!m_bRunning) {
    GoIdle();
    return;
  }
  g_commPort.m_strError.clear();
  SetLinkState(LED_BUSY);
  if (!ReopenPort()) {
    // The line may come back (a cable, an adapter): try again at the next
    // delay and go on by itself when it does; Stop ends the patrol as ever.
    SetLinkState(LED_ERROR);
    Report(Text(pagetext::kPortError));
    if (!m_bPortLost) {
      m_bPortLost = true;
      // A page that tells the operator in a box does so before the next try,
      // so that no try runs under the box.
      OnPortLost();
      if (!m_bRunning) {
        GoIdle();
        return;
      }
    }
    SetTimer(IDT_CYCLE_DELAY, std::max(DelayMs(m_nDelay), kReopenRetryMinMs));
    return;
  }
  if (m_bPortLost) {
    m_bPortLost = false;
    OnPortBack();
  }
  NextAddress();
  if (RowsFull()) {
    StopFull();
    return;
  }
  ShowSheetOfAddress();
  SendStep(0);
}

bool CPatrolPage::RowsFull() const { return m_nRow > kMaxRows; }

// --- one exchange

CMeterPage::StepInfo CPatrolPage::Step(int) const { return {QString(), Form().command.replyLen, kReplyWaitMs}; }

bool CPatrolPage::SendFrame(int, int addr) { return m_frames.Request(addr, Form().command); }

void CPatrolPage::Put(int col, int row, const QString& text) {
  // Rows are checked before each request, so only a grid the operator's
  // template made smaller gets here: the patrol ends rather than lose rows.
  if (!m_grid.SheetSetData(col, row, text)) m_bRowsFull = true;
}

void CPatrolPage::Decode(int) {
  for (const PatrolValue& v : Form().values) Put(v.col, m_nRow, sumformat::Number(v.format, Reply(v.floatIndex)));
  Put(m_nLastCol, m_nRow, TimeText());
  (void)m_grid.SheetSetActiveCell(1, m_nRow);
  OnGoodReply();
  MarkUnsaved(true);
  AfterRow();
}

void CPatrolPage::WriteFailure(const QString& cell) {
  Put(m_nLastCol, m_nRow, cell);
  MarkUnsaved(true);
  AfterRow();
}

void CPatrolPage::ReportRejected(int) {
  // The status names no item: the failure mark alone.
  g_commPort.m_strError = QStringLiteral(":");
  WriteFailure(Text(sumtext::kCellRejected, {QString::number(m_nCurAddr)}));
}

void CPatrolPage::ReportTimedOut(int, const Silence& silence) {
  const QString addr = QString::number(m_nCurAddr);
  const bool some = silence.queued > 0;
  (void)m_grid.SheetSetActiveCell(1, m_nRow);
  WriteFailure(Text(some ? sumtext::kCellWrongReply : sumtext::kCellTimeout, {addr}));
  Report(Text(some ? sumtext::kPatrolWrongReply : sumtext::kPatrolTimeout, {addr}));
}

void CPatrolPage::OnSequenceEnd(const Outcome& outcome) {
  const QString addr = QString::number(m_nCurAddr);
  if (outcome.portLost) {
    SetLinkState(LED_ERROR);
    Report(Text(pagetext::kPortError));
  } else if (!outcome.timedOut) {
    if (outcome.rejected == 0) {
      Report(Text(pagetext::kCallSuccess, {addr}));
      SetLinkState(LED_OK);
    } else {
      Report(Text(pagetext::kCallFailedItems, {addr, g_commPort.m_strError}));
      SetLinkState(LED_ERROR);
    }
  }
  ClosePort();
  if (m_bRunning && m_bRowsFull) {
    StopFull();
    return;
  }
  if (m_bRunning) {
    SetTimer(IDT_CYCLE_DELAY, DelayMs(m_nDelay));
    return;
  }
  GoIdle();
}

// --- the grid's files

void CPatrolPage::OnSaveData() {
  FileDialogCall call;
  call.open = false;
  call.defaultExt = QStringLiteral("ss7");
  call.filter = QString::fromUtf8(SaveFilter());
  call.overwritePrompt = true;
  if (m_grid.Grid()) m_grid.Grid()->EndEdit();
  const std::optional<QString> path = ChooseFile(call, this);
  // A cancelled save keeps the data marked unsaved: the exit question still guards them.
  if (!path) return;
  BeforeOutput();
  const bool saved = m_grid.SheetSaveFile(*path);
  AfterOutput();
  if (saved) MarkUnsaved(false);
  plat::win::MessageBox(this, Text(saved ? pagetext::kSaveDone : pagetext::kSaveFailed));
}

void CPatrolPage::OnPrint() {
  if (m_grid.Grid()) m_grid.Grid()->EndEdit();
  BeforeOutput();
  const bool saved = m_grid.SheetSaveFile(QString::fromLatin1(CPrintWaitDlg::kPrintFile));
  AfterOutput();
  if (!saved) {
    CPrintWaitDlg::ReportNotReady(this);
    return;
  }
  g_appState.m_nPrintSheet = m_grid.SheetGetActiveSheet();
  CPrintWaitDlg wait;
  wait.DoModal();
}

void CPatrolPage::OnViewData() { ShowViewDataDialog(); }

void CPatrolPage::OnSaveTemplate() {
  if (plat::win::MessageBox(this, Text(sumtext::kSaveTemplateAsk), QString(), plat::win::kBoxOkCancel) !=
      plat::win::kIdOk)
    return;
  const bool saved = m_grid.SheetSaveFile(TemplatePath());
  plat::win::MessageBox(this, Text(saved ? sumtext::kSaveTemplateDone : sumtext::kSaveTemplateFailed));
}
