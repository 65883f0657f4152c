// The RA6116 and DO6117 page against a simulated harmonic meter: the command
// of each model, the harmonics and total in each mode, labels and bars, the
// LED and the texts of each outcome, and the cycle on one address.

#include "tests/e2e/pages/sum/wavefixture.h"

#include "pages/sum/tk1617.h"

#include <limits>
#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::WaveFixture;

// Call and Stop share this button: its label reads 召测 when idle and 停止 while a cycle runs, and a
// second press during a cycle stops it.
constexpr int kCall = plat::dlg::kIdOk;

class Tk1617 : public WaveFixture<tk1617> {
 protected:
  // Type 1 opens the page under the RA6116 title and any other type under DO6117. Both use the
  // same template. The type also decides which quantity and command the page asks for.
  tk1617& Open(int type, bool english = false) {
    return WaveFixture::Open(206, type == 1 ? "RA6116" : "DO6117", type, english);
  }
  // Every test here talks to a harmonic meter. Only the readings differ, and the defaults give
  // harmonic 3 the value shown as "03:  5.0".
  void Meter(const instsim::Readings& r = instsim::Readings()) { WaveFixture::Meter(instsim::Profile::Harmonic(), r); }
  // Reads bar k from series 0 of the bar chart. A missing point records a failure and returns -1,
  // so it cannot pass for an empty bar of 0.
  double Bar(int k) const {
    double v = -1;
    EXPECT_TRUE(page->m_chartBars.GetPoint(0, k, &v));
    return v;
  }
};

// The request is the single frame the page must send. Third and total are the exact label texts
// expected for harmonic 3 and for the total.
struct ModeCase {
  const char* name;
  int type;
  std::uint8_t mode;
  const char* request;
  const char* third;
  const char* total;
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class Tk1617Modes : public Tk1617, public ::testing::WithParamInterface<ModeCase> {};

// Index i of a harmonic array is harmonic i+1. So the value in slot 2 shows on the label and bar
// of harmonic 3, and slot 49 shows on harmonic 50, the last one.
TEST_P(Tk1617Modes, HarmonicsLabelsBarsAndTotal) {
  const ModeCase& c = GetParam();
  instsim::Readings r;
  r.harmonicMode = c.mode;
  // Both arrays get the same values, so whichever quantity the model reads, the same texts and
  // bars are expected.
  for (auto* h : {&r.voltageHarmonics, &r.currentHarmonics}) {
    (*h)[2] = 12.345f;
    (*h)[49] = 0.75f;
  }
  r.voltageThd = r.currentThd = 13.579f;
  Meter(r);
  Open(c.type);
  Run(kCall);
  // Type 1 sends command 0x16 and type 2 sends 0x17. The last byte is the low byte of the sum of
  // the others: 0x55 + 0x01 + 0x16 = 0x6C.
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{c.request}));
  EXPECT_EQ(Label(tk1617::HarmonicId(3)), QString::fromUtf8(c.third));
  EXPECT_EQ(Label(tk1617::IDC_TOTAL), QString::fromUtf8(c.total));
  EXPECT_TRUE(Label(tk1617::HarmonicId(50)).startsWith(QStringLiteral("50:"))) << "harmonic 50 has its own label";
  EXPECT_FLOAT_EQ(static_cast<float>(Bar(3)), 12.345f);
  EXPECT_FLOAT_EQ(static_cast<float>(Bar(50)), 0.75f);
  // Bar 0 is left empty so that the bar index equals the harmonic number.
  EXPECT_EQ(Bar(0), 0.0) << "bar 0 stays empty so that bar k is harmonic k";
  // The waveform of the model's quantity.
  const auto& wave = c.type == 1 ? r.voltageWave : r.currentWave;
  double v = 0;
  // Sample 96 of the wave chart must equal sample 96 of the simulated waveform for the model's
  // quantity.
  ASSERT_TRUE(page->m_chartWave.GetPoint(0, 96, &v));
  EXPECT_EQ(v, wave[96]);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK) << "a good reply shows on the LED";
}

