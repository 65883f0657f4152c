/*
 * Runs the poll page of the three-phase panel meters in two modes. Normally the base class steps
 * through the ticked items with one request each, and Decode fills a label and, for twelve items,
 * a record column. With m_bOldProtocol set, FirstStep and NextStep cut each address's sequence
 * down to kBlockStep, whose reply DecodeBlock spreads over the item labels. SendFrame,
 * ReportTimedOut and OnSequenceEnd keep m_nItem up to date so that Step can name a block after the
 * item read last.
 */
#include "pages/modbus/km2103.h"

#include "link/appstate.h"
#include "pages/modbus/modbusformat.h"
#include "pages/modbus/modbusids.h"
#include "pages/modbus/modbusregs.h"
#include "pages/modbus/modbustexts.h"
#include "print/textprinter.h"

#include <array>

MH_IMPLEMENT_DYNCREATE(km2103)

using namespace modbusid;
namespace p3 = modbusid::poll3;

namespace {

enum Item {
  kLine,
  kMeterAddr,
  kBaud,
  kPt,
  kCt,
  kUa,
  kIa,
  kPa,
  kUb,
  kIb,
  kPb,
  kUc,
  kIc,
  kPc,
  kSumP,
  kSumQ,
  kSumPf,
  kFa,
  kUpper,
  kLower,
  kLimit,
  kSumEnergy,
  kReactiveEnergy,
  kEnergy1310,
  kItemCount
};

// Record columns: time, address, then these items' texts.
constexpr std::array<int, 12> kRecorded{kUa, kIa, kUb, kIb, kUc, kIc, kSumP, kSumQ, kSumPf, kSumEnergy, kReactiveEnergy,
                                        kFa};
// kRecorded[k] goes to column 2 + k: kUa is column 2 and kFa, the twelfth, column 13;
// columnCaptions lists the same items' boxes in this order.
constexpr int kColFirstValue = 2;

// The column of an item's text in the record row, or -1.
int ColumnOf(int item) {
  // A linear search: kSumPf, at index 8, gives column 10, and kPa, absent, gives -1.
  for (std::size_t k = 0; k < kRecorded.size(); ++k)
    if (kRecorded[k] == item) return kColFirstValue + static_cast<int>(k);
  return -1;
}

// Printed four to a line below the title.
constexpr int kPrintX = 70;
constexpr int kPrintDx = 180;
constexpr int kPrintY = -100;
constexpr int kPrintDy = 25;

const CPollPage::Layout& PageLayout() {
  static const CPollPage::Layout layout{
      .values = {p3::IDC_LINE,  p3::IDC_METER_ADDR, p3::IDC_BAUD,  p3::IDC_PT,         p3::IDC_CT,       p3::IDC_UA,
                 p3::IDC_IA,    p3::IDC_PA,         p3::IDC_UB,    p3::IDC_IB,         p3::IDC_PB,       p3::IDC_UC,
                 p3::IDC_IC,    p3::IDC_PC,         p3::IDC_SUM_P, p3::IDC_SUM_Q,      p3::IDC_SUM_PF,   p3::IDC_FA,
                 p3::IDC_UPPER, p3::IDC_LOWER,      p3::IDC_LIMIT, p3::IDC_SUM_ENERGY, p3::IDC_Q_ENERGY, p3::IDC_1310},
      .captions = {},
      .items = {IDC_CHECK0,  IDC_CHECK1,  IDC_CHECK2,  IDC_CHECK3,  IDC_CHECK4,  IDC_CHECK5,  IDC_CHECK6,  IDC_CHECK7,
                IDC_CHECK8,  IDC_CHECK9,  IDC_CHECK10, IDC_CHECK11, IDC_CHECK12, IDC_CHECK13, IDC_CHECK14, IDC_CHECK15,
                IDC_CHECK16, IDC_CHECK17, IDC_CHECK18, IDC_CHECK19, IDC_CHECK20, IDC_CHECK21, IDC_CHECK22, IDC_CHECK23},
      .columns = {{"时间", "Time"},
                  {"地址", "Addr"},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""},
                  {"", ""}},
      .report = {},  // no report sheet: the readings print as text
      .titleSize = 28,
      .startCaption = p3::IDC_START_CAPTION,
      .saveFilter = "",
      .basicStep = false,
      .postHeader = true,
      // Every cycle start hands the header over, whatever rows ran before.
      .headerOnlyAtFirstRow = false,
      .columnCaptions = {IDC_CHECK5, IDC_CHECK6, IDC_CHECK8, IDC_CHECK9, IDC_CHECK11, IDC_CHECK12, IDC_CHECK14,
                         IDC_CHECK15, IDC_CHECK16, IDC_CHECK21, IDC_CHECK22, IDC_CHECK17},
      .startSpin = p3::IDC_START_SPIN,
  };
  return layout;
}

