// The multi-address patrol against simulated meters: the two grid forms,
// the order of the addresses and rows, Stop, failed replies, the columns of
// each family and model type, the row limit, and the grid's files.

#include "tests/e2e/pages/sum/patrolfixture.h"

#include "pages/sum/mxj.h"
#include "pages/sum/mxj1.h"
#include "print/previewdlg.h"
#include "print/printwaitdlg.h"
#include "tests/support/print/modal.h"
#include "tests/support/print/sheets.h"

#include <QFile>

#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::IsTimeText;
using pagetest::WaitFor;

constexpr int kTemplate = 212;
// A short delay between requests, so the patrols in these tests end quickly.
constexpr int kFastDelayMs = 100;

class MxjTest : public pagetest::PatrolFixture<mxj> {
 protected:
  // Types the first address, the last address and the delay between requests. The last address
  // shares the meter page's address box.
  void Range(int start, int max, int delayMs = kFastDelayMs) {
    pagetest::Type(*page, CMultiPatrolPage::IDC_START, QString::number(start));
    pagetest::Type(*page, CMeterPage::IDC_ADDR, QString::number(max));
    pagetest::Type(*page, CPatrolPage::IDC_DELAY, QString::number(delayMs));
  }
  // Runs a patrol until the meters have answered n requests, then stops it.
  void Patrol(std::size_t n) {
    // The log is cleared first, so PolledAddresses and the reply count cover this patrol only.
    line.sim.ClearLog();
    Press();
    ASSERT_TRUE(page->IsPatrolling());
    WaitForReplies(n);
    StopPatrol();
  }
  // The text the first column shows for address a: 220 + a with one decimal, so address 3 reads
  // "223.0".
  QString Voltage(int addr) const { return QString::number(220.0 + addr, 'f', 1); }
};

// --- the two grid forms

struct RangeCase {
  int start;
  int max;
  // Prints each case as its range, for example "1..3".
  friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.start << ".." << c.max; }
};

class MxjPerAddress : public MxjTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(MxjPerAddress, EachAddressHasItsSheetAndEachRoundARowInEvery) {
  const RangeCase c = GetParam();
  // Type code 2 gives the ten-column three-phase form, and every address of the range gets a
  // simulated meter.
  Open(kTemplate, 2);
  for (int a = c.start; a <= c.max; ++a) Meter(a);
  Range(c.start, c.max);
  // Generating makes one sheet per address, named by the address, so the range 5..7 gives the
  // sheets "5", "6" and "7".
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_GENERATE));
  ASSERT_EQ(page->m_grid.SheetGetSheetCount(), c.max - c.start + 1);
  for (int k = 1; k <= c.max - c.start + 1; ++k)
    EXPECT_EQ(page->m_grid.SheetGetSheetName(k), QString::number(c.start + k - 1));
  EXPECT_FALSE(page->GetDlgItem(CMultiPatrolPage::ID_GENERATE)->isEnabled()) << "the range stays locked";
  const int addresses = c.max - c.start + 1;
  // Two requests per address make two full rounds.
  Patrol(static_cast<std::size_t>(2 * addresses));

  for (int k = 1; k <= addresses; ++k) {
    const int addr = c.start + k - 1;
    for (int row = 1; row <= 2; ++row) {
      // RowOf(sheet, row, 10) returns the ten cells of that row: cell 0 holds the first voltage
      // and cell 9 the time of the reply.
      const QStringList cells = RowOf(k, row, 10);
      EXPECT_EQ(cells[0], Voltage(addr)) << "sheet " << k << " row " << row;
      EXPECT_TRUE(IsTimeText(cells[9], addr)) << cells[9].toStdString();
    }
    EXPECT_TRUE(RowOf(k, 3, 10).join(QString()).isEmpty()) << "two rounds fill two rows";
    // Every sheet keeps the captions in row 0 and a width of 9.0 for each of its ten columns.
    const plat::sheet::Sheet& sheet = page->m_grid.Book().SheetAt(k);
    EXPECT_EQ(sheet.Text(1, 0), QStringLiteral("Ua")) << "captions on every sheet";
    for (int col = 1; col <= 10; ++col) EXPECT_EQ(sheet.ColumnWidth(col), 9.0) << "sheet " << k << " column " << col;
    // The sheets put before the template's are new: its caption cells stay in its own sheet.
    EXPECT_EQ(sheet.Text(CMultiPatrolPage::kCaptionColumn, 8).isEmpty(), k < addresses) << "sheet " << k;
  }
  // The first address asked is the start of the range, whichever range the case uses.
  EXPECT_EQ(PolledAddresses().front(), c.start);
  EXPECT_TRUE(page->GetDlgItem(CMultiPatrolPage::ID_GENERATE)->isEnabled()) << "the end of a patrol frees the range";
}

INSTANTIATE_TEST_SUITE_P(Ranges, MxjPerAddress, ::testing::Values(RangeCase{1, 3}, RangeCase{5, 7}));

