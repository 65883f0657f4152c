/*
 * Drives the single-phase harmonic meter page on the poll page's step machine. The basic step
 * reads fifteen shown values. Each of the two waveform steps reads 128 samples, fifty harmonics
 * and a total, one step for voltage and one for current. Call starts at the basic step and
 * Harmonics at the voltage step. NextStep chains the voltage step to the current step, and follows
 * the basic step with the waveforms only in a cycle. Step and SendFrame pick the same command for
 * each step, and OnStepFailed zeroes labels so a failed read leaves no stale numbers.
 */
#include "pages/sum/tk6393.h"

#include "link/appstate.h"
#include "pages/sum/sumformat.h"
#include "pages/sum/sumids.h"
#include "pages/sum/sumtexts.h"
#include "pages/sum/tk6503.h"
#include "pages/sum/waveforms.h"

MH_IMPLEMENT_DYNCREATE(tk6393)

using namespace sumid;

namespace {

// Steps: the basic values, then the voltage and the current waveform.
constexpr int kVoltage = 2;
constexpr int kCurrent = 3;

constexpr COLORREF kChartBack = 0xC8C8C8;
constexpr COLORREF kChartLine = 0x0000FF;
constexpr int kBasicValues = 15;  // shown; the template hides the other four
// The passes the cycle delay starts ask for the basic values with a shorter wait.
constexpr SumCommand kBasicInCycle{sumcmd::kThreePhase.code, sumcmd::kThreePhase.replyLen, 2000};

// Lays out the printed sheet, with the basic values in rows 2 to 5. For example, v = 5 gives col
// 3, row 3 for its caption and col 4 for its value, and v = 14 ends at cols 5 and 6 of row 5.
std::vector<CPollPage::ReportCell> ReportCells() {
  using Cell = CPollPage::ReportCell;
  std::vector<Cell> cells;
  // Four caption and value pairs a row.
  for (int v = 0; v < kBasicValues; ++v) {
    const int col = 1 + 2 * (v % 4), row = 2 + v / 4;
    cells.push_back({col, row, tk6503::kCaptionIds[static_cast<std::size_t>(v)]});
    cells.push_back({col + 1, row, tk6503::kValueIds[static_cast<std::size_t>(v)]});
  }
  // Voltage block: title row 6, chart rows 7 to 17, total row 18, harmonics rows 19 to 28. Current
  // block: title row 29, chart rows 30 to 39, total row 40, harmonics rows 41 to 50. The two
  // blocks never overlap.
  for (const bool current : {false, true}) {
    const int top = current ? 29 : 6;
    cells.push_back(
        {.col = 1, .row = top, .fixed = current ? sumtext::kCurrentChart : sumtext::kVoltageChart, .cols = 8});
    cells.push_back({.col = 1,
                     .row = top + 1,
                     .control = current ? IDC_CURRENT_CHART : IDC_VOLTAGE_CHART,
                     .cols = 8,
                     .rows = current ? 10 : 11,
                     .picture = plat::sheet::kPictureStretch});
    cells.push_back({.col = 1,
                     .row = top + 12 - (current ? 1 : 0),
                     .control = current ? IDC_CURRENT_TOTAL : IDC_VOLTAGE_TOTAL,
                     .cols = 8});
    // Five harmonics a row.
    const int first = current ? 41 : 19;
    // Harmonic k goes to col (k - 1) % 5 + 1 of row first + (k - 1) / 5. For example, k = 7 lands
    // in col 2 of the block's second harmonic row.
    for (int k = 1; k <= tk6393::kHarmonics; ++k)
      cells.push_back({(k - 1) % 5 + 1, first + (k - 1) / 5, tk6393::HarmonicId(current, k)});
  }
  return cells;
}

// The value and caption ids are those of tk6503. The page has no items, columns or records and
// polls one address, and the cycle delay ranges from 500 to 5000 ms.
const CPollPage::Layout& PageLayout() {
  static const CPollPage::Layout layout{
      .values = {tk6503::kValueIds.begin(), tk6503::kValueIds.end()},
      .captions = {tk6503::kCaptionIds.begin(), tk6503::kCaptionIds.end()},
      .items = {},
      .columns = {},
      .report = ReportCells(),
      .titleSize = 20,
      .saveFilter = "TB7(*.tb7)|*.tb7||",
      .records = false,
      .addressRange = false,
      .sequenceButtons = {IDC_CALL_WAVES},
      .delayMin = 500,
      .delayMax = 5000,
      .delaySpinMax = 5000,
      .titleCol = 3,
      .valueSize = 12,
      .captionSize = 0,
  };
  return layout;
}

float Value(int i) { return g_appState.GetFloat(i); }

}  // namespace

