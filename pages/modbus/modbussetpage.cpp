/*
 * Builds the Modbus settings page on the generic set page. Init stores each item's register in its
 * check box's help id. CheckValues turns every ticked field into four bytes through the subclass's
 * ItemValue before anything is written. Each send step then writes the stored bytes of its item to
 * that register. A time-out that follows a reply names the refusal or reports a wrong reply.
 */
#include "pages/modbus/modbussetpage.h"

#include "link/appstate.h"
#include "pages/modbus/modbustexts.h"
#include "platform/dialog/control.h"
#include "platform/window/msgbox.h"

#include <QComboBox>

// m_frames is only bound here; the base uses it once the page exists.
CModbusSetPage::CModbusSetPage(const Layout& layout, std::span<const std::uint16_t> registers)
    : CSetPage(layout, m_frames), m_data(layout.items.size()), m_registers(registers) {}

CModbusSetPage::~CModbusSetPage() = default;

bool CModbusSetPage::OnInitDialog() {
  CSetPage::OnInitDialog();
  // Bounding by both counts keeps a layout that has more items than registers from reading past
  // the span.
  for (int item = 0; item < ItemCount() && item < static_cast<int>(m_registers.size()); ++item)
    plat::dlg::SetHelpId(GetDlgItem(ItemBox(item)), m_registers[static_cast<std::size_t>(item)]);
  return true;
}

int CModbusSetPage::Register(int item) const { return static_cast<int>(plat::dlg::HelpId(GetDlgItem(ItemBox(item)))); }

int CModbusSetPage::Selection(int item) const {
  const auto* box = DlgItem<QComboBox>(ValueId(item));
  // A field that is not a list box gives -1.
  return box ? box->currentIndex() : -1;
}

int CModbusSetPage::EntryNamed(int item) const {
  const auto* box = DlgItem<QComboBox>(ValueId(item));
  // Only an exact match counts: a typed text that differs in case or blanks yields -1.
  return box ? box->findText(GetDlgItemText(ValueId(item)), Qt::MatchExactly) : -1;
}

CModbusSetPage::Data CModbusSetPage::FloatBytes(float v) {
  // The conversion goes through shared state in g_appState, so the four bytes are copied out at
  // once, before another conversion overwrites them.
  g_appState.PutFloatBE(v);
  return {g_appState.m_outBytes[0], g_appState.m_outBytes[1], g_appState.m_outBytes[2], g_appState.m_outBytes[3]};
}

CModbusSetPage::Data CModbusSetPage::UIntBytes(std::uint32_t v) {
  g_appState.PutUIntBE(v);
  return {g_appState.m_outBytes[0], g_appState.m_outBytes[1], g_appState.m_outBytes[2], g_appState.m_outBytes[3]};
}

bool CModbusSetPage::CheckValues() {
  for (int item = 0; item < ItemCount(); ++item) {
    if (!IsItemTicked(item)) continue;
    const std::optional<Data> data = ItemValue(item);
    if (!data) {
      plat::win::MessageBox(this, Text(modbustext::kInvalidValue, {GetDlgItemText(ItemBox(item))}));
      // The first bad item ends the check; the m_data entries of later items keep their earlier
      // contents.
      return false;
    }
    m_data[static_cast<std::size_t>(item)] = *data;
  }
  return true;
}

bool CModbusSetPage::SendFrame(int step, int addr) {
  return m_frames.Write(addr, Register(step), m_data[static_cast<std::size_t>(step)]);
}

void CModbusSetPage::ReportTimedOut(int step, const Silence& silence) {
  // With nothing queued the base's time-out report stands. Otherwise a refusal code picks its
  // entry, and without one the wrong-reply text is used.
  if (silence.queued == 0) {
    CSetPage::ReportTimedOut(step, silence);
    return;
  }
  const LangPair* text = &modbustext::kSetWrongReply;
  if (silence.refusalCode) text = &modbustext::kSetRefused[modbustext::RefusalEntry(*silence.refusalCode)];
  ReportSet(*text, Step(step).name);
}
