/*
 * Polls one single-phase meter through the shared poll page. The basic step reads voltage,
 * current, power, frequency and power factor. Each ticked item adds one read: the PT ratio, the CT
 * ratio or the energy. For each step the base asks Step for its name, reply length and wait, calls
 * SendFrame to send the request, then calls Decode to turn the reply's floats into labels and
 * table columns. Command picks the request for both Step and SendFrame, so the wait matches the
 * frame sent. The model type in the shared application state decides how the basic reply is read.
 */
#include "pages/sum/tk63.h"

#include "link/appstate.h"
#include "pages/sum/sumformat.h"
#include "pages/sum/sumids.h"
#include "pages/sum/sumtexts.h"

MH_IMPLEMENT_DYNCREATE(tk63)

using namespace sumid;

namespace {

// Item values double as the item steps. kPt is step 0, kCt step 1 and kEnergy step 2, and each one
// indexes kItemCommand and the layout's items in that order.
enum Item { kPt, kCt, kEnergy };
constexpr SumCommand kItemCommand[] = {sumcmd::kPtRatio, sumcmd::kCtRatio, sumcmd::kEnergy};

// The 6305_06B answers without power factor; the 6380 sends a second current
// in the place of the power.
constexpr int kTypeNoPf = 2;
constexpr int kTypeTwoCurrents = 5;

// Indexes into the layout's columns. kColU is 2 because Time and Addr come first, so kColTime is
// 8, the last of the nine columns.
enum Column { kColU = 2, kColI, kColP, kColF, kColPf, kColEnergy, kColTime };

const CPollPage::Layout& PageLayout() {
  static const CPollPage::Layout layout{
      .values = {IDC_U, IDC_I, IDC_P, IDC_F, IDC_PF, IDC_PT, IDC_CT, IDC_ENERGY, IDC_TIME},
      .captions = {IDC_U_CAPTION, IDC_I_CAPTION, IDC_P_CAPTION, IDC_F_CAPTION, IDC_PF_CAPTION},
      .items = {IDC_PT_ITEM, IDC_CT_ITEM, IDC_ENERGY_ITEM},
      .columns = {{"时间", "Time"},
                  {"地址", "Addr"},
                  {"电压", "U"},
                  {"电流", "I"},
                  {"功率", "P"},
                  {"频率", "F"},
                  {"功率因数", "Pf"},
                  {"电能", "Wh"},
                  {"累积时间", "Time(Wh)"}},
      .report = {{1, 2, IDC_U_CAPTION},
                 {2, 2, IDC_U},
                 {3, 2, IDC_I_CAPTION},
                 {4, 2, IDC_I},
                 {5, 2, IDC_P_CAPTION},
                 {6, 2, IDC_P},
                 {7, 2, IDC_F_CAPTION},
                 {8, 2, IDC_F},
                 {1, 3, IDC_PF_CAPTION},
                 {2, 3, IDC_PF},
                 {1, 4, IDC_PT_ITEM, {}, " ", IDC_PT_ITEM},
                 {2, 4, IDC_PT, {}, "", IDC_PT_ITEM},
                 {1, 5, IDC_CT_ITEM, {}, " ", IDC_CT_ITEM},
                 {2, 5, IDC_CT, {}, "", IDC_CT_ITEM},
                 {1, 6, IDC_ENERGY_ITEM, {}, "", IDC_ENERGY_ITEM},
                 {2, 6, IDC_ENERGY, {}, "", IDC_ENERGY_ITEM},
                 {3, 6, 0, sumtext::kReportTime, "", IDC_ENERGY_ITEM},
                 {4, 6, IDC_TIME, {}, "", IDC_ENERGY_ITEM}},
  };
  return layout;
}

// Float i of the last reply, as the shared application state reads it.
float Value(int i) { return g_appState.GetFloat(i); }

// Any non-negative step is an item and takes its command from kItemCommand. Any negative step is
// the basic read, whose command depends on whether the model answers without power factor.
const SumCommand& Command(int step) {
  if (step >= 0) return kItemCommand[step];
  return g_appState.m_nModelType == kTypeNoPf ? sumcmd::kBasicNoPf : sumcmd::kBasic;
}

}  // namespace

// m_frames is only bound here; the base uses it once the page exists.
tk63::tk63() : CPollPage(PageLayout(), m_frames) {}

tk63::~tk63() = default;

// Item steps are named by the text of their tick box, so the progress text matches the dialog.
CMeterPage::StepInfo tk63::Step(int step) const {
  const SumCommand& c = Command(step);
  return {step == kBasicStep ? Text(sumtext::kBasicItem) : GetDlgItemText(ItemBox(step)), c.replyLen, c.waitMs};
}

bool tk63::SendFrame(int step, int addr) { return m_frames.Request(addr, Command(step)); }

void tk63::Decode(int step) {
  switch (step) {
    case kBasicStep:
      DecodeBasic();
      break;
    case kPt:
      // The ratios pass -1 for the column, since the table has no column for PT or CT.
      Show(IDC_PT, -1, sumformat::Ratio(Value(0)));
      break;
    case kCt:
      Show(IDC_CT, -1, sumformat::Ratio(Value(0)));
      break;
    case kEnergy: {
      Show(IDC_ENERGY, kColEnergy, sumformat::Energy(Value(0)));
      // Value(1) is the accumulation time; SplitMinutes breaks it into hours, minutes and seconds
      // for the text.
      const sumformat::TimeParts t = sumformat::SplitMinutes(Value(1));
      Show(IDC_TIME, kColTime, Text(sumtext::kHoursMinutesSeconds, {t.hours, t.minutes, t.seconds}));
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
    // Only the sign of the third float is used. When it is above zero, the reading is the second
    // current and goes to the P label. For example, Value(2) = 1 puts Value(1) under P and 0 under
    // I.
    const bool second = Value(2) > 0;
    Show(IDC_I, kColI, second ? QStringLiteral("0") : current);
    Show(IDC_P, kColP, second ? current : QStringLiteral("0"));
    // This model sends no frequency or power factor, so row columns 5 to 8 (F to Time) are
    // emptied; otherwise they would keep values from an earlier reply.
    for (int c = kColF; c <= kColTime; ++c) m_strRow[static_cast<std::size_t>(c)].clear();
    return;
  }
  Show(IDC_I, kColI, sumformat::Current(Value(1)));
  Show(IDC_P, kColP, sumformat::Power(Value(2)));
  Show(IDC_F, kColF, sumformat::Frequency(Value(3)));
  // Without power factor, the PF label and its column keep whatever they held.
  if (type != kTypeNoPf) Show(IDC_PF, kColPf, sumformat::PowerFactor(Value(4)));
}
