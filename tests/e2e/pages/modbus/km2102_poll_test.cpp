// The single-phase panel meters' poll page against simulated meters: which
// registers it reads in which order, how each reply reaches its label and the
// record row, and what the operator reads when a meter answers wrongly, late,
// with a refusal or not at all.

#include "tests/e2e/pages/modbus/modbusfixture.h"

#include "controls/pluginfolder.h"
#include "pages/modbus/modbusids.h"
#include "platform/serial/serialport.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <ostream>
#include <utility>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::WaitFor;
using namespace modbusid;

using PollTest = pagetest::ModbusFixture<km2102>;

// Item check boxes of the page in item order, and their value labels.
constexpr int kBoxes[17] = {IDC_CHECK0,  IDC_CHECK1,  IDC_CHECK2,  IDC_CHECK3,  IDC_CHECK4,  IDC_CHECK5,
                            IDC_CHECK6,  IDC_CHECK7,  IDC_CHECK8,  IDC_CHECK9,  IDC_CHECK10, IDC_CHECK11,
                            IDC_CHECK12, IDC_CHECK13, IDC_CHECK14, IDC_CHECK15, IDC_CHECK17};

void TickOnly(km2102& page, std::initializer_list<int> items) {
  for (int box : kBoxes) page.CheckDlgButton(box, 0);
  for (int item : items) page.CheckDlgButton(kBoxes[item], 1);
}

void SetCycle(km2102& page, int start, int last, int delayMs) {
  if (!page.IsDlgButtonChecked(CPollPage::IDC_CYCLE)) {
    ASSERT_TRUE(pagetest::Click(page, CPollPage::IDC_CYCLE));
  }
  pagetest::Type(page, CPollPage::IDC_START, QString::number(start));
  pagetest::Type(page, CMeterPage::IDC_ADDR, QString::number(last));
  pagetest::Type(page, CPollPage::IDC_DELAY, QString::number(delayMs));
}

QStringList RowsOf(const pagetest::DdeSink& dde, const QString& addr) {
  QStringList values;
  for (std::size_t i = 1; i < dde.rows.size(); ++i)
    if (dde.rows[i].value(1) == addr) values << dde.rows[i].value(2);
  return values;
}

TEST_F(PollTest, VoltageMeterReadsVoltageThenLimitsAndRecordsTheVoltage) {
  Open(1210, QStringLiteral("电压表"), 1);
  instsim::PanelReadings r;
  r.u = 230.0f;
  Meter(1, r);
  Dde();
  RunOnce();
  EXPECT_EQ(ReadRegisters(), (std::vector<int>{0x1000, 0x1900, 0x1902})) << "ratios, address and rate are not asked";
  EXPECT_EQ(line.Requests().front(), "01 03 10 00 00 02 C0 CB");
  EXPECT_EQ(g_appState.m_strTxHex, QStringLiteral("1 3 19 2 0 2 62 97"));
  EXPECT_EQ(page->GetDlgItemText(IDC_U), QStringLiteral(" 230.00")) << "the format's leading blank stays";
  EXPECT_EQ(page->GetDlgItemText(IDC_UPPER), QStringLiteral(" 250.00"));
  EXPECT_EQ(page->GetDlgItemText(IDC_LOWER), QStringLiteral("  0.000"));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  EXPECT_FALSE(g_commPort.m_bOpened) << "the port stays open after the poll";

  ASSERT_EQ(dde->rows.size(), 2u) << "the header, then the row";
  EXPECT_EQ(dde->rows[0], (QStringList{"时间", "地址", "电压："}));
  EXPECT_EQ(dde->rows[1].mid(1), (QStringList{"1", " 230.00"}));
  for (int c = 3; c < CAppState::kRecordFields; ++c) EXPECT_TRUE(g_appState.m_strRecord[c].isEmpty()) << c;
}

// Every register of the page once, through a template that shows them all.
struct DecodeCase {
  bool english;
  const char* limit;
  const char* permit;
};

