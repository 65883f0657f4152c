// The 6393's page against a simulated harmonic meter: the basic values, the
// harmonics and totals in each mode, which labels a failed read clears, and
// the cycle over the one address with its Stop.

#include "tests/e2e/pages/sum/wavefixture.h"

#include "pages/sum/sumids.h"
#include "pages/sum/tk6393.h"
#include "pages/sum/tk6503.h"

#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::WaveFixture;

constexpr int kCall = plat::dlg::kIdOk;
// This button reads both waveforms with their harmonics. Call reads only the basic values.
constexpr int kHarmonics = sumid::IDC_CALL_WAVES;

class Tk6393 : public WaveFixture<tk6393> {
 protected:
  // The 6393 page always opens as type 3 under its own title. Only the language varies.
  tk6393& Open(bool english = false) { return WaveFixture::Open(207, "6393", 3, english); }
  void Meter(const instsim::Readings& r = instsim::Readings::Harmonic6393()) {
    WaveFixture::Meter(instsim::Profile::Harmonic(), r);
  }
  // The 6393 page shows its basic values under the label ids of tk6503's table. The index must lie
  // within that table, and the tests here use 0 to 14.
  static int Value(int v) { return tk6503::kValueIds[static_cast<std::size_t>(v)]; }
  // With false this reads the voltage harmonic label, and with true the current harmonic label.
  QString Harmonic(bool current, int k) const { return Label(tk6393::HarmonicId(current, k)); }
  // Press toggles the box, so calling this on a page whose cycle is already ticked would untick
  // it.
  void TickCycle(int delayMs) {
    Press(CPollPage::IDC_CYCLE);
    pagetest::Type(*page, CPollPage::IDC_DELAY, QString::number(delayMs));
  }
};

// Call sends one 0x34 frame (0x55 + 0x01 + 0x34 = 0x8A). Each of the 15 values then has its own
// number of decimals, for example "220.0" and "0.950".
TEST_F(Tk6393, CallReadsTheBasicValuesOnlyInTheirFormats) {
  Meter();
  Open();
  Run(kCall);
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 34 8A"}));
  const char* shown[] = {"220.0", "5.00", "1045",    "0.950", "50.00", "5.00",   "11.00", "11.18",
                         "0.56",  "6.00", "1300.00", "1.00",  "0.50",  "100.00", "0.50"};
  for (int v = 0; v < 15; ++v) EXPECT_EQ(Label(Value(v)), QString::fromUtf8(shown[v])) << "value " << v;
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
}

// The meter computes the harmonics: in percent of the fundamental (mode 0)
// or as absolute values; the voltage keeps one decimal either way.
struct ModeCase {
  const char* name;
  std::uint8_t mode;
  bool english;
  const char* voltage3;
  const char* current3;
  const char* voltageTotal;
  const char* currentTotal;
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class Tk6393Modes : public Tk6393, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Tk6393Modes, HarmonicsAndTotalsInTheMeterMode) {
  const ModeCase& c = GetParam();
  instsim::Readings r = instsim::Readings::Harmonic6393();
  r.harmonicMode = c.mode;
  r.voltageHarmonics[2] = 12.345f;
  r.currentHarmonics[2] = 12.345f;
  r.voltageThd = 7.891f;
  r.currentThd = 7.891f;
  Meter(r);
  Open(c.english);
  Run(kHarmonics);
  // The harmonics button reads voltage (0x16) first and current (0x17) second, in a single run.
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 16 6C", "55 01 17 6D"}));
  EXPECT_EQ(Harmonic(false, 3), QString::fromUtf8(c.voltage3));
  EXPECT_EQ(Harmonic(true, 3), QString::fromUtf8(c.current3));
  EXPECT_EQ(Label(sumid::IDC_VOLTAGE_TOTAL), QString::fromUtf8(c.voltageTotal));
  EXPECT_EQ(Label(sumid::IDC_CURRENT_TOTAL), QString::fromUtf8(c.currentTotal));
  // Harmonic 50 of the current is zero here. It shows "  0.0" in mode 0 and " 0.00" in the other
  // modes, matching the decimals of its nonzero values.
  EXPECT_EQ(Harmonic(true, 50), c.mode == 0 ? QStringLiteral("50:  0.0") : QStringLiteral("50: 0.00"));
  // Each waveform in its chart.
  double v = 0;
  // Each waveform goes to its own chart. Sample 32 is checked in both the voltage and the current
  // chart.
  ASSERT_TRUE(page->m_chartVolt.GetPoint(0, 32, &v));
  EXPECT_EQ(v, r.voltageWave[32]);
  ASSERT_TRUE(page->m_chartCurr.GetPoint(0, 32, &v));
  EXPECT_EQ(v, r.currentWave[32]);
}

