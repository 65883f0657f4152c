// The three-phase panel meters' poll page against simulated meters: the
// registers it reads, how each reply reaches its label and the record row,
// the old protocol's block read, and how a cycle starts and stops.

#include "tests/e2e/pages/modbus/modbusfixture.h"

#include "pages/modbus/modbusids.h"
#include "platform/text/text.h"

#include <QFile>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::WaitFor;
using namespace modbusid;
namespace p3 = modbusid::poll3;

using Poll3Test = pagetest::ModbusFixture<km2103>;

// The check boxes in item order: index k ticks the item whose reply goes to kLabels[k], so both
// tables must keep the same order of 24 entries.
constexpr int kBoxes[24] = {IDC_CHECK0,  IDC_CHECK1,  IDC_CHECK2,  IDC_CHECK3,  IDC_CHECK4,  IDC_CHECK5,
                            IDC_CHECK6,  IDC_CHECK7,  IDC_CHECK8,  IDC_CHECK9,  IDC_CHECK10, IDC_CHECK11,
                            IDC_CHECK12, IDC_CHECK13, IDC_CHECK14, IDC_CHECK15, IDC_CHECK16, IDC_CHECK17,
                            IDC_CHECK18, IDC_CHECK19, IDC_CHECK20, IDC_CHECK21, IDC_CHECK22, IDC_CHECK23};
// The label that each item's reply is written to. Items 18 to 20 are the upper limit, the lower
// limit and the limit object, which a block read leaves empty.
constexpr int kLabels[24] = {p3::IDC_LINE,  p3::IDC_METER_ADDR, p3::IDC_BAUD,     p3::IDC_PT,    p3::IDC_CT,
                             p3::IDC_UA,    p3::IDC_IA,         p3::IDC_PA,       p3::IDC_UB,    p3::IDC_IB,
                             p3::IDC_PB,    p3::IDC_UC,         p3::IDC_IC,       p3::IDC_PC,    p3::IDC_SUM_P,
                             p3::IDC_SUM_Q, p3::IDC_SUM_PF,     p3::IDC_FA,       p3::IDC_UPPER, p3::IDC_LOWER,
                             p3::IDC_LIMIT, p3::IDC_SUM_ENERGY, p3::IDC_Q_ENERGY, p3::IDC_1310};

// Every box is unticked first, so only the listed item indices are polled. For example, {5} polls
// just the A-phase voltage.
void TickOnly(km2103& page, std::initializer_list<int> items) {
  for (int box : kBoxes) page.CheckDlgButton(box, 0);
  for (int item : items) page.CheckDlgButton(kBoxes[item], 1);
}

// IDC_CYCLE toggles, so it is clicked only while unticked; a second click would turn cycling off
// again. The last address of the cycle goes into the meter page's address box.
void SetCycle(km2103& page, int start, int last, int delayMs) {
  if (!page.IsDlgButtonChecked(CPollPage::IDC_CYCLE)) {
    ASSERT_TRUE(pagetest::Click(page, CPollPage::IDC_CYCLE));
  }
  pagetest::Type(page, CPollPage::IDC_START, QString::number(start));
  pagetest::Type(page, CMeterPage::IDC_ADDR, QString::number(last));
  pagetest::Type(page, CPollPage::IDC_DELAY, QString::number(delayMs));
}

