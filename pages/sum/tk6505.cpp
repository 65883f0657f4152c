/*
 * Polls the 17 three-phase readings and then each ticked item, sending one command per step
 * through m_frames. The basic step sends the three-phase request, and steps 0 to 5 index the Item
 * tables, which keep command and label in the same order. Decode reads floats or raw status bytes
 * of the reply into labels, and also into grid columns for the readings and the energy.
 * OnStepFailed zeroes only the labels of the step that failed. The energy box shows or hides the
 * energy labels, and the start spin copies the address field into the shared state.
 */
#include "pages/sum/tk6505.h"

#include "link/appstate.h"
#include "pages/sum/sumformat.h"
#include "pages/sum/sumids.h"
#include "pages/sum/sumtexts.h"
#include "pages/sum/threephase.h"

#include <iterator>

MH_IMPLEMENT_DYNCREATE(tk6505)

using namespace sumid::poll3;

namespace {

// This order must match kItemCommand, kItemLabel and the layout's items, because one step number
// indexes them. Line and switch both send the status request and read different bits of its byte.
enum Item { kEnergy, kLine, kPt, kCt, kSetTime, kSwitch };
constexpr SumCommand kItemCommand[] = {sumcmd::kEnergy,  sumcmd::kStatus,     sumcmd::kPtRatio,
                                       sumcmd::kCtRatio, sumcmd::kSetMinutes, sumcmd::kStatus};
constexpr int kItemLabel[] = {IDC_ENERGY, IDC_LINE, IDC_PT, IDC_CT, IDC_SET_TIME, IDC_SWITCH};

// kColTime follows as 20.
enum Column { kColEnergy = 19, kColTime };

// Bits of the status byte of 0x44. The line-system bits are tested in this
// order, so a byte with two of them set reads as the first.
struct LineBit {
  std::uint8_t bit;
  int system;  // index into sumtext::kLineSystems
};
// Example: status 0x0C has both 0x04 and 0x08 set; 0x04 is tested first, so it reads as system 1.
constexpr LineBit kLineBits[] = {{0x04, 1}, {0x08, 0}, {0x10, 2}};
constexpr std::uint8_t kSwitchBit = 0x02;

std::vector<int> Labels() {
  // The reading labels come first, then energy and time, then the five other item labels.
  std::vector<int> labels(std::begin(kValues), std::end(kValues));
  labels.insert(labels.end(), {IDC_ENERGY, IDC_TIME, IDC_LINE, IDC_PT, IDC_CT, IDC_SET_TIME, IDC_SWITCH});
  return labels;
}

std::vector<LangPair> Columns() {
  std::vector<LangPair> columns = threephase::Columns();
  columns.push_back({"电能", "E"});
  columns.push_back({"累积时间", "Time_e"});
  return columns;
}

std::vector<CPollPage::ReportCell> ReportCells() {
  using Cell = CPollPage::ReportCell;
  std::vector<Cell> cells = threephase::ReportCells(threephase::Form::kFull);
  const Cell more[] = {
      // The energy and its time are printed whether or not they were read.
      {3, 6, 0, sumtext::kReportEnergy},
      {4, 6, IDC_ENERGY},
      {5, 6, 0, sumtext::kReportEnergyTime},
      {6, 6, IDC_TIME},
      {1, 7, 0, sumtext::kReportLine, "", IDC_LINE_ITEM},
      {2, 7, IDC_LINE, {}, "", IDC_LINE_ITEM},
      {3, 7, 0, sumtext::kReportPt, "", IDC_PT_ITEM},
      {4, 7, IDC_PT, {}, "", IDC_PT_ITEM},
      {5, 7, 0, sumtext::kReportCt, "", IDC_CT_ITEM},
      {6, 7, IDC_CT, {}, "", IDC_CT_ITEM},
      {1, 8, 0, sumtext::kReportSetTime, "", IDC_SET_TIME_ITEM},
      {2, 8, IDC_SET_TIME, {}, "", IDC_SET_TIME_ITEM},
  };
  cells.insert(cells.end(), std::begin(more), std::end(more));
  return cells;
}

const CPollPage::Layout& PageLayout() {
  static const CPollPage::Layout layout{
      .values = Labels(),
      .captions = {std::begin(kCaptions), std::end(kCaptions)},
      .items = {IDC_ENERGY_ITEM, IDC_LINE_ITEM, IDC_PT_ITEM, IDC_CT_ITEM, IDC_SET_TIME_ITEM, IDC_SWITCH_ITEM},
      .columns = Columns(),
      .report = ReportCells(),
      .titleSize = 28,
      .startCaption = IDC_START_CAPTION,
      .saveFilter = "TB7(*.tb7)|*.tb7||",
      .basicStep = true,
      .postHeader = true,
      .tickNamedItems = false,
  };
  return layout;
}

// Steps 0 to 5 index kItemCommand; any negative step sends the three-phase request.
const SumCommand& Command(int step) { return step >= 0 ? kItemCommand[step] : sumcmd::kThreePhase; }

QString ClockTime(const sumformat::TimeParts& t) { return Text(sumtext::kClockTime, {t.hours, t.minutes, t.seconds}); }

// A status byte with none of the three bits set reads as the unknown system.
QString LineSystem(std::uint8_t status) {
  for (const LineBit& b : kLineBits)
    if (status & b.bit) return Text(sumtext::kLineSystems[b.system]);
  return Text(sumtext::kLineUnknown);
}

}  // namespace

