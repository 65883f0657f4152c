#include "pages/sum/tk65s.h"

#include "link/appstate.h"
#include "pages/sum/sumids.h"
#include "pages/sum/suminput.h"
#include "pages/sum/sumtexts.h"
#include "platform/window/msgbox.h"

#include <QComboBox>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

MH_IMPLEMENT_DYNCREATE(tk65S)

using namespace sumid::set3;

namespace {

enum Item { kLine, kPt, kCt, kEnergy, kState, kSetTime };

const CSetPage::Layout& PageLayout() {
  static const CSetPage::Layout layout{
      .items = {IDC_LINE_ITEM, IDC_PT_ITEM, IDC_CT_ITEM, IDC_ENERGY_ITEM, IDC_STATE_ITEM, IDC_SET_TIME_ITEM},
      .values = {IDC_LINE_VALUE, IDC_PT_VALUE, IDC_CT_VALUE, IDC_ENERGY_VALUE, IDC_STATE_VALUE, IDC_HOURS},
      .replyLen = sumcmd::kAckLen,
      .waitMs = sumcmd::kAckWaitMs,
      .groupShowsModelKey = true,
  };
  return layout;
}

// What each model type offers: how many of the line systems (their list
// order fixes the command codes) and which controls stay disabled.
struct TypeRule {
  int lineSystems;
  std::vector<int> disabled;
};

TypeRule RuleOf(int type) {
  const std::vector<int> energy{IDC_ENERGY_ITEM, IDC_ENERGY_VALUE};
  const std::vector<int> state{IDC_STATE_ITEM, IDC_STATE_VALUE};
  auto join = [](std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  switch (type) {
    case 1:  // 6501, 6502
    case 2:
      return {3, join({energy, {IDC_SET_TIME_ITEM}})};
    case 3:  // 6503: the single-phase three-wire system too
      return {4, join({energy, state, {IDC_SET_TIME_ITEM}})};
    case 4:  // KMD733
      return {2, join({energy, state, {IDC_SET_TIME_ITEM}})};
    case 9:  // R401
      return {2, join({state, {IDC_SET_TIME_ITEM}})};
    default:  // the 6505 family sets everything
      return {3, {}};
  }
}

int Selected(const CSetPage& page, int id, int count) {
  const auto* box = page.DlgItem<QComboBox>(id);
  return std::clamp(box ? box->currentIndex() : 0, 0, count - 1);
}

}  // namespace

// m_frames is only bound here; the base uses it once the page exists.
tk65S::tk65S() : CSetPage(PageLayout(), m_frames) {}

tk65S::~tk65S() = default;

bool tk65S::OnInitDialog() {
  CSetPage::OnInitDialog();
  if (plat::dlg::SpinButton* spin = Spin(IDC_HOURS_SPIN)) spin->SetRange(0, 99);
  if (plat::dlg::SpinButton* spin = Spin(IDC_MINUTES_SPIN)) spin->SetRange(0, 59);
  const TypeRule rule = RuleOf(g_appState.m_nModelType);
  if (auto* box = DlgItem<QComboBox>(IDC_LINE_VALUE)) {
    box->clear();
    for (int i = 0; i < rule.lineSystems; ++i) box->addItem(Text(sumtext::kLineSystems[i]));
    box->setCurrentIndex(0);
  }
  for (int id : rule.disabled) EnableDlgItem(id, false);
  return true;
}

bool tk65S::CheckValues() {
  // A ratio that is no number would reach the meter as 0.0.
  for (int item : {kPt, kCt}) {
    if (!IsItemTicked(item)) continue;
    const std::optional<float> ratio = suminput::ParseRatio(GetDlgItemText(ValueId(item)));
    if (!ratio) {
      plat::win::MessageBox(this, Text(sumtext::kInvalidRatio));
      return false;
    }
    m_fRatio[item - kPt] = *ratio;
  }
  if (IsItemTicked(kSetTime)) {
    // A negative or garbled field would wrap to a huge count of minutes.
    // Beyond the spins' ranges is allowed: the meter takes what is typed.
    const std::optional<std::uint32_t> hours = suminput::ParseCount(GetDlgItemText(IDC_HOURS));
    const std::optional<std::uint32_t> minutes = suminput::ParseCount(GetDlgItemText(IDC_MINUTES));
    const std::uint64_t total = hours && minutes ? std::uint64_t{*hours} * 60 + *minutes : 0;
    if (!hours || !minutes || total > std::numeric_limits<std::uint32_t>::max()) {
      plat::win::MessageBox(this, Text(sumtext::kInvalidTime));
      return false;
    }
    m_nMinutes = static_cast<std::uint32_t>(total);
  }
  return true;
}

bool tk65S::SendFrame(int step, int addr) {
  switch (step) {
    case kLine:
      return m_frames.Command(addr, sumcmd::kLineSystem + Selected(*this, IDC_LINE_VALUE, 4));
    case kPt:
    case kCt:
      g_appState.PutFloatLE(m_fRatio[step - kPt]);
      return m_frames.Write(addr, step == kPt ? sumcmd::kWritePtRatio : sumcmd::kWriteCtRatio, g_appState.m_outBytes);
    case kEnergy:  // stop, start and reset follow each other, as the list does
      return m_frames.Command(addr, sumcmd::kEnergyStop + Selected(*this, IDC_ENERGY_VALUE, 3));
    case kState:  // lock, unlock
      return m_frames.Command(addr, sumcmd::kLock + Selected(*this, IDC_STATE_VALUE, 2));
    case kSetTime:
      g_appState.PutUIntBE(m_nMinutes);
      return m_frames.Write(addr, sumcmd::kWriteMinutes, g_appState.m_outBytes);
    default:
      return false;
  }
}
