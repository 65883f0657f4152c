/*
 * A poll page that asks one meter for its voltage or current waveform, chosen by
 * g_appState.m_nModelType, and shows the wave chart, the total harmonic value, one label per
 * harmonic and a bar chart of them. It has a single step: NextStep ends after it, and Step and
 * SendFrame pick the same sumcmd entry, whose reply Decode reads back from g_appState. The static
 * layout lists the total and the harmonic labels as values and puts both charts as pictures in the
 * report.
 */
#include "pages/sum/tk1617.h"

#include "link/appstate.h"
#include "pages/sum/sumids.h"
#include "pages/sum/sumtexts.h"
#include "pages/sum/waveforms.h"

MH_IMPLEMENT_DYNCREATE(tk1617)

namespace {

constexpr int kVoltageType = 1;  // the RA6116; every other type reads the current
constexpr COLORREF kWaveBack = 0xC8FFFF;
constexpr COLORREF kLine = 0x0000FF;
constexpr int kPrint = 2;

// Only type 1 counts as voltage; every other type takes the current command, titles and units.
bool Voltage() { return g_appState.m_nModelType == kVoltageType; }

std::vector<int> ValueIds() {
  std::vector<int> ids{tk1617::IDC_TOTAL};
  for (int k = 1; k <= tk1617::kHarmonics; ++k) ids.push_back(tk1617::HarmonicId(k));
  return ids;
}

std::vector<CPollPage::ReportCell> ReportCells() {
  using Cell = CPollPage::ReportCell;
  std::vector<Cell> cells;
  cells.push_back({.col = 1,
                   .row = 3,
                   .control = tk1617::IDC_WAVE_CHART,
                   .cols = 8,
                   .rows = 12,
                   .picture = plat::sheet::kPictureKeepAspect});
  cells.push_back({.col = 1, .row = 15, .control = tk1617::IDC_TOTAL, .fixed = sumtext::kReportTotal, .cols = 8});
  // Five harmonics a row.
  for (int k = 1; k <= tk1617::kHarmonics; ++k)
    cells.push_back({(k - 1) % 5 + 1, 16 + (k - 1) / 5, tk1617::HarmonicId(k)});
  cells.push_back({.col = 1, .row = 27, .fixed = sumtext::kReportBars, .cols = 8});
  cells.push_back({.col = 1,
                   .row = 28,
                   .control = tk1617::IDC_BAR_CHART,
                   .cols = 6,
                   .rows = 12,
                   .picture = plat::sheet::kPictureStretch});
  cells.push_back({.col = 6, .row = 28, .fixed = {"0", "0"}});
  return cells;
}

const CPollPage::Layout& PageLayout() {
  // Built once, on the first call; all pages of this type share it.
  static const CPollPage::Layout layout{
      .values = ValueIds(),
      .captions = {},
      .items = {},
      .columns = {},
      .report = ReportCells(),
      .titleSize = 28,
      .saveFilter = "TB7(*.tb7)|*.tb7||",
      .records = false,
      .addressRange = false,
      // The one request's own rejection text stays in the pane.
      .failureSummary = false,
      .addrSpin = tk1617::IDC_ADDR_SPIN_1617,
      .delaySpin = tk1617::IDC_DELAY_SPIN_1617,
      .delayMin = 500,
      .delayMax = 5000,
      .delaySpinMax = 5000,
      .valueSize = 12,
      .captionSize = 0,
  };
  return layout;
}

}  // namespace

// m_frames is only bound here; the base uses it once the page exists.
tk1617::tk1617() : CPollPage(PageLayout(), m_frames) {}

tk1617::~tk1617() = default;

const plat::dlg::MessageMap& tk1617::GetMessageMap() const {
  using M = plat::dlg::Map<tk1617>;
  static const plat::dlg::MessageMap map = [this] {
    // Ahead of the base's entries, which take 1012 for the address.
    plat::dlg::MessageMap m{
        M::DeltaPos(IDC_ADDR_SPIN_1617, &tk1617::OnDeltaposAddrSpin),
        M::DeltaPos(IDC_DELAY_SPIN_1617, &tk1617::OnDeltaposSpin),
        M::Clicked(kPrint, &tk1617::OnPrint),
    };
    const plat::dlg::MessageMap& base = CPollPage::GetMessageMap();
    // The base's entries follow the page's own.
    m.insert(m.end(), base.begin(), base.end());
    return m;
  }();
  return map;
}

