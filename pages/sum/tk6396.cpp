/*
 * Drives the ballast tester page on the poll page's step machine, with three kinds of step: the
 * steady-state read, the start-up waveform read, and six mode commands numbered kControl to
 * kControl + 5. Each button starts its own sequence, and NextStep ends every sequence after its
 * first step. Command builds the frame for a step and is shared by Step and SendFrame, so the
 * reply length and wait match what is sent. Decode fills the twelve steady-state labels, or the
 * four charts with each one's maximum and start-up time.
 */
#include "pages/sum/tk6396.h"

#include "link/appstate.h"
#include "pages/sum/sumformat.h"
#include "pages/sum/sumids.h"
#include "pages/sum/sumtexts.h"
#include "pages/sum/waveforms.h"

#include <algorithm>

MH_IMPLEMENT_DYNCREATE(tk6396)

using namespace sumid;

namespace {

// Steps: the steady-state values, the start-up waveforms, a mode command
// (kControl + its index).
constexpr int kWaves = 2;
// Mode steps run from 10 to 15, and step 10 + i sends kControlCodes[i], the command of
// kControlButtons[i].
constexpr int kControl = 10;

constexpr std::array<std::uint8_t, 6> kControlCodes{sumcmd::kCathode, sumcmd::kTube,    sumcmd::kFilament,
                                                    sumcmd::kSteady,  sumcmd::kStartUp, sumcmd::kReset};

// Steady-state values 0 to 11, then maximum and start-up time of each waveform.
constexpr std::array<int, 20> kValueIds{1006, 1007, 1008, 1009, 1010, 1018, 1017, 1019, 1020, 1021,
                                        1023, 1024, 1025, 1035, 1036, 1042, 1046, 1047, 1048, 1040};
// Caption i belongs to value i; both arrays keep the same order.
constexpr std::array<int, 20> kCaptionIds{1131, 1130, 1132, 1133, 1134, 1135, 1136, 1137, 1138, 1139,
                                          1140, 1141, 1142, 1143, 1144, 1145, 1146, 1150, 1151, 1152};
// Chart c is m_charts[c] and shows waveform block c of the start-up reply.
constexpr std::array<int, 4> kChartIds{IDC_VOLTAGE_CHART, IDC_CURRENT_CHART, 1183, 1184};
constexpr int kSteadyValues = 12;
// Points per chart; this matches the size of m_samples.
constexpr int kSamples = 125;
constexpr COLORREF kChartBack = 0xC8C8C8;
constexpr COLORREF kChartLine = 0x0000FF;

// Rows 2 to 5 hold three steady-state values each, with r = 3 taking values 9, 10 and 11, so the
// loop covers all twelve.
std::vector<CPollPage::ReportCell> ReportCells() {
  using Cell = CPollPage::ReportCell;
  std::vector<Cell> cells;
  // Three caption and value pairs a row, the third caption over two columns.
  for (int r = 0; r < 4; ++r) {
    const auto v = static_cast<std::size_t>(3 * r);
    const int row = 2 + r;
    cells.push_back({1, row, kCaptionIds[v]});
    cells.push_back({2, row, kValueIds[v]});
    cells.push_back({3, row, kCaptionIds[v + 1]});
    cells.push_back({4, row, kValueIds[v + 1]});
    cells.push_back({.col = 5, .row = row, .control = kCaptionIds[v + 2], .cols = 2});
    cells.push_back({7, row, kValueIds[v + 2]});
  }
  // Each waveform's picture, its maximum and start-up time beside it.
  const LangPair titles[] = {sumtext::kStartupVoltage, sumtext::kStartupCathode, sumtext::kStartupTube,
                             sumtext::kStartupFilament};
  // Waveform c starts at row 7 + 11c. For c = 1 the title is row 18 and the chart fills rows 19 to
  // 28 in cols 1 to 6. In col 7, the maximum's caption and value take rows 21 and 22, and the
  // time's take rows 24 and 25. Block c = 2 then starts at row 29.
  for (int c = 0; c < 4; ++c) {
    const int top = 7 + 11 * c;
    const auto v = static_cast<std::size_t>(12 + 2 * c);
    cells.push_back({.col = 1, .row = top, .fixed = titles[c], .cols = 8});
    cells.push_back({.col = 7, .row = top + 3, .control = kCaptionIds[v], .cols = 2});
    cells.push_back({7, top + 4, kValueIds[v]});
    cells.push_back({.col = 7, .row = top + 6, .control = kCaptionIds[v + 1], .cols = 2});
    cells.push_back({7, top + 7, kValueIds[v + 1]});
    cells.push_back({.col = 1,
                     .row = top + 1,
                     .control = kChartIds[static_cast<std::size_t>(c)],
                     .cols = 6,
                     .rows = 10,
                     .picture = plat::sheet::kPictureStretch});
  }
  return cells;
}

// The sequence buttons are the waveform button and the six mode buttons. The page has no items,
// columns or records and polls one address.
const CPollPage::Layout& PageLayout() {
  static const CPollPage::Layout layout{
      .values = {kValueIds.begin(), kValueIds.end()},
      .captions = {kCaptionIds.begin(), kCaptionIds.end()},
      .items = {},
      .columns = {},
      .report = ReportCells(),
      .titleSize = 20,
      .saveFilter = "TB7(*.tb7)|*.tb7||",
      .records = false,
      .addressRange = false,
      .sequenceButtons = {IDC_CALL_WAVES, 4, 1185, 1186, 1187, 1188, 1189},
      .titleCol = 3,
      .valueSize = 12,
      .captionSize = 0,
  };
  return layout;
}

// Returned by value because a mode command is built on each call; for example, step 13 gives
// kSteady with the acknowledgement's length and wait. Every other step, the basic one included,
// reads the three-phase values.
SumCommand Command(int step) {
  if (step == kWaves) return sumcmd::kStartupWaves;
  if (step >= kControl)
    return {kControlCodes[static_cast<std::size_t>(step - kControl)], sumcmd::kAckLen, sumcmd::kAckWaitMs};
  return sumcmd::kThreePhase;
}

float Value(int i) { return g_appState.GetFloat(i); }

}  // namespace

