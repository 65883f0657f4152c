// The settings page of the three-phase family against a simulated meter:
// the frames each item writes, what each model type lets the operator set,
// values it refuses, and settings that the poll page reads back.

#include "pages/sum/sumids.h"
#include "pages/sum/tk6505.h"
#include "pages/sum/tk65s.h"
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
using namespace sumid::set3;

// Hosts one tk65S settings page on the simulated line. Each test calls Open, which rebuilds the
// language, host and page from fresh state. TearDown releases the page before the host it was
// built on.
class Tk65STest : public ::testing::Test {
 protected:
  // Stops the test at once if the simulated line did not start, and silences the edit control's
  // beep so refused input makes no sound during a run.
  void SetUp() override {
    ASSERT_TRUE(line.started);
    CEditEx::SetBeep([] {});
  }
  void TearDown() override {
    // The page goes first, then its host, in the same order Open uses.
    page.reset();
    host.reset();
    // Hands the edit control an empty beep again once the test ends.
    CEditEx::SetBeep({});
  }
  // Releases any page, host and language from an earlier Open before ResetState, so one test can
  // open the page more than once. The model key goes into g_appState after ResetState, which lets
  // the group box show a key that differs from the title. The page is built from template 190
  // last, so it starts from the state and language set up here.
  tk65S& Open(int type = 5, bool english = false, const QString& key = QStringLiteral("6505"),
              const QString& title = QStringLiteral("6505")) {
    page.reset();
    host.reset();
    language.reset();
    pagetest::ResetState(title, type, english);
    g_appState.m_strModel = key;
    language = std::make_unique<pagetest::Language>(english);
    host = std::make_unique<Host>();
    page = pagetest::MakePage<tk65S>(*host, 190);
    return *page;
  }
  // Click returns false for an item that cannot be clicked, such as one the model type disables,
  // so a case that ticks such an item fails here.
  void Tick(int item) { ASSERT_TRUE(Click(*page, item)) << "item " << item << " cannot be ticked"; }
  // Checks the index against the entries actually offered, so a case naming a wiring that the
  // model type lacks fails here; type 4, for example, has only indices 0 and 1.
  void Select(int box, int index) {
    auto* combo = page->DlgItem<QComboBox>(box);
    ASSERT_NE(combo, nullptr);
    ASSERT_LT(index, combo->count());
    combo->setCurrentIndex(index);
  }
  // Set counts as finished only when no request is in flight and the OK button, greyed while a run
  // lasts, is enabled again.
  bool Idle() const { return !page->IsRequestInFlight() && page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }
  // Presses OK, then waits for the whole run, every ticked item included, to end.
  void Set() {
    ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
    ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  }
  // Searches every text the host recorded for the status pane, not only the current one, so a
  // message that a later one replaced still counts.
  bool PaneEverSaid(const QString& part) const {
    for (const QString& p : host->panes)
      if (p.contains(part)) return true;
    return false;
  }

  // Started with the fixture, which SetUp checks. line.proto holds each address's profile and
  // readings, and line.sim logs the requests and injects faults.
  pagetest::Line line;
  std::unique_ptr<pagetest::Language> language;
  std::unique_ptr<Host> host;
  std::unique_ptr<tk65S> page;
};

// One write: a model type, a meter address, the single item ticked, what goes into that item's
// controls, and the one frame expected on the line.
struct WriteCase {
  const char* name;
  int type;
  int addr;
  int item;
  const char* value;    // typed ratio or hours, or the index of the list's entry
  const char* minutes;  // the set time's minutes
  // The only request expected, as hex bytes separated by spaces.
  const char* frame;
};

