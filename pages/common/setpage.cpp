/*
 * Runs a settings page's write sequence. OnOK reads and checks the controls, opens the port and
 * sends the first ticked item; the meter page then uses NextStep and Step for each further item
 * and the Report hooks for rejected or silent replies. OnSequenceEnd shows the outcome, closes the
 * port and enables Set again. ReportSet builds every pane and tip text from m_nCurAddr and an item
 * name.
 */
#include "pages/common/setpage.h"

#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "pages/common/pagetexts.h"
#include "platform/window/msgbox.h"

#include <QComboBox>

// Only a reference to the layout is kept, so the layout must outlive the page; the pages shown
// pass a function-static one.
CSetPage::CSetPage(const Layout& layout, CFrameRules& rules) : CMeterPage(rules, layout.items), m_layout(layout) {}

CSetPage::~CSetPage() = default;

const plat::dlg::MessageMap& CSetPage::GetMessageMap() const {
  using M = plat::dlg::Map<CSetPage>;
  static const plat::dlg::MessageMap map{
      M::DeltaPos(IDC_ADDR_SPIN, &CSetPage::OnDeltaposAddrSpin),
  };
  return map;
}

bool CSetPage::OnInitDialog() {
  CMeterPage::OnInitDialog();
  for (int id : m_layout.values)
    if (auto* box = DlgItem<QComboBox>(id); box && box->count() > 0) box->setCurrentIndex(0);
  m_nStep = 0;
  if (!m_layout.keepGroupText)
    SetDlgItemText(IDC_MODEL_GROUP, m_layout.groupShowsModelKey ? g_appState.m_strModel : g_appState.m_strModelTitle);
  m_lblTitle.setText(Text(pagetext::kSetTitle, {g_appState.m_strModelTitle}));
  SetLinkState(LED_BUSY);
  StyleTitle(m_layout.titleSize);
  StyleAddressEdit();
  return true;
}

int CSetPage::NextStep(int after) const { return NextTickedItem(after); }

CMeterPage::StepInfo CSetPage::Step(int step) const {
  return {GetDlgItemText(ItemBox(step)), m_layout.replyLen, m_layout.waitMs};
}

void CSetPage::OnOK() {
  if (IsRequestInFlight()) return;
  g_commPort.m_strError.clear();
  // The controls are read first, so the address used is the one shown.
  if (!UpdateData(true) || !CheckValues()) return;
  SetLinkState(LED_BUSY);
  g_appState.m_nAddress = m_nAddr;
  m_nCurAddr = m_nAddr;
  // When the port will not open, Set stays usable and the port is marked closed before the message
  // box, so the operator can try again.
  if (!OpenPortForStart()) {
    g_commPort.m_bOpened = false;
    EnableDlgItem(plat::dlg::kIdOk, true);
    plat::win::MessageBox(this, Text(pagetext::kPortError));
    return;
  }
  const int first = NextStep(-1);
  // With no ticked item, the port that was just opened is closed again and nothing is sent; Set
  // was never greyed, so it stays usable.
  if (first == kNoStep) {
    ClosePort();
    return;
  }
  // Greyed before the frame goes out: a frame the line will not take ends the
  // sequence inside SendStep, and that end gives the button back.
  EnableDlgItem(plat::dlg::kIdOk, false);
  SendStep(first);
}

void CSetPage::ReportSet(const LangPair& pane, const QString& item, const LangPair* tip) {
  const QString addr = QString::number(m_nCurAddr);
  const QString paneText = Text(pane, {addr, item});
  QString tipText = tip ? Text(*tip, {addr, item}) : paneText;
  // The first letter is lowered only when the tip falls back to the pane's text, so an English
  // "Info" becomes "info".
  if (English() && !tip && tipText.startsWith(u'I')) tipText[0] = u'i';
  Report(paneText, tipText);
}

void CSetPage::ReportRejected(int step) { ReportSet(pagetext::kSetRejected, Step(step).name); }

void CSetPage::ReportTimedOut(int step, const Silence& silence) {
  // Bytes left on the line (queued > 0) mean some answer came, just not the one expected, so this
  // reads as a wrong reply rather than a timeout.
  if (silence.queued > 0)
    ReportSet(pagetext::kSetWrongReply, Step(step).name, &pagetext::kSetWrongReplyTip);
  else
    ReportSet(pagetext::kSetTimeout, Step(step).name);
}

void CSetPage::ReportSequenceEnd(int rejected, const QString& failed) {
  if (rejected == 0)
    ReportSet(pagetext::kSetSuccess);
  else
    ReportSet(pagetext::kSetRejected, failed);
}

// A timed-out sequence skips both branches, so the LED and pane keep what ReportTimedOut showed;
// in every case the port is closed and Set is enabled again.
void CSetPage::OnSequenceEnd(const Outcome& outcome) {
  m_nStep = 0;
  if (outcome.portLost) {
    // The items behind were never written: nothing may read as set.
    SetLinkState(LED_ERROR);
    Report(Text(pagetext::kPortError));
  } else if (!outcome.timedOut) {
    // A write that went unanswered ends the sequence without a summary.
    SetLinkState(LED_OK);
    // The names of the rejected items come from g_commPort.m_strError, which OnOK cleared before
    // the sequence began.
    ReportSequenceEnd(outcome.rejected, g_commPort.m_strError);
    if (outcome.rejected > 0) SetLinkState(LED_ERROR);
  }
  ClosePort();
  EnableDlgItem(plat::dlg::kIdOk, true);
}
