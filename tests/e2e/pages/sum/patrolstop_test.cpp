// Stop pressed while a silent meter is timing out: the page is live again
// for about one reply wait before that exchange ends. What the operator does
// in that moment must not put the pending time-out anywhere but the row of
// the stopped round, nor leave it out of what is saved.

#include "tests/e2e/pages/sum/patrolfixture.h"

#include "pages/sum/mxj.h"
#include "pages/sum/mxj1.h"
#include "pages/sum/xj.h"
#include "pages/sum/xj1.h"

#include <QDir>

#include <functional>
#include <ostream>

namespace {

using instsim::Fault;
using instsim::FaultKind;
using pagetest::WaitFor;

constexpr int kMulti = 212;
constexpr int kXj = 201;
constexpr int kXj1 = 205;

// Starts the patrol of the page's range and presses Stop once the request to
// the silent address is out and its reply wait is running.
template <class Page>
void StopWhileTimingOut(pagetest::PatrolKit<Page>& kit, int silent) {
  kit.Press();
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<int> asked = kit.PolledAddresses();
    return kit.page->IsRequestInFlight() && !asked.empty() && asked.back() == silent;
  }));
  kit.Press();
  ASSERT_FALSE(kit.page->IsPatrolling());
}

// Meters 1 and 3 answer, 2 is silent; the patrol runs over 1..3 in sheets
// generated for the range.
template <class Page>
void SilentSecondMeter(pagetest::PatrolKit<Page>& kit, bool single) {
  const instsim::Profile profile = single ? instsim::Profile::SinglePhase() : instsim::Profile::ThreePhase();
  kit.Open(kMulti, single ? 1 : 2);
  for (int a : {1, 3}) kit.Meter(a, profile);
  kit.line.sim.SetFault(2, single ? 0x10 : 0x34, Fault{FaultKind::Silence});
  pagetest::Type(*kit.page, CMultiPatrolPage::IDC_START, QStringLiteral("1"));
  pagetest::Type(*kit.page, CMeterPage::IDC_ADDR, QStringLiteral("3"));
  pagetest::Type(*kit.page, CPatrolPage::IDC_DELAY, QStringLiteral("100"));
  ASSERT_TRUE(pagetest::Click(*kit.page, CMultiPatrolPage::ID_GENERATE));
}

int SheetNamed(const CMultiPatrolPage& page, const QString& name) {
  for (int k = 1; k <= page.m_grid.SheetGetSheetCount(); ++k)
    if (page.m_grid.SheetGetSheetName(k) == name) return k;
  return 0;
}

// --- the grid made anew

struct RemakeCase {
  const char* name;
  bool single;        // mxj1
  const char* start;  // typed before the button, or null
  const char* max;
  int button;                       // 生成 or 清除
  std::vector<const char*> sheets;  // the names of the sheets made (null: the template's)
  friend void PrintTo(const RemakeCase& c, std::ostream* os) { *os << c.name; }
};

template <class Page>
void RemakeAfterStop(const RemakeCase& c) {
  pagetest::PatrolKit<Page> kit;
  kit.SetUpKit();
  SilentSecondMeter(kit, c.single);
  StopWhileTimingOut(kit, 2);
  if (c.start) {
    pagetest::Type(*kit.page, CMultiPatrolPage::IDC_START, QString::fromLatin1(c.start));
    pagetest::Type(*kit.page, CMeterPage::IDC_ADDR, QString::fromLatin1(c.max));
  }
  // The operator clicks as soon as the button takes a click; what the grid
  // held of the stopped round at that moment is kept for the check below.
  QString stoppedRound;
  ASSERT_TRUE(WaitFor([&] {
    if (!kit.page->GetDlgItem(c.button)->isEnabled()) return false;
    if (const int sheet = SheetNamed(*kit.page, QStringLiteral("2")))
      stoppedRound = kit.page->m_grid.Book().SheetAt(sheet).Text(c.single ? 6 : 10, 1);
    return pagetest::Click(*kit.page, c.button);
  }));
  ASSERT_TRUE(WaitFor([&] { return kit.Idle(); }));
  pagetest::Pump(300);

  EXPECT_EQ(stoppedRound, QStringLiteral("2通讯超时")) << "the time-out is written in its own round's row first";
  const int sheets = kit.page->m_grid.SheetGetSheetCount();
  ASSERT_EQ(sheets, static_cast<int>(c.sheets.size()));
  for (int k = 1; k <= sheets; ++k) {
    const char* name = c.sheets[static_cast<std::size_t>(k - 1)];
    if (name) {
      EXPECT_EQ(kit.page->m_grid.SheetGetSheetName(k), QString::fromUtf8(name)) << "sheet " << k;
    }
    for (int row = 1; row <= 4; ++row)
      EXPECT_EQ(kit.RowOf(k, row, c.single ? 6 : 10).join(QString()), QString())
          << "sheet " << k << " row " << row << " holds a reading from before";
  }
  EXPECT_EQ(kit.line.sim.RequestCount(), 2u) << "nothing is sent after Stop";
  kit.TearDownKit();
}

