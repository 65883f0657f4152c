#include "pages/common/pollpage.h"

#include "link/appstate.h"
#include "pages/common/pagetexts.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/window/msgbox.h"
#include "platform/window/msgwindow.h"
#include "print/filechoice.h"
#include "print/printwaitdlg.h"

#include "controls/curvechart.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

namespace {

// A cycle whose port cannot be opened tries again at its delay, but never
// more often than this: a delay of 0 would otherwise spin on the failing open.
constexpr int kReopenRetryMinMs = 100;

}  // namespace

CPollPage::CPollPage(const Layout& layout, CFrameRules& rules) : CMeterPage(rules, layout.items), m_layout(layout) {
  m_strAddrCaption = Text(pagetext::kAddrCaption);
  m_idAddrSpin = layout.addrSpin;
  m_nDelay = std::clamp(m_nDelay, layout.delayMin, layout.delayMax);
}

CPollPage::~CPollPage() {
  // The program ends between two addresses of a cycle: the row of the one
  // before is written all the same. The windows it would be shown in may be
  // going already.
  if (m_addressEnd && !m_addressEnd->outcome.timedOut && m_addressEnd->outcome.rejected == 0 && m_layout.records) {
    m_strRow = std::move(m_addressEnd->row);
    if (m_strRow.size() < 2) m_strRow.resize(2);
    m_strRow[0] = LocalTime("%Y_%m_%d %H:%M:%S");
    m_strRow[1] = QString::number(m_addressEnd->addr);
    (void)PublishRecord(Line::kRow);
  }
}

const plat::dlg::MessageMap& CPollPage::GetMessageMap() const {
  using M = plat::dlg::Map<CPollPage>;
  static const plat::dlg::MessageMap map{
      M::DeltaPos(IDC_ADDR_SPIN, &CPollPage::OnDeltaposAddrSpin),
      M::Clicked(IDC_CYCLE, &CPollPage::OnCycleCheck),
      M::DeltaPos(IDC_DELAY_SPIN, &CPollPage::OnDeltaposSpin),
      M::DeltaPos(IDC_START_SPIN, &CPollPage::OnDeltaposSpin),
      M::Clicked(ID_SAVE, &CPollPage::OnSaveData),
      M::Clicked(ID_PRINT, &CPollPage::OnPrint),
  };
  return map;
}

void CPollPage::DoDataExchange(plat::dlg::DataExchange& dx) {
  CMeterPage::DoDataExchange(dx);
  if (GetDlgItem(IDC_START)) {
    plat::dlg::DdxText(dx, IDC_START, m_nStartAddr);
    plat::dlg::DdvMinMaxInt(dx, m_nStartAddr, 0, 255);
  }
  if (GetDlgItem(IDC_DELAY)) {
    plat::dlg::DdxText(dx, IDC_DELAY, m_nDelay);
    // A negative delay would arm a timer of weeks.
    plat::dlg::DdvMinMaxInt(dx, m_nDelay, std::max(0, m_layout.delayMin), m_layout.delayMax);
  }
  plat::dlg::DdxCheck(dx, IDC_CYCLE, m_bCycle);
  plat::dlg::DdxText(dx, IDC_ADDR_CAPTION, m_strAddrCaption);
}

bool CPollPage::OnInitDialog() {
  for (int id : m_layout.values) {
    m_lblValues.push_back(std::make_unique<CBannerLabel>());
    m_lblValues.back()->SubclassDlgItem(id, this);
  }
  for (int id : m_layout.captions) {
    m_lblCaptions.push_back(std::make_unique<CBannerLabel>());
    m_lblCaptions.back()->SubclassDlgItem(id, this);
  }
  if (plat::dlg::SpinButton* spin = Spin(m_layout.startSpin)) spin->SetRange(0, 255);
  if (plat::dlg::SpinButton* spin = Spin(m_layout.delaySpin))
    spin->SetRange(std::max(0, m_layout.delayMin), m_layout.delaySpinMax);
  CMeterPage::OnInitDialog();
  for (auto& label : m_lblValues) label->SetTextColor(0xFF0000).SetFontSize(m_layout.valueSize).SetFontBold(true);
  if (m_layout.captionSize > 0)
    for (auto& label : m_lblCaptions) label->SetFontSize(m_layout.captionSize);
  m_nStep = m_layout.basicStep ? kBasicStep : 0;
  // The template decides which items are polled by default: those it names.
  if (m_layout.tickNamedItems)
    for (int id : m_layout.items)
      if (!GetDlgItemText(id).isEmpty()) CheckDlgButton(id, 1);

  SetLinkState(LED_BUSY);
  m_lblTitle.setText(Text(pagetext::kPollTitle, {g_appState.m_strModelTitle}));
  SetDlgItemText(IDC_MODEL_GROUP, g_appState.m_strModelTitle);
  StyleTitle(m_layout.titleSize);
  StyleAddressEdit();
  return true;
}