TEST_F(MxjTest, OneSheetFormPartsTheRoundsWithAnEmptyRow) {
  Open(kTemplate, 2);
  for (int a = 1; a <= 3; ++a) Meter(a);
  Range(1, 3);
  // Without generating, the template's single sheet takes every round.
  Patrol(6);
  ASSERT_EQ(page->m_grid.SheetGetSheetCount(), 1);
  for (int row : {1, 2, 3, 5, 6, 7}) {
    // Rows 1 to 3 hold round one, row 4 stays empty and rows 5 to 7 hold round two, so row 5 maps
    // to address 1.
    const int addr = row < 4 ? row : row - 4;
    const QStringList cells = RowOf(1, row, 10);
    EXPECT_EQ(cells[0], Voltage(addr)) << "row " << row;
    EXPECT_TRUE(IsTimeText(cells[9], addr)) << "row " << row << ": " << cells[9].toStdString();
  }
  EXPECT_TRUE(RowOf(1, 4, 10).join(QString()).isEmpty());
  EXPECT_EQ(PolledAddresses(), (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

// A range of one address, or a start above the maximum: only the start
// address is asked, one row each round, and generating keeps the template's sheet.
TEST_F(MxjTest, ARangeOfOneAddressGivesOneRowPerRound) {
  for (const RangeCase c : {RangeCase{2, 2}, RangeCase{4, 2}}) {
    // Each case opens a fresh page, so the second case starts from a new grid.
    Open(kTemplate, 2);
    Meter(c.start);
    Range(c.start, c.max);
    ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_GENERATE));
    EXPECT_EQ(page->m_grid.SheetGetSheetCount(), 1);
    // A single address gets no sheet of its own, so the template's sheet "巡检" stays.
    EXPECT_EQ(page->m_grid.SheetGetSheetName(1), QStringLiteral("巡检")) << "the template's sheet";
    Patrol(3);
    EXPECT_EQ(PolledAddresses(), (std::vector<int>{c.start, c.start, c.start}));
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(RowOf(1, row, 10)[0], Voltage(c.start)) << "row " << row;
    EXPECT_TRUE(RowOf(1, 4, 10).join(QString()).isEmpty());
  }
}

TEST_F(MxjTest, WithoutContinueEachStartGeneratesAFreshGrid) {
  Open(kTemplate, 2);
  for (int a = 1; a <= 2; ++a) Meter(a);
  Range(1, 2);
  // The continuation box starts ticked, and this click unticks it.
  ASSERT_TRUE(pagetest::Click(*page, CPatrolPage::IDC_CONTINUE));
  Patrol(2);
  // Without generating, the start made the per-address sheets itself, here two.
  ASSERT_EQ(page->m_grid.SheetGetSheetCount(), 2);
  Patrol(2);
  EXPECT_TRUE(RowOf(1, 2, 10).join(QString()).isEmpty()) << "the second patrol starts again at row 1";
  EXPECT_EQ(RowOf(2, 1, 10)[0], Voltage(2));
}

TEST_F(MxjTest, ClearBringsBackTheOneSheetFormWithItsCaptions) {
  Open(kTemplate, 2);
  Range(1, 3);
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_GENERATE));
  ASSERT_EQ(page->m_grid.SheetGetSheetCount(), 3);
  // "old" marks a cell that Clear must empty.
  ASSERT_TRUE(page->m_grid.SheetSetData(1, 1, QStringLiteral("old")));
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_CLEAR));
  EXPECT_EQ(page->m_grid.SheetGetSheetCount(), 1);
  EXPECT_TRUE(page->m_grid.SheetGetData(1, 1).isEmpty());
  QStringList captions;
  for (int c = 1; c <= 10; ++c) captions << page->m_grid.SheetGetData(c, 0);
  EXPECT_EQ(captions.join(u' '), QStringLiteral("Ua Ub Uc Ia Ib Ic P Pf F Time"));
  EXPECT_EQ(page->m_grid.SheetGetMaxCols(), 10);
  // Clear restores the template's size: ten columns and kMaxRows rows.
  EXPECT_EQ(page->m_grid.SheetGetMaxRows(), CPatrolPage::kMaxRows);
  for (int col = 1; col <= 10; ++col) EXPECT_EQ(page->m_grid.SheetGetColWidth(col), 9.0) << col;
  // Clear also frees the range controls that generating locks.
  for (int id : {CMeterPage::IDC_ADDR, CMultiPatrolPage::IDC_START, CMultiPatrolPage::ID_GENERATE})
    EXPECT_TRUE(page->GetDlgItem(id)->isEnabled()) << id;
}

// A grid template that cannot be read still leaves an empty one-sheet grid,
// never the old rows among new ones.
TEST_F(MxjTest, ClearWithoutTheTemplateStillEmptiesTheGrid) {
  Open(kTemplate, 2);
  ASSERT_TRUE(page->m_grid.SheetSetData(1, 1, QStringLiteral("old")));
  // mxj.mod is the grid template read from the working directory.
  ASSERT_TRUE(QFile::remove(QStringLiteral("mxj.mod")));
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_CLEAR));
  EXPECT_TRUE(page->m_grid.SheetGetData(1, 1).isEmpty());
  EXPECT_EQ(page->m_grid.SheetGetData(10, 0), QStringLiteral("Time"));
}

