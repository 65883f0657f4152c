// The 6396F ballast tester's page against a simulated tester: the
// steady-state values, the 1029-byte start-up block with its four waveforms,
// maxima and times, and the six mode commands.

#include "tests/e2e/pages/sum/wavefixture.h"

#include "pages/sum/sumids.h"
#include "pages/sum/tk6396.h"

#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::WaveFixture;

constexpr int kCall = plat::dlg::kIdOk;
constexpr int kWaves = sumid::IDC_CALL_WAVES;
// These are the label ids of the 20 values in a fixed order. The first 12 come from the
// steady-state read, and ids from 1025 on are checked after the start-up read.
constexpr int kValueIds[20] = {1006, 1007, 1008, 1009, 1010, 1018, 1017, 1019, 1020, 1021,
                               1023, 1024, 1025, 1035, 1036, 1042, 1046, 1047, 1048, 1040};

class Tk6396 : public WaveFixture<tk6396> {
 protected:
  // The 6396 page always opens as type 1 under its own title.
  tk6396& Open(bool english = false) { return WaveFixture::Open(208, "6396", 1, english); }
  void Meter(const instsim::Readings& r = instsim::Readings::BallastTester()) {
    WaveFixture::Meter(instsim::Profile::BallastTester(), r);
  }
  // These are the texts of all 20 value labels, in the order of kValueIds, so whole snapshots can
  // be compared before and after an exchange.
  QStringList Values() const {
    QStringList v;
    for (int id : kValueIds) v << Label(id);
    return v;
  }
  // The list holds Call, the waves button and every mode button the page lists. All of them must
  // be greyed together while an exchange runs.
  std::vector<int> AllButtons() const {
    std::vector<int> ids{kCall, kWaves};
    ids.insert(ids.end(), tk6396::kControlButtons.begin(), tk6396::kControlButtons.end());
    return ids;
  }
};

TEST_F(Tk6396, SteadyStateValuesInTheirFormats) {
  instsim::Readings r = instsim::Readings::BallastTester();
  // These two readings are set to values that test each label's scaling and decimals in the table
  // below.
  r.threePhase[2] = 45000.0f;
  r.threePhase[5] = 1.4142f;
  Meter(r);
  Open();
  Run(kCall);
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 34 8A"}));
  const char* shown[] = {"311.0", "220.0", "45.00", "0.500", "0.350", "1.414",
                         "0.600", "0.420", "1.410", "0.300", "0.210", "1.410"};
  for (int v = 0; v < 12; ++v) EXPECT_EQ(Label(kValueIds[v]), QString::fromUtf8(shown[v])) << "value " << v;
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
}

// The start-up reply is longer than 1024 bytes: the filament block's time
// lies in bytes 1024 and 1025, the sum in byte 1028.
TEST_F(Tk6396, StartupBlockOfTheLongReplyFillsTheChartsAndTheMaxima) {
  instsim::Readings r = instsim::Readings::BallastTester();
  // The expectations pair 0x1F4 (500) with "5.000", 0x1388 (5000) with "50.0", 0xFA (250) with
  // "2.50", 0x102 (258) with "2.58" and 65535 with "65.535".
  r.startup[0].maximum = 0x01F4;
  r.startup[0].time = 0x00FA;
  r.startup[1].maximum = 0x1388;
  r.startup[3].maximum = 65535;
  r.startup[3].time = 0x0102;
  // 0xFF38 is 65336 unsigned. Read as a signed 16-bit sample it is -200, the value expected on
  // chart 0.
  r.startup[0].samples[0] = static_cast<std::int16_t>(0xFF38);
  r.startup[3].samples[124] = 32767;
  Meter(r);
  Open();
  Run(kWaves);
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 71 C7"}));
  // Each received byte appears in the hex text followed by one space, so 1029 spaces means the
  // full reply was read.
  EXPECT_EQ(g_appState.m_strRxHex.count(u' '), 1029) << "the whole reply was read";
  EXPECT_EQ(Label(1025), QStringLiteral("      50.0"));
  EXPECT_EQ(Label(1035), QStringLiteral("      2.50"));
  EXPECT_EQ(Label(1036), QStringLiteral("     5.000"));
  EXPECT_EQ(Label(1048), QStringLiteral("    65.535"));
  EXPECT_EQ(Label(1040), QStringLiteral("      2.58"));
  double v = 0;
  ASSERT_TRUE(page->m_charts[0].GetPoint(0, 0, &v));
  EXPECT_EQ(v, -200.0);
  ASSERT_TRUE(page->m_charts[3].GetPoint(0, 124, &v));
  EXPECT_EQ(v, 32767.0);
  ASSERT_TRUE(page->m_charts[2].GetPoint(0, 60, &v));
  EXPECT_EQ(v, r.startup[2].samples[60]);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
}