const CModbusPollPage::Items& PageItems() {
  // kItemCount is 24, so every item lies below this bound.
  static const CModbusPollPage::Items items{
      .registers = modbusreg::kThreePhasePoll,
      .zeroOnTimeOutBelow = kItemCount,
      .pluginGroupHeight = 390,
  };
  return items;
}

float Value() { return g_appState.GetFloatBE(0); }
// A one-register value is its low byte.
int Byte() { return g_appState.m_rxBuf[4]; }

}  // namespace

km2103::km2103() : CModbusPollPage(PageLayout(), PageItems()) {}

km2103::~km2103() = default;

// Built on the first call and kept in a static for every later one; the spin and print entries
// precede all of the base's.
const plat::dlg::MessageMap& km2103::GetMessageMap() const {
  using M = plat::dlg::Map<km2103>;
  // The page's own entries come first: the first entry that matches is taken.
  static const plat::dlg::MessageMap map = [this] {
    plat::dlg::MessageMap m{
        M::DeltaPos(p3::IDC_START_SPIN, &km2103::OnDeltaposSpin),
        M::Clicked(p3::IDC_PRINT, &km2103::OnPrint),
    };
    const plat::dlg::MessageMap& base = CModbusPollPage::GetMessageMap();
    m.insert(m.end(), base.begin(), base.end());
    return m;
  }();
  return map;
}

bool km2103::OnInitDialog() {
  CModbusPollPage::OnInitDialog();
  // A model without a title of its own goes by its key.
  const QString title = g_appState.m_strModelTitle.isEmpty() ? g_appState.m_strModel : g_appState.m_strModelTitle;
  SetDlgItemText(IDC_MODEL_GROUP, title);
  m_lblTitle.setText(Text(modbustext::kCallDataTitle, {title}));
  // Address, rate and ratios are asked for on purpose, not at every poll.
  for (int item : {kMeterAddr, kBaud, kPt, kCt}) CheckDlgButton(ItemBox(item), 0);
  (void)ApplyPluginLayout();
  return true;
}

void km2103::DoDataExchange(plat::dlg::DataExchange& dx) {
  CModbusPollPage::DoDataExchange(dx);
  // Without the old-protocol box in the template, m_bOldProtocol is not exchanged and keeps its
  // current value, false from construction.
  if (GetDlgItem(p3::IDC_OLD_PROTOCOL)) plat::dlg::DdxCheck(dx, p3::IDC_OLD_PROTOCOL, m_bOldProtocol);
}

int km2103::FirstStep() const { return m_bOldProtocol ? kBlockStep : CModbusPollPage::FirstStep(); }

// After the block the sequence ends, so in old-protocol mode an address gets exactly one request.
int km2103::NextStep(int after) const {
  // One block is the whole sequence of an address.
  return after == kBlockStep ? kNoStep : CModbusPollPage::NextStep(after);
}

CMeterPage::StepInfo km2103::Step(int step) const {
  if (step == kBlockStep) {
    // The block is captioned with the text of m_nItem's check box; an out-of-range m_nItem gives
    // an empty caption.
    const QString item = m_nItem >= 0 && m_nItem < kItemCount ? GetDlgItemText(ItemBox(m_nItem)) : QString();
    return {item, modbus::kBlockReplyLen, modbus::kWaitMs};
  }
  return CModbusPollPage::Step(step);
}

