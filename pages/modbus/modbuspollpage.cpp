/*
 * Builds the Modbus poll page on the generic poll page. At init each item's check box is given its
 * register as help id, and each step reads that id back to build its request and the reply length
 * it waits for. A time-out names the meter's refusal by its exception code and can zero the value
 * labels of the first items. For a plug-in model the layout is rebuilt from an XML descriptor
 * found by model key, and printing writes the title and then the subclass's item lines.
 */
#include "pages/modbus/modbuspollpage.h"

#include "controls/pluginfolder.h"
#include "controls/xmldoc.h"
#include "link/appstate.h"
#include "pages/modbus/modbustexts.h"
#include "platform/dialog/control.h"
#include "platform/window/msgbox.h"
#include "print/textprinter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// The lines of a printout, in hundredths of an inch from the margin.
constexpr int kTitleX = 333;
constexpr int kTitleY = -50;
constexpr int kTitleHeight = 20;
constexpr int kLineHeight = 16;

// A descriptor's positions, read as atoi reads them: leading blanks, a sign,
// digits, anything after ignored.
int Atoi(const QString& text) {
  // strtol stops at the first character that is not a digit and gives 0 when there are no digits,
  // so an empty or malformed position reads as 0; the clamp keeps an oversized long inside int.
  const long v = std::strtol(text.toLatin1().constData(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

QString ChildText(CXmlDoc& doc, const char* name) {
  // An absent child yields empty text, which Atoi turns into 0.
  return doc.FindChild(QString::fromLatin1(name)) ? doc.GetChildText() : QString();
}

}  // namespace

// m_frames is only bound here; the base uses it once the page exists.
CModbusPollPage::CModbusPollPage(const Layout& layout, const Items& items)
    : CPollPage(layout, m_frames), m_itemInfo(items) {}

CModbusPollPage::~CModbusPollPage() = default;

const plat::dlg::MessageMap& CModbusPollPage::GetMessageMap() const {
  using M = plat::dlg::Map<CModbusPollPage>;
  // The first entry that matches is taken: this one before the base's.
  static const plat::dlg::MessageMap map = [this] {
    plat::dlg::MessageMap m{M::DeltaPos(IDC_ADDR_SPIN, &CModbusPollPage::OnDeltaposSpin)};
    const plat::dlg::MessageMap& base = CPollPage::GetMessageMap();
    m.insert(m.end(), base.begin(), base.end());
    return m;
  }();
  return map;
}

bool CModbusPollPage::OnInitDialog() {
  CPollPage::OnInitDialog();
  // Bounding by both counts keeps a layout that has more items than registers from reading past
  // the span.
  for (int i = 0; i < ItemCount() && i < static_cast<int>(m_itemInfo.registers.size()); ++i)
    plat::dlg::SetHelpId(GetDlgItem(ItemBox(i)), m_itemInfo.registers[static_cast<std::size_t>(i)]);
  return true;
}

int CModbusPollPage::Register(int item) const { return static_cast<int>(plat::dlg::HelpId(GetDlgItem(ItemBox(item)))); }

CMeterPage::StepInfo CModbusPollPage::Step(int step) const {
  // The expected reply length is derived from the step's register, and the caption is what any
  // report names.
  return {GetDlgItemText(ItemBox(step)), modbus::ReadReplyLen(Register(step)), modbus::kWaitMs};
}

bool CModbusPollPage::SendFrame(int step, int addr) { return m_frames.Request(addr, Register(step)); }

void CModbusPollPage::ReportTimedOut(int step, const Silence& silence) {
  if (silence.refusalCode) {
    Report(Text(modbustext::kCallRefused[modbustext::RefusalEntry(*silence.refusalCode)],
                {QString::number(m_nCurAddr), Step(step).name}));
  } else {
    CPollPage::ReportTimedOut(step, silence);
  }
  // With zeroOnTimeOutBelow 3, a silent step 0, 1 or 2 shows "0.0", while step 3 and later keep
  // their last reading.
  if (step >= 0 && step < m_itemInfo.zeroOnTimeOutBelow) SetDlgItemText(ValueLabel(step), QStringLiteral("0.0"));
}

// --- plug-in layout

CModbusPollPage::PluginLayout CModbusPollPage::ApplyPluginLayout() {
  const QString& key = g_appState.m_strModel;
  // Other models keep the page's own layout and are not marked as plug-in models.
  if (!key.startsWith(QLatin1String("tk1")) && !key.startsWith(QLatin1String("tk3"))) return PluginLayout::kNone;
  // "tk15" is described by "tk5.plg": the running number follows the phase.
  const QString path = plugins::FindDescriptor(g_appState.m_szAppDir, key.mid(3), g_appState.m_strModelTitle);
  if (path.isEmpty()) {
    m_plugin = PluginLayout::kMissing;
    // Disabling the button and recording kMissing both keep Call from running while no descriptor
    // exists.
    EnableDlgItem(plat::dlg::kIdOk, false);
    plat::win::MessageBox(this, Text(modbustext::kPluginMissing));
    return m_plugin;
  }
  m_plugin = PluginLayout::kApplied;
  const std::optional<QByteArray> text = plugins::ReadDescriptorText(path);
  // A descriptor that cannot be read or parsed still counts as applied: Call stays allowed and the
  // page keeps its own layout.
  if (!text) return PluginLayout::kApplied;
  // The reader stops at a terminating zero.
  QByteArray bytes = *text;
  bytes.append('\0');
  CXmlDoc doc;
  if (!doc.Parse(bytes.constData())) return PluginLayout::kApplied;
  // The items may sit under an optional para element; otherwise they are looked for at the top
  // level.
  if (doc.FindChild(QStringLiteral("para"))) doc.StepIn();

  // Each element is looked for after the one found last, so the descriptor
  // names them in order.
  if (doc.FindChild(QStringLiteral("tk0")) && doc.StepIn()) {
    const QString prompt = ChildText(doc, "pmpt");
    (void)ChildText(doc, "left");
    const int top = Atoi(ChildText(doc, "top"));
    SetDlgItemText(IDC_MODEL_GROUP, prompt);
    m_lblTitle.setText(Text(modbustext::kCallDataTitle, {prompt}));
    // The title gets a fixed 800 by 30 box at the descriptor's top, and the group box height comes
    // from Items, so families can differ.
    m_lblTitle.setGeometry(0, top, 800, 30);
    if (QWidget* group = GetDlgItem(IDC_MODEL_GROUP)) group->setGeometry(10, 40, 820, m_itemInfo.pluginGroupHeight);
    doc.StepOut();
  }
  for (int i = 0; i < ItemCount(); ++i) {
    const int box = ItemBox(i);
    const int label = ValueLabel(i);
    if (!doc.FindChild(QStringLiteral("tk%1").arg(i + 1)) || !doc.StepIn()) {
      // Unticking the item before hiding it keeps the hidden item from being polled.
      CheckDlgButton(box, 0);
      ShowDlgItem(box, false);
      ShowDlgItem(label, false);
      continue;
    }
    for (int id : {box, label}) {
      ShowDlgItem(id, true);
      EnableDlgItem(id, true);
    }
    SetDlgItemText(box, ChildText(doc, "pmpt"));
    const int x = Atoi(ChildText(doc, "left"));
    const int y = Atoi(ChildText(doc, "top"));
    if (QWidget* w = GetDlgItem(box)) {
      w->move(x, y);
      // The value label is placed just right of its check box, on the same line.
      if (QWidget* l = GetDlgItem(label)) l->move(x + w->width(), y);
    }
    doc.StepOut();
  }
  return PluginLayout::kApplied;
}

// --- printing

QString CModbusPollPage::PrintedItem(int item) const {
  // Caption and value are joined with no separator, as the two labels show them.
  return GetDlgItemText(ItemBox(item)) + GetDlgItemText(ValueLabel(item));
}

void CModbusPollPage::PrintPage(CTextPrinter& tp) {
  tp.StartDoc(g_appState.m_strModel);
  // The document and the page are opened here, but ending the document is left to the caller.
  tp.m_dc.StartPage();
  // In this mode a unit is a hundredth of an inch, which the position and height constants assume.
  tp.m_dc.SetMapMode(CTextPrinter::kMmLoEnglish);
  QPoint margin;
  tp.MoveToMargin(&margin, 0, 0);
  tp.m_font.face = QStringLiteral("宋体");
  tp.m_font.weight = 400;
  tp.m_font.height = kTitleHeight;
  tp.m_dc.SelectFont(tp.m_font);
  tp.m_dc.TextOut(kTitleX, kTitleY, m_lblTitle.text());
  tp.m_font.height = kLineHeight;
  tp.m_dc.SelectFont(tp.m_font);
  PrintItems(tp);
  tp.m_dc.EndPage();
}

void CModbusPollPage::OnPrint() {
  CTextPrinter tp;
  if (!tp.SelectPrinter(this)) return;
  PrintPage(tp);
  (void)tp.EndDoc(this);  // it tells the operator when the job failed
}