class PollDecoding : public PollTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(PollDecoding, EveryItemReachesItsLabelAndTheRow) {
  const DecodeCase& c = GetParam();
  Open(173, QStringLiteral("KM4115"), 2, c.english);
  instsim::PanelReadings r;
  r.u = 12345.6f;
  r.i = 0.5f;
  r.p = -20.0f;
  r.pf = 0.95f;
  r.f = 50.0f;
  r.q = 2500000.0f;
  r.ptRatio = 4.0f;
  r.ctRatio = 100.0f;
  r.baudCode = 7;
  r.upper = 999.99f;
  r.lower = 0.0f;
  r.limitObject = 4;
  r.permit = 0;
  r.energy = 12.5f;
  r.minutes = 59.99f;
  r.shunt = 1;
  Meter(1, r);
  TickOnly(*page, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  Dde();
  RunOnce();
  EXPECT_EQ(ReadRegisters(), (std::vector<int>{0x1000, 0x1002, 0x1004, 0x1006, 0x1008, 0x100A, 0x1F00, 0x1F02, 0x1F51,
                                               0x1F52, 0x1900, 0x1902, 0x1F80, 0x1F53, 0x100E, 0x1010, 0x1F50}));
  const struct {
    int label;
    QString text;
  } want[] = {{IDC_U, " 12.35K"},
              {IDC_I, "  0.500"},
              {IDC_P, "-20.000"},
              {IDC_PF, "  0.950"},
              {IDC_F, "  50.00"},
              {IDC_Q, "  2.50M"},
              {IDC_PT, "  4.000"},
              {IDC_CT, " 100.00"},
              {IDC_METER_ADDR, "1"},
              {IDC_BAUD, "38400"},
              {IDC_UPPER, " 999.99"},
              {IDC_LOWER, "  0.000"},
              {IDC_LIMIT, QString::fromUtf8(c.limit)},
              {IDC_PERMIT, QString::fromUtf8(c.permit)},
              {IDC_ENERGY, "  12.50"},
              {IDC_TIME, "0:59:59s"},
              {IDC_SHUNT, "75A"}};
  for (const auto& w : want) EXPECT_EQ(page->GetDlgItemText(w.label), w.text) << w.label;
  ASSERT_EQ(dde->rows.size(), 2u);
  EXPECT_EQ(dde->rows[1].mid(1), (QStringList{"1", " 12.35K", "  0.500", "-20.000", "  0.950", "  50.00", "  2.50M",
                                              "  12.50", "0:59:59s"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, PollDecoding,
                         ::testing::Values(DecodeCase{false, "有功", "不允许"}, DecodeCase{true, "P", "refuse"}),
                         [](const auto& info) { return info.param.english ? "English" : "Chinese"; });

TEST_F(PollTest, BaudCodeFiveReadsAs9600) {
  Open(1210, QStringLiteral("电压表"), 1);
  Meter(1);
  TickOnly(*page, {9});
  RunOnce();
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"01 03 1F 52 00 01 22 0F"}));
  EXPECT_EQ(g_appState.m_strRxHex, QStringLiteral("1 3 2 0 5 78 47 "));
  EXPECT_EQ(page->GetDlgItemText(IDC_BAUD), QStringLiteral("9600"));
}

// A limit object of two bits is in no table: the reading shows as the number
// it is, never as the text an earlier reading left.
TEST_F(PollTest, LimitObjectOutsideTheTableShowsTheNumber) {
  Open(171, QStringLiteral("VU3113"), 2);
  instsim::PanelReadings r;
  r.limitObject = 2;
  Meter(1, r);
  TickOnly(*page, {12});
  RunOnce();
  EXPECT_EQ(page->GetDlgItemText(IDC_LIMIT), QStringLiteral("电流"));
  instsim::SetUInt32(line.proto, 1, instsim::panel::kLimitObject, 3);
  RunOnce();
  EXPECT_EQ(page->GetDlgItemText(IDC_LIMIT), QStringLiteral("3"));
}

// How an address ends when its first reply is wrong or missing; the other
// items are still asked.
struct FaultCase {
  const char* name;
  Fault fault;
  bool english;
  const char* stepText;   // the pane as the failing item is reported
  const char* finalText;  // the pane at the end
  const char* voltage;    // the voltage label afterwards
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class PollFaults : public PollTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PollFaults, FailedItemFailsTheAddress) {
  const FaultCase& c = GetParam();
  Open(1210, QStringLiteral("电压表"), 1, c.english);
  Meter(1);
  line.sim.SetFault(1, 0x03, c.fault);
  Dde();
  RunOnce();
  EXPECT_TRUE(PaneEverSaid(QString::fromUtf8(c.stepText))) << host->panes.join(" | ").toStdString();
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.finalText));
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("信息: 召测1号表：成功!")) ||
               PaneEverSaid(QStringLiteral("Info:call 1:success!")));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_EQ(dde->rows.size(), 1u) << "only the header may reach the DDE window";
  EXPECT_EQ(page->GetDlgItemText(IDC_U), QString::fromUtf8(c.voltage));
  EXPECT_EQ(ReadRegisters().size(), 3u) << "every ticked item is still asked";
  EXPECT_TRUE(Idle());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PollFaults,
    ::testing::Values(FaultCase{"WrongCrc", Fault{FaultKind::BadCheck}, false, "信息: 召测1号表--电压：CRC校验错！",
                                "信息: 召测1号表：电压：CRC校验错!", ""},
                      FaultCase{"WrongCrcEnglish", Fault{FaultKind::BadCheck}, true, "Info:call 1--U:CRC error!",
                                "Info:call 1:CRC error!", ""},
                      FaultCase{"AnotherMetersReply", Fault{FaultKind::BadHeader}, false,
                                "信息: 召测1号表--电压：CRC校验错！", "信息: 召测1号表：电压：CRC校验错!", ""},
                      FaultCase{"TrailingByte", Fault{FaultKind::ExtraByte, 0x55}, false,
                                "信息: 召测1号表--电压：CRC校验错！", "信息: 召测1号表：电压：CRC校验错!", ""},
                      FaultCase{"Silence", Fault{FaultKind::Silence}, false, "信息: 召测1号表--电压：通讯超时！",
                                "信息: 召测1号表--电压：通讯超时！", "0.0"},
                      FaultCase{"SilenceEnglish", Fault{FaultKind::Silence}, true, "Info:call 1:Timeout!",
                                "Info:call 1:Timeout!", "0.0"},
                      FaultCase{"ShortReply", Fault{FaultKind::Short, 4}, false, "信息: 召测1号表--电压：响应错误！",
                                "信息: 召测1号表--电压：响应错误！", "0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plug-in meter's descriptor may give an item no caption: its failure
// still fails the address, and the pane still tells what went wrong.
struct UncaptionedCase {
  const char* name;
  Fault fault;
  const char* stepText;
  const char* finalText;
  friend void PrintTo(const UncaptionedCase& c, std::ostream* os) { *os << c.name; }
};

class PollUncaptioned : public PollTest, public ::testing::WithParamInterface<UncaptionedCase> {};

TEST_P(PollUncaptioned, FailedItemWithoutCaptionFailsTheAddress) {
  const UncaptionedCase& c = GetParam();
  const QString folder = QDir::currentPath() + QStringLiteral("/plugins/") + QString::fromUtf8(plugins::kNewProducts);
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile descriptor(folder + QStringLiteral("/tk1.plg"));
  ASSERT_TRUE(descriptor.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_GT(descriptor.write(plat::text::ToCp936(
                QStringLiteral("<plg><para><tk0><pmpt>新表</pmpt><left>0</left><top>0</top></tk0>"
                               "<tk1><pmpt></pmpt><left>20</left><top>60</top></tk1>"
                               "<tk2><pmpt>电流：</pmpt><left>20</left><top>90</top></tk2></para></plg>"))),
            0);
  descriptor.close();
  Open(173, QStringLiteral("tk11"), 0, false, QStringLiteral("新表A"));
  QDir(QDir::currentPath() + QStringLiteral("/plugins")).removeRecursively();
  ASSERT_TRUE(page->GetDlgItemText(kBoxes[0]).isEmpty()) << "the voltage item keeps a caption";
  instsim::PanelReadings r;
  r.i = 0.5f;
  Meter(1, r);
  TickOnly(*page, {0, 1});
  line.sim.SetFault(1, 0x03, c.fault);  // the voltage, asked first
  Dde();
  RunOnce();
  EXPECT_TRUE(PaneEverSaid(QString::fromUtf8(c.stepText))) << host->panes.join(" | ").toStdString();
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.finalText));
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("信息: 召测1号表：成功!"))) << "a failed address reads as a success";
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_EQ(dde->rows.size(), 1u) << "a row without the voltage reached the DDE window";
  EXPECT_EQ(page->GetDlgItemText(IDC_I), QStringLiteral("  0.500")) << "the current is still asked";
  EXPECT_TRUE(Idle());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PollUncaptioned,
    ::testing::Values(UncaptionedCase{"WrongCrc", Fault{FaultKind::BadCheck}, "信息: 召测1号表--CRC校验错！",
                                      "信息: 召测1号表：CRC校验错!"},
                      UncaptionedCase{"Silence", Fault{FaultKind::Silence}, "信息: 召测1号表--通讯超时！",
                                      "信息: 召测1号表--通讯超时！"}),
    [](const auto& info) { return std::string(info.param.name); });

