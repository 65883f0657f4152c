/*
 * Polls one meter in up to three steps: the basic three-phase floats, the energy with its
 * accumulated time, and a block of 256 samples. Call runs the basic step and then, through
 * NextStep, the energy only when its box is ticked. The Harmonics button starts a sequence at the
 * sample step alone. Command gives each step's request, Decode turns the reply's floats or samples
 * into labels, charts and harmonic texts, and OnStepFailed zeroes only the labels of the step that
 * failed.
 */
#include "pages/sum/tk6503.h"

#include "link/appstate.h"
#include "pages/sum/harmonics.h"
#include "pages/sum/sumformat.h"
#include "pages/sum/sumids.h"
#include "pages/sum/sumtexts.h"
#include "pages/sum/waveforms.h"

MH_IMPLEMENT_DYNCREATE(tk6503)

using namespace sumid;

namespace {

// Steps: the basic values, the energy (the one item), the sample block.
constexpr int kEnergy = 0;
constexpr int kSamples = 2;

constexpr COLORREF kChartBack = 0xC8C8C8;
constexpr COLORREF kChartLine = 0x0000FF;
// Positions 17 and 18 of kValueIds, right after the 17 basic values at 0 to 16, hold the energy
// and its time.
constexpr int kEnergyLabel = 17;
constexpr int kTimeLabel = 18;
constexpr int kEnergyCaption = 1027;
constexpr int kTimeCaption = 1028;

// The report: the values of each group in a row, the frequency and energy
// below, then each waveform's picture above its total and harmonics.
std::vector<CPollPage::ReportCell> ReportCells() {
  using Cell = CPollPage::ReportCell;
  std::vector<Cell> cells;
  for (int g = 0; g < 4; ++g)
    for (int q = 0; q < 4; ++q) {
      // v runs 0 to 15, group by group: g 1, q 2 gives v 6, with its caption in column 5 and its
      // value in column 6 of row 3.
      const auto v = static_cast<std::size_t>(4 * g + q);
      cells.push_back({1 + 2 * q, 2 + g, tk6503::kCaptionIds[v]});
      cells.push_back({2 + 2 * q, 2 + g, tk6503::kValueIds[v]});
    }
  // Row 6 holds the frequency (basic value 16), then the energy and its time, each after a fixed
  // caption.
  cells.push_back({1, 6, tk6503::kCaptionIds[16]});
  cells.push_back({2, 6, tk6503::kValueIds[16]});
  cells.push_back({3, 6, 0, sumtext::kReportEnergy});
  cells.push_back({4, 6, tk6503::kValueIds[kEnergyLabel]});
  cells.push_back({5, 6, 0, sumtext::kReportEnergyTime6503});
  cells.push_back({6, 6, tk6503::kValueIds[kTimeLabel]});
  for (const bool current : {false, true}) {
    // The voltage block starts at row 10 and the current block at row 30. Each has its caption at
    // row top, a 9-row chart from top + 1, the total at top + 11 and the harmonics from top + 12.
    // Harmonic 13 lands in column 3, row top + 14, and the 40 harmonics fill the 8 columns.
    const int top = current ? 30 : 10;
    cells.push_back(
        {.col = 1, .row = top, .fixed = current ? sumtext::kCurrentChart : sumtext::kVoltageChart, .cols = 8});
    cells.push_back({.col = 1,
                     .row = top + 1,
                     .control = current ? IDC_CURRENT_CHART : IDC_VOLTAGE_CHART,
                     .cols = 8,
                     .rows = 9,
                     .picture = plat::sheet::kPictureStretch});
    cells.push_back({.col = 1, .row = top + 11, .control = current ? IDC_CURRENT_TOTAL : IDC_VOLTAGE_TOTAL, .cols = 8});
    // Five harmonics down each column.
    for (int k = 1; k <= tk6503::kHarmonics; ++k)
      cells.push_back({(k - 1) / 5 + 1, top + 12 + (k - 1) % 5, tk6503::HarmonicId(current, k)});
  }
  return cells;
}

const CPollPage::Layout& PageLayout() {
  static const CPollPage::Layout layout{
      .values = {tk6503::kValueIds.begin(), tk6503::kValueIds.end()},
      .captions = {tk6503::kCaptionIds.begin(), tk6503::kCaptionIds.end()},
      .items = {IDC_ENERGY_CHECK},
      .columns = {},
      .report = ReportCells(),
      .titleSize = 20,
      .saveFilter = "TB7(*.tb7)|*.tb7||",
      // The energy is asked for only when the operator ticks it.
      .tickNamedItems = false,
      .records = false,
      .addressRange = false,
      .sequenceButtons = {IDC_CALL_WAVES},
      .valueSize = 14,
      .captionSize = 0,
  };
  return layout;
}

// Any step other than kEnergy and kSamples, the basic step included, sends the three-phase
// request.
const SumCommand& Command(int step) {
  switch (step) {
    case kEnergy:
      return sumcmd::kEnergy;
    case kSamples:
      return sumcmd::kSampleBlock;
    default:
      return sumcmd::kThreePhase;
  }
}

float Value(int i) { return g_appState.GetFloat(i); }

}  // namespace