void CPollPage::OnCycleCheck() {
  if (!UpdateData(true)) {
    // The click is undone with the exchange that refused it.
    CheckDlgButton(IDC_CYCLE, m_bCycle ? 1 : 0);
    return;
  }
  if (m_layout.addressRange) {
    m_strAddrCaption = Text(m_bCycle ? pagetext::kMaxAddrCaption : pagetext::kAddrCaption);
    // A page that cycles from its own first address has no start address.
    if (m_layout.startSpin != 0)
      for (int id : {m_layout.startSpin, m_layout.startCaption, IDC_START}) ShowDlgItem(id, m_bCycle);
  }
  for (int id : {m_layout.delaySpin, IDC_DELAY_CAPTION, IDC_DELAY}) ShowDlgItem(id, m_bCycle);
  if (m_run == Run::kIdle) EnableSequenceButtons(true);
  UpdateData(false);
}

void CPollPage::OnDeltaposSpin(plat::dlg::Notification& n) { n.result = UpdateData(true) ? 0 : 1; }

void CPollPage::Show(int label, int column, const QString& text) {
  SetDlgItemText(label, text);
  if (column >= 0 && column < static_cast<int>(m_strRow.size())) m_strRow[static_cast<std::size_t>(column)] = text;
}

// --- Call and Stop

void CPollPage::OnOK() {
  // The address that ended last is seen, and its row recorded, before
  // anything changes.
  ShowAddressEnd();
  // Stop always stops, whatever the address fields hold.
  if (m_run == Run::kCycle) {
    Stop();
    return;
  }
  if (!CallAllowed()) return;
  Start(m_layout.basicStep ? kBasicStep : kNoStep, true);
}

void CPollPage::CallSequence(int first) { Start(first, false); }

// first: the step each sequence of this run begins with; kNoStep for the
// first ticked item.
void CPollPage::Start(int first, bool mayCycle) {
  if (m_run != Run::kIdle) return;
  g_commPort.m_strError.clear();
  if (!UpdateData(true)) return;
  g_appState.m_nAddress = m_nAddr;
  const bool cycle = mayCycle && m_bCycle;
  if (cycle && m_layout.addressRange && m_nStartAddr > m_nAddr) {
    plat::win::MessageBox(this, Text(pagetext::kStartAboveLast));
    return;
  }

  SetLinkState(LED_BUSY);
  EnableDlgItem(IDC_CYCLE, false);
  if (!OpenPortForStart()) {
    g_commPort.m_bOpened = false;
    EnableSequenceButtons(true);
    EnableDlgItem(IDC_CYCLE, true);
    plat::win::MessageBox(this, Text(pagetext::kPortError));
    return;
  }

  m_firstStep = first;
  m_bCyclePass = false;
  if (FirstStep() == kNoStep) {
    // Nothing to ask: no run begins, so no Stop button, no record file and no
    // header. The page is ready for the next Call at once.
    ClosePort();
    EnableDlgItem(IDC_CYCLE, true);
    return;
  }
  if (m_layout.records) PutCaptions();
  if (cycle) {
    m_nCurAddr = m_layout.addressRange ? CycleFirstAddress() : m_nAddr;
    SetDlgItemText(plat::dlg::kIdOk, Text(m_layout.stopText));
    m_run = Run::kCycle;
    EnableSequenceButtons(false);
    g_appState.m_bCommunicating = true;
    if (m_layout.records) {
      TellMainWindow(ID_CYCLE_CHANGED);
      OpenRecordFile();
    }
  } else {
    m_nCurAddr = m_nAddr;
    m_run = Run::kSingle;
    EnableSequenceButtons(false);
    // Only the DDE window takes this header: a single poll writes no record file.
    if (m_layout.records && g_appState.m_nDdeRow <= 1) (void)PublishRecord(Line::kHeader);
  }
  StartSequence();
}

void CPollPage::Stop() {
  KillTimer(IDT_CYCLE_DELAY);
  SetDlgItemText(plat::dlg::kIdOk, Text(m_layout.callText));
  g_appState.m_bCommunicating = false;
  if (m_layout.records) TellMainWindow(ID_CYCLE_CHANGED);
  if (IsRequestInFlight()) {
    // The request in flight completes; the page goes idle at the end of its sequence.
    m_run = Run::kStopping;
    EnableSequenceButtons(false);
    return;
  }
  GoIdle();
}