// A meter's refusal is recognised at the time-out by its five bytes.
struct RefusalCase {
  const char* name;
  int code;
  bool english;
  bool wrongCrc;
  const char* text;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class PollRefusals : public PollTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PollRefusals, RefusalIsNamedByItsCode) {
  const RefusalCase& c = GetParam();
  Open(165, QStringLiteral("电能表"), 3, c.english);
  Meter(1);
  line.proto.refuseWith = c.code;
  if (c.wrongCrc) line.sim.SetFault(1, 0x03, Fault{FaultKind::BadCheck});
  Dde();
  RunOnce();
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.text));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_EQ(page->GetDlgItemText(IDC_ENERGY), QString()) << "the energy keeps its label at a time-out";
  EXPECT_EQ(dde->rows.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PollRefusals,
    ::testing::Values(RefusalCase{"IllegalFunction", 1, false, false, "信息: 召测1号表--电能：非法命令！"},
                      RefusalCase{"IllegalAddress", 2, false, false, "信息: 召测1号表--电能：非法数据位置！"},
                      RefusalCase{"IllegalAddressWrongCrc", 2, false, true, "信息: 召测1号表--电能：非法数据位置！"},
                      RefusalCase{"IllegalValue", 3, false, false, "信息: 召测1号表--电能：非法数据值！"},
                      RefusalCase{"IllegalFunctionEnglish", 1, true, false, "Info:call 1:command error!"},
                      RefusalCase{"IllegalAddressEnglish", 2, true, false, "Info:call 1:command error!"},
                      RefusalCase{"IllegalValueEnglish", 3, true, false, "Info:call 1:invalid data!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each cycle step looks for the ticked items among all of them.
TEST_F(PollTest, CycleWithOnlyTheShuntTickedGoesRoundTheRange) {
  Open(220, QStringLiteral("632X"), 0);
  for (int a : {3, 4, 5}) Meter(a);
  TickOnly(*page, {16});
  SetCycle(*page, 3, 5, 0);
  Press();
  ASSERT_TRUE(WaitFor([this] { return AddressesAsked(0x1F50).size() >= 5; }));
  const std::vector<int> asked = AddressesAsked(0x1F50);
  EXPECT_EQ(std::vector<int>(asked.begin(), asked.begin() + 5), (std::vector<int>{3, 4, 5, 3, 4}));
  EXPECT_EQ(ReadRegisters().size(), asked.size()) << "only the shunt is read";
  EXPECT_EQ(page->GetDlgItemText(IDC_SHUNT), QStringLiteral("20A"));
  ASSERT_TRUE(WaitFor([this] { return !page->IsRequestInFlight(); }));
  Press();
  ASSERT_TRUE(WaitFor([this] { return Idle() && !page->IsCycling(); }));
  EXPECT_FALSE(g_appState.m_bCommunicating);
}

// An address whose reading went unanswered gives no row, so no row ever
// carries a caption or another address's reading in its place.
TEST_F(PollTest, RowsCarryOnlyWhatTheirAddressAnswered) {
  Open(1210, QStringLiteral("电压表"), 1);
  instsim::PanelReadings one;
  one.u = 220.0f;
  instsim::PanelReadings two;
  two.u = 110.0f;
  Meter(1, one);
  Meter(2, two);
  line.sim.SetFault(2, 0x03, Fault{FaultKind::Silence});  // the first voltage read of meter 2
  Dde();
  SetCycle(*page, 1, 2, 0);
  Press();
  ASSERT_TRUE(WaitFor([this] { return dde->rows.size() >= 4; }));
  ASSERT_TRUE(WaitFor([this] { return !page->IsRequestInFlight(); }));
  Press();
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 召测2号表--电压：通讯超时！")));
  QStringList addresses;
  for (std::size_t i = 1; i < dde->rows.size(); ++i) addresses << dde->rows[i].value(1);
  EXPECT_EQ(addresses.mid(0, 3), (QStringList{"1", "1", "2"})) << "no row for the failed pass of meter 2";
  for (const QString& v : RowsOf(*dde, "1")) EXPECT_EQ(v, QStringLiteral(" 220.00"));
  for (const QString& v : RowsOf(*dde, "2")) EXPECT_EQ(v, QStringLiteral(" 110.00"));
}

TEST_F(PollTest, CycleRecordsTenColumnsUnderTheItemsCaptions) {
  Open(1210, QStringLiteral("电压表"), 1);
  Meter(1);
  g_appState.m_bRecord = true;
  Dde();
  SetCycle(*page, 1, 1, 0);
  Press();
  ASSERT_TRUE(WaitFor([this] { return dde->rows.size() >= 3; }));
  ASSERT_TRUE(WaitFor([this] { return !page->IsRequestInFlight(); }));
  Press();
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  QFile file(g_appState.m_strRecordFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << g_appState.m_strRecordFile.toStdString();
  const QStringList lines = plat::text::FromCp936(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("时间,地址,电压：,,,,,,,,"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}_\\d\\d_\\d\\d \\d\\d:\\d\\d:\\d\\d,1, 220.00,,,,,,,,$"))
                  .match(lines[1])
                  .hasMatch())
      << lines[1].toStdString();
}

// With "连续衔接" on and rows already counted, a new cycle goes on under the
// header the rows have: none is handed over or written again.
TEST_F(PollTest, CycleAfterRowsRanOnHandsNoSecondHeader) {
  Open(1210, QStringLiteral("电压表"), 1);
  Meter(1);
  g_appState.m_bRecord = true;
  g_appState.m_bDdeContinue = true;
  g_appState.m_nDdeRow = 5;
  Dde();
  auto cycleOnce = [this](std::size_t rows) {
    SetCycle(*page, 1, 1, 0);
    Press();
    ASSERT_TRUE(WaitFor([&] { return dde->rows.size() >= rows; }));
    ASSERT_TRUE(WaitFor([this] { return !page->IsRequestInFlight(); }));
    Press();
    ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  };
  cycleOnce(2);  // a record file is new: it begins with the header
  const std::size_t handed = dde->rows.size();
  cycleOnce(handed + 1);
  int headers = 0;
  for (const QStringList& row : dde->rows) headers += row.value(0) == QStringLiteral("时间") ? 1 : 0;
  EXPECT_EQ(headers, 1);
  QFile file(g_appState.m_strRecordFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = plat::text::FromCp936(file.readAll());
  EXPECT_EQ(text.count(QStringLiteral("时间,地址")), 1) << text.toStdString();
}

// A cycle without delay: each address is shown and recorded while the next
// address's first request is on the line. Two meters whose limits are the
// other way round, so a value shown against the wrong item or recorded under
// the wrong address reads differently; Stop comes between two addresses, and
// the address that ended last still reaches the pane, the DDE window and the
// file.
struct OwnItemCase {
  const char* name;
  float upper, lower;  // meter 1's; meter 2 has them the other way round
  const char* upperText;
  const char* lowerText;
  friend void PrintTo(const OwnItemCase& c, std::ostream* os) { *os << c.name; }
};

class PollOwnItems : public PollTest, public ::testing::WithParamInterface<OwnItemCase> {};

TEST_P(PollOwnItems, EachValueIsShownAgainstItsOwnItemAndRecordedUnderItsAddress) {
  const OwnItemCase& c = GetParam();
  Open(1210, QStringLiteral("电压表"), 1);
  instsim::PanelReadings one;
  one.u = 220.0f;
  one.upper = c.upper;
  one.lower = c.lower;
  instsim::PanelReadings two;
  two.u = 110.0f;
  two.upper = c.lower;
  two.lower = c.upper;
  Meter(1, one);
  Meter(2, two);
  g_appState.m_bRecord = true;
  Dde();
  SetCycle(*page, 1, 2, 0);
  Press();
  ASSERT_TRUE(WaitFor([this] { return dde->rows.size() >= 6; }));
  ASSERT_TRUE(WaitFor([this] { return !page->IsRequestInFlight(); }));
  Press();
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  QCoreApplication::sendPostedEvents();

  // The labels hold the address the pane names last.
  const QRegularExpressionMatch last =
      QRegularExpression(QStringLiteral("^信息: 召测(\\d)号表：成功!$")).match(host->Pane());
  ASSERT_TRUE(last.hasMatch()) << host->Pane().toStdString();
  const bool first = last.captured(1) == QStringLiteral("1");
  EXPECT_EQ(page->GetDlgItemText(IDC_UPPER), QString::fromUtf8(first ? c.upperText : c.lowerText));
  EXPECT_EQ(page->GetDlgItemText(IDC_LOWER), QString::fromUtf8(first ? c.lowerText : c.upperText));
  EXPECT_EQ(page->GetDlgItemText(IDC_U), QString::fromUtf8(first ? " 220.00" : " 110.00"));

  // Every address the meters answered whole has its row, under its address,
  // in the DDE window and in the file alike.
  std::size_t answered = 0;
  for (const auto& e : line.sim.Log())
    if (e.direction == instsim::Direction::In && e.bytes.size() == 8 && (e.bytes[2] << 8 | e.bytes[3]) == 0x1902)
      ++answered;
  QStringList handed;
  for (std::size_t i = 1; i < dde->rows.size(); ++i) {
    const QStringList& row = dde->rows[i];
    EXPECT_EQ(row.value(2), QString::fromUtf8(row.value(1) == QStringLiteral("1") ? " 220.00" : " 110.00"))
        << "row " << i;
    handed << row.value(1) + u',' + row.value(2);
  }
  EXPECT_EQ(static_cast<std::size_t>(handed.size()), answered) << "an address that ended has no row";
  QFile file(g_appState.m_strRecordFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << g_appState.m_strRecordFile.toStdString();
  QStringList written = plat::text::FromCp936(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1);
  for (QString& row : written) row = row.section(u',', 1, 2);
  EXPECT_EQ(written, handed);
}

INSTANTIATE_TEST_SUITE_P(Limits, PollOwnItems,
                         ::testing::Values(OwnItemCase{"UpperAboveLower", 250.0f, 0.5f, " 250.00", "  0.500"},
                                           OwnItemCase{"LowerAboveUpper", 0.5f, 250.0f, "  0.500", " 250.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The page keeps the device between the items of a sequence: before each item
// the line is still set up as the operator chose it last, and a line that has
// gone ends the address as a lost port.
class StepHookedKm2102 : public km2102 {
 public:
  static inline std::function<void(int)> afterDecode;

 protected:
  void Decode(int step) override {
    km2102::Decode(step);
    if (afterDecode) afterDecode(step);
  }
};

struct BetweenItemsCase {
  const char* name;
  std::function<void(pagetest::ModbusLine&)> happen;  // after the voltage's reply
  std::vector<int> asked;
  const char* pane;
  int lineBaud;  // the line's rate after the poll; 0: the line has gone
  friend void PrintTo(const BetweenItemsCase& c, std::ostream* os) { *os << c.name; }
};

class PollBetweenItems : public PollTest, public ::testing::WithParamInterface<BetweenItemsCase> {
 protected:
  void TearDown() override {
    StepHookedKm2102::afterDecode = nullptr;
    PollTest::TearDown();
  }
};

TEST_P(PollBetweenItems, LineIsSetUpAsChosenBeforeEachItem) {
  const BetweenItemsCase& c = GetParam();
  Open(1210, QStringLiteral("电压表"), 1);
  page.reset();
  auto hooked = pagetest::MakePage<StepHookedKm2102>(*host, 1210);
  Meter(1);
  StepHookedKm2102::afterDecode = [&](int step) {
    if (step == 0) c.happen(line);
  };
  ASSERT_TRUE(pagetest::Click(*hooked, plat::dlg::kIdOk));
  ASSERT_TRUE(
      WaitFor([&] { return !hooked->IsRequestInFlight() && hooked->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  EXPECT_EQ(ReadRegisters(), c.asked);
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.pane));
  EXPECT_EQ(g_commPort.m_nLinkState, c.lineBaud != 0 ? LED_OK : LED_ERROR);
  EXPECT_FALSE(g_commPort.m_bOpened);
  if (c.lineBaud != 0) {
    EXPECT_EQ(line.sim.LineBaud(), c.lineBaud);
    plat::serial::Port other;
    EXPECT_TRUE(other.Open(line.sim.DevicePath(), 9600, plat::serial::Parity::kNone))
        << "the device is let go at the end of the sequence";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Happenings, PollBetweenItems,
    ::testing::Values(BetweenItemsCase{"RateChosenAnew",
                                       [](pagetest::ModbusLine&) { g_commPort.m_strBaud = QStringLiteral("19200"); },
                                       {0x1000, 0x1900, 0x1902},
                                       "信息: 召测1号表：成功!",
                                       19200},
                      BetweenItemsCase{
                          "LineHungUp", [](pagetest::ModbusLine& l) { l.sim.Stop(); }, {0x1000}, "打开端口错误！", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A cycle without delay: meter 1 answers the voltage but spoils its upper
// limit, so its address ends without a row, and the operator unticks the
// voltage meanwhile. Meter 2's rows then hold no voltage: the reading meter 1
// left behind is never recorded under another address.
TEST_F(PollTest, ReadingOfAnAddressThatFailedNeverReachesTheNextAddresssRow) {
  Open(1210, QStringLiteral("电压表"), 1);
  page.reset();
  auto hooked = pagetest::MakePage<StepHookedKm2102>(*host, 1210);
  instsim::PanelReadings one;
  one.u = 220.0f;
  Meter(1, one);
  Meter(2);
  Dde();
  bool once = false;
  StepHookedKm2102::afterDecode = [&](int step) {
    if (step != 0 || std::exchange(once, true)) return;
    line.sim.SetFault(1, 0x03, Fault{FaultKind::BadCheck});  // meter 1's upper limit
    hooked->CheckDlgButton(kBoxes[0], 0);
  };
  SetCycle(*hooked, 1, 2, 0);
  ASSERT_TRUE(pagetest::Click(*hooked, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([this] { return RowsOf(*dde, "2").size() >= 2; }));
  ASSERT_TRUE(WaitFor([&] { return !hooked->IsRequestInFlight(); }));
  ASSERT_TRUE(pagetest::Click(*hooked, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([&] { return !hooked->IsRequestInFlight() && !hooked->IsCycling(); }));
  StepHookedKm2102::afterDecode = nullptr;
  EXPECT_FALSE(host->panes.filter(QRegularExpression(QStringLiteral("^信息: 召测1号表--.+CRC校验错！$"))).isEmpty())
      << "meter 1 failed as arranged";
  for (std::size_t i = 1; i < dde->rows.size(); ++i)
    EXPECT_EQ(dde->rows[i].value(2), QString()) << "row " << i << " of meter " << dde->rows[i].value(1).toStdString();
}

// The port is lost between two items of a single poll: the address ends at
// once and the page is ready for the next Call.
TEST_F(PollTest, PortThatCannotBeReopenedBetweenItemsEndsThePoll) {
  Open(1210, QStringLiteral("电压表"), 1);
  Meter(1);
  Press();  // the voltage's reply is in; its notice waits in the queue
  setenv("COM3", "/nonexistent/tty", 1);
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  EXPECT_EQ(host->Pane(), QStringLiteral("打开端口错误！"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_FALSE(g_commPort.m_bOpened);
  EXPECT_TRUE(page->GetDlgItem(CPollPage::IDC_CYCLE)->isEnabled());
  EXPECT_EQ(ReadRegisters(), (std::vector<int>{0x1000}));
}

// Call with nothing ticked asks nothing and starts nothing, with the cycle
// box ticked or not: no "停止", no record file, no header for the DDE
// window; the port is closed and the page is ready at once.
class PollNothingTicked : public PollTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PollNothingTicked, CallEndsAtOnce) {
  const bool cycle = GetParam();
  Open(1210, QStringLiteral("电压表"), 1);
  Meter(1);
  g_appState.m_bRecord = true;
  Dde();
  TickOnly(*page, {});
  if (cycle) SetCycle(*page, 1, 1, 0);
  Press();
  pagetest::Pump(300);
  EXPECT_FALSE(page->IsBusy());
  EXPECT_EQ(page->GetDlgItemText(plat::dlg::kIdOk), QStringLiteral("召测"));
  EXPECT_TRUE(page->GetDlgItem(plat::dlg::kIdOk)->isEnabled());
  EXPECT_TRUE(page->GetDlgItem(CPollPage::IDC_CYCLE)->isEnabled());
  EXPECT_FALSE(g_appState.m_bCommunicating);
  EXPECT_EQ(host->Count(ID_CYCLE_CHANGED), 0);
  EXPECT_TRUE(dde->rows.empty()) << "a header went to the DDE window";
  EXPECT_TRUE(QDir::current().entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty()) << "a record file was made";
  EXPECT_FALSE(g_commPort.m_bOpened);
  EXPECT_EQ(line.sim.RequestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, PollNothingTicked, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Cycle" : "Single"; });

// A plug-in meter whose descriptor is missing has no layout to read: Call
// stays greyed, whatever the cycle box does meanwhile.
TEST_F(PollTest, MissingDescriptorKeepsCallGreyedThroughTheCycleBox) {
  testsupport::BoxRecorder boxes;
  Open(173, QStringLiteral("tk14"), 0, false, QStringLiteral("新表C"));
  ASSERT_EQ(boxes.LastText(), QStringLiteral("没有找到插件模版"));
  Meter(1);
  for (int click = 0; click < 2; ++click) {
    ASSERT_TRUE(pagetest::Click(*page, CPollPage::IDC_CYCLE));
    EXPECT_FALSE(page->GetDlgItem(plat::dlg::kIdOk)->isEnabled()) << "after click " << click + 1;
  }
  EXPECT_FALSE(pagetest::Click(*page, plat::dlg::kIdOk));
  pagetest::Pump(200);
  EXPECT_EQ(line.sim.RequestCount(), 0u);
  EXPECT_EQ(boxes.calls.size(), 1u);
}

// The panel meters' poll pages keep their address to themselves: the address
// spin moves the edit without telling the other pages, and a page shown
// again keeps what it shows. The old protocol's page alone hands its spin's
// address on, and it too takes none back when shown.
struct AddressCase {
  const char* name;
  int templ;
  const char* model;
  int type;
  std::unique_ptr<CModbusPollPage> (*make)(pagetest::Host&, int);
  bool spinShares;
  friend void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }
};

template <class Page>
std::unique_ptr<CModbusPollPage> Make(pagetest::Host& host, int templ) {
  return pagetest::MakePage<Page>(host, templ);
}

class PollAddress : public PollTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(PollAddress, SpinAndShowKeepTheAddressToThePage) {
  const AddressCase& c = GetParam();
  Open(c.templ, QString::fromUtf8(c.model), c.type);
  page.reset();
  const std::unique_ptr<CModbusPollPage> p = c.make(*host, c.templ);
  pagetest::Type(*p, CMeterPage::IDC_ADDR, QStringLiteral("10"));
  p->Spin(CMeterPage::IDC_ADDR_SPIN)->Step(+1);
  EXPECT_EQ(p->GetDlgItemText(CMeterPage::IDC_ADDR), QStringLiteral("11"));
  EXPECT_EQ(g_appState.m_nAddress, c.spinShares ? 11 : 1);

  p->hide();
  g_appState.m_nAddress = 7;  // another page's spin
  p->show();
  EXPECT_EQ(p->GetDlgItemText(CMeterPage::IDC_ADDR), QStringLiteral("11"));
}

INSTANTIATE_TEST_SUITE_P(Pages, PollAddress,
                         ::testing::Values(AddressCase{"SinglePhase", 1210, "电压表", 1, &Make<km2102>, false},
                                           AddressCase{"ThreePhase", 174, "KM4133", 2, &Make<km2103>, false},
                                           AddressCase{"OldProtocol", 1210, "电压表", 1, &Make<km2101>, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line takes no byte of the first request: the poll ends at once, the
// operator is told, and Call can be pressed again.
TEST_F(PollTest, FirstRequestTheLineWouldNotTakeEndsThePoll) {
  Open(1210, QStringLiteral("电压表"), 1);
  Meter(1);
  ASSERT_TRUE(line.SetOutputHeld(true));
  Press();
  ASSERT_TRUE(WaitFor([this] { return Idle(); }, 5000)) << "Call stays greyed";
  EXPECT_EQ(host->Pane(), QStringLiteral("打开端口错误！"));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_TRUE(page->GetDlgItem(CPollPage::IDC_CYCLE)->isEnabled());
  EXPECT_EQ(line.sim.RequestCount(), 0u);

  ASSERT_TRUE(line.SetOutputHeld(false));
  RunOnce();
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
}

// Call takes an open port as it is; a closed one opens at the chosen rate.
TEST_F(PollTest, CallOpensThePortOnlyWhenItIsClosed) {
  Open(165, QStringLiteral("电能表"), 3);
  Meter(1);
  ASSERT_TRUE(g_commPort.Open(pagetest::ModbusLine::kPort, 9600, 0));
  g_commPort.m_strBaud = QStringLiteral("19200");
  RunOnce();
  EXPECT_EQ(line.sim.LineBaud(), 9600);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  RunOnce();
  EXPECT_EQ(line.sim.LineBaud(), 19200);
}

}  // namespace