class Tk65SWrites : public Tk65STest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(Tk65SWrites, TickedItemIsWrittenAndReportedAsSet) {
  const WriteCase& c = GetParam();
  // Opens the page as the case's model type. The meter at the case's address is then given a
  // three-phase profile of that same type, so it answers as such a meter would.
  Open(c.type);
  line.proto.SetProfile(c.addr, instsim::Profile::ThreePhaseOfType(c.type));
  // The address typed here is the one the frame and the success message carry; case 3 expects both
  // to say 3.
  Type(*page, CMeterPage::IDC_ADDR, QString::number(c.addr));
  Tick(c.item);
  const QString value = QString::fromUtf8(c.value);
  // The value goes to the control that belongs to the ticked item. For wiring, energy and state it
  // is a list index, turned from text with toInt, so "2" selects the third entry.
  switch (c.item) {
    case IDC_PT_ITEM:
      Type(*page, IDC_PT_VALUE, value);
      break;
    case IDC_CT_ITEM:
      Type(*page, IDC_CT_VALUE, value);
      break;
    case IDC_SET_TIME_ITEM:
      Type(*page, IDC_HOURS, value);
      Type(*page, IDC_MINUTES, QString::fromUtf8(c.minutes));
      break;
    case IDC_LINE_ITEM:
      Select(IDC_LINE_VALUE, value.toInt());
      break;
    case IDC_ENERGY_ITEM:
      Select(IDC_ENERGY_VALUE, value.toInt());
      break;
    case IDC_STATE_ITEM:
      Select(IDC_STATE_VALUE, value.toInt());
      break;
    default:
      // Only the six item ids above are valid; a case naming any other id fails here instead of
      // sending nothing.
      FAIL() << "no such item";
  }
  Set();
  // Exactly one frame, so items left unticked write nothing.
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{c.frame}));
  // The message carries the address: case TwoHoursThirtyToAddress3 expects "设置3号表".
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置%1号表：成功!").arg(c.addr));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  // Once the write has ended, the link LED shows OK and the port is closed again.
  EXPECT_FALSE(g_commPort.m_bOpened);
}

// The time cases use types 5 to 8, the only types whose set-time item is enabled (see
// Tk65SByType). 150 h 75 min goes out even though the spins stop at 99 and 59. 71582788 h 15 min
// is 71582788 × 60 + 15 = 4294967295 minutes, the largest count 32 bits hold; Tk65SRefusesTime
// adds one more minute and is refused. Wiring index 3 exists only on type 3.
INSTANTIATE_TEST_SUITE_P(
    Items, Tk65SWrites,
    ::testing::Values(WriteCase{"TwoHoursThirtyToAddress3", 5, 3, IDC_SET_TIME_ITEM, "2", "30",
                                "55 03 3C 00 00 00 96 2A"},
                      // Beyond the spins' ranges the meter takes what is typed.
                      WriteCase{"TimeBeyondTheSpins", 6, 1, IDC_SET_TIME_ITEM, "150", "75", "55 01 3C 00 00 23 73 28"},
                      WriteCase{"TimeWithBlanks", 7, 1, IDC_SET_TIME_ITEM, " 0 ", " 90", "55 01 3C 00 00 00 5A EC"},
                      WriteCase{"LargestTime", 8, 1, IDC_SET_TIME_ITEM, "71582788", "15", "55 01 3C FF FF FF FF 8E"},
                      WriteCase{"Unlock", 5, 1, IDC_STATE_ITEM, "1", "", "55 01 3E 94"},
                      WriteCase{"Lock", 1, 1, IDC_STATE_ITEM, "0", "", "55 01 3D 93"},
                      WriteCase{"ThreePhaseFourWire", 5, 1, IDC_LINE_ITEM, "1", "", "55 01 36 8C"},
                      WriteCase{"ThreeVoltagesOf6501", 1, 1, IDC_LINE_ITEM, "2", "", "55 01 37 8D"},
                      WriteCase{"SinglePhaseThreeWireOf6503", 3, 1, IDC_LINE_ITEM, "3", "", "55 01 38 8E"},
                      WriteCase{"FourWireOfKmd733", 4, 1, IDC_LINE_ITEM, "1", "", "55 01 36 8C"},
                      WriteCase{"PtFive", 2, 1, IDC_PT_ITEM, "5", "", "55 01 3A 00 00 A0 40 70"},
                      WriteCase{"CtTyped", 9, 1, IDC_CT_ITEM, "2.5", "", "55 01 3B 00 00 20 40 F1"},
                      WriteCase{"EnergyReset", 5, 1, IDC_ENERGY_ITEM, "2", "", "55 01 42 98"},
                      WriteCase{"EnergyStartOfR401", 9, 1, IDC_ENERGY_ITEM, "1", "", "55 01 41 97"}),
    [](const auto& info) { return std::string(info.param.name); });

