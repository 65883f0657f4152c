#include "pages/common/pollpage.h"

#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/window/msgbox.h"
#include "platform/window/msgwindow.h"
#include "print/filechoice.h"
#include "print/printwaitdlg.h"

#include <QDateTime>

#include <climits>
#include <ctime>

namespace {

// The local time as strftime formats it. Cheaper than QDateTime, whose time
// zone lookup would cost every exchange of a cycle a file system walk.
QString LocalTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[64] = {};
  if (!localtime_r(&now, &local) || std::strftime(text, sizeof text, format, &local) == 0) return {};
  return QString::fromLatin1(text);
}

}  // namespace

CPollPage::CPollPage(const Layout& layout) : m_layout(layout) { m_strAddrCaption = LangText("地址:", "Addr:"); }

CPollPage::~CPollPage() = default;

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
    plat::dlg::DdvMinMaxInt(dx, m_nDelay, 0, INT_MAX);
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
  if (plat::dlg::SpinButton* spin = Spin(IDC_START_SPIN)) spin->SetRange(0, 255);
  if (plat::dlg::SpinButton* spin = Spin(IDC_DELAY_SPIN)) spin->SetRange(0, 3000);
  CMeterPage::OnInitDialog();
  for (auto& label : m_lblValues) label->SetTextColor(0xFF0000).SetFontSize(18).SetFontBold(true);
  for (auto& label : m_lblCaptions) label->SetFontSize(18);
  m_nStep = kBasicStep;
  // The template decides which items are polled by default: those it names.
  for (int id : m_layout.items)
    if (!GetDlgItemText(id).isEmpty()) CheckDlgButton(id, 1);

  SetLinkState(LED_BUSY);
  m_lblTitle.setText(g_appState.m_strModelTitle + LangText("数据召测", " call data"));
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
  m_strAddrCaption = m_bCycle ? LangText("最大地址:", "Max Addr:") : LangText("地址:", "Addr:");
  for (int id : {IDC_DELAY_SPIN, IDC_DELAY_CAPTION, IDC_DELAY, IDC_START_SPIN, m_layout.startCaption, IDC_START})
    ShowDlgItem(id, m_bCycle);
  UpdateData(false);
}

void CPollPage::OnDeltaposSpin(plat::dlg::Notification& n) { n.result = UpdateData(true) ? 0 : 1; }

int CPollPage::ItemIndex(int checkId) const {
  for (std::size_t i = 0; i < m_layout.items.size(); ++i)
    if (m_layout.items[i] == checkId) return static_cast<int>(i);
  return -1;
}

bool CPollPage::IsItemTicked(int index) const {
  return index >= 0 && index < static_cast<int>(m_layout.items.size()) &&
         IsDlgButtonChecked(m_layout.items[static_cast<std::size_t>(index)]) != 0;
}

void CPollPage::Show(int label, int column, const QString& text) {
  SetDlgItemText(label, text);
  if (column >= 0 && column < static_cast<int>(m_strRow.size())) m_strRow[static_cast<std::size_t>(column)] = text;
}

// --- Call and Stop

void CPollPage::OnOK() {
  // Stop always stops, whatever the address fields hold.
  if (m_run == Run::kCycle) {
    Stop();
    return;
  }
  if (m_run != Run::kIdle) return;
  g_commPort.m_strError.clear();
  if (!UpdateData(true)) return;
  g_appState.m_nAddress = m_nAddr;
  if (m_bCycle && m_nStartAddr > m_nAddr) {
    plat::win::MessageBox(this, LangText("起始地址必须小于最大地址！", "invalid Address!"));
    return;
  }

  SetLinkState(LED_BUSY);
  EnableDlgItem(IDC_CYCLE, false);
  if (!ReopenPort()) {
    g_commPort.m_bOpened = false;
    EnableDlgItem(plat::dlg::kIdOk, true);
    EnableDlgItem(IDC_CYCLE, true);
    plat::win::MessageBox(this, LangText("打开端口错误！", "IO error!"));
    return;
  }

  PutCaptions();
  if (m_bCycle) {
    m_nCurAddr = m_nStartAddr;
    SetDlgItemText(plat::dlg::kIdOk, LangText("停止", "Stop"));
    m_run = Run::kCycle;
    g_appState.m_bCommunicating = true;
    TellMainWindow(ID_CYCLE_CHANGED);
    OpenRecordFile();
  } else {
    m_nCurAddr = m_nAddr;
    EnableDlgItem(plat::dlg::kIdOk, false);
    m_run = Run::kSingle;
    if (g_appState.m_nDdeRow <= 1) {
      TakeHeader();
      HandToDde(true);
    }
  }
  StartSequence();
}