bool km2103::SendFrame(int step, int addr) {
  // Cleared before each send, so m_bLastTimedOut refers only to this request.
  m_bLastTimedOut = false;
  // A block send leaves m_nItem unchanged, so it still names the item read last.
  if (step != kBlockStep) m_nItem = step;
  m_bItemSent = step == kBlockStep ? m_frames.BlockRequest(addr) : CModbusPollPage::SendFrame(step, addr);
  return m_bItemSent;
}

void km2103::ReportTimedOut(int step, const Silence& silence) {
  m_bLastTimedOut = true;
  CModbusPollPage::ReportTimedOut(step, silence);
  // After a block times out, the label of the item the block is named by shows 0.0.
  if (step == kBlockStep && m_nItem >= 0 && m_nItem < kItemCount)
    SetDlgItemText(ValueLabel(m_nItem), QStringLiteral("0.0"));
}

void km2103::OnSequenceEnd(const Outcome& outcome) {
  // If the port is lost, m_nItem moves on only when the step in hand is an item whose request went
  // out and a next step exists. A sequence that ends on an answer resets it to 0; one that ends on
  // a timeout leaves it on the failing item.
  if (outcome.portLost) {
    // An item was due and never asked: after a request that went out, the next one.
    if (m_nStep != kBlockStep && m_bItemSent && NextStep(m_nStep) != kNoStep) m_nItem = NextStep(m_nStep);
  } else if (!m_bLastTimedOut) {
    m_nItem = 0;
  }
  CModbusPollPage::OnSequenceEnd(outcome);
}

void km2103::Decode(int step) {
  if (step == kBlockStep) {
    DecodeBlock();
    return;
  }
  const int label = ValueLabel(step);
  switch (step) {
    case kLine:
      Show(label, -1, modbusformat::LineSystemText(Byte()));
      break;
    case kMeterAddr:
      Show(label, -1, QString::number(Byte()));
      break;
    case kBaud:
      Show(label, -1, modbusformat::BaudText(Byte()));
      break;
    case kLimit:
      Show(label, -1, modbusformat::LimitText(modbustext::kThreePhaseLimits, g_appState.GetUIntBE(3, 0)));
      break;
    default:
      // PT, CT, the phase values, sums, frequency, bounds and energies all land here; ColumnOf
      // gives -1 for those outside kRecorded, such as kPt or kUpper.
      Show(label, ColumnOf(step), modbusformat::Number(Value()));
      break;
  }
}

void km2103::DecodeBlock() {
  // Block value k is written to the label of item k, so the block's order must follow the Item
  // enum.
  for (int k = 0; k < modbus::kBlockValues; ++k) {
    const float v = g_appState.GetFloatBE(k);
    const int label = ValueLabel(k);
    if (k == kLine) {
      // The line system arrives as a float: 0 gives code 0 and any other value code 1, so the
      // third form never appears here.
      SetDlgItemText(label, modbusformat::LineSystemText(v == 0 ? 0 : 1));
    } else if (k == kBaud) {
      // A code the block does not know leaves the rate shown before.
      if (const std::optional<QString> rate = modbusformat::BlockBaudText(v)) SetDlgItemText(label, *rate);
    } else {
      // Every other value uses the energy format, with no K or M scaling.
      SetDlgItemText(label, modbusformat::Energy(v));
    }
  }
  // The block holds no limits.
  for (int item : {kUpper, kLower, kLimit}) SetDlgItemText(ValueLabel(item), QString());
}

void km2103::PrintItems(CTextPrinter& tp) {
  int k = 0;
  // All items print in one grid, four to a line: with nine ticked, the ninth (k = 8) lands at x =
  // 70, y = -150.
  for (int item = 0; item < kItemCount; ++item) {
    if (!IsItemTicked(item)) continue;
    tp.m_dc.TextOut(kPrintX + kPrintDx * (k % 4), kPrintY - kPrintDy * (k / 4), PrintedItem(item));
    ++k;
  }
}
