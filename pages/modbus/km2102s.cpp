/*
 * Runs the settings page of the single-phase panel meters. OnInitDialog enables, disables and
 * hides items by the model's type code and key. ItemValue turns each item's box into the bytes
 * that CModbusSetPage writes to the registers of modbusreg::kSinglePhaseSet. The Item numbers are
 * positions in the layout's items and values lists.
 */
#include "pages/modbus/km2102s.h"

#include "link/appstate.h"
#include "pages/modbus/modbusids.h"
#include "pages/modbus/modbusinput.h"
#include "pages/modbus/modbusregs.h"
#include "pages/modbus/modbustexts.h"

#include <QComboBox>

#include <iterator>

MH_IMPLEMENT_DYNCREATE(km2102s)

using namespace modbusid;

namespace {

enum Item { kPt, kCt, kEnergy, kShunt, kUpper, kLower, kLimit, kPermit };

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

}  // namespace

km2102s::km2102s() : CModbusSetPage(PageLayout(), modbusreg::kSinglePhaseSet) {}

km2102s::~km2102s() = default;

bool km2102s::OnInitDialog() {
  CModbusSetPage::OnInitDialog();
  m_lblTitle.setText(g_appState.m_strModelTitle);
  const int type = g_appState.m_nModelType;
  if (type == kTypeCurrentMeter || type == kTypeVoltageMeter) {
    // A current meter loses its PT ratio and a voltage meter its CT ratio; the limit box starts at
    // the entry matching the type code, 0 or 1.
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
  // Energy shows only for KM4115 and the shunt only for 632X; the checks below may still change
  // that.
  show(kEnergy, model == QLatin1String("KM4115"));
  show(kShunt, model == QLatin1String("632X"));
  // The KMD714 in Modbus form shows energy, enabled, but cannot write the limits or the permit
  // flag.
  if (model == QLatin1String("KMD714_Modbus")) {
    show(kEnergy, true);
    EnableDlgItem(ItemBox(kEnergy), true);
    EnableDlgItem(ValueId(kEnergy), true);
    for (int item : {kUpper, kLower, kLimit, kPermit}) {
      EnableDlgItem(ItemBox(item), false);
      EnableDlgItem(ValueId(item), false);
    }
  }
  // Checked last, so an energy meter hides the limit object whatever its key.
  if (type == kTypeEnergyMeter) show(kLimit, false);
  return true;
}

std::optional<CModbusSetPage::Data> km2102s::ItemValue(int item) const {
  switch (item) {
    case kPt:
    case kCt:
    case kUpper:
    case kLower:
      if (const std::optional<float> v = modbusinput::ParseFloat(GetDlgItemText(ValueId(item)))) return FloatBytes(*v);
      return std::nullopt;
    case kEnergy: {
      // The command is the entry the text names: typed or picked.
      const int entry = EntryNamed(item);
      if (entry < 0) return std::nullopt;
      // The byte is the entry's position plus one, so entry 0 goes out as 1; text that names no
      // entry gives no value.
      return OneByte(entry + 1);
    }
    case kLimit: {
      const int selected = Selection(item);
      // The selection is bounds-checked against the table, and the table's code for it is written
      // rather than the index.
      if (selected < 0 || selected >= static_cast<int>(std::size(modbustext::kSinglePhaseLimits))) return std::nullopt;
      return UIntBytes(modbustext::kSinglePhaseLimits[selected].code);
    }
    default: {  // the shunt and the permit flag: the entry picked
      const int selected = Selection(item);
      if (selected < 0) return std::nullopt;
      return OneByte(selected);
    }
  }
}
