// The 6503's poll page against a simulated meter: the basic values in their
// formats, the energy and its clock time, the sample block drawn and analysed
// into the harmonics the meter's waveforms hold, the failures of each step,
// and one sequence at a time.

#include "tests/e2e/pages/sum/wavefixture.h"

#include "pages/sum/sumids.h"
#include "pages/sum/tk6503.h"

#include <cmath>
#include <limits>
#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::WaveFixture;

// Pressing kCall runs the basic-values request (0x34), and the energy request (0x43) after it only
// while the energy box is ticked.
constexpr int kCall = plat::dlg::kIdOk;
// Pressing kHarmonics sends the single sample-block request, command 0x71, whose reply is both
// drawn and analysed.
constexpr int kHarmonics = sumid::IDC_CALL_WAVES;

class Tk6503 : public WaveFixture<tk6503> {
 protected:
  // english switches the captions and pane texts to their English forms, as Open(true) shows in
  // the tests that pass it.
  tk6503& Open(bool english = false) { return WaveFixture::Open(193, "6503", 3, english); }
  void Meter(const instsim::Readings& r = instsim::Readings()) {
    // Every test uses the three-phase sampler profile. With default readings, value 0 reads 220.00
    // and the totals read 5.0 and 11.2, which the tests that pass no readings rely on.
    WaveFixture::Meter(instsim::Profile::ThreePhaseSampler(), r);
  }
  // Maps a float's index in the basic reply to its label through tk6503::kValueIds; the tests only
  // use indexes 0 to 18.
  static int Value(int v) { return tk6503::kValueIds[static_cast<std::size_t>(v)]; }
  // Label of harmonic k of the current (true) or voltage (false) table; the tests use k from 1 up
  // to tk6503::kHarmonics.
  QString Harmonic(bool current, int k) const { return Label(tk6503::HarmonicId(current, k)); }
};

struct BasicCase {
  const char* name;
  int index;  // float of the reply
  float value;
  const char* shown;
  friend void PrintTo(const BasicCase& c, std::ostream* os) { *os << c.name; }
};

class Tk6503Basic : public Tk6503, public ::testing::WithParamInterface<BasicCase> {};

