#include "pages/sum/tk63.h"

#include "link/appstate.h"
#include "link/sumframe.h"
#include "pages/sum/sumformat.h"

MH_IMPLEMENT_DYNCREATE(tk63)

namespace {

enum Item { kPt, kCt, kEnergy };

constexpr int kCmdBasic = 0x10;
constexpr int kCmdItem[] = {0x4A, 0x4B, 0x43};
constexpr int kItemReplyLen[] = {8, 8, 12};
constexpr int kBasicWaitMs = 2000;
constexpr int kItemWaitMs = 1000;

// The 6305_06B answers without power factor; the 6380 sends a second current
// in the place of the power.
constexpr int kTypeNoPf = 2;
constexpr int kTypeTwoCurrents = 5;

enum Column { kColU = 2, kColI, kColP, kColF, kColPf, kColEnergy, kColTime };

const CPollPage::Layout& PageLayout() {
  static const CPollPage::Layout layout{
      .values = {tk63::IDC_U, tk63::IDC_I, tk63::IDC_P, tk63::IDC_F, tk63::IDC_PF, tk63::IDC_PT, tk63::IDC_CT,
                 tk63::IDC_ENERGY, tk63::IDC_TIME},
      .captions = {tk63::IDC_U_CAPTION, tk63::IDC_I_CAPTION, tk63::IDC_P_CAPTION, tk63::IDC_F_CAPTION,
                   tk63::IDC_PF_CAPTION},
      .items = {tk63::IDC_PT_ITEM, tk63::IDC_CT_ITEM, tk63::IDC_ENERGY_ITEM},
      .columns = {{"时间", "Time"},
                  {"地址", "Addr"},
                  {"电压", "U"},
                  {"电流", "I"},
                  {"功率", "P"},
                  {"频率", "F"},
                  {"功率因数", "Pf"},
                  {"电能", "Wh"},
                  {"累积时间", "Time(Wh)"}},
  };
  return layout;
}

float Value(int i) { return g_appState.GetFloat(i); }

}  // namespace

tk63::tk63() : CPollPage(PageLayout()) {}

tk63::~tk63() = default;

CMeterPage::StepInfo tk63::Step(int step) const {
  if (step == kBasicStep)
    return {LangText("基本参数", "Parameter"), g_appState.m_nModelType == kTypeNoPf ? 20 : 24, kBasicWaitMs};
  return {GetDlgItemText(m_layout.items[static_cast<std::size_t>(step)]), kItemReplyLen[step], kItemWaitMs};
}

void tk63::SendFrame(int step, int addr) {
  SendRequest(addr, step == kBasicStep ? kCmdBasic : kCmdItem[step], Step(step).replyLen);
}

bool tk63::IsReplyGood(const std::uint8_t* reply, std::size_t count, std::size_t expected) const {
  return IsReplyAccepted(reply, count, expected);
}

void tk63::Decode(int step) {
  switch (step) {
    case kBasicStep:
      DecodeBasic();
      break;
    case kPt:
      Show(IDC_PT, -1, sumformat::Ratio(Value(0)));
      break;
    case kCt:
      Show(IDC_CT, -1, sumformat::Ratio(Value(0)));
      break;
    case kEnergy: {
      Show(IDC_ENERGY, kColEnergy, sumformat::Energy(Value(0)));
      const sumformat::TimeParts t = sumformat::SplitMinutes(Value(1));
      Show(IDC_TIME, kColTime,
           English()
               ? t.hours + u'h' + t.minutes + u'm' + t.seconds + u's'
               : t.hours + QStringLiteral("时") + t.minutes + QStringLiteral("分") + t.seconds + QStringLiteral("秒"));
      break;
    }
    default:
      break;
  }
}

void tk63::DecodeBasic() {
  const int type = g_appState.m_nModelType;
  Show(IDC_U, kColU, sumformat::Voltage(Value(0)));
  if (type == kTypeTwoCurrents) {
    // Whichever current flows goes to its own label; the other shows 0.
    const QString current = sumformat::Current(Value(1));
    const bool second = Value(2) > 0;
    Show(IDC_I, kColI, second ? QStringLiteral("0") : current);
    Show(IDC_P, kColP, second ? current : QStringLiteral("0"));
    for (int c = kColF; c <= kColTime; ++c) m_strRow[static_cast<std::size_t>(c)].clear();
    return;
  }
  Show(IDC_I, kColI, sumformat::Current(Value(1)));
  Show(IDC_P, kColP, sumformat::Power(Value(2)));
  Show(IDC_F, kColF, sumformat::Frequency(Value(3)));
  if (type != kTypeNoPf) Show(IDC_PF, kColPf, sumformat::PowerFactor(Value(4)));
}

void tk63::FillReportCells() {
  const auto cell = [this](int col, int row, const QString& text) { m_report.SheetSetData(col, row, text); };
  const int pairs[][2] = {
      {IDC_U_CAPTION, IDC_U}, {IDC_I_CAPTION, IDC_I}, {IDC_P_CAPTION, IDC_P}, {IDC_F_CAPTION, IDC_F}};
  for (int k = 0; k < 4; ++k) {
    cell(1 + 2 * k, 2, LabelText(pairs[k][0]));
    cell(2 + 2 * k, 2, LabelText(pairs[k][1]));
  }
  cell(1, 3, LabelText(IDC_PF_CAPTION));
  cell(2, 3, LabelText(IDC_PF));
  if (IsDlgButtonChecked(IDC_PT_ITEM)) {
    cell(1, 4, u' ' + GetDlgItemText(IDC_PT_ITEM));
    cell(2, 4, LabelText(IDC_PT));
  }
  if (IsDlgButtonChecked(IDC_CT_ITEM)) {
    cell(1, 5, u' ' + GetDlgItemText(IDC_CT_ITEM));
    cell(2, 5, LabelText(IDC_CT));
  }
  if (IsDlgButtonChecked(IDC_ENERGY_ITEM)) {
    cell(1, 6, GetDlgItemText(IDC_ENERGY_ITEM));
    cell(2, 6, LabelText(IDC_ENERGY));
    cell(3, 6, LangText("时间：", "Time:"));
    cell(4, 6, LabelText(IDC_TIME));
  }
}