// Six items on a 6505: six frames in the order of the page, one after each
// reply or time-out.
class Tk65SAllItems : public Tk65STest, public ::testing::WithParamInterface<bool> {};

TEST_P(Tk65SAllItems, EveryTickedItemGoesOutInOrder) {
  // When true, the meter never answers the CT request, so the run has to go on past a time-out.
  const bool ctSilent = GetParam();
  Open(5);
  line.proto.SetProfile(1, instsim::Profile::ThreePhase());
  // 0x3B is the third byte of the CT frame in the CtTyped case, so only the CT request is left
  // unanswered.
  if (ctSilent) line.sim.SetFault(1, 0x3B, Fault{FaultKind::Silence});
  // The items are ticked in an order unlike the page's, so the expected frames show that the order
  // comes from the page, not from the clicks.
  for (int item : {IDC_SET_TIME_ITEM, IDC_STATE_ITEM, IDC_ENERGY_ITEM, IDC_CT_ITEM, IDC_PT_ITEM, IDC_LINE_ITEM})
    Tick(item);
  // Wiring and energy keep entry 0, as the first and fourth expected frames show.
  Type(*page, IDC_PT_VALUE, QStringLiteral("5"));
  Type(*page, IDC_CT_VALUE, QStringLiteral("2.5"));
  Select(IDC_STATE_VALUE, 1);
  Type(*page, IDC_HOURS, QStringLiteral("2"));
  Type(*page, IDC_MINUTES, QStringLiteral("30"));
  Set();
  // With CT silent there are still six requests, so the frames after the CT frame still go out
  // after its time-out.
  EXPECT_EQ(line.Requests(),
            (std::vector<std::string>{"55 01 35 8B", "55 01 3A 00 00 A0 40 70", "55 01 3B 00 00 20 40 F1",
                                      "55 01 40 96", "55 01 3E 94", "55 01 3C 00 00 00 96 28"}));
  // A single time-out is enough to keep any success message out of the pane and to leave the LED
  // on error, even though the other five items were answered.
  if (ctSilent) {
    EXPECT_FALSE(PaneEverSaid(QStringLiteral("成功")));
    EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 设置1号表-- CT ： 通讯超时！")));
    EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  } else {
    // With every reply in, the pane ends on one success message for the whole run, not one per
    // item.
    EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表：成功!"));
  }
}

