// What a poll of the 63xx page shows for what the meter answers: the display
// formats, the type codes' ways of reading the basic reply, the energy time.

#include "tests/e2e/pages/sum/pollfixture.h"

#include "pages/sum/sumids.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <ostream>
#include <utility>

namespace {

using pagetest::Basic;
using pagetest::PollFixture;

// One poll case: the page template and model type to open, the five readings the simulated meter
// sends, the expected label texts by dialog item ID, and the expected record row.
struct ValuesCase {
  const char* name;
  int templ;
  int type;
  std::array<float, 5> basic;  // U, I, P, F, PF as the meter sends them
  // Pairs of dialog item ID and expected label text; labels not listed are not checked.
  std::vector<std::pair<int, const char*>> shown;
  std::vector<const char*> row;  // the record row after time and address, trailing empties left out
  // Lets gtest print a case by its name instead of dumping the struct's bytes.
  friend void PrintTo(const ValuesCase& c, std::ostream* os) { *os << c.name; }
};

class Tk63Values : public PollFixture, public ::testing::WithParamInterface<ValuesCase> {};

// Opens the page, gives meter 1 the case's readings, attaches the DDE recorder and polls once,
// then checks the labels, the last recorded row and the status pane.
TEST_P(Tk63Values, LabelsAndRecordRowShowTheReplyInThePagesFormats) {
  const ValuesCase& c = GetParam();
  Open(c.templ, c.type);
  // Type 2 gets the short single-phase reply, which carries no PF; every other type here gets the
  // full reply.
  Meter(1, c.type == 2 ? instsim::Profile::SinglePhaseShort() : instsim::Profile::SinglePhase(), Basic(c.basic));
  Dde();
  PollOnce();
  for (const auto& [label, text] : c.shown)
    EXPECT_EQ(page->GetDlgItemText(label), QString::fromUtf8(text)) << "label " << label;
  ASSERT_FALSE(dde->rows.empty());
  // mid(1) drops the row's time column, so the expected list starts with the address, 1 here.
  QStringList expected{QStringLiteral("1")};
  for (const char* v : c.row) expected << QString::fromUtf8(v);
  // The whole rest of the row is compared, so a missing or an extra column fails the case as
  // surely as a wrong text.
  EXPECT_EQ(dde->rows.back().mid(1), expected);
  EXPECT_EQ(host->Pane(), QStringLiteral("信息: 召测1号表：成功!"));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Tk63Values,
    ::testing::Values(ValuesCase{"KMD714",
                                 125,
                                 1,
                                 {220.5f, 1.5f, 330.0f, 50.0f, 0.999f},
                                 {{1006, "220.50"}, {1007, "1.500"}, {1008, "330"}, {1009, "50.0"}, {1010, "0.999"}},
                                 {"220.50", "1.500", "330", "50.0", "0.999", "12.500", "1时30分 0秒"}},
                      ValuesCase{"PowerInKilo",
                                 157,
                                 3,
                                 {230.0f, 2.0f, 2500.0f, 49.95f, 1.0f},
                                 {{1007, "2.00"}, {1008, "2.50K"}, {1009, "50.0"}, {1010, "1.000"}},
                                 {"230.00", "2.00", "2.50K", "50.0", "1.000"}},
                      ValuesCase{"PowerBelow200",
                                 157,
                                 3,
                                 {230.0f, 0.5f, 150.0f, 50.0f, 1.0f},
                                 {{1008, "150.0"}},
                                 {"230.00", "0.500", "150.0", "50.0", "1.000"}},
                      ValuesCase{"PowerRoundsUpInItsBand",
                                 163,
                                 6,
                                 {230.0f, 0.5f, 199.99f, 50.0f, 1.0f},
                                 {{1008, "200.0"}},
                                 {"230.00", "0.500", "200.0", "50.0", "1.000"}},
                      ValuesCase{"PowerAt2000",
                                 157,
                                 3,
                                 {230.0f, 9.0f, 2000.0f, 50.0f, 1.0f},
                                 {{1008, "2.00K"}},
                                 {"230.00", "9.00", "2.00K", "50.0", "1.000"}},
                      ValuesCase{"ShortReplyWithoutPf",
                                 154,
                                 2,
                                 {220.0f, 5.0f, 1045.0f, 50.0f, 0.0f},
                                 {{1006, "220.00"}, {1007, "5.00"}, {1008, "1045"}, {1009, "50.0"}},
                                 {"220.00", "5.00", "1045", "50.0"}},
                      ValuesCase{"NeutralCurrent",
                                 161,
                                 5,
                                 {220.0f, 3.5f, 0.0f, 50.0f, 1.0f},
                                 {{1006, "220.00"}, {1007, "3.50"}, {1008, "0"}},
                                 {"220.00", "3.50", "0"}},
                      ValuesCase{"LineCurrent",
                                 161,
                                 5,
                                 {220.0f, 0.5f, 1.0f, 50.0f, 1.0f},
                                 {{1006, "220.00"}, {1007, "0"}, {1008, "0.500"}},
                                 {"220.00", "0", "0.500"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One case of the accumulated-time label: the minutes the meter reports, the page language, and a
// regular expression the whole label must match.
struct TimeCase {
  const char* name;
  float minutes;
  bool english;
  const char* pattern;  // the whole text of the time label
};

class Tk63EnergyTime : public PollFixture, public ::testing::WithParamInterface<TimeCase> {};

// Energy keeps three decimals, so 1234.5678 reads "1234.568"; the time label is then matched
// against the case's pattern.
TEST_P(Tk63EnergyTime, AccumulationTimeReadsAsHoursMinutesSeconds) {
  const TimeCase& c = GetParam();
  // Template 159 with type 4, the one template that ticks only the energy item.
  Open(159, 4, c.english);
  instsim::Readings r;
  r.energy = 1234.5678f;
  r.accumulatedMinutes = c.minutes;
  Meter(1, instsim::Profile::SinglePhase(), r);
  PollOnce();
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_ENERGY), QStringLiteral("1234.568"));
  const QString time = page->GetDlgItemText(sumid::IDC_TIME);
  // The pattern is wrapped in ^( and )$, so it must match the whole label, not just a part of it.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^(%1)$").arg(QString::fromUtf8(c.pattern))).match(time).hasMatch())
      << time.toStdString();
  // NaN or infinite minutes still leave the link LED green, because the reply itself was well
  // formed.
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK) << "a strange float is still a reply";
}

// 125.5 minutes is 7530 s, which reads 2 h 5 min 30 s. 61.1 minutes leaves 6 s, and single-digit
// seconds get a leading blank while minutes do not. An infinite count shows inf hours but nan
// minutes and seconds. A count beyond any integer still ends in " 0秒".
INSTANTIATE_TEST_SUITE_P(
    Minutes, Tk63EnergyTime,
    ::testing::Values(TimeCase{"WholeAndHalf", 125.5f, false, "2时5分30秒"},
                      TimeCase{"WholeAndHalfEnglish", 125.5f, true, "2h5m30s"},
                      TimeCase{"SecondsKeepTheirBlank", 61.1f, false, "1时1分 6秒"},
                      TimeCase{"UnderAMinute", 0.5f, false, "0时0分30秒"},
                      TimeCase{"BeyondAnyInteger", 1e30f, false, "\\d+时\\d{1,2}分 0秒"},
                      TimeCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), false, "-?nan时-?nan分-?nan秒"},
                      TimeCase{"Infinite", std::numeric_limits<float>::infinity(), false, "-?inf时-?nan分-?nan秒"}),
    [](const auto& info) { return std::string(info.param.name); });