// Example: voltage k 1 gives 1045, k 2 gives 1049 and k 40 gives 1087; current k 1 gives 1088 and
// k 40 gives 1127. From voltage harmonic 2 on, the ids run without gaps.
int tk6503::HarmonicId(bool current, int k) {
  // Voltage harmonic 1 has a label apart; the others follow on, the current's after them.
  if (!current) return k == 1 ? 1045 : 1047 + k;
  return 1087 + k;
}

// m_frames is only bound here; the base uses it once the page exists.
tk6503::tk6503() : CPollPage(PageLayout(), m_frames) {}

tk6503::~tk6503() = default;

const plat::dlg::MessageMap& tk6503::GetMessageMap() const {
  using M = plat::dlg::Map<tk6503>;
  // Built on the first call and kept for every later page. The page's own click entries are placed
  // ahead of the base entries.
  static const plat::dlg::MessageMap map = [this] {
    plat::dlg::MessageMap m{
        M::Clicked(IDC_CALL_WAVES, &tk6503::OnCallHarmonics),
        M::Clicked(IDC_PRINT_REPORT, &tk6503::OnPrint),
        M::Clicked(IDC_ENERGY_CHECK, &tk6503::OnEnergyCheck),
    };
    const plat::dlg::MessageMap& base = CPollPage::GetMessageMap();
    m.insert(m.end(), base.begin(), base.end());
    return m;
  }();
  return map;
}

bool tk6503::OnInitDialog() {
  // Labels are pushed voltage first, then current, which gives m_lblHarmonics the index layout the
  // header states. Labels and charts are subclassed before the base initialisation runs, and they
  // are coloured and styled after it.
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
    // Each chart starts with 128 zero points, one per sample of half the block, so Plot can
    // overwrite points 0 to 127.
    sumwave::MakeWave(*chart, kChartBack, 128);
    sumwave::StyleWave(*chart, kChartLine, 8);
  }
  return true;
}

void tk6503::OnCallHarmonics() { CallSequence(kSamples); }

void tk6503::OnEnergyCheck() {
  // The energy captions and labels are visible only while the box is ticked.
  const bool ticked = IsDlgButtonChecked(IDC_ENERGY_CHECK) != 0;
  for (int id : {kEnergyCaption, kTimeCaption, kValueIds[kEnergyLabel], kValueIds[kTimeLabel]}) ShowDlgItem(id, ticked);
}

// Call: the basic values, then the energy when ticked. Harmonics: the block alone.
std::vector<int> tk6503::AllSteps() const { return {kBasicStep, kEnergy, kSamples}; }

// Only the basic step leads on, to the first ticked item. After the energy or the sample block the
// sequence ends, so Harmonics reads the block alone.
int tk6503::NextStep(int after) const { return after == kBasicStep ? NextTickedItem(-1) : kNoStep; }