// The parameter becomes the case name: false is AllAnswered and true is CtSilent.
INSTANTIATE_TEST_SUITE_P(Replies, Tk65SAllItems, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CtSilent" : "AllAnswered"; });

// What each model type offers: its wirings, and the items it can set.
struct TypeCase {
  int type;
  // The wiring entries the line list offers, in order.
  QStringList lines;
  // Whether the energy item and its list are enabled.
  bool energy;
  // Whether the lock-state item and its list are enabled.
  bool state;
  // Whether the set-time item is enabled.
  bool setTime;
};

class Tk65SByType : public Tk65STest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(Tk65SByType, ModelTypeDecidesWiringsAndItems) {
  const TypeCase& c = GetParam();
  Open(c.type);
  const auto* lines = page->DlgItem<QComboBox>(IDC_LINE_VALUE);
  ASSERT_NE(lines, nullptr);
  QStringList offered;
  // Collects the entry texts so that both the count and the order of the wirings are compared.
  for (int i = 0; i < lines->count(); ++i) offered << lines->itemText(i);
  EXPECT_EQ(offered, c.lines);
  // The first wiring starts selected on every type.
  EXPECT_EQ(lines->currentIndex(), 0);
  // Wiring, PT and CT can be set on every model type.
  for (int id : {IDC_LINE_ITEM, IDC_LINE_VALUE, IDC_PT_ITEM, IDC_PT_VALUE, IDC_CT_ITEM, IDC_CT_VALUE})
    EXPECT_TRUE(page->GetDlgItem(id)->isEnabled()) << id;
  for (int id : {IDC_ENERGY_ITEM, IDC_ENERGY_VALUE}) EXPECT_EQ(page->GetDlgItem(id)->isEnabled(), c.energy) << id;
  for (int id : {IDC_STATE_ITEM, IDC_STATE_VALUE}) EXPECT_EQ(page->GetDlgItem(id)->isEnabled(), c.state) << id;
  EXPECT_EQ(page->GetDlgItem(IDC_SET_TIME_ITEM)->isEnabled(), c.setTime);
  EXPECT_TRUE(page->GetDlgItem(plat::dlg::kIdOk)->isEnabled());
  // The defaults are the same on every type: ratios of 1, energy on "停止" and state on "锁定".
  for (int id : {IDC_PT_VALUE, IDC_CT_VALUE}) EXPECT_EQ(page->GetDlgItemText(id), QStringLiteral("1"));
  EXPECT_EQ(page->GetDlgItemText(IDC_ENERGY_VALUE), QStringLiteral("停止"));
  EXPECT_EQ(page->GetDlgItemText(IDC_STATE_VALUE), QStringLiteral("锁定"));
}

// The three wirings shared by types 1, 2 and 5 to 8.
const QStringList kThreeLines{"3Ф3", "3Ф4", "3V3A"};

// Types 5 to 8 enable every item. Types 1 and 2 lack energy and set time. Type 3 adds the wiring
// "1Ф3" but enables none of energy, state or set time. Types 4 and 9 offer two wirings, and of the
// three optional items only type 9 enables energy.
INSTANTIATE_TEST_SUITE_P(
    Types, Tk65SByType,
    ::testing::Values(TypeCase{1, kThreeLines, false, true, false}, TypeCase{2, kThreeLines, false, true, false},
                      TypeCase{3, {"3Ф3", "3Ф4", "3V3A", "1Ф3"}, false, false, false},
                      TypeCase{4, {"3Ф3", "3Ф4"}, false, false, false}, TypeCase{5, kThreeLines, true, true, true},
                      TypeCase{6, kThreeLines, true, true, true}, TypeCase{7, kThreeLines, true, true, true},
                      TypeCase{8, kThreeLines, true, true, true}, TypeCase{9, {"3Ф3", "3Ф4"}, true, false, false}),
    [](const auto& info) { return "Type" + std::to_string(info.param.type); });

TEST_F(Tk65STest, GroupBoxNamesTheModelKeyAndTheTitleItsName) {
  // The key "tk52" differs from the title "6505": the group box shows the key, and the title label
  // the title.
  Open(5, false, QStringLiteral("tk52"), QStringLiteral("6505"));
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_MODEL_GROUP), QStringLiteral("tk52"));
  EXPECT_EQ(page->m_lblTitle.text(), QStringLiteral("6505参数设置"));
  // Opening again in English changes only the suffix after the title.
  Open(5, true, QStringLiteral("tk52"), QStringLiteral("6505"));
  EXPECT_EQ(page->m_lblTitle.text(), QStringLiteral("6505 parameter setup"));
}

// Each time edit starts at 0. Its spin stops at 0 when stepped down and at its top when stepped
// up: 99 for hours, 59 for minutes.
TEST_F(Tk65STest, TimeSpinsCountWithinHoursAndMinutes) {
  Open(5);
  const struct {
    int edit, spin;
    const char* top;
  } spins[] = {{IDC_HOURS, IDC_HOURS_SPIN, "99"}, {IDC_MINUTES, IDC_MINUTES_SPIN, "59"}};
  for (const auto& s : spins) {
    EXPECT_EQ(page->GetDlgItemText(s.edit), QStringLiteral("0"));
    page->Spin(s.spin)->Step(-1);
    EXPECT_EQ(page->GetDlgItemText(s.edit), QStringLiteral("0"));
    Type(*page, s.edit, QString::fromLatin1(s.top));
    page->Spin(s.spin)->Step(+1);
    EXPECT_EQ(page->GetDlgItemText(s.edit), QString::fromLatin1(s.top));
  }
}