// m_frames is only bound here; the base uses it once the page exists.
tk6505::tk6505() : CPollPage(PageLayout(), m_frames) {}

tk6505::~tk6505() = default;

const plat::dlg::MessageMap& tk6505::GetMessageMap() const {
  using M = plat::dlg::Map<tk6505>;
  // The page's own entries come first: the first entry that matches is taken.
  static const plat::dlg::MessageMap map = [this] {
    plat::dlg::MessageMap m{
        M::Clicked(IDC_ENERGY_ITEM, &tk6505::OnEnergyCheck),
        M::DeltaPos(IDC_START_SPIN, &tk6505::OnDeltaposStartSpin),
    };
    const plat::dlg::MessageMap& base = CPollPage::GetMessageMap();
    m.insert(m.end(), base.begin(), base.end());
    return m;
  }();
  return map;
}

void tk6505::OnEnergyCheck() {
  (void)UpdateData(true);
  const bool shown = IsDlgButtonChecked(IDC_ENERGY_ITEM) != 0;
  for (int id : {IDC_ENERGY_CAPTION, IDC_TIME_CAPTION, IDC_ENERGY, IDC_TIME}) ShowDlgItem(id, shown);
}

void tk6505::OnDeltaposStartSpin(plat::dlg::Notification& n) {
  // If UpdateData fails, the notification result is 1 and the shared address keeps its value.
  // Otherwise the result is 0 and g_appState.m_nAddress takes m_nAddr.
  if (!UpdateData(true)) {
    n.result = 1;
    return;
  }
  n.result = 0;
  g_appState.m_nAddress = m_nAddr;
}

CMeterPage::StepInfo tk6505::Step(int step) const {
  const SumCommand& c = Command(step);
  // Items are named by the text of their checkbox, so the progress text follows the template.
  return {step == kBasicStep ? Text(sumtext::kThreePhaseItem) : GetDlgItemText(ItemBox(step)), c.replyLen, c.waitMs};
}

bool tk6505::SendFrame(int step, int addr) { return m_frames.Request(addr, Command(step)); }

void tk6505::Decode(int step) {
  // value(i) is reply float i. The energy reads floats 0 and 1, and the PT and CT ratios read
  // float 0.
  auto value = [](int i) { return g_appState.GetFloat(i); };
  switch (step) {
    case kBasicStep: {
      const auto texts = threephase::Texts(threephase::Form::kFull);
      for (int k = 0; k < threephase::kReadings; ++k) Show(kValues[k], 2 + k, texts[static_cast<std::size_t>(k)]);
      break;
    }
    case kEnergy:
      Show(IDC_ENERGY, kColEnergy, sumformat::Energy(value(0)));
      Show(IDC_TIME, kColTime, ClockTime(sumformat::SplitMinutes(value(1))));
      break;
    case kLine:
      // Line and switch read byte 3 of the reply directly; the switch shows as closed when bit
      // 0x02 is set.
      Show(IDC_LINE, -1, LineSystem(g_appState.m_rxBuf[3]));
      break;
    case kPt:
    case kCt:
      Show(kItemLabel[step], -1, sumformat::Ratio(value(0)));
      break;
    case kSetTime:
      // The set time is an unsigned big-endian count of minutes at reply byte 3, split into hours,
      // minutes and seconds.
      Show(IDC_SET_TIME, -1, ClockTime(sumformat::SplitMinutes(g_appState.GetUIntBE(3, 0))));
      break;
    case kSwitch:
      Show(IDC_SWITCH, -1, Text(g_appState.m_rxBuf[3] & kSwitchBit ? sumtext::kSwitchClosed : sumtext::kSwitchOpen));
      break;
    default:
      break;
  }
}

void tk6505::OnStepFailed(int step) {
  // Nothing read is shown as if it had been.
  if (step == kBasicStep) {
    for (int id : kValues) SetDlgItemText(id, QStringLiteral("0.0"));
    return;
  }
  if (step == kEnergy) {
    // The energy gets a zero with three decimals, its time a zero with one.
    SetDlgItemText(IDC_ENERGY, QStringLiteral("0.000"));
    SetDlgItemText(IDC_TIME, QStringLiteral("0.0"));
    return;
  }
  // Any other failed item from 0 to 5 zeroes only its own label; a step outside that range changes
  // nothing.
  if (step >= 0 && step < static_cast<int>(std::size(kItemLabel)))
    SetDlgItemText(kItemLabel[step], QStringLiteral("0.0"));
}
