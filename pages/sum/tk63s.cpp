#include "pages/sum/tk63s.h"

#include "link/appstate.h"
#include "pages/sum/sumids.h"
#include "pages/sum/suminput.h"
#include "pages/sum/sumtexts.h"
#include "platform/window/msgbox.h"

#include <QComboBox>

#include <algorithm>

MH_IMPLEMENT_DYNCREATE(tk63s)

using namespace sumid;

namespace {

enum Item { kPt, kCt, kEnergy };

const CSetPage::Layout& PageLayout() {
  static const CSetPage::Layout layout{
      .items = {IDC_PT_ITEM, IDC_CT_ITEM, IDC_ENERGY_ITEM},
      .values = {IDC_PT_VALUE, IDC_CT_VALUE, IDC_ENERGY_VALUE},
      .replyLen = sumcmd::kAckLen,
      .waitMs = sumcmd::kAckWaitMs,
  };
  return layout;
}

}  // namespace

// m_frames is only bound here; the base uses it once the page exists.
tk63s::tk63s() : CSetPage(PageLayout(), m_frames) {}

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

bool tk63s::CheckValues() {
  // A ratio that is no number would reach the meter as 0.0.
  for (int item : {kPt, kCt}) {
    if (!IsItemTicked(item)) continue;
    const std::optional<float> ratio = suminput::ParseRatio(GetDlgItemText(ValueId(item)));
    if (!ratio) {
      plat::win::MessageBox(this, Text(sumtext::kInvalidRatio));
      return false;
    }
    m_fRatio[item] = *ratio;
  }
  return true;
}

bool tk63s::SendFrame(int step, int addr) {
  if (step == kPt || step == kCt) {
    g_appState.PutFloatLE(m_fRatio[step]);
    return m_frames.Write(addr, step == kPt ? sumcmd::kWritePtRatio : sumcmd::kWriteCtRatio, g_appState.m_outBytes);
  }
  const auto* box = DlgItem<QComboBox>(IDC_ENERGY_VALUE);
  // Stop, start and reset follow each other, as the list does.
  return m_frames.Command(addr, sumcmd::kEnergyStop + std::clamp(box ? box->currentIndex() : 0, 0, 2));
}
