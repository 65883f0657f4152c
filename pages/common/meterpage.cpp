#include "pages/common/meterpage.h"

#include "controls/statusbarex.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/text/text.h"
#include "platform/window/msgwindow.h"

#include <QKeyEvent>

#include <algorithm>
#include <ctime>
#include <span>

namespace {

// atol: leading blanks, a sign, digits; whatever follows is ignored.
long Atol(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && v < 100000000L; ++i)
    v = v * 10 + (text[i].unicode() - u'0');
  return negative ? -v : v;
}

}  // namespace

CMeterPage::CMeterPage(CFrameRules& rules, const std::vector<int>& items)
    : m_nAddr(g_appState.m_nAddress), m_nStep(-1), m_rules(rules), m_items(items) {}

CMeterPage::~CMeterPage() {
  // Nothing is queued once the page is back in the event loop; what might be
  // would call into parts of the page that are gone.
  m_pending.clear();
  // A page ended while its request waits leaves no port open behind it.
  if (m_bInFlight) ClosePort();
}

bool CMeterPage::English() { return g_appState.m_bEnglish != 0; }

void CMeterPage::TellMainWindow(int command) { plat::win::SendCommand(plat::win::MainWindow(), command); }

void CMeterPage::SetLinkState(int state) {
  g_commPort.m_nLinkState = state;
  TellMainWindow(IDC_LINK_LED);
}

void CMeterPage::Report(const QString& pane, const QString& tip) {
  if (CStatusBarEx* bar = CStatusBarEx::OfMainWindow()) {
    bar->SetPaneText(CStatusBarEx::PANE_INFO, pane, true);
    bar->SetTipText(CStatusBarEx::PANE_INFO, tip);
  }
}

bool CMeterPage::OwnsPort() const { return g_commPort.m_hNotifyWnd == GetSafeHwnd(); }

bool CMeterPage::ReopenPort() {
  g_commPort.m_hNotifyWnd = GetSafeHwnd();
  if (g_commPort.m_bOpened) g_commPort.Close();
  const long baud = Atol(g_commPort.m_strBaud);
  return g_commPort.Open(g_commPort.m_nPort, static_cast<std::uint32_t>(std::max(0L, baud)),
                         static_cast<std::uint8_t>(LineParity())) &&
         g_commPort.m_bOpened;
}

bool CMeterPage::RenewPort() {
  g_commPort.m_hNotifyWnd = GetSafeHwnd();
  const long baud = Atol(g_commPort.m_strBaud);
  return g_commPort.Renew(g_commPort.m_nPort, static_cast<std::uint32_t>(std::max(0L, baud)),
                          static_cast<std::uint8_t>(LineParity())) &&
         g_commPort.m_bOpened;
}

bool CMeterPage::OpenPortForStart() {
  if (ReopenAtStart() || !g_commPort.m_bOpened) return ReopenPort();
  g_commPort.m_hNotifyWnd = GetSafeHwnd();
  return true;
}

void CMeterPage::ClosePort() {
  if (OwnsPort()) g_commPort.Close();
}

void CMeterPage::StyleTitle(int size) {
  m_lblTitle.SetTextColor(0x5064FA)
      .SetFontBold(true)
      .SetFontSize(size)
      .SetFontName(QStringLiteral("宋体"))
      .SetFontItalic(true)
      .SetFontUnderline(true);
}

void CMeterPage::StyleAddressEdit(int height, int weight) {
  m_editAddr.SetBkColor(0);
  m_editAddr.SetTextColor(0xA0FFFF);
  m_editAddr.SetTextFont(height, weight, 0, QStringLiteral("MS Sans Serif"));
}

// Cheaper than QDateTime, whose time zone lookup would cost every exchange
// of a cycle a file system walk.
QString CMeterPage::LocalTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[64] = {};
  if (!localtime_r(&now, &local) || std::strftime(text, sizeof text, format, &local) == 0) return {};
  return QString::fromLatin1(text);
}

void CMeterPage::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    e->accept();
    return;
  }
  Dialog::keyPressEvent(e);
}

bool CMeterPage::OnInitDialog() {
  m_lblTitle.SubclassDlgItem(IDC_TITLE, this);
  m_editAddr.SubclassDlgItem(IDC_ADDR, this);
  // Ranges first: setting one writes the spin's position into its buddy.
  if (plat::dlg::SpinButton* spin = Spin(m_idAddrSpin)) spin->SetRange(0, 255);
  Dialog::OnInitDialog();
  g_commPort.m_nExpectLen = 0;
  return true;
}

void CMeterPage::DoDataExchange(plat::dlg::DataExchange& dx) {
  plat::dlg::DdxText(dx, IDC_ADDR, m_nAddr);
  plat::dlg::DdvMinMaxInt(dx, m_nAddr, 0, 255);
}

// Every show or hide: a page that comes back shows the address another page set last.
void CMeterPage::OnShowWindow(bool) {
  if (!IsCreated() || g_appState.m_nAddress == m_nAddr) return;
  m_nAddr = g_appState.m_nAddress;
  UpdateData(false);
}

void CMeterPage::OnDeltaposAddrSpin(plat::dlg::Notification& n) {
  if (!UpdateData(true)) {
    n.result = 1;
    return;
  }
  n.result = 0;
  g_appState.m_nAddress = std::clamp(m_nAddr + n.delta, 0, 255);
}

// --- items

int CMeterPage::ItemIndex(int checkId) const {
  for (int i = 0; i < ItemCount(); ++i)
    if (ItemBox(i) == checkId) return i;
  return -1;
}

bool CMeterPage::IsItemTicked(int index) const {
  return index >= 0 && index < ItemCount() && IsDlgButtonChecked(ItemBox(index)) != 0;
}