class PatrolRemake : public ::testing::TestWithParam<RemakeCase> {};

TEST_P(PatrolRemake, APendingTimeOutLandsInNoSheetMadeAfterStop) {
  const RemakeCase& c = GetParam();
  if (c.single)
    RemakeAfterStop<mxj1>(c);
  else
    RemakeAfterStop<mxj>(c);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PatrolRemake,
    ::testing::Values(
        RemakeCase{"GenerateTheSameRange", false, nullptr, nullptr, CMultiPatrolPage::ID_GENERATE, {"1", "2", "3"}},
        RemakeCase{"GenerateANewRange", false, "5", "7", CMultiPatrolPage::ID_GENERATE, {"5", "6", "7"}},
        RemakeCase{"Clear", false, nullptr, nullptr, CMultiPatrolPage::ID_CLEAR, {nullptr}},
        RemakeCase{"SinglePhaseGenerate", true, nullptr, nullptr, CMultiPatrolPage::ID_GENERATE, {"1", "2", "3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the grid saved

struct SaveCase {
  const char* name;
  int templ;
  bool single;
  int silent;  // the address that times out
  int lastColumn;
  const char* timeout;  // its text in the last column
  friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

// Saves as soon as 保存数据 takes a click after Stop; the cell texts of the
// last column in the saved file, every sheet, rows 1 to 4.
template <class Page>
QStringList SaveAfterStop(const SaveCase& c) {
  pagetest::PatrolKit<Page> kit;
  kit.SetUpKit();
  testsupport::BoxRecorder boxes;
  const instsim::Profile profile = c.single ? instsim::Profile::SinglePhase() : instsim::Profile::ThreePhase();
  kit.Open(c.templ, c.single ? 1 : 2);
  const bool multi = c.templ == kMulti;
  if (multi) {
    for (int a : {1, 3}) kit.Meter(a, profile);
    pagetest::Type(*kit.page, CMultiPatrolPage::IDC_START, QStringLiteral("1"));
    pagetest::Type(*kit.page, CMeterPage::IDC_ADDR, QStringLiteral("3"));
  } else {
    pagetest::Type(*kit.page, CMeterPage::IDC_ADDR, QString::number(c.silent));
  }
  kit.line.sim.SetFault(c.silent, c.single ? 0x10 : 0x34, Fault{FaultKind::Silence});
  pagetest::Type(*kit.page, CPatrolPage::IDC_DELAY, QStringLiteral("100"));
  StopWhileTimingOut(kit, c.silent);
  const QString path = QDir::current().filePath(QStringLiteral("stopped.ss7"));
  QFile::remove(path);
  kit.ChooseFiles(path);
  EXPECT_TRUE(WaitFor([&] { return pagetest::Click(*kit.page, CPatrolPage::ID_SAVE_DATA); }));
  EXPECT_TRUE(WaitFor([&] { return kit.Idle(); }));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存数据成功！"));
  EXPECT_EQ(g_appState.m_bUnsaved, 0) << "every row is in the file";
  QStringList cells;
  plat::sheet::Workbook saved;
  EXPECT_TRUE(saved.Load(path));
  for (int k = 1; k <= saved.SheetCount(); ++k)
    for (int row = 1; row <= 4; ++row) cells << saved.SheetAt(k).Text(c.lastColumn, row);
  kit.TearDownKit();
  return cells;
}

class PatrolSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(PatrolSave, StopThenSaveKeepsThePendingTimeOut) {
  const SaveCase& c = GetParam();
  QStringList cells;
  switch (c.templ) {
    case kXj:
      cells = SaveAfterStop<xj>(c);
      break;
    case kXj1:
      cells = SaveAfterStop<xj1>(c);
      break;
    default:
      cells = c.single ? SaveAfterStop<mxj1>(c) : SaveAfterStop<mxj>(c);
      break;
  }
  EXPECT_TRUE(cells.contains(QString::fromUtf8(c.timeout))) << cells.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, PatrolSave,
                         ::testing::Values(SaveCase{"Mxj", kMulti, false, 2, 10, "2通讯超时"},
                                           SaveCase{"Mxj1", kMulti, true, 2, 6, "2通讯超时"},
                                           SaveCase{"Xj", kXj, false, 1, 10, "1通讯超时"},
                                           SaveCase{"Xj1", kXj1, true, 1, 6, "1通讯超时"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