bool tk1617::OnInitDialog() {
  m_chartWave.SubclassDlgItem(IDC_WAVE_CHART, this);
  m_chartBars.SubclassDlgItem(IDC_BAR_CHART, this);
  CPollPage::OnInitDialog();
  for (auto& label : m_lblValues) label->SetFontBold(false).SetFontName(QStringLiteral("宋体"));
  m_lblTitle.setText(Text(Voltage() ? sumtext::kVoltageMeterTitle : sumtext::kCurrentMeterTitle));

  sumwave::MakeWave(m_chartWave, kWaveBack, 128);
  sumwave::StyleWave(m_chartWave, kLine, 8);
  (void)m_chartWave.SetTitle(Text(Voltage() ? sumtext::kVoltageChartFirst : sumtext::kCurrentChartFirst));

  // Bars 1 to 50; bar 0 stays at zero so that the X labels count the harmonics.
  (void)m_chartBars.SetShowYLabels(false);
  // kHarmonics + 1 points, so that point k in Decode is harmonic k.
  for (int i = 0; i <= kHarmonics; ++i) {
    (void)m_chartBars.AddPoint(0, 0.0);
    (void)m_chartBars.SetXLabel(i, QString::number(i));
  }
  (void)m_chartBars.SetSeriesType(0, CCurveSeries::kBars);
  (void)m_chartBars.SetSeriesColor(0, kLine);
  (void)m_chartBars.SetShowYLabels(true);
  (void)m_chartBars.SetSeriesWidth(0, 10);
  (void)m_chartBars.SetYDivisions(5);
  (void)m_chartBars.SetXStep(8);
  (void)m_chartBars.SetTitle(QStringLiteral(" "));
  return true;
}

// Any step is the last, so each poll is one request.
int tk1617::NextStep(int) const { return kNoStep; }

CMeterPage::StepInfo tk1617::Step(int) const {
  // Must pick the same command as SendFrame, or the reply length and wait given here would not fit
  // the frame sent.
  const SumCommand& c = Voltage() ? sumcmd::kVoltageWave : sumcmd::kCurrentWave;
  return {Text(sumtext::kWaveItem), c.replyLen, c.waitMs};
}

bool tk1617::SendFrame(int, int addr) {
  return m_frames.Request(addr, Voltage() ? sumcmd::kVoltageWave : sumcmd::kCurrentWave);
}

void tk1617::Decode(int) {
  sumwave::ReadSamples(4, m_samples);
  sumwave::Plot(m_chartWave, m_samples);
  sumwave::StyleWave(m_chartWave, kLine, 8);
  (void)m_chartWave.SetTitle(Text(Voltage() ? sumtext::kVoltageChart : sumtext::kCurrentChart));

  // Mode 0: in percent of the fundamental; else absolute, the currents with
  // two decimals.
  const bool percent = g_appState.m_rxBuf[3] == 0;
  // Percent mode shows one decimal; absolute mode shows one for the voltage and two for the
  // current.
  const int decimals = !percent && !Voltage() ? 2 : 1;
  const QString unit = percent ? QStringLiteral("(%)") : Voltage() ? QStringLiteral("(V)") : QStringLiteral("(A)");
  // The total is the float at byte 456; its leading blanks stay, so 3.456 in percent mode reads "
  // 3.5(%)".
  SetDlgItemText(
      IDC_TOTAL,
      QString::asprintf(percent ? "%5.1f" : "%5.2f", static_cast<double>(g_appState.GetFloatAt(456))) + unit);
  for (int k = 1; k <= kHarmonics; ++k) {
    // Harmonic k's float starts at byte 256 + 4 (k - 1): harmonic 1 at 256, harmonic 50 at 452,
    // ending just before the total.
    const float h = g_appState.GetFloatAt(256 + 4 * (k - 1));
    SetDlgItemText(HarmonicId(k), sumwave::HarmonicText(k, h, decimals));
    (void)m_chartBars.SetPoint(0, k, h);
  }
  (void)m_chartBars.SetSeriesType(0, CCurveSeries::kBars);
  (void)m_chartBars.SetSeriesColor(0, kLine);
  (void)m_chartBars.SetSeriesWidth(0, 10);
  (void)m_chartBars.SetYDivisions(5);
  (void)m_chartBars.SetXStep(8);
  (void)m_chartBars.SetTitle(QStringLiteral(" "));
}