// Templates switch items off by leaving their check box without text; the
// others start ticked.
struct TickCase {
  int templ;
  int type;
  // Expected tick state of the PT, CT and energy check boxes right after the page opens.
  bool pt, ct, energy;
};

class Tk63DefaultItems : public PollFixture, public ::testing::WithParamInterface<TickCase> {};

// Only opens the page and polls no meter, so the boxes show the template's defaults alone.
TEST_P(Tk63DefaultItems, TemplateTicksTheItemsItNames) {
  const TickCase& c = GetParam();
  Open(c.templ, c.type);
  EXPECT_EQ(page->IsDlgButtonChecked(sumid::IDC_PT_ITEM) != 0, c.pt);
  EXPECT_EQ(page->IsDlgButtonChecked(sumid::IDC_CT_ITEM) != 0, c.ct);
  EXPECT_EQ(page->IsDlgButtonChecked(sumid::IDC_ENERGY_ITEM) != 0, c.energy);
}

// Of these templates, 125 ticks all three items and 159 ticks only energy; the other four tick
// none. Each test is named by its template number.
INSTANTIATE_TEST_SUITE_P(Templates, Tk63DefaultItems,
                         ::testing::Values(TickCase{125, 1, true, true, true}, TickCase{154, 2, false, false, false},
                                           TickCase{157, 3, false, false, false}, TickCase{159, 4, false, false, true},
                                           TickCase{161, 5, false, false, false},
                                           TickCase{163, 6, false, false, false}),
                         [](const auto& info) { return std::to_string(info.param.templ); });

// Uses the plain fixture with template 125.
TEST_F(PollFixture, RatiosShowWithOneDecimalAndStayOutOfTheRow) {
  Open(125, 1);
  instsim::Readings r;
  r.ptRatio = 100.0f;
  r.ctRatio = 2.5f;
  Meter(1, instsim::Profile::SinglePhase(), r);
  Dde();
  PollOnce();
  // Ratios show one decimal: 100 reads "100.0" and 2.5 reads "2.5".
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_PT), QStringLiteral("100.0"));
  EXPECT_EQ(page->GetDlgItemText(sumid::IDC_CT), QStringLiteral("2.5"));
  ASSERT_FALSE(dde->rows.empty());
  // Nine columns: time, address and the seven values of the KMD714 row, with no column for either
  // ratio.
  EXPECT_EQ(dde->rows.back().size(), 9);
  EXPECT_FALSE(dde->rows.back().contains(QStringLiteral("100.0")));
}

}  // namespace