CMeterPage::StepInfo tk6503::Step(int step) const {
  const SumCommand& c = Command(step);
  const LangPair& name = step == kEnergy    ? sumtext::kEnergyItem
                         : step == kSamples ? sumtext::kHarmonicItem
                                            : sumtext::kBasicItem;
  return {Text(name), c.replyLen, c.waitMs};
}

bool tk6503::SendFrame(int step, int addr) { return m_frames.Request(addr, Command(step)); }

void tk6503::ReportRejected(int step) {
  // The rejection message names the address being polled and the step's text.
  Report(Text(sumtext::kCallRejectedNoItem, {QString::number(m_nCurAddr), Step(step).name}));
}

void tk6503::Decode(int step) {
  switch (step) {
    case kBasicStep:
      DecodeBasic();
      break;
    case kEnergy: {
      // Energy is reply float 0, printed with one decimal. Float 1 is a count of minutes, split
      // into hours, minutes and seconds.
      Show(kValueIds[kEnergyLabel], -1, sumformat::Number("%10.1f", Value(0)));
      const sumformat::TimeParts t = sumformat::SplitMinutes(Value(1));
      Show(kValueIds[kTimeLabel], -1, Text(sumtext::kClockTime, {t.hours, t.minutes, t.seconds}));
      break;
    }
    case kSamples:
      DecodeSamples();
      break;
    default:
      break;
  }
}

void tk6503::DecodeBasic() {
  for (int g = 0; g < 4; ++g) {
    // Each group is four consecutive floats: U, I, P and PF. For example, g 3, the total, reads
    // floats 12 to 15.
    const int v = 4 * g;
    Show(kValueIds[v], -1, sumformat::Voltage(Value(v)));
    Show(kValueIds[v + 1], -1, sumformat::Current(Value(v + 1)));
    Show(kValueIds[v + 2], -1, sumformat::Power(Value(v + 2)));
    Show(kValueIds[v + 3], -1, sumformat::PowerFactor(Value(v + 3)));
  }
  Show(kValueIds[16], -1, sumformat::Frequency(Value(16)));
}

void tk6503::DecodeSamples() {
  // Samples are 16-bit words from reply byte 4 on, so the 256 samples span bytes 4 to 515. The
  // first 128 are voltage and the last 128 current.
  sumwave::ReadSamples(4, m_samples);
  sumwave::Plot(m_chartVolt, std::span(m_samples).first(128));
  sumwave::Plot(m_chartCurr, std::span(m_samples).last(128));
  // The charts are styled again after plotting, because StyleWave's blank title repaints them.
  for (CCurveChart* chart : {&m_chartVolt, &m_chartCurr}) sumwave::StyleWave(*chart, kChartLine, 8);
  // The harmonic texts come back for both waveforms, at index k - 1 for harmonic k, together with
  // each total.
  const HarmonicResult r = ComputeHarmonics(m_samples, English());
  for (int k = 1; k <= kHarmonics; ++k) {
    SetDlgItemText(HarmonicId(false, k), r.voltage[static_cast<std::size_t>(k - 1)]);
    SetDlgItemText(HarmonicId(true, k), r.current[static_cast<std::size_t>(k - 1)]);
  }
  SetDlgItemText(IDC_VOLTAGE_TOTAL, r.voltageTotal);
  SetDlgItemText(IDC_CURRENT_TOTAL, r.currentTotal);
}

// A failed step shows 0.0 in its own labels, so nothing stale passes for a reading.
void tk6503::OnStepFailed(int step) {
  const QString zero = QStringLiteral("0.0");
  switch (step) {
    case kBasicStep:
      for (int v = 0; v < 17; ++v) SetDlgItemText(kValueIds[static_cast<std::size_t>(v)], zero);
      break;
    case kEnergy:
      SetDlgItemText(kValueIds[kEnergyLabel], zero);
      SetDlgItemText(kValueIds[kTimeLabel], zero);
      break;
    case kSamples:
      // Only the 80 harmonic labels are zeroed; the charts and the two total labels keep the last
      // block.
      for (auto& label : m_lblHarmonics) label->setText(zero);
      break;
    default:
      break;
  }
}