void CPollPage::Stop() {
  KillTimer(IDT_CYCLE_DELAY);
  SetDlgItemText(plat::dlg::kIdOk, LangText("召测", "Call"));
  g_appState.m_bCommunicating = false;
  TellMainWindow(ID_CYCLE_CHANGED);
  if (IsRequestInFlight()) {
    // The request in flight completes; the page goes idle at the end of its sequence.
    m_run = Run::kStopping;
    EnableDlgItem(plat::dlg::kIdOk, false);
    return;
  }
  GoIdle();
}

void CPollPage::GoIdle() {
  m_run = Run::kIdle;
  KillTimer(IDT_CYCLE_DELAY);
  if (OwnsPort()) g_commPort.m_nExpectLen = 0;
  ClosePort();
  EnableDlgItem(plat::dlg::kIdOk, true);
  EnableDlgItem(IDC_CYCLE, true);
}

void CPollPage::StartSequence() {
  // A row carries only what this address answered.
  for (QString& s : m_strRow) s.clear();
  SendStep(kBasicStep);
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
  g_commPort.m_strError.clear();
  SetLinkState(LED_BUSY);
  if (!ReopenPort()) {
    // The cycle waits for Stop; the operator sees why.
    SetLinkState(LED_ERROR);
    Report(LangText("打开端口错误！", "IO error!"));
    return;
  }
  if (++m_nCurAddr > m_nAddr) m_nCurAddr = m_nStartAddr;
  StartSequence();
}

// --- the sequence of one address

int CPollPage::NextStep(int after) const {
  const int items = static_cast<int>(m_layout.items.size());
  for (int i = after == kBasicStep ? 0 : after + 1; i < items; ++i)
    if (IsItemTicked(i)) return i;
  return kNoStep;
}

void CPollPage::ReportRejected(int step) {
  const QString addr = QString::number(m_nCurAddr);
  const QString item = Step(step).name;
  Report(English()
             ? QStringLiteral("Info:call ") + addr + QStringLiteral("--") + item + QStringLiteral("CRC error!")
             : QStringLiteral("信息: 召测") + addr + QStringLiteral("号表--") + item + QStringLiteral("CRC校验错！"));
}

void CPollPage::ReportTimedOut(int step, bool someBytes) {
  const QString addr = QString::number(m_nCurAddr);
  const QString item = Step(step).name;
  if (English())
    Report(QStringLiteral("Info:call ") + addr +
           (someBytes ? QStringLiteral(":respond error!") : QStringLiteral(":Timeout!")));
  else
    Report(QStringLiteral("信息: 召测") + addr + QStringLiteral("号表--") + item +
           (someBytes ? QStringLiteral("响应错误！") : QStringLiteral("通讯超时！")));
}

void CPollPage::AfterTimeOut() { UpdateData(false); }

void CPollPage::OnSequenceEnd(const Outcome& outcome) {
  m_nStep = kBasicStep;
  // An address with a step that went unanswered has failed: no summary, no
  // row, and the LED stays red.
  if (!outcome.timedOut) {
    const QString addr = QString::number(m_nCurAddr);
    SetLinkState(LED_OK);
    if (!g_commPort.m_strError.isEmpty()) {
      Report(English() ? QStringLiteral("Info:call ") + addr + QStringLiteral(":CRC error!")
                       : QStringLiteral("信息: 召测") + addr + QStringLiteral("号表：") + g_commPort.m_strError +
                             QStringLiteral("CRC校验错!"));
      SetLinkState(LED_ERROR);
    } else {
      Report(English() ? QStringLiteral("Info:call ") + addr + QStringLiteral(":success!")
                       : QStringLiteral("信息: 召测") + addr + QStringLiteral("号表：成功!"));
      WriteRecordRow();
    }
  }
  ClosePort();
  if (m_run == Run::kCycle)
    SetTimer(IDT_CYCLE_DELAY, m_nDelay);
  else
    GoIdle();
}

// --- records

