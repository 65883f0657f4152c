/*
 * Runs the settings page of the three-phase panel meters. OnInitDialog enables or disables items
 * by the model key. ItemValue turns each item's box into the bytes that CModbusSetPage writes to
 * the registers of modbusreg::kThreePhaseSet.
 */
#include "pages/modbus/km2103s.h"

#include "link/appstate.h"
#include "pages/common/pagetexts.h"
#include "pages/modbus/modbusids.h"
#include "pages/modbus/modbusinput.h"
#include "pages/modbus/modbusregs.h"
#include "pages/modbus/modbustexts.h"

#include <initializer_list>
#include <iterator>

MH_IMPLEMENT_DYNCREATE(km2103s)

using namespace modbusid;
namespace s3 = modbusid::set3;

namespace {

// Items 1 and 2 are hidden in the template and carry no register.
enum Item { kLine, kHidden1, kHidden2, kPt, kCt, kUpper, kLower, kLimit, kEnergy };

const CSetPage::Layout& PageLayout() {
  static const CSetPage::Layout layout{
      .items = {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4, IDC_CHECK5, IDC_CHECK6, IDC_CHECK7,
                IDC_CHECK8},
      .values = {s3::IDC_LINE_VALUE, s3::IDC_HIDDEN1_VALUE, s3::IDC_HIDDEN2_VALUE, s3::IDC_PT_VALUE, s3::IDC_CT_VALUE,
                 s3::IDC_UPPER_VALUE, s3::IDC_LOWER_VALUE, s3::IDC_LIMIT_VALUE, s3::IDC_ENERGY_VALUE},
      .replyLen = modbus::kWriteReplyLen,
      .waitMs = modbus::kWaitMs,
      .keepGroupText = true,
  };
  return layout;
}

// An exact, case-sensitive match of the key against each listed name.
bool IsOneOf(const QString& key, std::initializer_list<const char*> models) {
  for (const char* m : models)
    if (key == QLatin1String(m)) return true;
  return false;
}

}  // namespace

km2103s::km2103s() : CModbusSetPage(PageLayout(), modbusreg::kThreePhaseSet) {}

km2103s::~km2103s() = default;

bool km2103s::OnInitDialog() {
  CModbusSetPage::OnInitDialog();
  const QString& key = g_appState.m_strModel;
  m_lblTitle.setText(Text(pagetext::kSetTitle, {key}));
  auto enable = [this](int item, bool on) {
    EnableDlgItem(ItemBox(item), on);
    EnableDlgItem(ValueId(item), on);
  };
  // Meters that measure one quantity take only its ratio.
  auto onlyRatio = [&](int kept) {
    // Covers kLine through kLimit, the hidden items included; kEnergy lies past kLimit and is set
    // by its own line below.
    for (int item = kLine; item <= kLimit; ++item)
      if (item != kept) enable(item, false);
  };
  // KM6130 keeps only its PT ratio, and KM7131 and KM6131 only their CT ratio.
  if (key == QLatin1String("KM6130")) onlyRatio(kPt);
  if (IsOneOf(key, {"KM7131", "KM6131"})) onlyRatio(kCt);
  // Energy is enabled for these five keys only and disabled for every other model, the
  // single-ratio ones included.
  enable(kEnergy, IsOneOf(key, {"KM7133", "KM6133", "KM4133", "KMD733_Modbus", "6567B_Modbus"}));
  // The two transducers keep their ratios and energy but cannot write the bounds or the limit
  // object.
  if (IsOneOf(key, {"KMD733_Modbus", "6567B_Modbus"}))
    for (int item : {kUpper, kLower, kLimit}) enable(item, false);
  return true;
}

std::optional<CModbusSetPage::Data> km2103s::ItemValue(int item) const {
  switch (item) {
    case kLine: {
      const int selected = Selection(item);
      if (selected < 0) return std::nullopt;
      // The line system is written as the index of the picked entry.
      return OneByte(selected);
    }
    case kPt:
    case kCt:
    case kUpper:
    case kLower:
      if (const std::optional<float> v = modbusinput::ParseFloat(GetDlgItemText(ValueId(item)))) return FloatBytes(*v);
      return std::nullopt;
    case kLimit: {
      const int selected = Selection(item);
      // Bounds-checked against the three-phase table; the table's code is written, not the index.
      if (selected < 0 || selected >= static_cast<int>(std::size(modbustext::kThreePhaseLimits))) return std::nullopt;
      return UIntBytes(modbustext::kThreePhaseLimits[selected].code);
    }
    case kEnergy: {
      // The command is the entry the text names: typed or picked.
      const int entry = EntryNamed(item);
      if (entry < 0) return std::nullopt;
      // Entry 0 goes out as 1.
      return OneByte(entry + 1);
    }
    default:  // the hidden items are never written
      return std::nullopt;
  }
}