int CMeterPage::NextTickedItem(int after) const {
  for (int i = after < 0 ? 0 : after + 1; i < ItemCount(); ++i)
    if (IsItemTicked(i)) return i;
  return kNoStep;
}

// --- the sequence

void CMeterPage::Later(std::function<void()> work) {
  if (!ShowsRepliesOnTheLine()) {
    work();
    return;
  }
  m_pending.push_back({m_nCurAddr, std::move(work)});
}

void CMeterPage::ShowPending() {
  while (!m_pending.empty()) {
    const Pending p = std::move(m_pending.front());
    m_pending.pop_front();
    const int current = m_nCurAddr;
    m_nCurAddr = p.addr;
    p.work();
    m_nCurAddr = current;
  }
}

void CMeterPage::SendStep(int step) {
  const StepInfo info = Step(step);
  m_nStep = step;
  m_bInFlight = true;
  g_commPort.m_hNotifyWnd = GetSafeHwnd();
  g_commPort.m_nWaitMs = info.waitMs;
  // What is left to show of the last reply is done while the line carries
  // this request; whatever the send did not take along, right after it.
  if (!m_pending.empty()) g_commPort.m_whileOnLine = [this] { ShowPending(); };
  const bool sent = SendFrame(step, m_nCurAddr);
  g_commPort.m_whileOnLine = nullptr;
  ShowPending();
  if (!sent) {
    // Nothing went out, so nothing can come back: no wait for it.
    m_bInFlight = false;
    EndSequence(true);
    return;
  }
  // Armed only now: a reply that never comes is reported after about twice the wait.
  SetTimer(IDT_REPLY_TIMEOUT, info.waitMs);
}

void CMeterPage::OnTimer(int id) {
  g_appState.m_strRxHex.clear();
  if (id != IDT_REPLY_READY && id != IDT_REPLY_TIMEOUT) {
    OnOtherTimer(id);
    ShowPending();
    return;
  }
  KillTimer(IDT_REPLY_TIMEOUT);
  // A notice or wait left over from a sequence that has ended means nothing.
  if (!m_bInFlight) return;
  m_bInFlight = false;
  if (id == IDT_REPLY_READY)
    OnReplyReady();
  else
    OnReplyTimeout();
  ShowPending();
}

void CMeterPage::OnReplyReady() {
  JudgeReply(g_commPort.Read(g_appState.m_rxBuf, CAppState::kRxBufSize));
  Continue(true);
}

void CMeterPage::JudgeReply(unsigned n) {
  const std::span<const std::uint8_t> reply(g_appState.m_rxBuf, n);
  g_appState.m_strRxHex = plat::text::HexText(reply);
  const int step = m_nStep;
  const StepInfo info = Step(step);
  if (IsReplyGood(reply, static_cast<std::size_t>(info.replyLen))) {
    // Into the labels and the row at once: that draws nothing yet.
    Decode(step);
  } else {
    Later([this, step] { ReportRejected(step); });
    ++m_nRejected;
    g_commPort.m_strError += info.name;
    Later([this, step] { OnStepFailed(step); });
  }
}

std::vector<int> CMeterPage::AllSteps() const {
  std::vector<int> steps;
  for (int i = 0; i < ItemCount(); ++i) steps.push_back(i);
  return steps;
}

void CMeterPage::TakeReplyOffline(int step, std::span<const std::uint8_t> reply) {
  if (g_commPort.m_bOpened || m_bInFlight) return;
  const std::vector<int> steps = AllSteps();
  if (std::find(steps.begin(), steps.end(), step) == steps.end()) return;
  const int was = m_nStep;
  m_nStep = step;
  g_commPort.m_nWaitMs = Step(step).waitMs;
  (void)SendFrame(step, m_nCurAddr);  // false: the port is closed
  PrepareOfflineReply();
  const std::size_t n = std::min(reply.size(), std::size_t(CAppState::kRxBufSize));
  std::copy_n(reply.begin(), n, g_appState.m_rxBuf);
  JudgeReply(static_cast<unsigned>(n));
  ShowPending();
  m_nStep = was;
}

void CMeterPage::OnReplyTimeout() {
  SetLinkState(LED_ERROR);
  m_bTimedOut = true;
  // When another page has taken the port meanwhile, its bytes stay where they are.
  const bool owner = OwnsPort();
  Silence silence;
  if (owner && g_commPort.BytesWaiting() > 0) {
    silence.queued = g_commPort.Read(g_appState.m_rxBuf, CAppState::kRxBufSize);
    const std::span<const std::uint8_t> bytes(g_appState.m_rxBuf, silence.queued);
    g_appState.m_strRxHex = plat::text::HexText(bytes);
    silence.refusalCode = m_rules.RefusalCode(bytes);
  }
  ReportTimedOut(m_nStep, silence);
  OnStepFailed(m_nStep);
  AfterTimeOut();
  if (!owner) {
    EndSequence(false);
    return;
  }
  Continue(false);
}

void CMeterPage::Continue(bool afterReply) {
  const int next = NextStep(m_nStep);
  if (next == kNoStep) {
    EndSequence(false);
    return;
  }
  if ((afterReply && ReopenBeforeEachStep() && !RenewPort()) || !g_commPort.m_bOpened) {
    EndSequence(true);
    return;
  }
  SendStep(next);
}

void CMeterPage::EndSequence(bool portLost) {
  Outcome outcome;
  outcome.timedOut = m_bTimedOut;
  outcome.portLost = portLost;
  outcome.rejected = m_nRejected;
  m_bTimedOut = false;
  m_nRejected = 0;
  OnSequenceEnd(outcome);
}
