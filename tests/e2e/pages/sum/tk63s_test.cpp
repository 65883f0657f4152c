// The settings page of the 63xx family against a simulated meter: the frames
// it writes, what the operator reads afterwards, and values it refuses.

#include "pages/sum/sumids.h"
#include "pages/sum/tk63.h"
#include "pages/sum/tk63s.h"
#include "tests/support/pages/pagehost.h"

#include <QComboBox>

#include <memory>
#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::Click;
using pagetest::Host;
using pagetest::Type;
using pagetest::WaitFor;

// Fixture for the settings page: a simulated line with a single-phase meter at address 1, a host
// window and the page, which Open rebuilds for each language and model type.
class SetTest : public ::testing::Test {
 protected:
  // Fails at once if the simulated line did not start. CEditEx's beep is replaced by a no-op for
  // the test.
  void SetUp() override {
    ASSERT_TRUE(line.started);
    line.proto.SetProfile(1, instsim::Profile::SinglePhase());
    CEditEx::SetBeep([] {});
  }
  void TearDown() override {
    // The page is destroyed before the host it was made on, and the beep hook is reset to empty.
    page.reset();
    host.reset();
    CEditEx::SetBeep({});
  }
  // Destroys the previous page, host and language before ResetState, then builds them anew; the
  // page always uses template 155.
  tk63s& Open(int type = 1, bool english = false) {
    page.reset();
    host.reset();
    language.reset();
    pagetest::ResetState(QStringLiteral("KMD714"), type, english);
    language = std::make_unique<pagetest::Language>(english);
    host = std::make_unique<Host>();
    page = pagetest::MakePage<tk63s>(*host, 155);
    return *page;
  }
  // Clicks the box only when its state differs, so a second call leaves the item ticked instead of
  // toggling it off.
  void Tick(int item, bool on = true) {
    if ((page->IsDlgButtonChecked(item) != 0) != on) {
      ASSERT_TRUE(Click(*page, item));
    }
  }
  // Index 0, 1 and 2 are the stop, start and reset commands; 0 is also the default and shows as
  // "停止".
  void SelectEnergy(int index) { page->DlgItem<QComboBox>(sumid::IDC_ENERGY_VALUE)->setCurrentIndex(index); }
  // Idle needs both conditions: no request in flight, and the OK (Set) button enabled again.
  bool Idle() const { return !page->IsRequestInFlight() && page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }
  void Set() {
    ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
    // Returns only once the whole write sequence has ended, so the checks after it see the final
    // pane and LED.
    ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  }
  // Pane() gives only the last text; this scans every text the pane showed, so it also finds a
  // message that was later overwritten.
  bool PaneEverSaid(const QString& part) const {
    for (const QString& p : host->panes)
      if (p.contains(part)) return true;
    return false;
  }

  pagetest::Line line;
  std::unique_ptr<pagetest::Language> language;
  std::unique_ptr<Host> host;
  std::unique_ptr<tk63s> page;
};

struct WriteCase {
  const char* name;
  int item;
  const char* value;  // typed ratio, or the energy command's index as text
  // The one frame expected on the line, as spaced hex bytes.
  const char* frame;
};

class SetWrites : public SetTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SetWrites, TickedItemIsWrittenAndReportedAsSet) {
  const WriteCase& c = GetParam();
  Open();
  Tick(c.item);
  // Energy is picked by a list index parsed from the case; PT and CT are typed into their value
  // fields.
  if (c.item == sumid::IDC_ENERGY_ITEM)
    SelectEnergy(QString::fromLatin1(c.value).toInt());
  else
    Type(*page, c.item == sumid::IDC_PT_ITEM ? sumid::IDC_PT_VALUE : sumid::IDC_CT_VALUE, QString::fromUtf8(c.value));
  Set();
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{c.frame}));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  // A finished write leaves the port closed again.
  EXPECT_FALSE(g_commPort.m_bOpened);
}