// Hours and minutes that are no whole number of 0 or more would wrap to a
// huge count of minutes on the wire: nothing at all is sent.
struct TimeCase {
  // Names the case in test output.
  const char* name;
  // The text typed into the hours edit.
  const char* hours;
  // The text typed into the minutes edit.
  const char* minutes;
};

class Tk65SRefusesTime : public Tk65STest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(Tk65SRefusesTime, TimeThatIsNoWholeCountIsNeverSent) {
  const TimeCase& c = GetParam();
  // Records every message box shown while the test runs; one refusal must show exactly one box.
  testsupport::BoxRecorder boxes;
  Open(5);
  line.proto.SetProfile(1, instsim::Profile::ThreePhase());
  // The wiring item is ticked as well. Its frame would come first in page order, so the empty log
  // shows that the refusal stops the whole run before anything is sent.
  Tick(IDC_LINE_ITEM);
  Tick(IDC_SET_TIME_ITEM);
  Type(*page, IDC_HOURS, QString::fromUtf8(c.hours));
  Type(*page, IDC_MINUTES, QString::fromUtf8(c.minutes));
  // A bare click, not Set, because no run should start that Set could wait for.
  ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("设定时间必须是不小于0的整数！"));
  // Runs events for 200 ms so that any request sent late would still show up in the log.
  pagetest::Pump(200);
  EXPECT_EQ(line.sim.RequestCount(), 0u) << "not even the line system";
  // The page is at rest again right away, with OK enabled.
  EXPECT_TRUE(Idle());
}

// HoursBeyond32Bits is 2 to the power 32. TotalBeyond32Bits, 71582788 h 16 min, makes 4294967296
// minutes, one more than LargestTime's write. Empty minutes are refused rather than read as 0,
// although blanks around a number are accepted (TimeWithBlanks).
INSTANTIATE_TEST_SUITE_P(Texts, Tk65SRefusesTime,
                         ::testing::Values(TimeCase{"NegativeHours", "-1", "0"},
                                           TimeCase{"NegativeMinutes", "2", "-30"}, TimeCase{"Letters", "abc", "0"},
                                           TimeCase{"NumberThenLetters", "2h", "0"}, TimeCase{"EmptyMinutes", "2", ""},
                                           TimeCase{"Fraction", "2.5", "0"}, TimeCase{"Exponent", "1e3", "0"},
                                           TimeCase{"HoursBeyond32Bits", "4294967296", "0"},
                                           TimeCase{"TotalBeyond32Bits", "71582788", "16"},
                                           TimeCase{"MinutesBeyond32Bits", "0", "99999999999"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tk65STest, RefusalsInEnglish) {
  testsupport::BoxRecorder boxes;
  Open(5, true);
  Tick(IDC_SET_TIME_ITEM);
  Type(*page, IDC_HOURS, QStringLiteral("-1"));
  ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("The time must be a whole number of 0 or more!"));
  // A second tick clears the set-time item, so the next refusal comes from the negative PT ratio
  // alone.
  Tick(IDC_SET_TIME_ITEM);
  Tick(IDC_PT_ITEM);
  Type(*page, IDC_PT_VALUE, QStringLiteral("-5"));
  ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("Invalid ratio!"));
  pagetest::Pump(200);
  // Neither of the two refused clicks sent a request.
  EXPECT_EQ(line.sim.RequestCount(), 0u);
}