// The cases show that only current in absolute mode gives harmonics two decimals ("03:12.35").
// Voltage keeps one decimal. The total shows one decimal in percent (" 13.6(%)") and two in
// absolute mode, with V or A.
INSTANTIATE_TEST_SUITE_P(Meters, Tk1617Modes,
                         ::testing::Values(ModeCase{"VoltageInPercent", 1, 0, "55 01 16 6C", "03: 12.3", " 13.6(%)"},
                                           ModeCase{"VoltageAbsolute", 1, 1, "55 01 16 6C", "03: 12.3", "13.58(V)"},
                                           ModeCase{"CurrentInPercent", 2, 0, "55 01 17 6D", "03: 12.3", " 13.6(%)"},
                                           ModeCase{"CurrentAbsolute", 2, 1, "55 01 17 6D", "03:12.35", "13.58(A)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever float the meter sends gives a text and a bar or a gap, never a fault.
TEST_F(Tk1617, WildHarmonicValuesStillShow) {
  instsim::Readings r;
  // Mode 1 with type 2 shows absolute current values. The non-finite and huge floats must then
  // pass through the same formatting as normal ones.
  r.harmonicMode = 1;
  r.currentHarmonics[1] = std::numeric_limits<float>::quiet_NaN();
  r.currentHarmonics[2] = std::numeric_limits<float>::infinity();
  r.currentHarmonics[3] = -1e30f;
  r.currentThd = std::numeric_limits<float>::quiet_NaN();
  Meter(r);
  Open(2);
  Run(kCall);
  EXPECT_TRUE(Label(tk1617::HarmonicId(2)).contains(QStringLiteral("nan")));
  EXPECT_TRUE(Label(tk1617::HarmonicId(3)).contains(QStringLiteral("inf")));
  EXPECT_TRUE(Label(tk1617::HarmonicId(4)).startsWith(QStringLiteral("04:-1000000")));
  EXPECT_TRUE(Label(tk1617::IDC_TOTAL).endsWith(QStringLiteral("nan(A)")));
  // A picture is still drawn for the bar chart even though some bars are NaN or infinite.
  EXPECT_FALSE(page->m_chartBars.Picture().isNull());
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
}

TEST_F(Tk1617, SampleWordsAreSigned) {
  Meter();
  // The raw payload replaces the simulated one for command 0x16 at address 1. Its words 0x8000,
  // 0x7FFF and 0xFFFF must appear as -32768, 32767 and -1, which is 16-bit two's complement.
  line.proto.SetPayload(1, 0x16, pagetest::SamplePayload(0, {0x8000, 0x7FFF, 0xFFFF}, 513));
  Open(1);
  Run(kCall);
  const double expected[] = {-32768, 32767, -1};
  for (int n = 0; n < 3; ++n) {
    double v = 0;
    ASSERT_TRUE(page->m_chartWave.GetPoint(0, n, &v));
    EXPECT_EQ(v, expected[n]) << "sample " << n;
  }
}

TEST_F(Tk1617, ChartTitlesAndPageTitleFollowTheModel) {
  Meter();
  // Opened in English as DO6117, the page title names the model before any call. After a call, the
  // wave chart's title switches to the harmonic chart text.
  Open(2, true);
  EXPECT_EQ(page->m_lblTitle.text(), QStringLiteral("DO6117 current"));
  EXPECT_EQ(page->m_chartWave.GetTitle(), QStringLiteral("DO6117 current"));
  Run(kCall);
  EXPECT_EQ(page->m_chartWave.GetTitle(), QStringLiteral("Current harmonic chart"));
  // Reopening with type 1 in Chinese retitles both the page and the wave chart.
  Open(1);
  EXPECT_EQ(page->m_lblTitle.text(), QStringLiteral("RA6116电压谐波"));
  EXPECT_EQ(page->m_chartWave.GetTitle(), QStringLiteral("电压谐波曲线"));
}

// A refused reply leaves the page as it was and its own text in the pane;
// bytes that came before a time-out show in hexadecimal, as everywhere.
TEST_F(Tk1617, RejectedReplyKeepsThePageAndNamesTheRead) {
  Meter();
  Open(1);
  Run(kCall);
  const QString third = Label(tk1617::HarmonicId(3));
  // This is the default meter's harmonic 3, which the later steps must keep on screen.
  ASSERT_EQ(third, QStringLiteral("03:  5.0"));
  instsim::Readings other;
  other.voltageHarmonics[2] = 77.0f;
  Meter(other);
  for (bool english : {false, true}) {
    // The Chinese pass reuses the page from the first call. The English pass reopens the page in
    // English before setting the fault.
    if (english) Open(1, true);
    line.sim.SetFault(1, 0x16, Fault{FaultKind::BadCheck});
    Run(kCall);
    EXPECT_EQ(host->Pane(), english ? QStringLiteral("Info:call 1--Call harmonic data CRC error!")
                                    : QStringLiteral("信息: 召测1号表--召测谐波数据CRC校验错！"));
    EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
    // After a refusal, both Call and the cycle box must be usable again.
    EXPECT_TRUE(Enabled(kCall) && Enabled(CPollPage::IDC_CYCLE));
  }
  Open(1);
  Run(kCall);
  // A good call now shows the meter's new value of 77.0.
  ASSERT_EQ(Label(tk1617::HarmonicId(3)), QStringLiteral("03: 77.0"));
  line.sim.SetFault(1, 0x16, Fault{FaultKind::BadCheck});
  Meter();
  Run(kCall);
  // The meter now holds the default 5.0 again, but the reply failed its check. Because the label
  // still reads 77.0, the refused reply was not applied.
  EXPECT_EQ(Label(tk1617::HarmonicId(3)), QStringLiteral("03: 77.0"));
}

TEST_F(Tk1617, BytesBeforeATimeOutShowInHex) {
  Meter();
  Open(1);
  // Only the first 4 reply bytes arrive and the rest time out. Those bytes show in lowercase hex
  // without leading zeros, each followed by a space.
  line.sim.SetFault(1, 0x16, Fault{FaultKind::Short, 4});
  Run(kCall);
  EXPECT_EQ(g_appState.m_strRxHex, QStringLiteral("aa 1 16 0 "));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表--召测谐波数据响应错误！"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_TRUE(Enabled(kCall) && Enabled(CPollPage::IDC_CYCLE));
}

TEST_F(Tk1617, SpinsAreTheOtherWayRound) {
  testsupport::BoxRecorder boxes;
  Meter();
  Open(1);
  pagetest::Type(*page, CMeterPage::IDC_ADDR, QStringLiteral("10"));
  // The page's own address spin steps the typed 10 up to 11. It updates both the shared address
  // and the edit box.
  page->Spin(tk1617::IDC_ADDR_SPIN_1617)->Step(+1);
  EXPECT_EQ(g_appState.m_nAddress, 11);
  EXPECT_EQ(Label(CMeterPage::IDC_ADDR), QStringLiteral("11"));
  Press(CPollPage::IDC_CYCLE);
  // Ticking the cycle box brings up the delay edit, this page's delay spin and the delay caption.
  for (int id : {CPollPage::IDC_DELAY, tk1617::IDC_DELAY_SPIN_1617, CPollPage::IDC_DELAY_CAPTION})
    EXPECT_TRUE(page->GetDlgItem(id)->isVisible()) << id;
  pagetest::Type(*page, CPollPage::IDC_DELAY, QStringLiteral("5000"));
  page->Spin(tk1617::IDC_DELAY_SPIN_1617)->Step(+1);
  // At the upper bound of 5000 a step up changes nothing. A step down still works and gives 4999.
  EXPECT_EQ(Label(CPollPage::IDC_DELAY), QStringLiteral("5000")) << "the delay spin stops at 5000";
  page->Spin(tk1617::IDC_DELAY_SPIN_1617)->Step(-1);
  EXPECT_EQ(Label(CPollPage::IDC_DELAY), QStringLiteral("4999"));
  EXPECT_EQ(g_appState.m_nAddress, 11) << "and leaves the address alone";
  pagetest::Type(*page, CPollPage::IDC_DELAY, QStringLiteral("6000"));
  // A typed 6000 is outside the 500–5000 range, so Call raises exactly one message box naming that
  // range.
  Press(kCall);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("请输入一个介于 500 和 5000 之间的整数。"));
}

// The cycle polls the same address; Stop during the delay closes the port
// and nothing more is sent.
TEST_F(Tk1617, StopDuringTheDelayEndsTheCycleAtOnce) {
  Meter();
  Open(2);
  Press(CPollPage::IDC_CYCLE);
  // The delay is set to 500 ms, the lowest value the page accepts.
  pagetest::Type(*page, CPollPage::IDC_DELAY, QStringLiteral("500"));
  Press(kCall);
  EXPECT_EQ(Label(kCall), QStringLiteral("停止"));
  EXPECT_FALSE(Enabled(CPollPage::IDC_CYCLE));
  // Waits until at least two passes have been sent and none is in flight, so the page is in the
  // delay between passes.
  ASSERT_TRUE(pagetest::WaitFor([this] { return line.sim.RequestCount() >= 2 && !page->IsRequestInFlight(); }));
  const std::size_t sent = line.sim.RequestCount();
  Press(kCall);
  EXPECT_FALSE(page->IsBusy());
  EXPECT_FALSE(g_commPort.m_bOpened);
  EXPECT_FALSE(g_appState.m_bCommunicating);
  EXPECT_EQ(Label(kCall), QStringLiteral("召测"));
  // Pumping 800 ms, longer than the 500 ms delay, would let another pass start if Stop had not
  // ended the cycle.
  pagetest::Pump(800);
  EXPECT_EQ(line.sim.RequestCount(), sent);
  // Every request of the cycle is 0x17, the current read of type 2.
  EXPECT_EQ(Commands(), std::vector<int>(sent, 0x17));
  EXPECT_TRUE(Enabled(kCall) && Enabled(CPollPage::IDC_CYCLE));
}

}  // namespace
