#include "pages/modbus/km2101.h"

#include "link/appstate.h"
#include "pages/common/pagetexts.h"
#include "pages/modbus/modbusformat.h"
#include "pages/modbus/modbusids.h"
#include "pages/modbus/modbustexts.h"

#include <iterator>

MH_IMPLEMENT_DYNCREATE(km2101)

using namespace modbusid;

namespace {

enum Item { kMeterAddr = 6, kBaud = 7, kFirstScaled = 8, kLastScaled = 11, kLimit = 12 };

// Items below show "0.0" when no reply came.
constexpr int kZeroedBelow = kLimit;

const CPollPage::Layout& PageLayout() {
  static const CPollPage::Layout layout{
      .values = {IDC_U, IDC_I, IDC_P, IDC_PF, IDC_F, IDC_Q, IDC_PT, IDC_CT, IDC_METER_ADDR, IDC_BAUD, IDC_UPPER,
                 IDC_LOWER, IDC_LIMIT},
      .captions = {},
      .items = {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4, IDC_CHECK5, IDC_CHECK6, IDC_CHECK7,
                IDC_CHECK8, IDC_CHECK9, IDC_CHECK10, IDC_CHECK11, IDC_CHECK12},
      .columns = {},
      .report = {},
      .titleSize = 28,
      .startCaption = 0,
      .saveFilter = "",
      .basicStep = false,
      .records = false,  // no header, rows, record file or DDE hand-off
      .startSpin = 0,    // a cycle runs from the address given
      .stopText = modbustext::kOldStop,
      .callText = modbustext::kOldCall,
  };
  return layout;
}

const CModbusPollPage::Items& PageItems() {
  // Item i is value i: no register goes into the check boxes.
  static const CModbusPollPage::Items items{
      .registers = {},
      .zeroOnTimeOutBelow = kZeroedBelow,
  };
  return items;
}

std::uint32_t Unsigned() { return g_appState.GetUIntBE(3, 0); }

}  // namespace

km2101::km2101() : CModbusPollPage(PageLayout(), PageItems()) { m_strAddrCaption = Text(modbustext::kOldAddrCaption); }

km2101::~km2101() = default;

const plat::dlg::MessageMap& km2101::GetMessageMap() const {
  using M = plat::dlg::Map<km2101>;
  // Unlike the other poll pages, the address spin hands the address on to
  // the other pages at once. The first entry that matches is taken.
  static const plat::dlg::MessageMap map = [this] {
    plat::dlg::MessageMap m{M::DeltaPos(IDC_ADDR_SPIN, &km2101::OnDeltaposAddrSpin)};
    const plat::dlg::MessageMap& base = CModbusPollPage::GetMessageMap();
    m.insert(m.end(), base.begin(), base.end());
    return m;
  }();
  return map;
}

bool km2101::OnInitDialog() {
  // The page names no model: its group box keeps the template's text.
  const QString group = GetDlgItemText(IDC_MODEL_GROUP);
  CModbusPollPage::OnInitDialog();
  SetDlgItemText(IDC_MODEL_GROUP, group);
  m_lblTitle.setText(QString());
  // The limit object is read only when asked for.
  CheckDlgButton(ItemBox(kLimit), 0);
  // The page prints nothing: a print button its template has would do nothing.
  ShowDlgItem(ID_PRINT, false);
  return true;
}

CMeterPage::StepInfo km2101::Step(int step) const {
  return {GetDlgItemText(ItemBox(step)), modbus::kOldReadReplyLen, modbus::kWaitMs};
}

bool km2101::SendFrame(int step, int addr) { return m_frames.OldRequest(addr, step); }

void km2101::Decode(int step) {
  const int label = ValueLabel(step);
  if (step == kMeterAddr) {
    const std::uint32_t v = Unsigned();
    Show(label, -1, v <= 255 ? QString::number(v) : QStringLiteral("error"));
  } else if (step == kBaud) {
    Show(label, -1, modbusformat::OldBaudText(Unsigned()));
  } else if (step >= kFirstScaled && step <= kLastScaled) {
    Show(label, -1, modbusformat::Energy(g_appState.GetScaled(0)));
  } else if (step == kLimit) {
    const std::uint32_t v = Unsigned();
    Show(label, -1,
         v < std::size(modbustext::kOldLimitObjects) ? Text(modbustext::kOldLimitObjects[v]) : QStringLiteral("error"));
  } else {
    Show(label, -1, modbusformat::Energy(g_appState.GetFloatBE(0)));
  }
}

void km2101::ReportTimedOut(int step, const Silence& silence) {
  const QString name = Step(step).name;
  if (silence.refusalCode)
    Report(Text(modbustext::kOldCallRefused[modbustext::RefusalEntry(*silence.refusalCode)],
                {QString::number(m_nCurAddr), name}));
  else if (silence.queued > 0)
    Report(Text(pagetext::kCallWrongReply, {QString::number(m_nCurAddr), name}));
  else
    Report(Text(pagetext::kCallTimeout, {QString::number(m_nCurAddr, 16), name}));
  if (step >= 0 && step < kZeroedBelow) SetDlgItemText(ValueLabel(step), QStringLiteral("0.0"));
}