// What the settings page writes is what the poll page reads back.
TEST_F(Tk65STest, SettingsWrittenAreReadBackByThePollPage) {
  Open(5);
  line.proto.SetProfile(1, instsim::Profile::ThreePhase());
  for (int item : {IDC_LINE_ITEM, IDC_PT_ITEM, IDC_CT_ITEM, IDC_ENERGY_ITEM, IDC_STATE_ITEM, IDC_SET_TIME_ITEM})
    Tick(item);
  // Wiring index 2 is "3V3A", which the poll page reads back below.
  Select(IDC_LINE_VALUE, 2);
  Type(*page, IDC_PT_VALUE, QStringLiteral("5"));
  Type(*page, IDC_CT_VALUE, QStringLiteral("2.5"));
  // Energy index 2 is the reset (the EnergyReset case), so the poll page reads 0.000.
  Select(IDC_ENERGY_VALUE, 2);
  Type(*page, IDC_HOURS, QStringLiteral("2"));
  Type(*page, IDC_MINUTES, QStringLiteral("30"));
  Set();
  ASSERT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表：成功!"));
  // The state item was ticked but left on its default entry "锁定", so the meter now reads as
  // locked.
  EXPECT_TRUE(line.proto.GetReadings(1).locked);

  using namespace sumid::poll3;
  // The poll page is built from template 199 on the same host while the settings page stays open,
  // and it reads the same simulated meter at address 1.
  auto poll = pagetest::MakePage<tk6505>(*host, 199);
  // Five items; the poll page is not asked for the lock state, which is checked in the meter's
  // readings above.
  for (int item : {sumid::poll3::IDC_ENERGY_ITEM, sumid::poll3::IDC_LINE_ITEM, sumid::poll3::IDC_PT_ITEM,
                   sumid::poll3::IDC_CT_ITEM, sumid::poll3::IDC_SET_TIME_ITEM}) {
    ASSERT_TRUE(Click(*poll, item)) << item;
  }
  ASSERT_TRUE(Click(*poll, plat::dlg::kIdOk));
  // The same idle test as Idle, applied to the poll page.
  ASSERT_TRUE(WaitFor([&] { return !poll->IsRequestInFlight() && poll->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_EQ(poll->GetDlgItemText(IDC_LINE), QStringLiteral("3V3A"));
  // PT is read back with one decimal, so the 5 that was typed shows as "5.0".
  EXPECT_EQ(poll->GetDlgItemText(sumid::poll3::IDC_PT), QStringLiteral("5.0"));
  EXPECT_EQ(poll->GetDlgItemText(sumid::poll3::IDC_CT), QStringLiteral("2.5"));
  EXPECT_EQ(poll->GetDlgItemText(IDC_SET_TIME), QStringLiteral("2:30: 0s"));
  EXPECT_EQ(poll->GetDlgItemText(IDC_ENERGY), QStringLiteral("0.000")) << "the energy was reset";
}

// The line takes no byte of the first write: Set can be pressed again, and
// goes through once the line takes bytes again.
TEST_F(Tk65STest, FirstWriteTheLineWouldNotTakeLeavesSetPressable) {
  Open(5);
  line.proto.SetProfile(1, instsim::Profile::ThreePhase());
  Tick(IDC_LINE_ITEM);
  // From here the line takes no byte of output.
  ASSERT_TRUE(line.SetOutputHeld(true));
  ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
  // A longer wait than the default. The run must give up by itself and enable OK again.
  ASSERT_TRUE(WaitFor([this] { return Idle(); }, 5000)) << "Set stays greyed";
  // The failed write is reported as a port error, and no byte reached the meter.
  EXPECT_EQ(host->Pane(), QStringLiteral("打开端口错误！"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_EQ(line.sim.RequestCount(), 0u);

  // Once the line takes bytes again, a second Set sends the wiring frame just once; the failed
  // attempt left nothing behind to be sent again.
  ASSERT_TRUE(line.SetOutputHeld(false));
  Set();
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 35 8B"}));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 设置1号表：成功!"));
}

TEST_F(Tk65STest, PortLostBetweenItemsIsReportedAndNothingReadsAsSet) {
  Open(5);
  line.proto.SetProfile(1, instsim::Profile::ThreePhase());
  Tick(IDC_LINE_ITEM);
  Tick(IDC_SET_TIME_ITEM);
  Type(*page, IDC_HOURS, QStringLiteral("1"));
  ASSERT_TRUE(Click(*page, plat::dlg::kIdOk));
  // COM3 is pointed at a path that does not exist just after the click. The wiring frame already
  // sent is answered, but the time frame is never sent, as the expectations below show.
  setenv("COM3", "/nonexistent/tty", 1);
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 35 8B"}));
  // The pane ends on the port error, and no success text was shown at any point in the run.
  EXPECT_EQ(host->Pane(), QStringLiteral("打开端口错误！"));
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("成功")));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

}  // namespace