void CPollPage::GoIdle() {
  ShowAddressEnd();
  m_run = Run::kIdle;
  m_bCyclePass = false;
  KillTimer(IDT_CYCLE_DELAY);
  if (OwnsPort()) g_commPort.m_nExpectLen = 0;
  ClosePort();
  EnableSequenceButtons(true);
  EnableDlgItem(IDC_CYCLE, true);
}

void CPollPage::EnableSequenceButtons(bool idle) {
  // A running cycle keeps Call pressable: it is the Stop button then.
  EnableDlgItem(plat::dlg::kIdOk, (idle && CallAllowed()) || m_run == Run::kCycle);
  for (int id : m_layout.sequenceButtons) EnableDlgItem(id, idle && !m_bCycle);
}

void CPollPage::StartSequence() {
  // A row carries only what this address answered.
  for (QString& s : m_strRow) s.clear();
  const int first = FirstStep();
  if (first == kNoStep) {
    // Every item unticked while the cycle runs: nothing to ask this time. The
    // cycle looks again after its delay, so ticking an item lets it go on.
    ClosePort();
    ShowPending();
    if (m_run == Run::kCycle)
      SetTimer(IDT_CYCLE_DELAY, std::max(m_nDelay, kReopenRetryMinMs));
    else
      GoIdle();
    return;
  }
  SendStep(first);
}

void CPollPage::OnOtherTimer(int id) {
  if (id == IDT_CYCLE_DELAY) OnCycleDelay();
}

void CPollPage::OnCycleDelay() {
  KillTimer(IDT_CYCLE_DELAY);
  if (m_run != Run::kCycle) {
    GoIdle();
    return;
  }
  NextCycleAddress();
}

void CPollPage::NextCycleAddress() {
  // The address before is shown once this address's first request is on the line.
  if (m_addressEnd) Later([this] { ShowAddressEnd(); });
  g_commPort.m_strError.clear();
  Later([] { SetLinkState(LED_BUSY); });
  const bool kept = KeepsPortOverCycle() && g_commPort.m_bOpened && OwnsPort();
  if (!kept && !ReopenPort()) {
    // The line may come back (a cable, an adapter): try again at the next
    // delay, and go on by itself when it does. Stop ends the cycle as ever.
    ShowPending();
    SetLinkState(LED_ERROR);
    Report(Text(pagetext::kPortError));
    SetTimer(IDT_CYCLE_DELAY, std::max(m_nDelay, kReopenRetryMinMs));
    return;
  }
  m_bCyclePass = true;
  if (m_layout.addressRange) {
    if (++m_nCurAddr > m_nAddr) m_nCurAddr = CycleWrapAddress();
  } else {
    m_nCurAddr = m_nAddr;
  }
  StartSequence();
}

// --- the sequence of one address

int CPollPage::FirstStep() const { return m_firstStep != kNoStep ? m_firstStep : NextTickedItem(-1); }

std::vector<int> CPollPage::AllSteps() const {
  std::vector<int> steps = CMeterPage::AllSteps();
  if (m_layout.basicStep) steps.insert(steps.begin(), kBasicStep);
  return steps;
}

int CPollPage::NextStep(int after) const {
  // The basic step is -1, so the items after it start at the first.
  return NextTickedItem(after);
}

void CPollPage::ReportRejected(int step) {
  Report(Text(pagetext::kCallRejected, {QString::number(m_nCurAddr), Step(step).name}));
}

void CPollPage::ReportTimedOut(int step, const Silence& silence) {
  Report(Text(silence.queued > 0 ? pagetext::kCallWrongReply : pagetext::kCallTimeout,
              {QString::number(m_nCurAddr), Step(step).name}));
}

void CPollPage::AfterTimeOut() { UpdateData(false); }

// A Call gives the row a place for every column, and each address starts it empty.
void CPollPage::PrepareOfflineReply() { m_strRow.assign(m_layout.columns.size(), QString()); }

void CPollPage::OnSequenceEnd(const Outcome& outcome) {
  m_nStep = m_layout.basicStep ? kBasicStep : 0;
  // What is left to show of the address's last reply comes before its end.
  ShowPending();
  if (m_run != Run::kCycle || !KeepsPortOverCycle()) ClosePort();
  if (m_run == Run::kCycle && m_nDelay == 0 && ShowsRepliesOnTheLine() && !outcome.portLost) {
    // The next address's first request goes out at once; the operator sees
    // this address while the line carries it.
    m_addressEnd = AddressEnd{m_nCurAddr, outcome, g_commPort.m_strError, m_strRow};
    SetTimer(IDT_CYCLE_DELAY, m_nDelay);
    return;
  }
  ShowSequenceEnd(outcome, g_commPort.m_strError);
  if (m_run == Run::kCycle)
    SetTimer(IDT_CYCLE_DELAY, m_nDelay);
  else
    GoIdle();
}