// --- Stop, then start again

// Which reply a row holds: "1a" address 1 before the Stop, "1b" after the
// start again, "." an empty row.
struct RestartCase {
  const char* name;
  bool single;  // mxj1
  // Whether the sheets are generated before the first start.
  bool generate;
  bool keepOn;  // "连续衔接"
  // The number of replies awaited before the Stop.
  std::size_t before;
  std::vector<std::vector<const char*>> sheets;  // column 1 of rows 1, 2, ... of each sheet
  friend void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }
};

// Column 1 of a reply: the first voltage, which the second run raises by 500.
QString FirstColumn(bool single, int addr, bool second) {
  // Worked example: "2b" on the three-phase form is 220 + 2 + 500, shown as "722.0", and "2a" on
  // the single-phase form is "202.00".
  const double rise = second ? 500.0 : 0.0;
  return single ? QString::number(200.0 + addr + rise, 'f', 2) : QString::number(220.0 + addr + rise, 'f', 1);
}

// Patrols 1..3 until `before` replies came, stops, raises every meter's
// voltage, starts again and stops after one round. Column 1 of each sheet.
template <class Page>
std::vector<QStringList> RunStopRun(const RestartCase& c) {
  // The kit is set up and torn down by hand, so the same helper serves both mxj and mxj1 pages.
  pagetest::PatrolKit<Page> kit;
  kit.SetUpKit();
  kit.Open(kTemplate, c.single ? 1 : 2);
  // Single-phase pages get single-phase meters and type code 1; three-phase pages get type code 2.
  for (int a = 1; a <= 3; ++a)
    kit.Meter(a, c.single ? instsim::Profile::SinglePhase() : instsim::Profile::ThreePhase());
  pagetest::Type(*kit.page, CMultiPatrolPage::IDC_START, QStringLiteral("1"));
  pagetest::Type(*kit.page, CMeterPage::IDC_ADDR, QStringLiteral("3"));
  // Long enough that Stop comes before the next request.
  pagetest::Type(*kit.page, CPatrolPage::IDC_DELAY, QStringLiteral("250"));
  if (c.generate) {
    EXPECT_TRUE(pagetest::Click(*kit.page, CMultiPatrolPage::ID_GENERATE));
  }
  if (!c.keepOn) {
    EXPECT_TRUE(pagetest::Click(*kit.page, CPatrolPage::IDC_CONTINUE));
  }
  kit.Press();
  kit.WaitForReplies(c.before);
  kit.StopPatrol();
  // Both the three-phase first voltage and the single-phase voltage are raised, so either form
  // shows which run a row came from.
  for (int a = 1; a <= 3; ++a) {
    instsim::Readings r = pagetest::ReadingsOf(a);
    r.threePhase[0] += 500.0f;
    r.u += 500.0f;
    kit.line.proto.SetReadings(a, r);
  }
  // Only the second run's requests count towards the three replies awaited next.
  kit.line.sim.ClearLog();
  kit.Press();
  kit.WaitForReplies(3);
  kit.StopPatrol();
  std::vector<QStringList> out;
  for (int k = 1; k <= kit.page->m_grid.SheetGetSheetCount(); ++k) {
    QStringList column;
    for (int row = 1; row <= 10; ++row) column << kit.page->m_grid.Book().SheetAt(k).Text(1, row);
    out.push_back(column);
  }
  kit.TearDownKit();
  return out;
}

class PatrolRestart : public ::testing::TestWithParam<RestartCase> {};

// The operator's most common action: Stop, then start again with
// "连续衔接" ticked. No row of the run before is written over.
TEST_P(PatrolRestart, StartingAgainKeepsTheRowsOfTheRunBefore) {
  const RestartCase& c = GetParam();
  const std::vector<QStringList> sheets = c.single ? RunStopRun<mxj1>(c) : RunStopRun<mxj>(c);
  ASSERT_EQ(sheets.size(), c.sheets.size());
  for (std::size_t k = 0; k < sheets.size(); ++k) {
    const std::vector<const char*>& rows = c.sheets[k];
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::string token = rows[r];
      // The first character is the address and the second tells the run, so "3b" is address 3
      // after the restart.
      const QString expected = token == "." ? QString() : FirstColumn(c.single, token[0] - '0', token[1] == 'b');
      EXPECT_EQ(sheets[k][static_cast<qsizetype>(r)], expected) << "sheet " << k + 1 << " row " << r + 1;
    }
  }
}