TEST_F(Poll3Test, Template174PollsItsItemsInOrderAndRecordsTheMeasurements) {
  // No box is touched here, so the page's own selection decides what is read. That is 14
  // registers, and the address, rate and ratio items are not among them.
  Open(174, QStringLiteral("KM4133"), 2);
  instsim::ThreePhaseReadings r;
  r.lineSystem = 2;
  r.ua = 231.5f;
  r.ia = 5.0f;
  r.ub = 12345.6f;
  r.ib = 0.5f;
  r.uc = -20.0f;
  r.ic = 2500000.0f;
  r.sumP = 3330.0f;
  r.sumQ = 120.0f;
  r.sumPf = 0.99f;
  r.f = 50.0f;
  r.upper = 250.0f;
  r.lower = 0.0f;
  // 0x800 has only bit 11 set; item 20's label shows it as "B相功率因数" further down.
  r.limitObject = 0x800;
  Meter3(1, r);
  Dde();
  RunOnce();
  // The reads come in the listed order. Comparing the whole vector also proves that no item is
  // asked twice.
  EXPECT_EQ(ReadRegisters(), (std::vector<int>{0x1F50, 0x1000, 0x1002, 0x1100, 0x1102, 0x1200, 0x1202, 0x1304, 0x130A,
                                               0x1306, 0x1008, 0x1900, 0x1902, 0x1F80}))
      << "address, rate and ratios are not asked";
  // A Modbus read frame: unit 1, function 0x03, register 0x1F50 and a count of one register,
  // followed by the CRC with its low byte first.
  EXPECT_EQ(line.Requests().front(), "01 03 1F 50 00 01 83 CF");
  // The expected label text for each item index. Numbers are right-aligned to seven characters and
  // scaled with K or M: 12345.6 reads " 12.35K" and 2500000 reads "  2.50M", while -20 keeps three
  // decimals as "-20.000".
  const struct {
    int item;
    QString text;
  } want[] = {{0, "3V3A"},     {5, " 231.50"},  {6, "  5.000"},  {8, " 12.35K"},     {9, "  0.500"},
              {11, "-20.000"}, {12, "  2.50M"}, {14, "  3.33K"}, {15, " 120.00"},    {16, "  0.990"},
              {17, "  50.00"}, {18, " 250.00"}, {19, "  0.000"}, {20, "B相功率因数"}};
  for (const auto& w : want) EXPECT_EQ(page->GetDlgItemText(kLabels[w.item]), w.text) << w.item;
  // The status pane names the address and reports success once the whole sequence has ended.
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_EQ(page->GetDlgItemText(CMeterPage::IDC_TITLE), QStringLiteral("KM4133召测数据"));
  // Dde() is called before the run, so the sink receives the header row first and then one
  // measurement row.
  ASSERT_EQ(dde->rows.size(), 2u) << "the header, then the row";
  // The header has two empty captions between the Σ power factor and the A-phase frequency, and
  // the row keeps the same two empty places.
  EXPECT_EQ(dde->rows[0], (QStringList{"时间", "地址", "A相电压：", "A相电流：", "B相电压：", "B相电流：", "C相电压：",
                                       "C相电流：", " Σ有功：", " Σ无功：", " ΣPF  ：", "", "", "A相频率："}));
  // mid(1) skips the first cell, which holds the time and changes from run to run. The row then
  // starts with the meter address "1".
  EXPECT_EQ(dde->rows[1].mid(1), (QStringList{"1", " 231.50", "  5.000", " 12.35K", "  0.500", "-20.000", "  2.50M",
                                              "  3.33K", " 120.00", "  0.990", "", "", "  50.00"}));
}

// The coded registers as the operator reads them, in both languages.
struct CodedCase {
  const char* name;
  bool english;
  // The index into kBoxes and kLabels of the one item that is ticked.
  int item;
  // The codes the simulated meter answers for its line system and its baud rate.
  int lineSystem, baudCode;
  // The limit object as a 32-bit code; each bit that is set stands for one quantity.
  std::uint32_t limit;
  // The label text expected, given as UTF-8.
  const char* text;
  // Names each case in gtest output by its name instead of its bytes.
  friend void PrintTo(const CodedCase& c, std::ostream* os) { *os << c.name; }
};

class Poll3Coded : public Poll3Test, public ::testing::WithParamInterface<CodedCase> {};