// m_frames is only bound here; the base uses it once the page exists.
tk6396::tk6396() : CPollPage(PageLayout(), m_frames) {}

tk6396::~tk6396() = default;

const plat::dlg::MessageMap& tk6396::GetMessageMap() const {
  using M = plat::dlg::Map<tk6396>;
  // Ids 4 and 1185 to 1189 are not contiguous, so button 4 gets a range of its own.
  static const plat::dlg::MessageMap map = [this] {
    // Button 4 is a mode button here, not Save.
    plat::dlg::MessageMap m{
        M::Clicked(IDC_CALL_WAVES, &tk6396::OnCallWaveforms),
        M::Clicked(IDC_PRINT_REPORT, &tk6396::OnPrint),
        M::Clicked(kSaveButton, &tk6396::OnSaveData),
        M::ClickedRange(kControlButtons[0], kControlButtons[0], &tk6396::OnControl),
        M::ClickedRange(kControlButtons[1], kControlButtons[5], &tk6396::OnControl),
    };
    const plat::dlg::MessageMap& base = CPollPage::GetMessageMap();
    m.insert(m.end(), base.begin(), base.end());
    return m;
  }();
  return map;
}

bool tk6396::OnInitDialog() {
  // Charts are subclassed before the base initialises the dialog and set up after it, with 125
  // points each.
  for (std::size_t c = 0; c < m_charts.size(); ++c) m_charts[c].SubclassDlgItem(kChartIds[c], this);
  CPollPage::OnInitDialog();
  m_lblTitle.setText(Text(sumtext::kBallastTitle));
  m_editAddr.SetTextFont(-15, 700, 0, QStringLiteral("MS Sans Serif"));
  for (CCurveChart& chart : m_charts) {
    sumwave::MakeWave(chart, kChartBack, kSamples);
    sumwave::StyleWave(chart, kChartLine, 5);
  }
  return true;
}