// With 4 replies before Stop, sheet 1 already has two rows. The restart writes row 3 on every
// sheet, leaving row 2 of sheets 2 and 3 empty. In one sheet, the empty row parts rounds of one
// run only, and a restart goes on at the next row.
INSTANTIATE_TEST_SUITE_P(
    Runs, PatrolRestart,
    ::testing::Values(
        RestartCase{
            "PerAddressAfterARound", false, true, true, 3, {{"1a", "1b", "."}, {"2a", "2b", "."}, {"3a", "3b", "."}}},
        RestartCase{"PerAddressWithinARound",
                    false,
                    true,
                    true,
                    4,
                    {{"1a", "1a", "1b", "."}, {"2a", ".", "2b", "."}, {"3a", ".", "3b", "."}}},
        RestartCase{"OneSheetAfterARound", false, false, true, 3, {{"1a", "2a", "3a", "1b", "2b", "3b", "."}}},
        RestartCase{
            "OneSheetWithinARound", false, false, true, 4, {{"1a", "2a", "3a", ".", "1a", "1b", "2b", "3b", "."}}},
        // Without "连续衔接" every start generates the sheets afresh.
        RestartCase{"PerAddressAfresh", false, true, false, 4, {{"1b", "."}, {"2b", "."}, {"3b", "."}}},
        RestartCase{"SinglePhasePerAddress",
                    true,
                    true,
                    true,
                    4,
                    {{"1a", "1a", "1b", "."}, {"2a", ".", "2b", "."}, {"3a", ".", "3b", "."}}},
        RestartCase{"SinglePhaseOneSheet", true, false, true, 3, {{"1a", "2a", "3a", "1b", "2b", "3b", "."}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a range changed after "生成"

struct RangeChangeCase {
  const char* name;
  int start, max;
  int missing;  // the address the start is refused for; -1: not refused
  friend void PrintTo(const RangeChangeCase& c, std::ostream* os) { *os << c.name; }
};

class MxjRangeChange : public MxjTest, public ::testing::WithParamInterface<RangeChangeCase> {};

// Sheets made for 1..3; the range is changed after a patrol. A reply goes to
// the sheet named by its address, never to another meter's; an address
// without a sheet refuses the start before anything is sent.
TEST_P(MxjRangeChange, RepliesGoToTheSheetNamedByTheirAddress) {
  const RangeChangeCase& c = GetParam();
  testsupport::BoxRecorder boxes;
  Open(kTemplate, 2);
  // Meters at addresses 0 to 5 answer any changed range, so only a missing sheet can keep the
  // patrol from starting.
  for (int a = 0; a <= 5; ++a) Meter(a);
  Range(1, 3);
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_GENERATE));
  // One round fills row 1 of each of the three sheets.
  Patrol(3);
  Range(c.start, c.max);
  line.sim.ClearLog();
  if (c.missing >= 0) {
    Press();
    // The box names the address that has no sheet: 0 for the range 0..3 and 4 for 1..4.
    EXPECT_EQ(boxes.LastText(), QString::number(c.missing) + QStringLiteral("号表没有表格，请重新生成表格！"));
    EXPECT_FALSE(page->IsPatrolling());
    EXPECT_FALSE(g_appState.m_bCommunicating);
    // 300 ms of events give a stray request time to appear before the count.
    pagetest::Pump(300);
    EXPECT_EQ(line.sim.RequestCount(), 0u) << "nothing is sent";
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(RowOf(k, 1, 10)[0], Voltage(k)) << "sheet " << k;
      EXPECT_TRUE(RowOf(k, 2, 10).join(QString()).isEmpty()) << "sheet " << k;
    }
    return;
  }
  const int addresses = c.max - c.start + 1;
  Patrol(static_cast<std::size_t>(addresses));
  EXPECT_TRUE(boxes.calls.empty());
  for (int k = 1; k <= 3; ++k) {
    // Only the sheets of addresses inside the new range get a second row.
    const bool asked = k >= c.start && k <= c.max;
    EXPECT_EQ(RowOf(k, 1, 10)[0], Voltage(k)) << "sheet " << k << " keeps its first round";
    EXPECT_EQ(RowOf(k, 2, 10)[0], asked ? Voltage(k) : QString()) << "sheet " << k;
    if (asked) {
      EXPECT_TRUE(IsTimeText(RowOf(k, 2, 10)[9], k)) << RowOf(k, 2, 10)[9].toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, MxjRangeChange,
                         ::testing::Values(RangeChangeCase{"NarrowedFromTheStart", 2, 3, -1},
                                           RangeChangeCase{"NarrowedToOne", 3, 3, -1},
                                           RangeChangeCase{"WidenedBelow", 0, 3, 0},
                                           RangeChangeCase{"WidenedAbove", 1, 4, 4},
                                           RangeChangeCase{"Elsewhere", 5, 5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MxjTest, GeneratingAgainForTheNewRangeLetsThePatrolStart) {
  testsupport::BoxRecorder boxes;
  // The page is opened in English, so the refusal below is the English message.
  Open(kTemplate, 2, true);
  for (int a = 1; a <= 4; ++a) Meter(a);
  Range(1, 3);
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_GENERATE));
  Patrol(3);
  Range(2, 4);
  Press();
  EXPECT_EQ(boxes.LastText(), QStringLiteral("Address 4 has no sheet: press Build to make the sheets again!"));
  ASSERT_FALSE(page->IsPatrolling());
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_GENERATE));
  // Generating again for 2..4 replaces the old sheets with three new ones named "2" to "4".
  ASSERT_EQ(page->m_grid.SheetGetSheetCount(), 3);
  Patrol(3);
  EXPECT_EQ(PolledAddresses(), (std::vector<int>{2, 3, 4}));
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(page->m_grid.SheetGetSheetName(k), QString::number(k + 1));
    EXPECT_EQ(RowOf(k, 1, 10)[0], Voltage(k + 1)) << "sheet " << k;
  }
}

