#include "pages/common/setpage.h"

#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/window/msgbox.h"

#include <QComboBox>

namespace {

constexpr int kReplyLen = 4;
constexpr int kWaitMs = 1000;

}  // namespace

CSetPage::CSetPage(const Layout& layout) : m_layout(layout) {}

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
  SetDlgItemText(IDC_MODEL_GROUP, m_layout.groupShowsModelKey ? g_appState.m_strModel : g_appState.m_strModelTitle);
  m_lblTitle.setText(g_appState.m_strModelTitle + LangText("参数设置", " parameter setup"));
  SetLinkState(LED_BUSY);
  StyleTitle(m_layout.titleSize);
  StyleAddressEdit();
  return true;
}

bool CSetPage::IsItemTicked(int index) const {
  return index >= 0 && index < static_cast<int>(m_layout.items.size()) &&
         IsDlgButtonChecked(m_layout.items[static_cast<std::size_t>(index)]) != 0;
}

int CSetPage::NextStep(int after) const {
  for (int i = after < 0 ? 0 : after + 1; i < static_cast<int>(m_layout.items.size()); ++i)
    if (IsItemTicked(i)) return i;
  return kNoStep;
}

CMeterPage::StepInfo CSetPage::Step(int step) const {
  return {GetDlgItemText(m_layout.items[static_cast<std::size_t>(step)]), kReplyLen, kWaitMs};
}

void CSetPage::OnOK() {
  if (IsRequestInFlight()) return;
  g_commPort.m_strError.clear();
  // The controls are read first, so the address used is the one shown.
  if (!UpdateData(true) || !CheckValues()) return;
  SetLinkState(LED_BUSY);
  g_appState.m_nAddress = m_nAddr;
  m_nCurAddr = m_nAddr;
  if (!ReopenPort()) {
    g_commPort.m_bOpened = false;
    EnableDlgItem(plat::dlg::kIdOk, true);
    plat::win::MessageBox(this, LangText("打开端口错误！", "IO error!"));
    return;
  }
  const int first = NextStep(-1);
  if (first == kNoStep) {
    ClosePort();
    return;
  }
  SendStep(first);
  EnableDlgItem(plat::dlg::kIdOk, false);
}

void CSetPage::ReportSet(const QString& chineseTail, const QString& englishTail, const QString& chineseTip) {
  const QString addr = QString::number(m_nCurAddr);
  if (English()) {
    Report(QStringLiteral("Info: set ") + addr + englishTail, QStringLiteral("info: set ") + addr + englishTail);
  } else {
    const QString pane = QStringLiteral("信息: 设置") + addr + chineseTail;
    Report(pane, chineseTip.isEmpty() ? pane : QStringLiteral("信息: 设置") + addr + chineseTip);
  }
}

void CSetPage::ReportRejected(int step) {
  const QString item = Step(step).name;
  ReportSet(QStringLiteral("号表--") + item + QStringLiteral(" CRC校验错！"),
            QStringLiteral("--") + item + QStringLiteral(" CRC error!"));
}

void CSetPage::ReportTimedOut(int step, bool someBytes) {
  const QString item = Step(step).name;
  if (someBytes)
    ReportSet(QStringLiteral("号表--") + item + QStringLiteral(" 响应错误!"),
              QStringLiteral("--") + item + QStringLiteral(" response error!"),
              QStringLiteral("号表--") + item + QStringLiteral("响应错误！"));
  else
    ReportSet(QStringLiteral("号表--") + item + QStringLiteral(" 通讯超时！"),
              QStringLiteral("--") + item + QStringLiteral(" timeout!"));
}

void CSetPage::OnSequenceEnd(const Outcome& outcome) {
  m_nStep = 0;
  // A write that went unanswered, or a port lost between items, ends the
  // sequence without a summary: nothing may read as set that was not.
  if (!outcome.timedOut && !outcome.portLost) {
    SetLinkState(LED_OK);
    if (!g_commPort.m_strError.isEmpty()) {
      ReportSet(QStringLiteral("号表--") + g_commPort.m_strError + QStringLiteral(" CRC校验错！"),
                QStringLiteral("--") + g_commPort.m_strError + QStringLiteral(" CRC error!"));
      SetLinkState(LED_ERROR);
    } else {
      ReportSet(QStringLiteral("号表：成功!"), QStringLiteral("--success!"));
    }
  }
  ClosePort();
  EnableDlgItem(plat::dlg::kIdOk, true);
}