void tk6396::OnCallWaveforms() { CallSequence(kWaves); }

void tk6396::OnControl(int id) {
  // For example, id 1187 is at index 3 and runs step 13; an id outside the list does nothing.
  const auto* it = std::find(kControlButtons.begin(), kControlButtons.end(), id);
  if (it != kControlButtons.end()) CallSequence(kControl + static_cast<int>(it - kControlButtons.begin()));
}

// Eight steps in all: the basic read, the waveform read and the six mode commands.
std::vector<int> tk6396::AllSteps() const {
  std::vector<int> steps{kBasicStep, kWaves};
  for (std::size_t i = 0; i < kControlButtons.size(); ++i) steps.push_back(kControl + static_cast<int>(i));
  return steps;
}

// Every sequence is a single exchange: nothing follows any step, so the page never cycles.
int tk6396::NextStep(int) const { return kNoStep; }

CMeterPage::StepInfo tk6396::Step(int step) const {
  const SumCommand c = Command(step);
  // All six mode steps share one progress text.
  const LangPair& name = step == kWaves     ? sumtext::kStartupItem
                         : step >= kControl ? sumtext::kControlItem
                                            : sumtext::kThreePhaseItem;
  return {Text(name), c.replyLen, c.waitMs};
}

bool tk6396::SendFrame(int step, int addr) { return m_frames.Request(addr, Command(step)); }

void tk6396::Decode(int step) {
  // A mode command's acknowledgement carries nothing to show.
  if (step == kBasicStep)
    DecodeBasic();
  else if (step == kWaves)
    DecodeWaves();
}

void tk6396::DecodeBasic() {
  // Values 0 and 1 show with one decimal and values 3 to 11 with three. Value 2 is shown in kHz,
  // so a reading of 25000 shows as "     25.00".
  Show(kValueIds[0], -1, sumformat::Number("%10.1f", Value(0)));
  Show(kValueIds[1], -1, sumformat::Number("%10.1f", Value(1)));
  Show(kValueIds[2], -1, sumformat::Number("%10.2f", Value(2) * 0.001));  // Hz as kHz
  for (int v = 3; v < kSteadyValues; ++v)
    Show(kValueIds[static_cast<std::size_t>(v)], -1, sumformat::Number("%10.3f", Value(v)));
}

void tk6396::DecodeWaves() {
  for (int b = 0; b < 4; ++b) {
    // Block b starts at byte 4 + 256b, that is 4, 260, 516 and 772. Its samples come first, with
    // the maximum word at +250 and the start-up time at +252, which is 254 and 256 for block 0.
    const int at = 4 + 256 * b;
    // m_samples holds one block at a time, and each block overwrites the one before once that
    // one's chart is plotted.
    sumwave::ReadSamples(at, m_samples);
    CCurveChart& chart = m_charts[static_cast<std::size_t>(b)];
    sumwave::Plot(chart, m_samples);
    sumwave::StyleWave(chart, kChartLine, 5);
    // The voltage maximum counts 0.1 V, the currents' 1 mA, the times 10 ms.
    // These texts keep their blanks, right-aligned in ten characters.
    const double maximum = sumwave::WordAt(at + 250);
    const double time = sumwave::WordAt(at + 252);
    // A voltage maximum word of 3105 shows as "     310.5", a current one of 1250 as "     1.250",
    // and a time of 150 as "      1.50".
    SetDlgItemText(kValueIds[static_cast<std::size_t>(12 + 2 * b)],
                   b == 0 ? QString::asprintf("%10.1f", maximum * 0.1) : QString::asprintf("%10.3f", maximum * 0.001));
    SetDlgItemText(kValueIds[static_cast<std::size_t>(13 + 2 * b)], QString::asprintf("%10.2f", time * 0.01));
  }
}

// A failed steady-state read zeroes every value, the start-up ones too; a
// failed waveform read or mode command leaves the page as it was.
void tk6396::OnStepFailed(int step) {
  if (step != kBasicStep) return;
  for (int id : kValueIds) SetDlgItemText(id, QStringLiteral("0.0"));
}
