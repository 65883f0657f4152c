/*
 * Writes the old protocol's settings. Each ticked item becomes four data bytes through ItemValue.
 * SendFrame then sends those bytes, taken from m_data at the step's index, to register item + 6 in
 * the old write frame. The address is parsed as a whole number from 0 to 255, the four scaled
 * items through ParseScaled, and the baud code and limit object from the index of the picked
 * entry. Rejections, silences and the summary are shown in the old protocol's own texts.
 */
#include "pages/modbus/km2101s.h"

#include "link/appstate.h"
#include "pages/modbus/modbusids.h"
#include "pages/modbus/modbusinput.h"
#include "pages/modbus/modbustexts.h"

MH_IMPLEMENT_DYNCREATE(km2101s)

using namespace modbusid;
namespace s1 = modbusid::set1;

namespace {

// kFirstScaled is 2, kLastScaled 5 and kLimit 6, matching the seven check boxes in order.
enum Item { kMeterAddr, kBaud, kFirstScaled, kLastScaled = 5, kLimit };

// Item i is written to value i + 6.
constexpr int kFirstValue = 6;

const CSetPage::Layout& PageLayout() {
  static const CSetPage::Layout layout{
      .items = {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4, IDC_CHECK5, IDC_CHECK6},
      .values = {s1::IDC_ADDR_VALUE, s1::IDC_BAUD_VALUE, s1::IDC_SCALED0_VALUE, s1::IDC_SCALED1_VALUE,
                 s1::IDC_SCALED2_VALUE, s1::IDC_SCALED3_VALUE, s1::IDC_LIMIT_VALUE},
      .replyLen = modbus::kWriteReplyLen,
      .waitMs = modbus::kWaitMs,
  };
  return layout;
}

// A one-byte value sits in the last of the four data bytes.
CModbusSetPage::Data LastByte(int v) { return {0, 0, 0, static_cast<std::uint8_t>(v)}; }

}  // namespace

km2101s::km2101s() : CModbusSetPage(PageLayout(), {}) {}

km2101s::~km2101s() = default;

bool km2101s::OnInitDialog() {
  CModbusSetPage::OnInitDialog();
  SetDlgItemText(IDC_MODEL_GROUP, g_appState.m_strModelTitle);
  m_lblTitle.setText(g_appState.m_strModelTitle);
  return true;
}

// For example, the address item 0 goes to register 6 and the limit object, item 6, to register 12.
int km2101s::Register(int item) const { return item + kFirstValue; }

std::optional<CModbusSetPage::Data> km2101s::ItemValue(int item) const {
  if (item == kMeterAddr) {
    // For example, "17" gives {0, 0, 0, 17}; text outside 0 to 255 gives no value.
    if (const std::optional<int> v = modbusinput::ParseWhole(GetDlgItemText(ValueId(item)), 0, 255))
      return LastByte(*v);
    return std::nullopt;
  }
  if (item >= kFirstScaled && item <= kLastScaled) return modbusinput::ParseScaled(GetDlgItemText(ValueId(item)));
  // The baud code and the limit object: the entry picked.
  const int selected = Selection(item);
  // A box with nothing picked (-1) gives no value; the third entry gives {0, 0, 0, 2}.
  if (selected < 0) return std::nullopt;
  return LastByte(selected);
}

bool km2101s::SendFrame(int step, int addr) {
  return m_frames.OldWrite(addr, Register(step), m_data[static_cast<std::size_t>(step)]);
}

void km2101s::ReportRejected(int step) { ReportSet(modbustext::kOldSetRejected, Step(step).name); }

void km2101s::ReportTimedOut(int step, const Silence& silence) {
  const LangPair* text = &modbustext::kOldSetTimeout;
  // A refusal code takes precedence over queued bytes; with neither, the text is the timeout one.
  if (silence.refusalCode)
    text = &modbustext::kOldSetRefused[modbustext::RefusalEntry(*silence.refusalCode)];
  else if (silence.queued > 0)
    text = &modbustext::kOldSetWrongReply;
  ReportSet(*text, Step(step).name);
}

void km2101s::ReportSequenceEnd(int rejected, const QString& failed) {
  if (rejected == 0)
    ReportSet(modbustext::kOldSetSuccess);
  else
    ReportSet(modbustext::kOldSetFailedItems, failed);
}