TEST_P(Poll3Coded, CodeReadsAsItsText) {
  const CodedCase& c = GetParam();
  // The fourth argument opens the page in English. Among these cases that changes only the limit
  // object's text, and the "3U" cases show a code whose text is the same in both languages.
  Open(174, QStringLiteral("KM4133"), 2, c.english);
  instsim::ThreePhaseReadings r;
  r.lineSystem = c.lineSystem;
  r.baudCode = c.baudCode;
  r.limitObject = c.limit;
  Meter3(1, r);
  // Only one item is ticked, so each case reads one register and checks only that item's label.
  TickOnly(*page, {c.item});
  RunOnce();
  EXPECT_EQ(page->GetDlgItemText(kLabels[c.item]), QString::fromUtf8(c.text));
}

// Worked cases: line code 2 reads "3V3A"; baud code 9 reads "115200", and 10, past the known
// codes, reads "error". A limit code with one bit set names its quantity, while 3, with two bits
// set, shows the number itself.
INSTANTIATE_TEST_SUITE_P(Codes, Poll3Coded,
                         ::testing::Values(CodedCase{"FourWire", false, 0, 0, 5, 1, "3Ф4"},
                                           CodedCase{"ThreeWire", false, 0, 1, 5, 1, "3Ф3"},
                                           CodedCase{"LineByteTwo", false, 0, 2, 5, 1, "3V3A"},
                                           CodedCase{"OwnAddress", false, 1, 0, 5, 1, "1"},
                                           CodedCase{"Baud9", false, 2, 0, 9, 1, "115200"},
                                           CodedCase{"Baud10", false, 2, 0, 10, 1, "error"},
                                           CodedCase{"PfOfB", false, 20, 0, 5, 0x800, "B相功率因数"},
                                           CodedCase{"PfOfBEnglish", true, 20, 0, 5, 0x800, "Pf_b"},
                                           CodedCase{"ThreeVoltages", false, 20, 0, 5, 0x40000000, "3U"},
                                           CodedCase{"ThreeVoltagesEnglish", true, 20, 0, 5, 0x40000000, "3U"},
                                           CodedCase{"TwoBitsShowTheNumber", false, 20, 0, 5, 3, "3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The old protocol: one block read of 18 values per address.
class Poll3Block : public Poll3Test {
 protected:
  void SetUp() override {
    // The base SetUp runs first, so the line check and the removal of old record files happen
    // before the page opens.
    Poll3Test::SetUp();
    Open(174, QStringLiteral("KM4133"), 2);
    // OldMeter switches the whole line to the old function set, so every meter on it now answers
    // with 32-bit values.
    OldMeter(1);
    // With the old-protocol box ticked, the page sends one block read per address instead of one
    // read per item.
    page->CheckDlgButton(p3::IDC_OLD_PROTOCOL, 1);
  }
};

TEST_F(Poll3Block, OneBlockFillsTheFirstEighteenLabels) {
  const float values[18] = {2.0f, 1.0f, 4.0f,   1.0f, 20.0f,   231.5f,  5.0f,   1157.5f, 12345.6f,
                            0.5f, 3.0f, 229.0f, 4.9f, 1100.0f, 3300.0f, 120.0f, 0.99f,   50.0f};
  // Value k of the block lands in item k's label for k below 18. For example, values[5] = 231.5
  // becomes " 231.50" in the A-phase voltage label.
  for (int k = 0; k < 18; ++k) instsim::SetOldFloat(line.proto, 1, k, values[k]);
  // Labels 18 and 20 are filled beforehand, so the empty text checked afterwards proves that the
  // block run clears them.
  page->SetDlgItemText(kLabels[18], QStringLiteral("old"));
  page->SetDlgItemText(kLabels[20], QStringLiteral("old"));
  Dde();
  RunOnce();
  // 0x12 asks for 18 registers from address 0, the same count as the 18 values the old meter
  // holds, and it is sent once for the whole address.
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"01 03 00 00 00 12 C5 C7"}));
  EXPECT_EQ(page->GetDlgItemText(kLabels[0]), QStringLiteral("3Ф3")) << "any value but 0 is three-wire";
  // The block's rate value 4.0 reads "4800"; the rate comes as a float code, not as text.
  EXPECT_EQ(page->GetDlgItemText(kLabels[2]), QStringLiteral("4800"));
  EXPECT_EQ(page->GetDlgItemText(kLabels[5]), QStringLiteral(" 231.50"));
  EXPECT_EQ(page->GetDlgItemText(kLabels[6]), QStringLiteral("  5.000"));
  EXPECT_EQ(page->GetDlgItemText(kLabels[8]), QStringLiteral("12345.60")) << "no K or M in a block";
  EXPECT_EQ(page->GetDlgItemText(kLabels[17]), QStringLiteral("  50.00"));
  for (int item : {18, 19, 20}) EXPECT_EQ(page->GetDlgItemText(kLabels[item]), QString()) << item;
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  // A successful block leaves the link LED green and, as checked last, the port closed.
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  ASSERT_EQ(dde->rows.size(), 1u) << "the header only: a block gives no record row";
  EXPECT_FALSE(g_commPort.m_bOpened);
}