// Voltage: k = 1 gives 1045, and k = 2 to 50 give 1049 to 1097. Current: k = 1 to 30 give 1098 to
// 1127, and k = 31 to 50 give 1163 to 1182.
int tk6393::HarmonicId(bool current, int k) {
  if (!current) return k == 1 ? 1045 : 1047 + k;
  // The current's labels run on from the voltage's, then continue after the totals.
  return k <= 30 ? 1097 + k : 1132 + k;
}

// m_frames is only bound here; the base uses it once the page exists.
tk6393::tk6393() : CPollPage(PageLayout(), m_frames) {}

tk6393::~tk6393() = default;

const plat::dlg::MessageMap& tk6393::GetMessageMap() const {
  using M = plat::dlg::Map<tk6393>;
  // Built on the first call and shared from then on. The page's two handlers come first, and the
  // base's entries are appended after them.
  static const plat::dlg::MessageMap map = [this] {
    plat::dlg::MessageMap m{
        M::Clicked(IDC_CALL_WAVES, &tk6393::OnCallHarmonics),
        M::Clicked(IDC_PRINT_REPORT, &tk6393::OnPrint),
    };
    const plat::dlg::MessageMap& base = CPollPage::GetMessageMap();
    m.insert(m.end(), base.begin(), base.end());
    return m;
  }();
  return map;
}

bool tk6393::OnInitDialog() {
  // Labels are made for voltage 1 to 50, then current 1 to 50, the index order m_lblHarmonics
  // relies on. Labels and charts are subclassed before the base initialises the dialog, and their
  // colours and fonts are set after it.
  for (bool current : {false, true})
    for (int k = 1; k <= kHarmonics; ++k) {
      m_lblHarmonics.push_back(std::make_unique<CBannerLabel>());
      m_lblHarmonics.back()->SubclassDlgItem(HarmonicId(current, k), this);
    }
  m_chartVolt.SubclassDlgItem(IDC_VOLTAGE_CHART, this);
  m_chartCurr.SubclassDlgItem(IDC_CURRENT_CHART, this);
  CPollPage::OnInitDialog();
  for (auto& label : m_lblHarmonics) label->SetTextColor(0xFF0000);
  m_editAddr.SetTextFont(-15, 700, 0, QStringLiteral("MS Sans Serif"));
  for (CCurveChart* chart : {&m_chartVolt, &m_chartCurr}) {
    // 128 points per chart, the size of m_samples.
    sumwave::MakeWave(*chart, kChartBack, 128);
    sumwave::StyleWave(*chart, kChartLine, 8);
  }
  return true;
}

// Starts at the voltage read; NextStep then adds the current read, and no basic step is run.
void tk6393::OnCallHarmonics() { CallSequence(kVoltage); }

std::vector<int> tk6393::AllSteps() const { return {kBasicStep, kVoltage, kCurrent}; }

// Call: the basic values, and in a cycle both waveforms after them.
// Harmonics: voltage, then current.
int tk6393::NextStep(int after) const {
  switch (after) {
    case kBasicStep:
      return m_bCycle ? kVoltage : kNoStep;
    case kVoltage:
      return kCurrent;
    default:
      return kNoStep;
  }
}