// The last byte is the low byte of the sum of all the others: 55 01 40 sums to 0x96, and 55 01 3A
// 00 00 A0 40 sums to 0x170, giving 70. After 3A or 3B, four bytes carry the ratio as a
// little-endian IEEE 754 float, 5.0 being 00 00 A0 40. A CT typed with surrounding blanks is still
// accepted.
INSTANTIATE_TEST_SUITE_P(Items, SetWrites,
                         ::testing::Values(WriteCase{"PtFive", sumid::IDC_PT_ITEM, "5", "55 01 3A 00 00 A0 40 70"},
                                           WriteCase{"PtOne", sumid::IDC_PT_ITEM, "1", "55 01 3A 00 00 80 3F 4F"},
                                           WriteCase{"CtTyped", sumid::IDC_CT_ITEM, "2.5", "55 01 3B 00 00 20 40 F1"},
                                           WriteCase{"CtOffTheList", sumid::IDC_CT_ITEM, " 7.5 ",
                                                     "55 01 3B 00 00 F0 40 C1"},
                                           WriteCase{"EnergyStop", sumid::IDC_ENERGY_ITEM, "0", "55 01 40 96"},
                                           WriteCase{"EnergyStart", sumid::IDC_ENERGY_ITEM, "1", "55 01 41 97"},
                                           WriteCase{"EnergyReset", sumid::IDC_ENERGY_ITEM, "2", "55 01 42 98"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes both ratios and checks that the simulated meter stored them. A template-125 poll page on
// the same host then reads them back in its one-decimal format.
TEST_F(SetTest, WrittenRatiosAreWhatThePollPageReadsBack) {
  Open();
  Tick(sumid::IDC_PT_ITEM);
  Tick(sumid::IDC_CT_ITEM);
  Type(*page, sumid::IDC_PT_VALUE, QStringLiteral("5"));
  Type(*page, sumid::IDC_CT_VALUE, QStringLiteral("2.5"));
  Set();
  EXPECT_EQ(line.proto.GetReadings(1).ptRatio, 5.0f);
  EXPECT_EQ(line.proto.GetReadings(1).ctRatio, 2.5f);

  auto poll = pagetest::MakePage<tk63>(*host, 125);
  ASSERT_TRUE(Click(*poll, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([&] { return !poll->IsRequestInFlight() && poll->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  EXPECT_EQ(poll->GetDlgItemText(sumid::IDC_PT), QStringLiteral("5.0"));
  EXPECT_EQ(poll->GetDlgItemText(sumid::IDC_CT), QStringLiteral("2.5"));
}

// A bad checksum on the PT acknowledgement does not stop the energy command. The final pane names
// PT, and the LED stays red although the later write succeeded.
TEST_F(SetTest, BadReplyToOneItemIsNamedAndTheOthersAreStillWritten) {
  Open();
  Tick(sumid::IDC_PT_ITEM);
  Tick(sumid::IDC_ENERGY_ITEM);
  Type(*page, sumid::IDC_PT_VALUE, QStringLiteral("5"));
  line.sim.SetFault(1, 0x3A, Fault{FaultKind::BadCheck});
  Set();
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 3A 00 00 A0 40 70", "55 01 40 96"}));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表-- PT ： CRC校验错！"));
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 设置1号表-- PT ： CRC校验错！")));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

// With the PT write unanswered, the energy frame still goes out. No pane ever says success, and
// the last pane reports the PT time-out.
TEST_F(SetTest, UnansweredWriteNeverEndsInSuccess) {
  Open();
  Tick(sumid::IDC_PT_ITEM);
  Tick(sumid::IDC_ENERGY_ITEM);
  line.sim.SetFault(1, 0x3A, Fault{FaultKind::Silence});
  Set();
  EXPECT_EQ(line.Requests().size(), 2u) << "the energy command still goes out";
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("成功")));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表-- PT ： 通讯超时！"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

// The pane puts a blank after the colon and ends in "!"; the tip has no blank and ends in the
// full-width "！".
TEST_F(SetTest, ShortReplyHasItsOwnPaneAndTipTexts) {
  Open();
  Tick(sumid::IDC_CT_ITEM);
  line.sim.SetFault(1, 0x3B, Fault{FaultKind::Short, 2});
  Set();
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表-- CT ： 响应错误!"));
  EXPECT_EQ(host->Tip(), QStringLiteral("信息: 设置1号表-- CT ：响应错误！"));
}

// Only the first letter differs: "Info" in the pane, "info" in the tip.
TEST_F(SetTest, EnglishPaneAndTipDifferInTheirFirstLetter) {
  Open(1, true);
  Tick(sumid::IDC_ENERGY_ITEM);
  Set();
  EXPECT_EQ(host->Pane(), QStringLiteral("Info: set 1--success!"));
  EXPECT_EQ(host->Tip(), QStringLiteral("info: set 1--success!"));
}

// Faults of the line as a real meter makes them, its bytes paced at a real
// baud rate: one byte more after the acknowledgement of a write (queued
// before the page reads the acknowledgement or before it writes the next
// frame), and an acknowledgement that comes after the send stopped waiting but
// before the page gives up on it. The page never hangs and every later item
// is judged on its own reply.
struct LineFaultCase {
  // One paced line fault, put on the PT write (command 0x3A), with the CT and energy writes
  // following it.
  const char* name;
  Fault fault;
  int baud;      // the meter's pace
  bool ptFails;  // false: the write may be taken, if its reply was read before the stray byte came
  friend void PrintTo(const LineFaultCase& c, std::ostream* os) { *os << c.name; }
};

class SetLineFaults : public SetTest, public ::testing::WithParamInterface<LineFaultCase> {};

// All three items are ticked with energy set to start, and only the PT write gets the fault.
TEST_P(SetLineFaults, PageGoesOnToTheNextWrite) {
  const LineFaultCase& c = GetParam();
  Open();
  Tick(sumid::IDC_PT_ITEM);
  Tick(sumid::IDC_CT_ITEM);
  Tick(sumid::IDC_ENERGY_ITEM);
  Type(*page, sumid::IDC_PT_VALUE, QStringLiteral("5"));
  Type(*page, sumid::IDC_CT_VALUE, QStringLiteral("2.5"));
  SelectEnergy(1);
  // Pacing is set before Set, so every reply byte arrives at the case's baud rate.
  line.sim.SetPacingBaud(c.baud);
  line.sim.SetFault(1, 0x3A, c.fault);
  Set();
  // All three frames go out in item order, PT, CT, energy, whatever became of the PT reply.
  EXPECT_EQ(line.Requests(),
            (std::vector<std::string>{"55 01 3A 00 00 A0 40 70", "55 01 3B 00 00 20 40 F1", "55 01 41 97"}));
  if (c.ptFails) {
    EXPECT_TRUE(PaneEverSaid(QStringLiteral("号表-- PT ")));
  }
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("号表-- CT ")))
      << "the next write was judged on bytes that were not its reply";
  // The CT and start writes reached the meter, whose state shows the ratio and a running energy
  // count.
  EXPECT_EQ(line.proto.GetReadings(1).ctRatio, 2.5f);
  EXPECT_TRUE(line.proto.GetReadings(1).energyRunning);
  // A success message may appear exactly when no item failure was reported.
  EXPECT_EQ(PaneEverSaid(QStringLiteral("成功")), !PaneEverSaid(QStringLiteral("号表--")));
}

// At 115200 baud the extra byte may come before or after the PT acknowledgement is read, so PT may
// pass. At 300 baud the late acknowledgement must make PT fail.
INSTANTIATE_TEST_SUITE_P(Paced, SetLineFaults,
                         ::testing::Values(LineFaultCase{"ByteAfterThePtAcknowledgement",
                                                         Fault{FaultKind::ExtraByte, 0x5A}, 115200, false},
                                           LineFaultCase{"PtAcknowledgementAfterTheSendStoppedWaiting",
                                                         Fault{FaultKind::Late, 0, 1300}, 300, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Meter 9 is set up before Open. Typing 9 sends 55 09 40 9E (0x55 + 0x09 + 0x40 = 0x9E), stores 9
// as the shared address and names meter 9 in the pane.
TEST_F(SetTest, AddressTypedIsTheOneWrittenAndShared) {
  line.proto.SetProfile(9, instsim::Profile::SinglePhase());
  Open();
  Tick(sumid::IDC_ENERGY_ITEM);
  Type(*page, CMeterPage::IDC_ADDR, QStringLiteral("9"));
  Set();
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 09 40 9E"}));
  EXPECT_EQ(g_appState.m_nAddress, 9);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置9号表：成功!"));
}

TEST_F(SetTest, NothingTickedSendsNothing) {
  Open();
  ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
  // Pumping for 200 ms gives any write time to start. None does, the port is never opened, and the
  // page is idle at once.
  pagetest::Pump(200);
  EXPECT_EQ(line.sim.RequestCount(), 0u);
  EXPECT_FALSE(g_commPort.m_bOpened);
  EXPECT_TRUE(Idle());
}

struct RatioCase {
  const char* name;
  const char* text;
};

class SetRefusesRatio : public SetTest, public ::testing::WithParamInterface<RatioCase> {};

// Each refused text brings exactly one message box. No frame goes out, not even for the ticked
// energy item, so the ratio is checked before any write.
TEST_P(SetRefusesRatio, RatioThatIsNoNumberAboveZeroIsNeverSent) {
  testsupport::BoxRecorder boxes;
  Open();
  Tick(sumid::IDC_PT_ITEM);
  Tick(sumid::IDC_ENERGY_ITEM);
  Type(*page, sumid::IDC_PT_VALUE, QString::fromUtf8(GetParam().text));
  ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("变比数值无效！"));
  pagetest::Pump(200);
  EXPECT_EQ(line.sim.RequestCount(), 0u) << "not even the energy command";
  EXPECT_TRUE(Idle());
}

// Refused: text that is not wholly a number, zero, negatives, inf, nan, and 1e50 and 1e-50, which
// lie above and below what a float holds.
INSTANTIATE_TEST_SUITE_P(Texts, SetRefusesRatio,
                         ::testing::Values(RatioCase{"Letters", "abc"}, RatioCase{"NumberThenLetters", "5abc"},
                                           RatioCase{"Empty", ""}, RatioCase{"Zero", "0"}, RatioCase{"Negative", "-1"},
                                           RatioCase{"Infinite", "inf"}, RatioCase{"NotANumber", "nan"},
                                           RatioCase{"BeyondAFloat", "1e50"}, RatioCase{"BelowAFloat", "1e-50"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The refusal box text when the page is opened in English.
TEST_F(SetTest, EnglishRefusalMessage) {
  testsupport::BoxRecorder boxes;
  Open(1, true);
  Tick(sumid::IDC_CT_ITEM);
  Type(*page, sumid::IDC_CT_VALUE, QStringLiteral("abc"));
  ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("Invalid ratio!"));
}

// What a model type allows on the settings page.
struct TypeCase {
  int type;
  bool ratios;  // PT and CT can be ticked
  bool energy;
  bool set;  // the Set button can be pressed
};

class SetByType : public SetTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(SetByType, ModelTypeDecidesWhatCanBeSet) {
  const TypeCase& c = GetParam();
  Open(c.type);
  for (int id : {sumid::IDC_PT_ITEM, sumid::IDC_CT_ITEM, sumid::IDC_PT_VALUE, sumid::IDC_CT_VALUE})
    EXPECT_EQ(page->GetDlgItem(id)->isEnabled(), c.ratios) << id;
  for (int id : {sumid::IDC_ENERGY_ITEM, sumid::IDC_ENERGY_VALUE})
    EXPECT_EQ(page->GetDlgItem(id)->isEnabled(), c.energy) << id;
  EXPECT_EQ(page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(), c.set);
  // Whatever is enabled, the PT value starts at "1" and the energy command at its first entry.
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_PT_VALUE), QStringLiteral("1"));
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_ENERGY_VALUE), QStringLiteral("停止"));
}

// Types 1 and 6 allow everything and type 4 only the energy command; types 2, 3 and 5 disable even
// Set.
INSTANTIATE_TEST_SUITE_P(Types, SetByType,
                         ::testing::Values(TypeCase{1, true, true, true}, TypeCase{2, false, false, false},
                                           TypeCase{3, false, false, false}, TypeCase{4, false, true, true},
                                           TypeCase{5, false, false, false}, TypeCase{6, true, true, true}),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

TEST_F(SetTest, PortThatCannotOpenIsReportedAndSetStaysPressable) {
  testsupport::BoxRecorder boxes;
  Open();
  Tick(sumid::IDC_ENERGY_ITEM);
  // COM3 is pointed at a path that does not exist, so opening the port fails; the box reports it
  // and the page returns to idle.
  setenv("COM3", "/nonexistent/tty", 1);
  ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("打开端口错误！"));
  EXPECT_TRUE(Idle());
}

// The line takes no byte of the first write (its adapter hung up): the
// operator is told, the LED turns red, and Set can be pressed again; once the
// line takes bytes again the write goes out.
TEST_F(SetTest, FirstWriteTheLineWouldNotTakeLeavesSetPressable) {
  Open();
  Tick(sumid::IDC_PT_ITEM);
  Type(*page, sumid::IDC_PT_VALUE, QStringLiteral("5"));
  // While output is held, the line takes no bytes.
  ASSERT_TRUE(line.SetOutputHeld(true));
  ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
  // The page gives up within five seconds and enables Set again.
  ASSERT_TRUE(WaitFor([this] { return Idle(); }, 5000)) << "Set stays greyed";
  // The pane reports a port open error, and no request reached the meter.
  EXPECT_EQ(host->Pane(), QStringLiteral("打开端口错误！"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_FALSE(g_commPort.m_bOpened);
  EXPECT_EQ(line.sim.RequestCount(), 0u);

  // Releasing the line lets the same write go through on the next press.
  ASSERT_TRUE(line.SetOutputHeld(false));
  Set();
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 3A 00 00 A0 40 70"}));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
}

// The port goes away between two writes: the items behind were never
// written, so nothing may read as set, and the operator learns why.
TEST_F(SetTest, PortLostBetweenItemsIsReportedAndNothingReadsAsSet) {
  Open();
  Tick(sumid::IDC_PT_ITEM);
  Tick(sumid::IDC_ENERGY_ITEM);
  Type(*page, sumid::IDC_PT_VALUE, QStringLiteral("5"));
  // The first write goes out and its reply is in before its notice is handled.
  ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
  // COM3 is changed after the click, so the port cannot be opened for the energy write that
  // follows.
  setenv("COM3", "/nonexistent/tty", 1);
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  // Only the PT frame reaches the line.
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 3A 00 00 A0 40 70"}));
  EXPECT_EQ(host->Pane(), QStringLiteral("打开端口错误！"));
  // Although PT was acknowledged, no success message appears, because energy was never written.
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("成功")));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

}  // namespace