void CPollPage::PutCaptions() {
  m_strRow.assign(m_layout.columns.size(), QString());
  for (std::size_t i = 0; i < m_layout.columns.size(); ++i)
    m_strRow[i] = LangText(m_layout.columns[i].chinese, m_layout.columns[i].english);
  // The first value columns take the captions as the template shows them.
  for (std::size_t k = 0; k < m_layout.captions.size() && 2 + k < m_strRow.size(); ++k)
    if (GetDlgItem(m_layout.captions[k])) m_strRow[2 + k] = GetDlgItemText(m_layout.captions[k]);
}

QString CPollPage::TakeHeader() {
  for (QString& s : g_appState.m_strRecord) s.clear();
  QString header;
  for (std::size_t i = 0; i < m_strRow.size(); ++i) {
    header += m_strRow[i] + u',';
    if (i < static_cast<std::size_t>(CAppState::kRecordFields)) g_appState.m_strRecord[i] = m_strRow[i];
    m_strRow[i].clear();
  }
  return header;
}

void CPollPage::OpenRecordFile() {
  if (!g_appState.m_bDdeContinue) {
    g_appState.m_nDdeRow = 1;
    if (g_appState.m_bRecord) m_fileRecord.Close();
  }
  // A cycle that records always has a file, even when the DDE rows run on.
  if (g_appState.m_bRecord && (g_appState.m_nDdeRow == 1 || !m_fileRecord.IsOpen())) {
    const QString path =
        CRecordFile::PathFor(g_appState.m_szAppDir, g_appState.m_strModelTitle, QDateTime::currentDateTime());
    g_appState.m_strRecordFile = path;
    if (!m_fileRecord.Open(path))
      Report(English() ? QStringLiteral("Info: cannot open the record file ") + path
                       : QStringLiteral("信息: 记录文件无法打开 ") + path);
  }
  const QString header = TakeHeader();
  HandToDde(true);
  if (g_appState.m_bRecord && m_fileRecord.IsOpen()) m_fileRecord.WriteLine(header);
}

void CPollPage::WriteRecordRow() {
  for (QString& s : g_appState.m_strRecord) s.clear();
  if (m_strRow.size() < 2) m_strRow.resize(2);
  m_strRow[0] = LocalTime("%Y_%m_%d %H:%M:%S");
  m_strRow[1] = QString::number(m_nCurAddr);
  QString line;
  for (std::size_t i = 0; i < m_strRow.size(); ++i) {
    line += m_strRow[i] + u',';
    if (i < static_cast<std::size_t>(CAppState::kRecordFields)) g_appState.m_strRecord[i] = m_strRow[i];
    m_strRow[i].clear();
  }
  HandToDde(false);
  if (m_run == Run::kCycle && g_appState.m_bRecord && m_fileRecord.IsOpen()) m_fileRecord.WriteLine(line);
}

void CPollPage::HandToDde(bool send) {
  if (!g_commPort.m_hDdeWnd) return;
  if (send)
    plat::win::SendMessage(g_commPort.m_hDdeWnd, plat::win::kWmTimer, IDT_RECORD_READY);
  else
    plat::win::PostTimer(g_commPort.m_hDdeWnd, IDT_RECORD_READY);
}

// --- the report sheet

void CPollPage::FillReport() {
  m_report.SheetLoadFile(g_appState.m_szAppDir + QStringLiteral("/99.mod"));
  m_report.SheetAddCellSpan(4, 1, 5, 1);
  m_report.SheetSetData(4, 1, QStringLiteral("  ") + m_lblTitle.text());
  FillReportCells();
  plat::sheet::PrintOptions o = m_report.SheetGetPrintOptions();
  o.range = plat::sheet::kPrintAll;
  m_report.SheetSetPrintOptions(o);
}

void CPollPage::OnSaveData() {
  FileDialogCall call;
  call.open = false;
  call.defaultExt = QStringLiteral("tb7");
  call.filter = QString::fromUtf8(m_layout.saveFilter);
  call.overwritePrompt = true;
  const std::optional<QString> path = ChooseFile(call, this);
  FillReport();
  m_report.SheetSetMaxCols(8);
  if (!path) return;
  if (m_report.SheetSaveFile(*path))
    plat::win::MessageBox(this, LangText("保存数据成功！", "Save data,Success!"));
  else
    plat::win::MessageBox(this, LangText("保存数据失败！", "Save data failed!"));
}

void CPollPage::OnPrint() {
  FillReport();
  m_report.SheetSetMaxCols(8);
  CPrintWaitDlg::PrintSheet(m_report, this);
}