// --- Stop and failed replies

TEST_F(MxjTest, StopWhileAReplyIsAwaitedWritesItThenSendsNothing) {
  Open(kTemplate, 2);
  Meter(1);
  Range(1, 1);
  // The Late fault holds back address 1's reply to function 0x34, so the second Press comes while
  // that reply is still awaited.
  line.sim.SetFault(1, 0x34, Fault{FaultKind::Late, 0, 400, false});
  Press();
  ASSERT_TRUE(WaitFor([this] { return page->IsRequestInFlight(); }));
  Press();
  // Stop changes the button at once, but communication only ends after the reply already on its
  // way has been written.
  EXPECT_FALSE(page->IsPatrolling());
  EXPECT_EQ(page->GetDlgItemText(plat::dlg::kIdOk), QStringLiteral("巡  检"));
  EXPECT_TRUE(g_appState.m_bCommunicating) << "until the reply on its way is written";
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  EXPECT_FALSE(g_appState.m_bCommunicating);
  EXPECT_EQ(RowOf(1, 1, 10)[0], Voltage(1)) << "the reply on its way is written";
  pagetest::Pump(300);
  EXPECT_EQ(line.sim.RequestCount(), 1u) << "nothing is sent after Stop";
  EXPECT_FALSE(g_commPort.m_bOpened) << "the port is closed";
  // -1 is the unsaved mark; in the save test only a save that succeeds sets it to 0.
  EXPECT_EQ(g_appState.m_bUnsaved, -1);
}

struct FailureCase {
  const char* name;
  bool english;
  Fault fault;
  const char* cell;
  const char* pane;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class MxjFailures : public MxjTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MxjFailures, AFailedReplyIsWrittenAndThePatrolGoesOn) {
  const FailureCase& c = GetParam();
  Open(kTemplate, 2, c.english);
  for (int a = 1; a <= 3; ++a) Meter(a);
  Range(1, 3);
  // Only address 2 fails, while addresses 1 and 3 answer.
  line.sim.SetFault(2, 0x34, c.fault);
  Patrol(3);
  // In one sheet row 2 belongs to address 2: its value cells stay empty and the time column
  // carries the error text.
  const QStringList failed = RowOf(1, 2, 10);
  EXPECT_EQ(failed[9], QString::fromUtf8(c.cell));
  EXPECT_TRUE(failed.mid(0, 9).join(QString()).isEmpty()) << "no value of a failed reply";
  EXPECT_EQ(RowOf(1, 3, 10)[0], Voltage(3)) << "the next address is asked all the same";
  EXPECT_TRUE(PaneEverSaid(QString::fromUtf8(c.pane))) << host->panes.join(u'|').toStdString();
  // The LED history must have turned red at some point, even though later replies may have turned
  // it green again.
  EXPECT_NE(std::find(host->leds.begin(), host->leds.end(), LED_ERROR), host->leds.end());
}