CMeterPage::StepInfo tk6393::Step(int step) const {
  if (step == kBasicStep) {
    const SumCommand& c = IsCyclePass() ? kBasicInCycle : sumcmd::kThreePhase;
    return {Text(sumtext::kBasicItem), c.replyLen, c.waitMs};
  }
  // Both waveform steps share one progress text and differ only in their command.
  const SumCommand& c = step == kVoltage ? sumcmd::kVoltageWave : sumcmd::kCurrentWave;
  return {Text(sumtext::kHarmonicItem), c.replyLen, c.waitMs};
}

bool tk6393::SendFrame(int step, int addr) {
  switch (step) {
    case kBasicStep:
      return m_frames.Request(addr, IsCyclePass() ? kBasicInCycle : sumcmd::kThreePhase);
    case kVoltage:
      return m_frames.Request(addr, sumcmd::kVoltageWave);
    default:
      // The default branch serves kCurrent, the only other step the page runs.
      return m_frames.Request(addr, sumcmd::kCurrentWave);
  }
}

void tk6393::Decode(int step) {
  // Any step other than the basic one is treated as a waveform; only kCurrent draws into the
  // current chart.
  if (step == kBasicStep)
    DecodeBasic();
  else
    DecodeWave(step == kCurrent);
}

void tk6393::DecodeBasic() {
  const auto id = [](int v) { return tk6503::kValueIds[static_cast<std::size_t>(v)]; };
  // Value 0 shows with one decimal, values 1 to 3 as current, power and power factor, and values 4
  // to 14 with two decimals. The column -1 keeps them out of any table column.
  Show(id(0), -1, sumformat::Number("%10.1f", Value(0)));
  Show(id(1), -1, sumformat::Current(Value(1)));
  Show(id(2), -1, sumformat::Power(Value(2)));
  Show(id(3), -1, sumformat::PowerFactor(Value(3)));
  for (int v = 4; v < kBasicValues; ++v) Show(id(v), -1, sumformat::Number("%10.2f", Value(v)));
}

void tk6393::DecodeWave(bool current) {
  // The samples start at byte 4 of the reply and fill all 128 entries of m_samples, which the next
  // waveform read overwrites.
  sumwave::ReadSamples(4, m_samples);
  CCurveChart& chart = current ? m_chartCurr : m_chartVolt;
  sumwave::Plot(chart, m_samples);
  // The chart is styled again after plotting, with the same colour and width as at init.
  sumwave::StyleWave(chart, kChartLine, 8);
  // Mode 0: in percent of the fundamental; else absolute, the voltage's
  // harmonics still with one decimal.
  const bool percent = g_appState.m_rxBuf[3] == 0;
  // Two examples: current in absolute mode gives two decimals and (A); voltage in percent mode
  // gives one decimal and (%).
  const int decimals = current && !percent ? 2 : 1;
  const QString unit = percent ? QStringLiteral("(%)") : current ? QStringLiteral("(A)") : QStringLiteral("(V)");
  // The harmonics are floats at offset 256 + 4 * (k - 1), from 256 for k = 1 to 452 for k = 50,
  // and the total follows at 456.
  const QString total = QString::asprintf("%5.*f", decimals, static_cast<double>(g_appState.GetFloatAt(456))) + unit;
  SetDlgItemText(current ? IDC_CURRENT_TOTAL : IDC_VOLTAGE_TOTAL,
                 Text(current ? sumtext::kCurrentTotal : sumtext::kVoltageTotal) + total);
  for (int k = 1; k <= kHarmonics; ++k)
    SetDlgItemText(HarmonicId(current, k),
                   sumwave::HarmonicText(k, g_appState.GetFloatAt(256 + 4 * (k - 1)), decimals));
}

void tk6393::OnStepFailed(int step) {
  const QString zero = QStringLiteral("0.0");
  if (step == kBasicStep) {
    // A failed basic read zeroes the first seventeen value labels. A failed current read changes
    // nothing, and neither path touches the charts or the totals.
    for (int v = 0; v < 17; ++v) SetDlgItemText(tk6503::kValueIds[static_cast<std::size_t>(v)], zero);
  } else if (step == kVoltage) {
    // Both sides: the current's labels would otherwise show the last pass's
    // harmonics beside this pass's missing voltage.
    for (auto& label : m_lblHarmonics) label->setText(zero);
  }
}
