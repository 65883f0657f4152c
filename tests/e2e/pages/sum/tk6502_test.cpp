// The three-phase poll page of the 6501, 6502 and R401 against simulated
// meters: how each model's reply is shown and recorded, what the operator
// reads when a meter answers wrongly or not at all, and a cycle's records.

#include "tests/e2e/pages/sum/pollfixture.h"

#include "pages/sum/sumids.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::WaitFor;
using sumid::poll3::kValues;

using Tk6502Fixture = pagetest::PagePollFixture<tk6502, 0x34>;

instsim::Readings ThreePhase(std::array<float, 17> v) {
  instsim::Readings r;
  r.threePhase = v;
  return r;
}

constexpr std::array<float, 17> kDefault{220.0f, 5.0f,    1045.0f, 0.95f,  221.0f, 4.9f,    1029.0f, 0.95f, 219.0f,
                                         5.1f,   1061.0f, 0.95f,   220.0f, 15.0f,  3135.0f, 0.95f,   50.0f};

QStringList Labels(const tk6502& page) {
  QStringList out;
  for (int id : kValues) out << page.GetDlgItemText(id);
  return out;
}

struct ValuesCase {
  const char* name;
  const char* title;
  int templ;
  int type;
  std::array<float, 17> readings;
  QStringList labels;  // the 17 value labels after the poll
  QStringList row;     // the record row after the address, trailing empties left out
  friend void PrintTo(const ValuesCase& c, std::ostream* os) { *os << c.name; }
};

class Tk6502Values : public Tk6502Fixture, public ::testing::WithParamInterface<ValuesCase> {};

TEST_P(Tk6502Values, EachModelsReplyIsShownAndRecordedInItsFormats) {
  const ValuesCase& c = GetParam();
  Open(c.templ, c.type, false, QString::fromUtf8(c.title));
  Meter(1, instsim::Profile::ThreePhaseOfType(c.type), ThreePhase(c.readings));
  Dde();
  PollOnce();
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{"55 01 34 8A"}));
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
  EXPECT_EQ(Labels(*page), c.labels);
  ASSERT_EQ(dde->rows.size(), 2u) << "the header, then the row";
  EXPECT_EQ(dde->rows[1].mid(2), c.row);
}

const QStringList kFullRow{"220.0", "5.00", "1045",  "0.950", "221.0", "4.90",  "1029",  "0.950", "219.0",
                           "5.10",  "1061", "0.950", "220.0", "15.00", "3.14K", "0.950", "50.0"};