// The cell text starts with the address, as in "2:校验错！", and the pane text names the address as
// well.
INSTANTIATE_TEST_SUITE_P(
    Replies, MxjFailures,
    ::testing::Values(
        FailureCase{"BadSum", false, Fault{FaultKind::BadCheck}, "2:校验错！", "信息: 召测2号表：:CRC校验错!"},
        FailureCase{"BadSumEnglish", true, Fault{FaultKind::BadCheck}, "2:CRC error!", "Info:call 2:CRC error!"},
        FailureCase{"Short", false, Fault{FaultKind::Short, 10}, "2响应错误", "信息: 召测2号表：--响应错误！"},
        FailureCase{"ShortEnglish", true, Fault{FaultKind::Short, 10}, "2:response error!",
                    "Info:call 2:response error!"},
        FailureCase{"Silent", false, Fault{FaultKind::Silence}, "2通讯超时", "信息: 召测2号表：--通讯超时！"},
        FailureCase{"SilentEnglish", true, Fault{FaultKind::Silence}, "2:Timeout!", "Info:call 2:Timeout!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MxjTest, AGoodReplyIsReportedAndTheLedTurnsGreen) {
  Open(kTemplate, 2, true);
  Meter(4);
  Range(4, 4);
  Patrol(1);
  EXPECT_TRUE(PaneEverSaid(QStringLiteral("Info:call 4:success!")));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  // After the Stop the button shows the English start text "Cycle call" again.
  EXPECT_EQ(page->GetDlgItemText(plat::dlg::kIdOk), QStringLiteral("Cycle call"));
}

TEST_F(MxjTest, APortThatWillNotOpenLeavesThePageIdle) {
  testsupport::BoxRecorder boxes;
  Open(kTemplate, 2);
  // COM3 is pointed at a path that does not exist, so opening the port fails.
  setenv("COM3", "/nonexistent/tty", 1);
  Press();
  EXPECT_EQ(boxes.LastText(), QStringLiteral("打开端口错误！"));
  EXPECT_FALSE(page->IsPatrolling());
  EXPECT_FALSE(g_appState.m_bCommunicating);
  EXPECT_TRUE(page->GetDlgItem(plat::dlg::kIdOk)->isEnabled());
  // The simulator's device path is put back so that the port opens on the simulated line again.
  setenv("COM3", line.sim.DevicePath().c_str(), 1);
}

// The port is opened afresh before every request. When it will not open the
// status pane says so, no box holds the patrol up, no row is taken, and the
// patrol goes on with the next address once the line is back.
TEST_F(MxjTest, APortLostBetweenRequestsIsReportedAndThePatrolGoesOnWhenItReturns) {
  testsupport::BoxRecorder boxes;
  Open(kTemplate, 2);
  Meter(1);
  Meter(2);
  Range(1, 2);
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_GENERATE));
  line.sim.ClearLog();
  Press();
  // Address 1 answers once, and then the port is lost before the next request.
  WaitForReplies(1);
  setenv("COM3", "/nonexistent/tty", 1);
  // The failure appears in the status pane rather than in a message box, so the patrol is not held
  // up.
  ASSERT_TRUE(WaitFor([this] { return PaneEverSaid(QStringLiteral("打开端口错误！")); }));
  EXPECT_EQ(g_commPort.m_nLinkState, LED_ERROR);
  pagetest::Pump(300);
  EXPECT_TRUE(page->IsPatrolling());
  // Still only one request, since the failed openings sent nothing.
  EXPECT_EQ(line.sim.RequestCount(), 1u);
  setenv("COM3", line.sim.DevicePath().c_str(), 1);
  WaitForReplies(3);
  StopPatrol();
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(PolledAddresses(), (std::vector<int>{1, 2, 1}));
  // Sheet 1 holds address 1's two replies in rows 1 and 2. Sheet 2 has a single row, so the failed
  // attempts took no row.
  EXPECT_EQ(RowOf(1, 1, 10)[0], Voltage(1));
  EXPECT_EQ(RowOf(1, 2, 10)[0], Voltage(1));
  EXPECT_EQ(RowOf(2, 1, 10)[0], Voltage(2));
  EXPECT_TRUE(RowOf(2, 2, 10).join(QString()).isEmpty()) << "the lost port took no row";
}

// The grid ends where its rows end: the patrol stops instead of writing past them.
TEST_F(MxjTest, ThePatrolStopsWhenTheGridsRowsAreFull) {
  testsupport::BoxRecorder boxes;
  Open(kTemplate, 2);
  Meter(1);
  Range(1, 1);
  // Only two rows are allowed, so a third reply would have nowhere to go.
  ASSERT_TRUE(page->m_grid.SheetSetMaxRows(2));
  line.sim.ClearLog();
  Press();
  ASSERT_TRUE(WaitFor([this] { return !page->IsPatrolling(); }));
  ASSERT_TRUE(WaitFor([this] { return Idle(); }));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("记录行数已满！"));
  // Two requests fill the two rows, and no third request is sent.
  EXPECT_EQ(line.sim.RequestCount(), 2u);
  EXPECT_EQ(RowOf(1, 2, 10)[0], Voltage(1));
  EXPECT_TRUE(page->m_grid.Book().SheetAt(1).Text(1, 3).isEmpty());
  EXPECT_EQ(g_appState.m_bUnsaved, -1);
  EXPECT_FALSE(g_appState.m_bCommunicating);

  Press();
  // A second Press on the full grid shows the same box and does not start a patrol.
  EXPECT_EQ(boxes.LastText(), QStringLiteral("记录行数已满！")) << "a full grid does not start again";
  EXPECT_FALSE(page->IsPatrolling());
}

// --- the columns of each family and model type

struct ColumnsCase {
  const char* name;
  bool single;  // mxj1
  // The model type code passed when the page is opened.
  int type;
  // Builds the simulated meter's profile for address 1.
  instsim::Profile (*profile)();
  const char* row;         // columns 1 .. last-1, '|' between
  instsim::Bytes request;  // to address 1
  friend void PrintTo(const ColumnsCase& c, std::ostream* os) { *os << c.name; }
};

class PatrolColumns : public ::testing::TestWithParam<ColumnsCase> {};

// One reply of address 1 through a page of the class; the texts of its row
// and the request that went out.
template <class Page>
QStringList OneRow(const ColumnsCase& c, int cols, instsim::Bytes& request) {
  pagetest::PatrolKit<Page> kit;
  kit.SetUpKit();
  kit.Open(kTemplate, c.type);
  kit.Meter(1, c.profile());
  pagetest::Type(*kit.page, CMultiPatrolPage::IDC_START, QStringLiteral("1"));
  pagetest::Type(*kit.page, CMeterPage::IDC_ADDR, QStringLiteral("1"));
  kit.Press();
  kit.WaitForReplies(1);
  kit.StopPatrol();
  // The first incoming frame in the log is the request sent to address 1.
  for (const auto& e : kit.line.sim.Log())
    if (e.direction == instsim::Direction::In) {
      request = e.bytes;
      break;
    }
  const QStringList row = kit.RowOf(1, 1, cols);
  kit.TearDownKit();
  return row;
}

