#include "pages/sum/tk63s.h"

#include "link/appstate.h"
#include "link/sumframe.h"
#include "platform/window/msgbox.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>

MH_IMPLEMENT_DYNCREATE(tk63s)

namespace {

enum Item { kPt, kCt, kEnergy };

constexpr int kCmdRatio = 0x3A;   // + item: PT 0x3A, CT 0x3B
constexpr int kCmdEnergy = 0x40;  // + selection: stop, start, reset

const CSetPage::Layout& PageLayout() {
  static const CSetPage::Layout layout{
      .items = {tk63s::IDC_PT_ITEM, tk63s::IDC_CT_ITEM, tk63s::IDC_ENERGY_ITEM},
      .values = {tk63s::IDC_PT_VALUE, tk63s::IDC_CT_VALUE, tk63s::IDC_ENERGY_VALUE},
  };
  return layout;
}

}  // namespace

tk63s::tk63s() : CSetPage(PageLayout()) {}

tk63s::~tk63s() = default;

bool tk63s::OnInitDialog() {
  CSetPage::OnInitDialog();
  switch (g_appState.m_nModelType) {
    case 4:  // the 6310 keeps no ratios
      for (int id : {IDC_PT_ITEM, IDC_CT_ITEM, IDC_PT_VALUE, IDC_CT_VALUE}) EnableDlgItem(id, false);
      break;
    case 2:  // nothing to set on the 6305_06B, the 6315_16B and the 6380
    case 3:
    case 5:
      for (int id : {IDC_PT_ITEM, IDC_CT_ITEM, IDC_ENERGY_ITEM, IDC_PT_VALUE, IDC_CT_VALUE, IDC_ENERGY_VALUE})
        EnableDlgItem(id, false);
      EnableDlgItem(plat::dlg::kIdOk, false);
      break;
    default:
      break;
  }
  return true;
}

std::optional<float> tk63s::ParseRatio(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v) || v <= 0) return std::nullopt;
  const auto f = static_cast<float>(v);
  if (!std::isfinite(f) || f <= 0) return std::nullopt;
  return f;
}

bool tk63s::CheckValues() {
  // A ratio that is no number would reach the meter as 0.0.
  for (int item : {kPt, kCt}) {
    if (!IsItemTicked(item)) continue;
    const std::optional<float> ratio = ParseRatio(GetDlgItemText(ValueId(item)));
    if (!ratio) {
      plat::win::MessageBox(this, LangText("变比数值无效！", "Invalid ratio!"));
      return false;
    }
    m_fRatio[item] = *ratio;
  }
  return true;
}

void tk63s::SendFrame(int step, int addr) {
  if (step == kPt || step == kCt) {
    g_appState.PutFloatLE(m_fRatio[step]);
    SendWrite(addr, kCmdRatio + step, g_appState.m_outBytes);
    return;
  }
  const auto* box = DlgItem<QComboBox>(IDC_ENERGY_VALUE);
  SendCommand(addr, kCmdEnergy + std::max(0, box ? box->currentIndex() : 0));
}

bool tk63s::IsReplyGood(const std::uint8_t* reply, std::size_t count, std::size_t expected) const {
  return IsReplyAccepted(reply, count, expected);
}