INSTANTIATE_TEST_SUITE_P(Models, Tk6502Values,
                         ::testing::Values(
                             // The short reply fills twelve labels; PF and frequency keep their
                             // (empty) texts and columns.
                             ValuesCase{"ShortFormOf6501",
                                        "6501",
                                        189,
                                        1,
                                        kDefault,
                                        {"220.00", "5.00", "1045", "", "221.00", "4.90", "1029", "", "219.00", "5.10",
                                         "1061", "", "220.00", "15.00", "3.14K", "", ""},
                                        {"220.00", "5.00", "1045", "", "221.00", "4.90", "1029", "", "219.00", "5.10",
                                         "1061", "", "220.00", "15.00", "3.14K"}},
                             ValuesCase{"6501KeepsTwoDecimals",
                                        "6501",
                                        189,
                                        1,
                                        {220.04f, 1.5f, 150.0f, 0.0f, 220.04f, 1.5f, 150.0f, 0.0f, 220.04f, 1.5f,
                                         150.0f, 0.0f, 220.04f, 4.5f, 450.0f, 0.0f, 0.0f},
                                        {"220.04", "1.500", "150.0", "", "220.04", "1.500", "150.0", "", "220.04",
                                         "1.500", "150.0", "", "220.04", "4.50", "450", "", ""},
                                        {"220.04", "1.500", "150.0", "", "220.04", "1.500", "150.0", "", "220.04",
                                         "1.500", "150.0", "", "220.04", "4.50", "450"}},
                             ValuesCase{"6502OneDecimal", "6502", 6502, 2, kDefault, kFullRow, kFullRow},
                             ValuesCase{"R401OneDecimal",
                                        "R401",
                                        6502,
                                        9,
                                        {220.04f, 1.5f, 2500.0f, 0.5f, 231.06f, 2.0f, 199.99f, 1.0f, 0.0f, 0.0f, 0.0f,
                                         0.0f, 150.5f, 3.5f, 2699.99f, 0.75f, 49.96f},
                                        {"220.0", "1.500", "2.50K", "0.500", "231.1", "2.00", "200.0", "1.000", "0.0",
                                         "0.000", "0.0", "0.000", "150.5", "3.50", "2.70K", "0.750", "50.0"},
                                        {"220.0", "1.500", "2.50K", "0.500", "231.1", "2.00", "200.0", "1.000", "0.0",
                                         "0.000", "0.0", "0.000", "150.5", "3.50", "2.70K", "0.750", "50.0"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tk6502Fixture, HeaderNamesTheColumnsByTheCaptionsShownAndIsPosted) {
  Open(6502, 2, false, QStringLiteral("6502"));
  Meter(1);
  Dde();
  Call();
  // A single poll hands the header over after the Call handler has returned.
  EXPECT_TRUE(dde->rows.empty());
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(dde->rows.size(), 2u);
  EXPECT_EQ(dde->rows[0], (QStringList{"时间", "地址", "A相电压: ", "A相电流: ", "A相功率: ", "A相 PF :   ",
                                       "B相电压: ", "B相电流: ", "B相功率: ", "B相 PF : ", "C相电压: ", "C相电流: ",
                                       "C相功率: ", "C相 PF : ", "Σ电压:", "Σ电流:", "Σ功率:", "Σ PF :", "ΣFreq:"}));
}

struct FaultCase {
  const char* name;
  Fault fault;
  bool english;
  const char* step;   // what the pane said about the request
  const char* final;  // the pane at the end
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class Tk6502Faults : public Tk6502Fixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Tk6502Faults, FailedReplyShowsZerosNoSuccessAndNoRow) {
  const FaultCase& c = GetParam();
  Open(6502, 2, c.english, QStringLiteral("6502"));
  Meter(1);
  PollOnce();
  ASSERT_EQ(page->GetDlgItemText(kValues[0]), QStringLiteral("220.0"));

  line.sim.SetFault(1, 0x34, c.fault);
  Dde();
  host->bar->SetPaneText(CStatusBarEx::PANE_INFO, QString(), true);  // the last poll said "成功"
  host->panes.clear();
  PollOnce();
  EXPECT_EQ(Labels(*page), QStringList(17, QStringLiteral("0.0"))) << "old readings must not look fresh";
  EXPECT_TRUE(PaneEverSaid(QString::fromUtf8(c.step)));
  EXPECT_EQ(host->Pane(), QString::fromUtf8(c.final));
  EXPECT_FALSE(PaneEverSaid(QStringLiteral("成功")) || PaneEverSaid(QStringLiteral("success")));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  EXPECT_EQ(dde->rows.size(), 1u) << "only the header may reach the DDE window";
  EXPECT_TRUE(Idle());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Tk6502Faults,
    ::testing::Values(FaultCase{"Silent", Fault{FaultKind::Silence}, false, "信息: 召测1号表--基本参数通讯超时！",
                                "信息: 召测1号表--基本参数通讯超时！"},
                      FaultCase{"SilentEnglish", Fault{FaultKind::Silence}, true, "Info:call 1:Timeout!",
                                "Info:call 1:Timeout!"},
                      FaultCase{"BadSum", Fault{FaultKind::BadCheck}, false, "信息: 召测1号表--基本参数CRC校验错！",
                                "信息: 召测1号表：基本参数CRC校验错!"},
                      // The item's English name keeps its trailing blank.
                      FaultCase{"BadSumEnglish", Fault{FaultKind::BadCheck}, true, "Info:call 1--Parameter CRC error!",
                                "Info:call 1:CRC error!"},
                      FaultCase{"ShortReply", Fault{FaultKind::Short, 40}, false, "信息: 召测1号表--基本参数响应错误！",
                                "信息: 召测1号表--基本参数响应错误！"}),
    [](const auto& info) { return std::string(info.param.name); });

// The address and the range are read from the fields before they are
// checked and shared, so what the operator typed is what is polled.
struct AddressCase {
  const char* typed;
  const char* frame;
};

class Tk6502Address : public Tk6502Fixture, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(Tk6502Address, TypedAddressIsPolledAndShared) {
  const AddressCase& c = GetParam();
  Open(6502, 2, false, QStringLiteral("6502"));
  const int addr = QString::fromLatin1(c.typed).toInt();
  Meter(addr);
  pagetest::Type(*page, CMeterPage::IDC_ADDR, QString::fromLatin1(c.typed));
  PollOnce();
  EXPECT_EQ(line.Requests(), (std::vector<std::string>{c.frame}));
  EXPECT_EQ(g_appState.m_nAddress, addr);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测%1号表：成功!").arg(addr));
}

INSTANTIATE_TEST_SUITE_P(Frames, Tk6502Address,
                         ::testing::Values(AddressCase{"7", "55 07 34 90"}, AddressCase{"255", "55 FF 34 88"}),
                         [](const auto& info) { return std::string(info.param.typed); });

TEST_F(Tk6502Fixture, TypedRangeIsCheckedBeforeAnythingStarts) {
  testsupport::BoxRecorder boxes;
  Open(6502, 2, false, QStringLiteral("6502"));
  Meter(5);
  SetCycle(6, 5, 100);
  Call();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("起始地址必须小于最大地址！"));
  EXPECT_EQ(g_appState.m_nAddress, 5);
  pagetest::Pump(200);
  EXPECT_EQ(line.sim.RequestCount(), 0u);
  EXPECT_TRUE(Idle());
}

// A cycle over three meters of which the middle one is silent: one 19-column
// row for each meter that answered, none for the silent one, and the delay
// after the time-out as after a reply.
TEST_F(Tk6502Fixture, CycleRecordsNineteenColumnsForEveryMeterThatAnswered) {
  for (const QString& f : QDir::current().entryList({QStringLiteral("*.txt")}, QDir::Files)) QFile::remove(f);
  Open(6502, 2, false, QStringLiteral("6502"));
  Meter(1);
  Meter(3);
  Dde();
  g_appState.m_bRecord = true;
  constexpr int kDelayMs = 500;
  SetCycle(1, 3, kDelayMs);
  Call();
  // The fifth request proves the second pass over meter 1 ended while the
  // cycle still ran, so its row is in the file (the row of the address in
  // flight at Stop goes to the DDE window only).
  ASSERT_TRUE(WaitFor([this] { return PolledAddresses().size() >= 5; }, 40000));
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("信息: 召测2号表--基本参数通讯超时！")));

  const QStringList files = QDir::current().entryList({QStringLiteral("6502_*.txt")}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  QFile f(files[0]);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = plat::text::FromCp936(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 4);
  QStringList addresses;
  for (const QString& l : lines) {
    EXPECT_TRUE(l.endsWith(u',')) << l.toStdString();
    EXPECT_EQ(l.count(u','), 19) << l.toStdString();
    addresses << l.section(u',', 1, 1);
  }
  EXPECT_EQ(addresses.mid(0, 4), (QStringList{"地址", "1", "3", "1"}));
  EXPECT_EQ(lines[1].section(u',', 2), kFullRow.join(u',') + u',');

  // The silent meter's request, then the next one: twice the wait, then the delay.
  std::vector<instsim::Clock::time_point> asked;
  for (const auto& e : line.sim.Log())
    if (e.direction == instsim::Direction::In) asked.push_back(e.time);
  ASSERT_GE(asked.size(), 3u);
  EXPECT_GE(asked[2] - asked[1], std::chrono::milliseconds(2 * 3000 + kDelayMs - 100));
}

}  // namespace
