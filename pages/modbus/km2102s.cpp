#include "pages/modbus/km2102s.h"

#include "link/appstate.h"
#include "pages/modbus/modbusids.h"
#include "pages/modbus/modbusregs.h"
#include "pages/modbus/modbustexts.h"
#include "platform/dialog/control.h"
#include "platform/window/msgbox.h"

#include <QComboBox>

#include <cmath>
#include <optional>

MH_IMPLEMENT_DYNCREATE(km2102s)

using namespace modbusid;

namespace {

enum Item { kPt, kCt, kEnergy, kShunt, kUpper, kLower, kLimit, kPermit, kItemCount };

// Type codes of the current and voltage meters: the ratio they lack is
// disabled and the limit object starts at their quantity.
constexpr int kTypeCurrentMeter = 0;
constexpr int kTypeVoltageMeter = 1;
constexpr int kTypeEnergyMeter = 3;

const CSetPage::Layout& PageLayout() {
  static const CSetPage::Layout layout{
      .items = {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4, IDC_CHECK5, IDC_CHECK6, IDC_CHECK7},
      .values = {IDC_PT_VALUE, IDC_CT_VALUE, IDC_ENERGY_VALUE, IDC_SHUNT_VALUE, IDC_UPPER_VALUE, IDC_LOWER_VALUE,
                 IDC_LIMIT_VALUE, IDC_PERMIT_VALUE},
      .replyLen = modbus::kWriteReplyLen,
      .waitMs = modbus::kWaitMs,
  };
  return layout;
}

// The whole text a finite number that a float holds; atof would take "abc"
// as 0 and write it.
std::optional<float> ParseValue(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  const auto f = static_cast<float>(v);
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

std::array<std::uint8_t, 4> Bytes() {
  return {g_appState.m_outBytes[0], g_appState.m_outBytes[1], g_appState.m_outBytes[2], g_appState.m_outBytes[3]};
}

// A one-register value: its byte first, as the write sends it.
std::array<std::uint8_t, 4> OneByte(int v) { return {static_cast<std::uint8_t>(v), 0, 0, 0}; }

}  // namespace

// m_frames is only bound here; the base uses it once the page exists.
km2102s::km2102s() : CSetPage(PageLayout(), m_frames), m_data(kItemCount) {}

km2102s::~km2102s() = default;

bool km2102s::OnInitDialog() {
  CSetPage::OnInitDialog();
  m_lblTitle.setText(g_appState.m_strModelTitle);
  const int type = g_appState.m_nModelType;
  if (type == kTypeCurrentMeter || type == kTypeVoltageMeter) {
    const int lacking = type == kTypeCurrentMeter ? kPt : kCt;
    EnableDlgItem(ItemBox(lacking), false);
    EnableDlgItem(ValueId(lacking), false);
    if (auto* box = DlgItem<QComboBox>(IDC_LIMIT_VALUE)) box->setCurrentIndex(type);
  }
  const QString& model = g_appState.m_strModel;
  auto show = [this](int item, bool on) {
    ShowDlgItem(ItemBox(item), on);
    ShowDlgItem(ValueId(item), on);
  };
  show(kEnergy, model == QLatin1String("KM4115"));
  show(kShunt, model == QLatin1String("632X"));
  if (model == QLatin1String("KMD714_Modbus")) {
    show(kEnergy, true);
    EnableDlgItem(ItemBox(kEnergy), true);
    EnableDlgItem(ValueId(kEnergy), true);
    for (int item : {kUpper, kLower, kLimit, kPermit}) {
      EnableDlgItem(ItemBox(item), false);
      EnableDlgItem(ValueId(item), false);
    }
  }
  if (type == kTypeEnergyMeter) show(kLimit, false);
  for (int item = 0; item < ItemCount(); ++item)
    plat::dlg::SetHelpId(GetDlgItem(ItemBox(item)), modbusreg::kSinglePhaseSet[static_cast<std::size_t>(item)]);
  return true;
}

bool km2102s::CheckValues() {
  for (int item = 0; item < ItemCount(); ++item) {
    if (!IsItemTicked(item)) continue;
    const auto* box = DlgItem<QComboBox>(ValueId(item));
    const int selected = box ? box->currentIndex() : -1;
    std::optional<std::array<std::uint8_t, 4>> data;
    switch (item) {
      case kPt:
      case kCt:
      case kUpper:
      case kLower:
        if (const std::optional<float> v = ParseValue(GetDlgItemText(ValueId(item)))) {
          g_appState.PutFloatBE(*v);
          data = Bytes();
        }
        break;
      case kEnergy: {
        // The command is the entry the text names: typed or picked.
        const int entry = box ? box->findText(GetDlgItemText(ValueId(item)), Qt::MatchExactly) : -1;
        if (entry >= 0) data = OneByte(entry + 1);
        break;
      }
      case kLimit:
        if (selected >= 0 && selected < static_cast<int>(std::size(modbustext::kSinglePhaseLimits))) {
          g_appState.PutUIntBE(modbustext::kSinglePhaseLimits[selected].code);
          data = Bytes();
        }
        break;
      default:  // the shunt and the permit flag: the entry picked
        if (selected >= 0) data = OneByte(selected);
        break;
    }
    if (!data) {
      plat::win::MessageBox(this, Text(modbustext::kInvalidValue, {GetDlgItemText(ItemBox(item))}));
      return false;
    }
    m_data[static_cast<std::size_t>(item)] = *data;
  }
  return true;
}

bool km2102s::SendFrame(int step, int addr) {
  const int reg = static_cast<int>(plat::dlg::HelpId(GetDlgItem(ItemBox(step))));
  return m_frames.Write(addr, reg, m_data[static_cast<std::size_t>(step)]);
}

void km2102s::ReportTimedOut(int step, const Silence& silence) {
  if (silence.queued == 0) {
    CSetPage::ReportTimedOut(step, silence);
    return;
  }
  const LangPair* text = &modbustext::kSetWrongReply;
  if (silence.refusalCode) {
    const int code = *silence.refusalCode;
    text = &modbustext::kSetRefused[code == 1 ? 0 : code == 2 ? 1 : 2];
  }
  ReportSet(*text, Step(step).name);
}