TEST_P(PatrolColumns, RepliesFillTheColumnsOfTheirForm) {
  const ColumnsCase& c = GetParam();
  // The single-phase form has six columns and the three-phase form ten, and the time is always the
  // last.
  const int cols = c.single ? 6 : 10;
  instsim::Bytes request;
  const QStringList row = c.single ? OneRow<mxj1>(c, cols, request) : OneRow<mxj>(c, cols, request);
  EXPECT_EQ(request, c.request) << "0x55, address, command, sum";
  ASSERT_EQ(row.size(), cols);
  EXPECT_EQ(row.mid(0, cols - 1).join(u'|'), QString::fromUtf8(c.row));
  EXPECT_TRUE(IsTimeText(row.back(), 1)) << row.back().toStdString();
}

// The last request byte is the sum of the others modulo 256: 0x55 + 0x01 + 0x34 = 0x8A and 0x55 +
// 0x01 + 0x10 = 0x66. Short profiles leave the columns they lack empty, and the short three-phase
// form shows its voltages with two decimals.
INSTANTIATE_TEST_SUITE_P(Forms, PatrolColumns,
                         ::testing::Values(ColumnsCase{"ThreePhaseFull",
                                                       false,
                                                       2,
                                                       &instsim::Profile::ThreePhase,
                                                       "221.0|222.0|220.0|6.000|5.900|6.100|3136.00|1.95|51.00",
                                                       {0x55, 0x01, 0x34, 0x8A}},
                                           ColumnsCase{"ThreePhaseShort",
                                                       false,
                                                       1,
                                                       &instsim::Profile::ThreePhaseShort,
                                                       "221.00|222.00|220.00|6.000|5.900|6.100|3136.00||",
                                                       {0x55, 0x01, 0x34, 0x8A}},
                                           ColumnsCase{"SinglePhaseFull",
                                                       true,
                                                       1,
                                                       &instsim::Profile::SinglePhase,
                                                       "201.00|2.500|1045.00|0.95|50.00",
                                                       {0x55, 0x01, 0x10, 0x66}},
                                           ColumnsCase{"SinglePhaseShort",
                                                       true,
                                                       2,
                                                       &instsim::Profile::SinglePhaseShort,
                                                       "201.00|2.500|1045.00||50.00",
                                                       {0x55, 0x01, 0x10, 0x66}}),
                         [](const auto& info) { return std::string(info.param.name); });

using Mxj1Test = pagetest::PatrolFixture<mxj1>;

TEST_F(Mxj1Test, TheSinglePhasePageTakesItsCaptionsFromTheTemplate) {
  // The single-phase page opens with type code 1 and model key KMD714.
  mxj1& p = Open(kTemplate, 1, false, QStringLiteral("KMD714"));
  QStringList captions;
  for (int c = 1; c <= 6; ++c) captions << p.m_grid.SheetGetData(c, 0);
  EXPECT_EQ(captions.join(u' '), QStringLiteral("U I P Pf F Time"));
  EXPECT_EQ(p.m_grid.SheetGetMaxCols(), 6);
  // Columns here are 13.5 wide, against 9.0 on the three-phase form.
  for (int col = 1; col <= 6; ++col) EXPECT_EQ(p.m_grid.SheetGetColWidth(col), 13.5) << col;
  EXPECT_EQ(p.GetDlgItemText(CMeterPage::IDC_TITLE), QStringLiteral("KMD714数据召测"));
  EXPECT_EQ(p.GetDlgItemText(CMeterPage::IDC_ADDR_CAPTION), QStringLiteral("最大地址:"));
}

// --- the grid's files

TEST_F(MxjTest, OnlyASaveThatSucceededClearsTheUnsavedMark) {
  testsupport::BoxRecorder boxes;
  Open(kTemplate, 2);
  Meter(1);
  Meter(2);
  Range(1, 2);
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_GENERATE));
  Patrol(2);
  ASSERT_EQ(g_appState.m_bUnsaved, -1);

  // nullopt answers the file dialog with Cancel.
  ChooseFiles(std::nullopt);
  ASSERT_TRUE(pagetest::Click(*page, CPatrolPage::ID_SAVE_DATA));
  EXPECT_TRUE(boxes.calls.empty()) << "a cancelled save says nothing";
  EXPECT_EQ(g_appState.m_bUnsaved, -1) << "and the data stay marked unsaved";
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].defaultExt, QStringLiteral("ss7"));
  // The filter uses the "|"-separated form that ends in a double bar.
  EXPECT_EQ(asked[0].filter, QStringLiteral("SS7(*.ss7)|*.ss7||"));
  EXPECT_TRUE(asked[0].overwritePrompt);

  // A path inside folders that do not exist makes the save fail, and the unsaved mark stays.
  ChooseFiles(QDir::current().filePath(QStringLiteral("no/such/folder/patrol.ss7")));
  ASSERT_TRUE(pagetest::Click(*page, CPatrolPage::ID_SAVE_DATA));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存数据失败！"));
  EXPECT_EQ(g_appState.m_bUnsaved, -1);

  const QString path = QDir::current().filePath(QStringLiteral("patrol.ss7"));
  ChooseFiles(path);
  ASSERT_TRUE(pagetest::Click(*page, CPatrolPage::ID_SAVE_DATA));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存数据成功！"));
  EXPECT_EQ(g_appState.m_bUnsaved, 0);
  plat::sheet::Workbook saved;
  ASSERT_TRUE(saved.Load(path));
  // The save writes every sheet, here the two per-address ones, with sheet 2 named by its address.
  ASSERT_EQ(saved.SheetCount(), 2);
  EXPECT_EQ(saved.SheetName(2), QStringLiteral("2"));
  EXPECT_EQ(saved.SheetAt(2).Text(1, 1), Voltage(2));
}