// Mode 2 formats like mode 1: absolute values, with the voltage in V and the current in A.
INSTANTIATE_TEST_SUITE_P(Modes, Tk6393Modes,
                         ::testing::Values(ModeCase{"Percent", 0, false, "03: 12.3", "03: 12.3",
                                                    "电压谐波数据  总谐波：  7.9(%)", "电流谐波数据  总谐波：  7.9(%)"},
                                           ModeCase{"Absolute", 1, false, "03: 12.3", "03:12.35",
                                                    "电压谐波数据  总谐波：  7.9(V)", "电流谐波数据  总谐波： 7.89(A)"},
                                           ModeCase{"AbsoluteEnglish", 2, true, "03: 12.3", "03:12.35",
                                                    "UTHD uthdall:  7.9(V)", "ATHD athdall: 7.89(A)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed voltage read leaves no harmonic of the last pass standing; a
// failed current read leaves everything as it was.
struct FailedWaveCase {
  const char* name;
  std::vector<int> failing;  // commands whose replies fail their sum
  const char* voltage3;      // after the read
  const char* current5;
  const char* pane;
  friend void PrintTo(const FailedWaveCase& c, std::ostream* os) { *os << c.name; }
};

class Tk6393FailedWave : public Tk6393, public ::testing::WithParamInterface<FailedWaveCase> {};

TEST_P(Tk6393FailedWave, WhichLabelsAFailedReadClears) {
  const FailedWaveCase& c = GetParam();
  instsim::Readings first = instsim::Readings::Harmonic6393();
  // The pairs show up as percentages of the first entry. 1000 of 10000 gives "03: 10.0" and 300 of
  // 1000 gives "05: 30.0". The second pass gives 5.0 and 10.0.
  first.SetVoltage({{1, 10000}, {3, 1000}});
  first.SetCurrent({{1, 1000}, {5, 300}});
  Meter(first);
  Open();
  Run(kHarmonics);
  ASSERT_EQ(Harmonic(false, 3), QStringLiteral("03: 10.0"));
  ASSERT_EQ(Harmonic(true, 5), QStringLiteral("05: 30.0"));
  instsim::Readings second = first;
  second.SetVoltage({{1, 10000}, {3, 500}});
  second.SetCurrent({{1, 1000}, {5, 100}});
  Meter(second);
  // The faults are set only after the first pass, so that pass fills every label before the
  // failing read.
  for (int command : c.failing) line.sim.SetFault(1, command, Fault{FaultKind::BadCheck});
  Run(kHarmonics);
  EXPECT_EQ(Harmonic(false, 3), QString::fromUtf8(c.voltage3));
  EXPECT_EQ(Harmonic(true, 5), QString::fromUtf8(c.current5));
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.pane));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

// Per the cases, a failed current read keeps the old current harmonic while the voltage still
// updates. A failed voltage read clears the voltage label to "0.0", yet the current still updates.
INSTANTIATE_TEST_SUITE_P(
    Reads, Tk6393FailedWave,
    ::testing::Values(FailedWaveCase{"Current", {0x17}, "03:  5.0", "05: 30.0", "信息: 召测1号表：谐波CRC校验错!"},
                      FailedWaveCase{"Voltage", {0x16}, "0.0", "05: 10.0", "信息: 召测1号表：谐波CRC校验错!"},
                      FailedWaveCase{"Both", {0x16, 0x17}, "0.0", "0.0", "信息: 召测1号表：谐波谐波CRC校验错!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tk6393, FailedBasicReadShowsZeroInTheValues) {
  Meter();
  Open(true);
  // A bad header on the basic read sets all 15 values to "0.0".
  line.sim.SetFault(1, 0x34, Fault{FaultKind::BadHeader});
  Run(kCall);
  for (int v = 0; v < 15; ++v) EXPECT_EQ(Label(Value(v)), QStringLiteral("0.0")) << v;
  // The pane first shows the read-specific text and then ends on the short one. PaneEverSaid
  // searches the history, while Pane() gives only the last text.
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("Info:call 1--ParameterCRC error!")));
  EXPECT_EQ(host->Pane(), QStringLiteral("Info:call 1:CRC error!"));
}

TEST_F(Tk6393, SampleWordsAreSigned) {
  Meter();
  // The 16-bit samples are read as signed: 0x7FFF gives 32767 and 0x8000 gives -32768.
  line.proto.SetPayload(1, 0x16, pagetest::SamplePayload(0, {0x7FFF, 0x8000}, 513));
  Open();
  Run(kHarmonics);
  double v = 0;
  ASSERT_TRUE(page->m_chartVolt.GetPoint(0, 0, &v));
  EXPECT_EQ(v, 32767.0);
  ASSERT_TRUE(page->m_chartVolt.GetPoint(0, 1, &v));
  EXPECT_EQ(v, -32768.0);
}

TEST_F(Tk6393, CycleBoxGreysTheHarmonicsButtonAndShowsTheDelay) {
  Meter();
  Open();
  // The delay controls stay hidden until the cycle box is ticked.
  for (int id : {CPollPage::IDC_DELAY, CPollPage::IDC_DELAY_SPIN, CPollPage::IDC_DELAY_CAPTION})
    EXPECT_FALSE(page->GetDlgItem(id)->isVisible()) << id;
  Press(CPollPage::IDC_CYCLE);
  EXPECT_FALSE(Enabled(kHarmonics));
  for (int id : {CPollPage::IDC_DELAY, CPollPage::IDC_DELAY_SPIN, CPollPage::IDC_DELAY_CAPTION})
    EXPECT_TRUE(page->GetDlgItem(id)->isVisible()) << id;
  // The address caption stays singular because the cycle polls only the typed address.
  EXPECT_EQ(Label(CMeterPage::IDC_ADDR_CAPTION), QStringLiteral("地址:")) << "a cycle polls the one address";
  Press(CPollPage::IDC_CYCLE);
  EXPECT_TRUE(Enabled(kHarmonics));
}

TEST_F(Tk6393, DelayOutsideItsRangeIsRefused) {
  testsupport::BoxRecorder boxes;
  Meter();
  Open();
  // A delay of 400 is below the minimum of 500.
  TickCycle(400);
  Press(kCall);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("请输入一个介于 500 和 5000 之间的整数。"));
  // The refusal comes before the port is used, so nothing is sent and the page never becomes busy.
  EXPECT_TRUE(Commands().empty());
  EXPECT_FALSE(page->IsBusy());
}

// Each pass reads the basic values and both waveforms of the same address;
// the passes the cycle delay starts wait 2000 ms for the basic values, so a
// reply 2.5 s late is a wrong reply there, though the first pass takes it.
TEST_F(Tk6393, CycleRepeatsThePassForTheOneAddressUntilStop) {
  Meter();
  line.proto.SetProfile(7, instsim::Profile::Harmonic());
  line.proto.SetReadings(7, instsim::Readings::Harmonic6393());
  Open();
  pagetest::Type(*page, CMeterPage::IDC_ADDR, QStringLiteral("7"));
  TickCycle(500);
  // The basic read is delayed by 2500 ms. The first pass still accepts it, as the success text
  // below shows.
  line.sim.SetFault(7, 0x34, Fault{FaultKind::Late, 0, 2500});
  Press(kCall);
  EXPECT_TRUE(g_appState.m_bCommunicating);
  EXPECT_EQ(Label(kCall), QStringLiteral("停止"));
  ASSERT_TRUE(pagetest::WaitFor([this] { return line.sim.RequestCount() >= 3; }, 20000));
  // The fault is set again so that the pass started by the delay also meets a late basic reply.
  line.sim.SetFault(7, 0x34, Fault{FaultKind::Late, 0, 2500});
  // Seven requests cover two full passes of three commands plus the start of a third.
  ASSERT_TRUE(pagetest::WaitFor([this] { return line.sim.RequestCount() >= 7; }, 20000));
  Press(kCall);
  ASSERT_TRUE(pagetest::WaitFor([this] { return !page->IsBusy(); }, 20000));
  const std::vector<int> commands = Commands();
  ASSERT_GE(commands.size(), 7u);
  // Every pass sends the same three commands in the same order, whatever its basic read returned.
  for (std::size_t i = 0; i < commands.size(); ++i) EXPECT_EQ(commands[i], (std::vector<int>{0x34, 0x16, 0x17})[i % 3]);
  for (const auto& e : line.sim.Log())
    if (e.direction == instsim::Direction::In) {
      // Byte 1 of each frame sent to the meter is the address, so the check shows that every pass
      // polled address 7.
      EXPECT_EQ(e.bytes[1], 7);
    }
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 召测7号表：成功!"))) << "the first pass waited long enough";
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 召测7号表--基本参数响应错误！")));
  EXPECT_FALSE(g_appState.m_bCommunicating);
  EXPECT_EQ(Label(kCall), QStringLiteral("召测"));
  EXPECT_FALSE(g_commPort.m_bOpened);
  // Ticking the cycle box on this page posts no cycle-changed message to the host.
  EXPECT_EQ(host->Count(ID_CYCLE_CHANGED), 0) << "the record box belongs to the pages that record";
}

// Stop while a request is in flight lets the pass end; its texts name the
// address it polled.
TEST_F(Tk6393, StopDuringAPassLetsItEndUnderItsOwnAddress) {
  Meter();
  line.proto.SetProfile(9, instsim::Profile::Harmonic());
  Open();
  pagetest::Type(*page, CMeterPage::IDC_ADDR, QStringLiteral("9"));
  TickCycle(500);
  // Pressing Call twice in a row makes the second press a Stop while the first request is still in
  // flight.
  Press(kCall);
  Press(kCall);
  EXPECT_FALSE(Enabled(kCall)) << "the pass in flight ends first";
  ASSERT_TRUE(pagetest::WaitFor([this] { return !page->IsBusy(); }));
  EXPECT_EQ(Commands(), (std::vector<int>{0x34, 0x16, 0x17}));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测9号表：成功!"));
  EXPECT_TRUE(Enabled(kCall));
  EXPECT_TRUE(Enabled(CPollPage::IDC_CYCLE));
  EXPECT_FALSE(Enabled(kHarmonics)) << "the cycle box is still ticked";
  // Pumping 700 ms, past the 500 ms delay, gives a second pass time to start if Stop had failed.
  pagetest::Pump(700);
  EXPECT_EQ(Commands().size(), 3u) << "nothing after Stop";
}

TEST_F(Tk6393, NoRecordFileAndNothingForTheDdeWindow) {
  Meter();
  Open();
  Dde();
  // Recording is switched on, yet the test expects neither a file nor a row.
  g_appState.m_bRecord = true;
  TickCycle(500);
  Press(kCall);
  ASSERT_TRUE(pagetest::WaitFor([this] { return line.sim.RequestCount() >= 3; }));
  Press(kCall);
  ASSERT_TRUE(pagetest::WaitFor([this] { return !page->IsBusy(); }));
  // Posted events are flushed first, so a row posted at the end of a pass would have reached the
  // DDE sink.
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(dde->rows.empty());
  EXPECT_TRUE(QDir::current().entryList({QStringLiteral("6393_*.txt")}).isEmpty());
}

}  // namespace