// Only the indexed float is set, so the label under test is the only one whose value the case
// chooses.
TEST_P(Tk6503Basic, ValueShowsInItsFormat) {
  const BasicCase& c = GetParam();
  instsim::Readings r;
  r.threePhase[static_cast<std::size_t>(c.index)] = c.value;
  Meter(r);
  Open();
  Run(kCall);
  EXPECT_EQ(Label(Value(c.index)), QString::fromUtf8(c.shown));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  // The energy box starts unticked, so one call sends only the basic frame.
  EXPECT_EQ(Commands(), (std::vector<int>{0x34})) << "the energy is asked for only when ticked";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Tk6503Basic,
    ::testing::Values(BasicCase{"PowerBelow2000", 2, 1500.0f, "1500"}, BasicCase{"PowerInKilo", 6, 2500.0f, "2.50K"},
                      BasicCase{"PowerBelow200", 10, 150.0f, "150.0"}, BasicCase{"SmallCurrent", 1, 1.5f, "1.500"},
                      BasicCase{"LargeCurrent", 5, 2.5f, "2.50"}, BasicCase{"TotalVoltage", 12, 380.456f, "380.46"},
                      BasicCase{"PowerFactor", 15, 0.5f, "0.500"}, BasicCase{"Frequency", 16, 49.96f, "50.0"},
                      BasicCase{"NotANumber", 0, std::numeric_limits<float>::quiet_NaN(), "nan"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TimeCase {
  const char* name;
  float minutes;
  const char* shown;
};

class Tk6503Energy : public Tk6503, public ::testing::WithParamInterface<TimeCase> {};

// The frames show the energy request following the basic one, and the 1234.56 energy reads with
// one decimal as 1234.6.
TEST_P(Tk6503Energy, AccumulatedTimeReadsAsAClock) {
  instsim::Readings r;
  r.energy = 1234.56f;
  r.accumulatedMinutes = GetParam().minutes;
  Meter(r);
  Open();
  Press(sumid::IDC_ENERGY_CHECK);
  Run(kCall);
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 34 8A", "55 01 43 99"}));
  EXPECT_EQ(Label(Value(17)), QStringLiteral("1234.6"));
  EXPECT_EQ(Label(Value(18)), QString::fromUtf8(GetParam().shown));
}

// Minutes become hours:minutes:seconds without zero padding. For example, 125.5 gives 2 h, 5 min
// and 0.5×60 = 30 s, so "2:5:30s", and 59.9 gives 0:59 with 0.9×60 = 54 s.
INSTANTIATE_TEST_SUITE_P(Minutes, Tk6503Energy,
                         ::testing::Values(TimeCase{"JustUnderAnHour", 59.9f, "0:59:54s"},
                                           TimeCase{"HalfAMinute", 0.5f, "0:0:30s"},
                                           TimeCase{"HoursAndMinutes", 125.5f, "2:5:30s"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Toggling the box shows and hides the two energy captions and value labels 17 and 18, and sends
// no frame.
TEST_F(Tk6503, EnergyBoxShowsAndHidesItsLabelsWithoutARequest) {
  Meter();
  Open();
  // These are the two captions (ids 1027 and 1028) and the energy and time value labels.
  const int shown[] = {1027, 1028, Value(17), Value(18)};
  for (int id : shown) EXPECT_FALSE(page->GetDlgItem(id)->isVisible()) << id;
  Press(sumid::IDC_ENERGY_CHECK);
  for (int id : shown) EXPECT_TRUE(page->GetDlgItem(id)->isVisible()) << id;
  Press(sumid::IDC_ENERGY_CHECK);
  for (int id : shown) EXPECT_FALSE(page->GetDlgItem(id)->isVisible()) << id;
  EXPECT_TRUE(Commands().empty());
}

// The harmonics the analysis finds are those the meter's waveforms were made of.
struct SpectrumCase {
  const char* name;
  // Each entry gives a harmonic number and an amplitude, with an optional third number. The
  // amplitudes fix the expected percentages: 500 over a fundamental of 10000 reads 5.0.
  instsim::Spectrum voltage, current;
  // Pairs of harmonic number and expected label text; harmonics not listed here are not checked.
  std::vector<std::pair<int, const char*>> voltageShown, currentShown;
  const char* voltageTotal;
  const char* currentTotal;
  friend void PrintTo(const SpectrumCase& c, std::ostream* os) { *os << c.name; }
};

class Tk6503Analysis : public Tk6503, public ::testing::WithParamInterface<SpectrumCase> {};

TEST_P(Tk6503Analysis, HarmonicsOfTheSampledWaveforms) {
  const SpectrumCase& c = GetParam();
  instsim::Readings r;
  r.SetVoltage(c.voltage);
  r.SetCurrent(c.current);
  Meter(r);
  Open();
  Run(kHarmonics);
  // One harmonics run sends only the sample-block request.
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 71 C7"}));
  for (bool current : {false, true})
    for (auto [k, text] : current ? c.currentShown : c.voltageShown)
      EXPECT_EQ(Harmonic(current, k), QString::fromUtf8(text)) << (current ? "current " : "voltage ") << k;
  // The total is the root of the sum of squared harmonic percentages. For the current in the first
  // case, √(10.0²+5.0²) = √125 ≈ 11.2; for the voltage, 5.0 alone gives 5.0.
  EXPECT_EQ(Label(sumid::IDC_VOLTAGE_TOTAL), QString::fromUtf8(c.voltageTotal));
  EXPECT_EQ(Label(sumid::IDC_CURRENT_TOTAL), QString::fromUtf8(c.currentTotal));
  // The waveforms as drawn: the chart points are the samples.
  double v = 0;
  // Voltage point 32 is sample 32, while current point 127 is sample 255. The current chart
  // therefore reads the samples 128 further on.
  ASSERT_TRUE(page->m_chartVolt.GetPoint(0, 32, &v));
  EXPECT_EQ(v, page->m_samples[32]);
  ASSERT_TRUE(page->m_chartCurr.GetPoint(0, 127, &v));
  EXPECT_EQ(v, page->m_samples[255]);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
}

// Labels read as a two-digit number, a colon and a five-wide value with one decimal, such as "03:
// 5.0" or "01:100.0". Harmonics absent from a waveform read 0.0. With no current at all, the
// fundamental still reads 100.0 and the total reads 0.0.
INSTANTIATE_TEST_SUITE_P(
    Spectra, Tk6503Analysis,
    ::testing::Values(SpectrumCase{"ThirdInTheVoltageFifthAndSeventhInTheCurrent",
                                   {{1, 10000}, {3, 500}},
                                   {{1, 2000}, {5, 200}, {7, 100}},
                                   {{1, "01:100.0"}, {2, "02: 0.0"}, {3, "03: 5.0"}, {40, "40: 0.0"}},
                                   {{1, "01:100.0"}, {5, "05:10.0"}, {7, "07: 5.0"}, {9, "09: 0.0"}},
                                   "电压谐波数据  总谐波(%)： 5.0",
                                   "电流谐波数据  总谐波(%)：11.2"},
                      SpectrumCase{"PhasesDoNotMatter",
                                   {{1, 8000, 30}, {2, 800, 45}, {11, 400, 180}},
                                   {{1, 3000, 90}, {40, 300, 270}},
                                   {{2, "02:10.0"}, {11, "11: 5.0"}},
                                   {{40, "40:10.0"}},
                                   "电压谐波数据  总谐波(%)：11.2",
                                   "电流谐波数据  总谐波(%)：10.0"},
                      SpectrumCase{"NoCurrent",
                                   {{1, 10000}, {3, 500}},
                                   {},
                                   {{3, "03: 5.0"}},
                                   {{1, "01:100.0"}, {5, "05: 0.0"}},
                                   "电压谐波数据  总谐波(%)： 5.0",
                                   "电流谐波数据  总谐波(%)： 0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// With default readings and English, the two totals keep their numbers but take English captions.
TEST_F(Tk6503, TotalsAreCaptionedInTheRunningLanguage) {
  Meter();
  Open(true);
  Run(kHarmonics);
  EXPECT_EQ(Label(sumid::IDC_VOLTAGE_TOTAL), QStringLiteral("UTHD uthdall(%): 5.0"));
  EXPECT_EQ(Label(sumid::IDC_CURRENT_TOTAL), QStringLiteral("ATHD athdall(%):11.2"));
  EXPECT_EQ(host->Pane(), QStringLiteral("Info:call 1:success!"));
}

TEST_F(Tk6503, SampleWordsAreSignedMostSignificantByteFirst) {
  Meter();
  // The 0x71 payload is replaced, so the first four samples are these words.
  line.proto.SetPayload(1, 0x71, pagetest::SamplePayload(0, {0x7FFF, 0x8000, 0xFFFF, 0x0001}, 513));
  Open();
  Run(kHarmonics);
  // The words are read high byte first as signed 16-bit values: 0x7FFF is 32767, 0x8000 is -32768
  // and 0xFFFF is -1.
  EXPECT_EQ(page->m_samples[0], 32767);
  EXPECT_EQ(page->m_samples[1], -32768);
  EXPECT_EQ(page->m_samples[2], -1);
  EXPECT_EQ(page->m_samples[3], 1);
  double v = 0;
  ASSERT_TRUE(page->m_chartVolt.GetPoint(0, 1, &v));
  // The chart holds the same signed value, as a double.
  EXPECT_EQ(v, -32768.0);
}

// Whether a step's reply was refused or never came, the energy still follows
// the basic values when ticked.
struct FailureCase {
  const char* name;
  // The command whose reply the simulator spoils on the second call.
  int command;
  Fault fault;
  bool english;
  const char* pane;  // what the pane shows at the end
  // Expected g_commPort.m_nLinkState after the faulty call.
  int led;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class Tk6503Failures : public Tk6503, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Tk6503Failures, EnergyFollowsAFailedBasicReplyAndItsLabelsShowZero) {
  const FailureCase& c = GetParam();
  Meter();
  Open(c.english);
  Press(sumid::IDC_ENERGY_CHECK);
  // A first, clean call fills every label, so the second call's resets can be told apart from
  // never-read labels.
  Run(kCall);
  ASSERT_EQ(Label(Value(0)), QStringLiteral("220.00"));
  line.sim.ClearLog();
  line.sim.SetFault(1, c.command, c.fault);
  Run(kCall);
  // Both frames go out whichever reply fails.
  EXPECT_EQ(Commands(), (std::vector<int>{0x34, 0x43}));
  const bool basicFailed = c.command == 0x34;
  // Values 0 to 16 read "0.0" exactly when the basic reply failed. The energy (value 17) reads
  // "0.0" exactly when the energy reply failed, so the other step's values keep what they read.
  for (int v = 0; v < 17; ++v) EXPECT_EQ(Label(Value(v)) == QStringLiteral("0.0"), basicFailed) << "value " << v;
  EXPECT_EQ(Label(Value(17)) == QStringLiteral("0.0"), !basicFailed);
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.pane));
  EXPECT_EQ(g_commPort.m_nLinkState, c.led);
  // A failed sequence still gives both buttons back.
  EXPECT_TRUE(Enabled(kCall) && Enabled(kHarmonics));
}

// The Chinese pane names the failed step, while the English one names none. A silent basic reply
// ends on its timeout text, not on success.
INSTANTIATE_TEST_SUITE_P(Replies, Tk6503Failures,
                         ::testing::Values(FailureCase{"BadSumOfTheBasicValues", 0x34, Fault{FaultKind::BadCheck},
                                                       false, "信息: 召测1号表：基本参数CRC校验错!", LED_ERROR},
                                           FailureCase{"BadSumOfTheEnergy", 0x43, Fault{FaultKind::BadCheck}, false,
                                                       "信息: 召测1号表：电能CRC校验错!", LED_ERROR},
                                           FailureCase{"BadSumOfTheEnergyEnglish", 0x43, Fault{FaultKind::BadCheck},
                                                       true, "Info:call 1:CRC error!", LED_ERROR},
                                           // A basic reply that never came leaves the address failed although the
                                           // energy came: no success text, and the LED stays red.
                                           FailureCase{"SilentBasicValues", 0x34, Fault{FaultKind::Silence}, false,
                                                       "信息: 召测1号表--基本参数通讯超时！", LED_ERROR}),
                         [](const auto& info) { return std::string(info.param.name); });

// The step's own text is looked for anywhere in the pane's history, since later texts may replace
// it. Only the Chinese text names the harmonics.
TEST_F(Tk6503, RejectedReplyNamesTheItemInChineseOnly) {
  Meter();
  for (bool english : {false, true}) {
    Open(english);
    line.sim.SetFault(1, 0x71, Fault{FaultKind::BadCheck});
    Run(kHarmonics);
    EXPECT_TRUE(PaneEverSaid(english ? QStringLiteral("Info:call 1--CRC error!")
                                     : QStringLiteral("信息: 召测1号表--谐波CRC校验错！")));
  }
}

// A bad header reads as the same CRC failure as a bad check. Every harmonic label of both tables
// is reset to a bare "0.0" without its number prefix.
TEST_F(Tk6503, FailedHarmonicReadShowsZeroInEveryHarmonicLabel) {
  Meter();
  Open();
  Run(kHarmonics);
  ASSERT_EQ(Harmonic(false, 3), QStringLiteral("03: 5.0"));
  line.sim.SetFault(1, 0x71, Fault{FaultKind::BadHeader});
  Run(kHarmonics);
  for (bool current : {false, true})
    for (int k = 1; k <= tk6503::kHarmonics; ++k) EXPECT_EQ(Harmonic(current, k), QStringLiteral("0.0")) << k;
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：谐波CRC校验错!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

// The page would otherwise let Harmonics send its request while Call's is
// in flight and mix the two replies up.
TEST_F(Tk6503, OneSequenceAtATimeBothButtonsGreyedWhileEitherRuns) {
  Meter();
  Open();
  for (int id : {kHarmonics, kCall}) {
    Press(id);
    EXPECT_FALSE(Enabled(kCall));
    EXPECT_FALSE(Enabled(kHarmonics));
    // A click on the greyed other button is refused, so no second request can start.
    EXPECT_FALSE(pagetest::Click(*page, id == kCall ? kHarmonics : kCall));
    ASSERT_TRUE(pagetest::WaitFor([this] { return !page->IsBusy(); }));
    EXPECT_TRUE(Enabled(kCall));
    EXPECT_TRUE(Enabled(kHarmonics));
  }
  // Each sequence sent its one first frame, and nothing from the refused clicks.
  EXPECT_EQ(Commands(), (std::vector<int>{0x71, 0x34}));
}

// Even with recording switched on, neither sequence writes a 6503_*.txt file, fills a DDE row or
// posts ID_CYCLE_CHANGED to the host.
TEST_F(Tk6503, NoRecordFileAndNothingForTheDdeWindow) {
  Meter();
  Open();
  Dde();
  g_appState.m_bRecord = true;
  Run(kCall);
  Run(kHarmonics);
  EXPECT_TRUE(dde->rows.empty());
  EXPECT_TRUE(QDir::current().entryList({QStringLiteral("6503_*.txt")}).isEmpty());
  EXPECT_EQ(host->Count(ID_CYCLE_CHANGED), 0);
}

}  // namespace