TEST_F(MxjTest, ExportWritesAnExcelWorkbookAndSaysHowItWent) {
  testsupport::BoxRecorder boxes;
  Open(kTemplate, 2, true);
  Meter(1);
  Range(1, 1);
  Patrol(1);
  const QString path = QDir::current().filePath(QStringLiteral("patrol.xlsx"));
  // Any earlier file is removed first, so it cannot pass for this export.
  QFile::remove(path);
  ChooseFiles(path);
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_EXPORT_EXCEL));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("导出数据完成！"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].defaultExt, QStringLiteral("xlsx"));
  EXPECT_EQ(asked[0].filter, QStringLiteral("Excel文挡(*.xlsx)|*.xlsx||"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.read(2), QByteArray("PK")) << "an .xlsx workbook is a zip archive";

  // A path inside missing folders makes the export fail and report that in a box.
  ChooseFiles(QDir::current().filePath(QStringLiteral("no/such/folder/patrol.xlsx")));
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_EXPORT_EXCEL));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("Export failed!"));
}

TEST_F(MxjTest, PrintShowsTheSheetOnTheScreen) {
  testsupport::BoxRecorder boxes;
  Open(kTemplate, 2);
  for (int a = 1; a <= 3; ++a) Meter(a);
  Range(1, 3);
  ASSERT_TRUE(pagetest::Click(*page, CMultiPatrolPage::ID_GENERATE));
  Patrol(3);
  // Sheet 2 is made active so that the print sheet index and the previewed cell show which sheet
  // is printed.
  ASSERT_TRUE(page->m_grid.SheetSetActiveSheet(2));
  QString previewed;
  int printSheet = 0;
  // The handler runs when the preview dialog is shown. It records the print sheet and the shown
  // sheet's first cell, then closes the dialog with OK.
  printtest::WhenShown<CPreviewDlg>([&](CPreviewDlg& d) {
    printSheet = g_appState.m_nPrintSheet;
    previewed = d.Grid()->Book().Shown().Text(1, 1);
    d.EndDialog(plat::dlg::kIdOk);
  });
  ASSERT_TRUE(pagetest::Click(*page, CPatrolPage::ID_PRINT));
  EXPECT_EQ(printSheet, 2);
  // Only when MH_SNAPSHOT_DIR is set is the print file rendered to a PDF in that folder.
  if (const char* keep = std::getenv("MH_SNAPSHOT_DIR")) {
    // What reaches the paper, for a look at it as a picture.
    TSpread printed;
    ASSERT_TRUE(printed.SheetLoadFile(QString::fromLatin1(CPrintWaitDlg::kPrintFile)));
    ASSERT_TRUE(printed.SheetSetActiveSheet(2));
    const QString pdf = QString::fromLocal8Bit(keep) + "/mxj-print.pdf";
    printtest::PrintToPdf(printed, pdf);
    EXPECT_TRUE(printed.SheetPrint(QStringLiteral("tk")));
  }
  EXPECT_EQ(previewed, Voltage(2));
  EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(MxjTest, SaveTemplateAsksFirstAndWritesTheSharedTemplate) {
  testsupport::BoxRecorder boxes;
  Open(kTemplate, 2);
  ASSERT_TRUE(page->m_grid.SheetSetData(1, 1, QStringLiteral("kept")));
  const QString path = QDir::current().filePath(QStringLiteral("mxj.mod"));
  // The first box is answered with Cancel.
  boxes.Answer(plat::win::kIdCancel);
  plat::win::SendCommand(page->GetSafeHwnd(), CPatrolPage::ID_SAVE_TEMPLATE);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("确定保存模板吗，注意修改后不可恢复！"));
  // The low four bits of the box type hold the set of buttons.
  EXPECT_EQ(boxes.calls[0].type & 0x0F, plat::win::kBoxOkCancel);
  plat::sheet::Workbook before;
  ASSERT_TRUE(before.Load(path));
  EXPECT_TRUE(before.SheetAt(1).Text(1, 1).isEmpty()) << "Cancel writes nothing";

  // This time the box is not answered with Cancel, so the template is written with the "kept"
  // cell.
  plat::win::SendCommand(page->GetSafeHwnd(), CPatrolPage::ID_SAVE_TEMPLATE);
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存模板成功！"));
  plat::sheet::Workbook after;
  ASSERT_TRUE(after.Load(path));
  EXPECT_EQ(after.SheetAt(1).Text(1, 1), QStringLiteral("kept"));
}

}  // namespace