TEST_F(Poll3Block, BaudCodeTheBlockDoesNotKnowLeavesTheRate) {
  // Code 1 reads "19200". The next run sets code 5, which has no text, and the label keeps "19200"
  // from the run before.
  instsim::SetOldFloat(line.proto, 1, 2, 1.0f);
  RunOnce();
  EXPECT_EQ(page->GetDlgItemText(kLabels[2]), QStringLiteral("19200"));
  instsim::SetOldFloat(line.proto, 1, 2, 5.0f);
  RunOnce();
  EXPECT_EQ(page->GetDlgItemText(kLabels[2]), QStringLiteral("19200"));
  // The line value 0 turns the line label to four-wire.
  instsim::SetOldFloat(line.proto, 1, 0, 0.0f);
  RunOnce();
  EXPECT_EQ(page->GetDlgItemText(kLabels[0]), QStringLiteral("3Ф4"));
}

TEST_F(Poll3Block, BlockWithAWrongCrcLeavesTheLabels) {
  // A first good run puts " 231.50" in the label, so any value taken from a bad block would show
  // up as a change.
  instsim::SetOldFloat(line.proto, 1, 5, 231.5f);
  RunOnce();
  ASSERT_EQ(page->GetDlgItemText(kLabels[5]), QStringLiteral(" 231.50"));
  instsim::SetOldFloat(line.proto, 1, 5, 100.0f);
  // BadCheck corrupts the checksum of address 1's 0x03 replies. The whole block must then be
  // discarded, so the label keeps 231.50 instead of showing 100.
  line.sim.SetFault(1, 0x03, Fault{FaultKind::BadCheck});
  RunOnce();
  EXPECT_EQ(page->GetDlgItemText(kLabels[5]), QStringLiteral(" 231.50"));
  // No single item has been read before in this fixture, so the failure is reported under the
  // first item, the line system.
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：  线制 ：CRC校验错!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

// The byte count of a block is the meter's own business: a meter that counts
// it in registers (36) is read all the same when the CRC is right.
TEST_F(Poll3Block, BlockWithAnotherByteCountIsTakenWhenItsCrcIsRight) {
  instsim::SetOldFloat(line.proto, 1, 5, 231.5f);
  // PanelLine writes 36 into the reply's byte-count field and recomputes the CRC. The data bytes
  // stay the same, so only the count is unusual.
  line.proto.byteCount = 36;
  RunOnce();
  EXPECT_EQ(page->GetDlgItemText(kLabels[5]), QStringLiteral(" 231.50"));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
}

// A block that fails is named by the item being read: the one whose request
// went unanswered last, not the first item.
struct BlockAfterItemCase {
  const char* name;
  // The fault set on address 1 for the block read that follows the single-item run.
  Fault fault;
  const char* step;   // the pane as the block is reported
  const char* final;  // the pane at the end
  const char* label;  // the unanswered item's label afterwards
  friend void PrintTo(const BlockAfterItemCase& c, std::ostream* os) { *os << c.name; }
};

class Poll3BlockAfterItem : public Poll3Block, public ::testing::WithParamInterface<BlockAfterItemCase> {};

TEST_P(Poll3BlockAfterItem, FailedBlockNamesTheItemBeingRead) {
  const BlockAfterItemCase& c = GetParam();
  // The first run uses the new protocol with only item 5 ticked, so the last unanswered request is
  // the A-phase voltage read.
  page->CheckDlgButton(p3::IDC_OLD_PROTOCOL, 0);
  TickOnly(*page, {5});
  line.sim.SetFault(1, 0x03, Fault{FaultKind::Silence});
  RunOnce();
  ASSERT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表--A相电压：通讯超时！"));

  page->CheckDlgButton(p3::IDC_OLD_PROTOCOL, 1);
  // These marker texts show which labels the failed block touches: label 0 must keep "first", and
  // label 5 shows whether the failure overwrote it.
  page->SetDlgItemText(kLabels[0], QStringLiteral("first"));
  page->SetDlgItemText(kLabels[5], QStringLiteral("fifth"));
  // The pane history is cleared so that PaneEverSaid sees only the messages of the block run.
  host->panes.clear();
  line.sim.SetFault(1, 0x03, c.fault);
  RunOnce();
  // The last request is the block read itself, so the failure reported below belongs to it.
  EXPECT_EQ(line.Requests().back(), "01 03 00 00 00 12 C5 C7");
  EXPECT_TRUE(PaneEverSaid(QString::fromUtf8(c.step))) << host->panes.join(" | ").toStdString();
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.final));
  EXPECT_EQ(page->GetDlgItemText(kLabels[5]), QString::fromUtf8(c.label));
  EXPECT_EQ(page->GetDlgItemText(kLabels[0]), QStringLiteral("first"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
}

// With a bad CRC the pane uses the dash form during the run and the colon form at the end, and
// label 5 keeps "fifth". With silence the pane text is the same at both points, and label 5
// becomes "0.0".
INSTANTIATE_TEST_SUITE_P(Replies, Poll3BlockAfterItem,
                         ::testing::Values(BlockAfterItemCase{"WrongCrc", Fault{FaultKind::BadCheck},
                                                              "信息: 召测1号表--A相电压：CRC校验错！",
                                                              "信息: 召测1号表：A相电压：CRC校验错!", "fifth"},
                                           BlockAfterItemCase{"Silence", Fault{FaultKind::Silence},
                                                              "信息: 召测1号表--A相电压：通讯超时！",
                                                              "信息: 召测1号表--A相电压：通讯超时！", "0.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Poll3Block, SilentMeterEndsTheAddressAtOnce) {
  // With silence on the block read, exactly one request goes out for address 1. The failure is
  // reported under the line-system item, and the port is closed afterwards.
  line.sim.SetFault(1, 0x03, Fault{FaultKind::Silence});
  RunOnce();
  EXPECT_EQ(line.sim.RequestCount(), 1u);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表--  线制 ：通讯超时！"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_FALSE(g_commPort.m_bOpened);
}

// Stop while the cycle waits: nothing more is sent, the port is closed and
// the toolbar's rate is taken at the next Call.
TEST_F(Poll3Test, StopDuringTheDelayClosesThePort) {
  Open(174, QStringLiteral("KM4133"), 2);
  Meter3(1);
  TickOnly(*page, {5});
  // The cycle covers address 1 only, with 2000 ms between rounds.
  SetCycle(*page, 1, 1, 2000);
  Press();
  // This waits until the first reply has been handled, so the second Press lands in the delay
  // rather than during a request.
  ASSERT_TRUE(WaitFor([this] { return line.sim.RequestCount() >= 1 && !page->IsRequestInFlight(); }));
  Press();
  // Stop counts as done only once the page is idle and no longer cycling. Only then are the port
  // and the communicating flag checked.
  ASSERT_TRUE(WaitFor([this] { return Idle() && !page->IsCycling(); }));
  EXPECT_FALSE(g_commPort.m_bOpened);
  EXPECT_FALSE(g_appState.m_bCommunicating);
  // Pumping 2300 ms outlasts the 2000 ms delay, so a cycle that kept running would have sent a
  // second request by now.
  pagetest::Pump(2300);
  EXPECT_EQ(line.sim.RequestCount(), 1u) << "nothing is sent after Stop";
  EXPECT_FALSE(g_commPort.m_bOpened);
  // The toolbar rate is changed after Stop; the run below must open the port at 19200.
  g_commPort.m_strBaud = QStringLiteral("19200");
  // This click unticks IDC_CYCLE, which SetCycle left ticked, so RunOnce makes a single pass.
  ASSERT_TRUE(pagetest::Click(*page, CPollPage::IDC_CYCLE));
  RunOnce();
  EXPECT_EQ(line.sim.LineBaud(), 19200);
}

// With "连续衔接" on and rows counted, each cycle start hands the header over
// again, to the DDE window and into the record file.
TEST_F(Poll3Test, EveryCycleStartHandsTheHeaderOver) {
  Open(174, QStringLiteral("KM4133"), 2);
  Meter3(1);
  TickOnly(*page, {5});
  // Recording on, rows counted from 5 and continuation on are the settings under which every cycle
  // start hands the header over again.
  g_appState.m_bRecord = true;
  g_appState.m_bDdeContinue = true;
  g_appState.m_nDdeRow = 5;
  Dde();
  // One cycle: start, wait until the sink holds the given number of rows, let the request in
  // flight finish, press Stop, then deliver the posted row.
  auto cycleOnce = [this](std::size_t rows) {
    SetCycle(*page, 1, 1, 0);
    Press();
    ASSERT_TRUE(WaitFor([&] { return dde->rows.size() >= rows; }));
    ASSERT_TRUE(WaitFor([this] { return !page->IsRequestInFlight(); }));
    Press();
    ASSERT_TRUE(WaitFor([this] { return Idle(); }));
    QCoreApplication::sendPostedEvents();
  };
  // The first cycle gives a header and one row. The second must add another header and another
  // row, so it waits for two more.
  cycleOnce(2);
  cycleOnce(dde->rows.size() + 2);
  int headers = 0;
  // A header is recognised by "时间" in its first cell.
  for (const QStringList& row : dde->rows) headers += row.value(0) == QStringLiteral("时间") ? 1 : 0;
  EXPECT_EQ(headers, 2);
  QFile file(g_appState.m_strRecordFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The record file is decoded from CP936 before counting. Its header cells are joined by commas,
  // so the first three cells are searched for as one line.
  const QString text = plat::text::FromCp936(file.readAll());
  EXPECT_EQ(text.count(QStringLiteral("时间,地址,A相电压：")), 2) << text.toStdString();
}

// A reply that never came shows "0.0" in any item's label.
TEST_F(Poll3Test, SilentItemShowsZero) {
  Open(174, QStringLiteral("KM4133"), 2);
  Meter3(1);
  // Only item 20 is ticked. Its label is given text beforehand, so the "0.0" below can only come
  // from the failure.
  TickOnly(*page, {20});
  page->SetDlgItemText(kLabels[20], QStringLiteral("A相电压"));
  line.sim.SetFault(1, 0x03, Fault{FaultKind::Silence});
  RunOnce();
  EXPECT_EQ(page->GetDlgItemText(kLabels[20]), QStringLiteral("0.0"));
  // The pane names the item by its caption, 极限对象, not by whatever text the label held.
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表--极限对象：通讯超时！"));
}

}  // namespace