void CPollPage::ShowAddressEnd() {
  if (!m_addressEnd) return;
  AddressEnd end = std::move(*m_addressEnd);
  m_addressEnd.reset();
  const int current = m_nCurAddr;
  m_nCurAddr = end.addr;
  // The row in the making is the next address's: an ended address whose row
  // is not published must leave none of its readings in it.
  std::vector<QString> next = std::exchange(m_strRow, std::move(end.row));
  m_bRowAtOnce = true;
  ShowSequenceEnd(end.outcome, end.failedItems);
  m_bRowAtOnce = false;
  m_strRow = std::move(next);
  m_nCurAddr = current;
  // The windows that took the address (the DDE window's grid above all) are
  // drawn now too, while the line is busy, rather than when its next reply
  // is in.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void CPollPage::ShowSequenceEnd(const Outcome& outcome, const QString& failedItems) {
  const QString addr = QString::number(m_nCurAddr);
  if (outcome.portLost) {
    // Some item was never asked: the address has failed like a silent one.
    SetLinkState(LED_ERROR);
    Report(Text(pagetext::kPortError));
  } else if (!outcome.timedOut) {
    // An address with a step that went unanswered has failed: no summary, no
    // row, and the LED stays red.
    SetLinkState(LED_OK);
    if (outcome.rejected > 0) {
      if (m_layout.failureSummary) Report(Text(pagetext::kCallFailedItems, {addr, failedItems}));
      SetLinkState(LED_ERROR);
    } else {
      const QString summary = Text(pagetext::kCallSuccess, {addr});
      Report(summary);
      if (RowAtSequenceEnd()) WriteRecordRow(summary);
    }
  }
}

// --- records

void CPollPage::PutCaptions() {
  m_strRow.assign(m_layout.columns.size(), QString());
  for (std::size_t i = 0; i < m_layout.columns.size(); ++i) m_strRow[i] = Text(m_layout.columns[i]);
  // The first value columns take the captions as the template shows them.
  const std::vector<int>& shown = m_layout.columnCaptions.empty() ? m_layout.captions : m_layout.columnCaptions;
  for (std::size_t k = 0; k < shown.size() && 2 + k < m_strRow.size(); ++k)
    if (GetDlgItem(shown[k])) m_strRow[2 + k] = GetDlgItemText(shown[k]);
}

bool CPollPage::PublishRecord(Line line) {
  for (QString& s : g_appState.m_strRecord) s.clear();
  // Only a running cycle records: a single poll and the last address after
  // Stop go to the DDE window alone.
  const bool toFile = m_run == Run::kCycle && g_appState.m_bRecord && m_fileRecord.IsOpen();
  g_appState.m_bRecordInFile = toFile;
  QString text;
  for (std::size_t i = 0; i < m_strRow.size(); ++i) {
    text += m_strRow[i] + u',';
    if (i < static_cast<std::size_t>(CAppState::kRecordFields)) g_appState.m_strRecord[i] = m_strRow[i];
    m_strRow[i].clear();
  }
  if (g_commPort.m_hDdeWnd) {
    // The header is taken before the cycle's first request goes out; a row
    // waits until the page's handler has returned, unless the line carries
    // the next request meanwhile: then the window takes it at once.
    if ((line == Line::kHeader && !m_layout.postHeader) || (line == Line::kRow && m_bRowAtOnce))
      plat::win::SendMessage(g_commPort.m_hDdeWnd, plat::win::kWmTimer, IDT_RECORD_READY);
    else
      plat::win::PostTimer(g_commPort.m_hDdeWnd, IDT_RECORD_READY);
  }
  if (!toFile) return true;
  return m_fileRecord.WriteLine(text);
}

void CPollPage::OpenRecordFile() {
  if (!g_appState.m_bDdeContinue) {
    g_appState.m_nDdeRow = 1;
    if (g_appState.m_bRecord) m_fileRecord.Close();
  }
  // A cycle that records always has a file, even when the DDE rows run on.
  bool opened = false;
  if (g_appState.m_bRecord && (g_appState.m_nDdeRow == 1 || !m_fileRecord.IsOpen())) {
    const QString path =
        CRecordFile::PathFor(g_appState.m_szAppDir, g_appState.m_strModelTitle, QDateTime::currentDateTime());
    g_appState.m_strRecordFile = path;
    opened = m_fileRecord.Open(path);
    if (!opened) Report(Text(pagetext::kRecordCannotOpen, {path}));
  }
  // Rows that run on under the header they already have get none again; a
  // new file still begins with one.
  if (m_layout.headerOnlyAtFirstRow && g_appState.m_nDdeRow > 1 && !opened) {
    for (QString& s : m_strRow) s.clear();
    return;
  }
  if (!PublishRecord(Line::kHeader)) Report(Text(pagetext::kRecordWriteFailed));
}