TEST_F(Tk6396, LongReplyWithAWrongSumIsRejectedAndLeavesThePage) {
  Meter();
  Open();
  Run(kWaves);
  const QStringList before = Values();
  // The start-up block's sum is broken on the second waves read, so the values from the first read
  // must stay.
  line.sim.SetFault(1, 0x71, Fault{FaultKind::BadCheck});
  Run(kWaves);
  EXPECT_EQ(Values(), before);
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 召测1号表--启动波形CRC校验错！")));
  // The pane first shows the read-specific "--" text and then ends on the colon form.
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：启动波形CRC校验错!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

struct ControlCase {
  int button;
  const char* request;
  friend void PrintTo(const ControlCase& c, std::ostream* os) { *os << "button " << c.button; }
};

class Tk6396Controls : public Tk6396, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Tk6396Controls, ModeCommandIsAcknowledgedAndChangesNoValue) {
  Meter();
  Open();
  Run(kCall);
  Run(kWaves);
  const QStringList before = Values();
  // The log is cleared so the mode button's single frame is the only request checked.
  line.sim.ClearLog();
  Press(GetParam().button);
  // Every button is greyed until the mode command's reply is handled.
  for (int id : AllButtons()) EXPECT_FALSE(Enabled(id)) << "button " << id << " while the command is in flight";
  ASSERT_TRUE(pagetest::WaitFor([this] { return !page->IsBusy(); }));
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{GetParam().request}));
  EXPECT_EQ(Values(), before);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  for (int id : AllButtons()) EXPECT_TRUE(Enabled(id)) << "button " << id;
  // Each exchange closes the port again when it ends.
  EXPECT_FALSE(g_commPort.m_bOpened);
}

// Each frame's last byte is the low byte of the sum of the other three, for example 0x55 + 0x01 +
// 0x35 = 0x8B.
INSTANTIATE_TEST_SUITE_P(Buttons, Tk6396Controls,
                         ::testing::Values(ControlCase{4, "55 01 35 8B"}, ControlCase{1185, "55 01 36 8C"},
                                           ControlCase{1186, "55 01 37 8D"}, ControlCase{1187, "55 01 40 96"},
                                           ControlCase{1188, "55 01 41 97"}, ControlCase{1189, "55 01 42 98"}),
                         [](const auto& info) { return "Button" + std::to_string(info.param.button); });

// What a failed exchange leaves: a failed steady-state read zeroes every
// value, the start-up ones too; a failed mode command leaves them all.
struct FailureCase {
  const char* name;
  int button;
  int command;
  Fault fault;
  bool english;
  bool zeroed;
  const char* pane;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class Tk6396Failures : public Tk6396, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Tk6396Failures, ValuesAfterAFailedExchange) {
  const FailureCase& c = GetParam();
  Meter();
  Open(c.english);
  Run(kCall);
  Run(kWaves);
  const QStringList before = Values();
  line.sim.SetFault(1, c.command, c.fault);
  Run(c.button);
  // When zeroed, all 20 labels read "0.0", start-up values included. Otherwise the snapshot from
  // before the fault must be unchanged.
  EXPECT_EQ(Values(), c.zeroed ? QStringList(20, QStringLiteral("0.0")) : before);
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.pane));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

// Both Call cases fail the 0x34 read and zero the values. The mode-command cases fail their own
// command and leave the values.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, Tk6396Failures,
    ::testing::Values(FailureCase{"BadSumOfTheSteadyState", kCall, 0x34, Fault{FaultKind::BadCheck}, false, true,
                                  "信息: 召测1号表：基本参数CRC校验错!"},
                      FailureCase{"SilentSteadyStateEnglish", kCall, 0x34, Fault{FaultKind::Silence}, true, true,
                                  "Info:call 1:Timeout!"},
                      FailureCase{"BadSumOfAModeCommand", 1186, 0x37, Fault{FaultKind::BadCheck}, false, false,
                                  "信息: 召测1号表：电能CRC校验错!"},
                      FailureCase{"BadHeaderOfAModeCommandEnglish", 1189, 0x42, Fault{FaultKind::BadHeader}, true,
                                  false, "Info:call 1:CRC error!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tk6396, ModeCommandNamesItsItemInTheRejection) {
  Meter();
  Open(true);
  line.sim.SetFault(1, 0x40, Fault{FaultKind::BadCheck});
  Run(1187);
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("Info:call 1--E CRC error!")));
}

TEST_F(Tk6396, ModeButtonWithoutAPortTellsTheOperatorAndLeavesTheButtons) {
  testsupport::BoxRecorder boxes;
  Meter();
  Open();
  // COM3 is pointed at a path that does not exist, so the mode button finds no port to open.
  setenv("COM3", "/nonexistent/tty", 1);
  Press(1188);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("打开端口错误！"));
  for (int id : AllButtons()) EXPECT_TRUE(Enabled(id)) << "button " << id;
  EXPECT_FALSE(page->IsBusy());
  // Because the port failed to open, the mode command never reaches the tester.
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Tk6396, NothingForTheDdeWindow) {
  Meter();
  Open();
  Dde();
  Run(kCall);
  Run(kWaves);
  // After a steady-state read, a start-up read and a mode command, the DDE sink must still have no
  // rows.
  Run(1188);
  EXPECT_TRUE(dde->rows.empty());
}

}  // namespace