void CPollPage::WriteRecordRow(const QString& summary) {
  if (m_strRow.size() < 2) m_strRow.resize(2);
  m_strRow[0] = LocalTime("%Y_%m_%d %H:%M:%S");
  m_strRow[1] = QString::number(m_nCurAddr);
  // The exchange went well whatever the disk says; the operator learns both.
  if (!PublishRecord(Line::kRow)) Report(summary + QStringLiteral("  ") + Text(pagetext::kRecordWriteFailed));
}

// --- the report sheet

bool CPollPage::FillReport() {
  if (!m_report.SheetLoadFile(g_appState.m_szAppDir + QStringLiteral("/99.mod"))) return false;
  const int t = m_layout.titleCol;
  if (!m_report.SheetAddCellSpan(t, 1, 5, 1) || !m_report.SheetSetData(t, 1, QStringLiteral("  ") + m_lblTitle.text()))
    return false;
  if (!FillReportCells()) return false;
  plat::sheet::PrintOptions o = m_report.SheetGetPrintOptions();
  o.range = plat::sheet::kPrintAll;
  m_report.SheetSetPrintOptions(o);
  return true;
}

bool CPollPage::WriteReportCells(const std::vector<ReportCell>& cells) {
  for (const ReportCell& c : cells) {
    if (c.whenTicked != 0 && !IsDlgButtonChecked(c.whenTicked)) continue;
    if (c.picture != 0) {
      PutChartPicture(c);
      continue;
    }
    if ((c.cols > 1 || c.rows > 1) && !m_report.SheetAddCellSpan(c.col, c.row, c.cols, c.rows)) return false;
    const QString fixed = c.fixed.chinese ? Text(c.fixed) : QString();
    const QString text = c.control != 0 ? QString::fromUtf8(c.prefix) + fixed + GetDlgItemText(c.control) : fixed;
    if (!m_report.SheetSetData(c.col, c.row, text)) return false;
  }
  return true;
}

void CPollPage::PutChartPicture(const ReportCell& c) {
  auto* chart = DlgItem<CCurveChart>(c.control);
  if (!chart) return;
  // Paper takes the chart in black on white; the screen gets its colours back.
  const COLORREF back = chart->GetBkColor();
  std::array<int, CCurveChart::kSeries> colors{};
  for (int s = 0; s < CCurveChart::kSeries; ++s) {
    (void)chart->GetSeriesColor(s, &colors[static_cast<std::size_t>(s)]);
    (void)chart->SetSeriesColor(s, 0);
  }
  (void)chart->SetBkColor(0xFFFFFF);
  const QImage picture = chart->Picture();
  for (int s = 0; s < CCurveChart::kSeries; ++s)
    (void)chart->SetSeriesColor(s, static_cast<COLORREF>(colors[static_cast<std::size_t>(s)]));
  (void)chart->SetBkColor(back);
  // Whatever the sheet cannot take is left out; the report is built all the same.
  if (picture.isNull() || !m_report.SheetSetCellType(c.col, c.row, plat::sheet::PictureType{picture, c.picture}))
    return;
  (void)m_report.SheetAddCellSpan(c.col, c.row, c.cols, c.rows);
}

void CPollPage::OnSaveData() {
  FileDialogCall call;
  call.open = false;
  call.defaultExt = QStringLiteral("tb7");
  call.filter = QString::fromUtf8(m_layout.saveFilter);
  call.overwritePrompt = true;
  const std::optional<QString> path = ChooseFile(call, this);
  const bool filled = FillReport() && m_report.SheetSetMaxCols(8);
  if (!path) return;
  const bool saved = filled && m_report.SheetSaveFile(*path);
  plat::win::MessageBox(this, Text(saved ? pagetext::kSaveDone : pagetext::kSaveFailed));
}

void CPollPage::OnPrint() {
  if (!FillReport() || !m_report.SheetSetMaxCols(8)) {
    CPrintWaitDlg::ReportNotReady(this);
    return;
  }
  (void)CPrintWaitDlg::PrintSheet(m_report, this);  // it tells the operator when it fails
}
