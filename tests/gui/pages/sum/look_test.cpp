// How the pages look: made from their templates in either language, with the
// values of a poll shown, as images when MH_RENDER_DIR names a folder.

#include "pages/sum/sumids.h"
#include "pages/sum/tk63.h"
#include "pages/sum/tk63s.h"
#include "pages/sum/tk6502.h"
#include "pages/sum/tk6505.h"
#include "pages/sum/tk65s.h"
#include "tests/support/pages/pagehost.h"

#include <QComboBox>

#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using pagetest::Host;

// Grabs whatever the host shows at the moment of the call, so each test calls it only after the
// poll and any cycle click. The non-null check always runs. The PNG is written only when
// MH_RENDER_DIR is set, as <dir>/<name>.png, so "tk63_125_en" becomes ".../tk63_125_en.png". The
// save's result does not affect the test's outcome.
void Keep(Host& host, const char* name) {
  const QPixmap image = host.grab();
  EXPECT_FALSE(image.isNull());
  if (const char* dir = std::getenv("MH_RENDER_DIR"))
    image.save(QString::fromLatin1(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// One poll page to build and check. title and type go to ResetState, templ goes to MakePage<tk63>,
// and english picks the language. name is both the test's suffix and the image's file name.
struct LookCase {
  const char* name;
  const char* title;
  int templ;
  // Besides going to ResetState, type picks the simulator's profile: 2 gives the short
  // single-phase one, and any other value gives the plain one.
  int type;
  bool english;
  std::vector<int> shown;  // value labels that must hold a value after the poll
  bool cycle = false;      // shown with the cycle's fields
};

// Silences the beep around each case so that rejected input during the clicks makes no sound.
// TearDown passes a default-constructed value in place of the lambda after every case.
class PollPageLook : public ::testing::TestWithParam<LookCase> {
 protected:
  void SetUp() override {
    CEditEx::SetBeep([] {});
  }
  void TearDown() override { CEditEx::SetBeep({}); }
};

// Steps, in order: reset the state, set the language, start the simulated line, give station 1 a
// profile, build the page, click OK to poll, then wait for OK to be enabled again, which this test
// takes as the end of the poll. Only after that are the labels read.
TEST_P(PollPageLook, PollFillsEveryValueTheTemplateShows) {
  const LookCase& c = GetParam();
  pagetest::ResetState(QString::fromUtf8(c.title), c.type, c.english);
  pagetest::Language language(c.english);
  pagetest::Line line;
  // A line that did not start makes every later step meaningless, so the case stops here instead
  // of timing out in WaitFor.
  ASSERT_TRUE(line.started);
  line.proto.SetProfile(1, c.type == 2 ? instsim::Profile::SinglePhaseShort() : instsim::Profile::SinglePhase());
  Host host;
  auto page = pagetest::MakePage<tk63>(host, c.templ);
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(pagetest::WaitFor([&] { return page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  // Streaming the id makes a failure name the empty label, for example "1018" in the 125
  // templates.
  for (int id : c.shown) EXPECT_FALSE(page->GetDlgItemText(id).isEmpty()) << id;
  // Only "tk63_125_en" sets cycle. The click comes after the value checks, so the grabbed image
  // shows the cycle's fields without affecting which labels were checked.
  if (c.cycle) {
    ASSERT_TRUE(pagetest::Click(*page, CPollPage::IDC_CYCLE));
  }
  Keep(host, c.name);
  page.reset();
}

// GoogleTest requires each generated name to be unique and made only of letters, digits and
// underscores. The name fields here meet both rules, and each becomes both the test name and the
// image name.
INSTANTIATE_TEST_SUITE_P(
    Templates, PollPageLook,
    ::testing::Values(
        LookCase{"tk63_125_chn", "KMD714", 125, 1, false, {1006, 1007, 1008, 1009, 1010, 1018, 1017, 1019, 1020}},
        LookCase{"tk63_125_en", "KMD714", 125, 1, true, {1006, 1007, 1008, 1009, 1010, 1018, 1017, 1019, 1020}, true},
        LookCase{"tk63_154_chn", "6305_06B", 154, 2, false, {1006, 1007, 1008, 1009}},
        LookCase{"tk63_159_chn", "6310", 159, 4, false, {1006, 1007, 1008, 1009, 1010, 1019, 1020}},
        LookCase{"tk63_161_chn", "6380", 161, 5, false, {1006, 1007, 1008}},
        LookCase{"tk63_161_en", "6380", 161, 5, true, {1006, 1007, 1008}}),
    [](const auto& info) { return std::string(info.param.name); });

// Parameter: true for English, false for Chinese.
class SetPageLook : public ::testing::TestWithParam<bool> {};

// Drives a write instead of a poll. It ticks the PT item, types 5 into its value, clicks OK, waits
// for OK to be enabled again, and expects the status pane to report success for meter 1 in the
// chosen language.
TEST_P(SetPageLook, SettingsPageAfterAWrite) {
  const bool english = GetParam();
  CEditEx::SetBeep([] {});
  pagetest::ResetState(QStringLiteral("KMD714"), 1, english);
  pagetest::Language language(english);
  pagetest::Line line;
  ASSERT_TRUE(line.started);
  line.proto.SetProfile(1, instsim::Profile::SinglePhase());
  Host host;
  auto page = pagetest::MakePage<tk63s>(host, 155);
  ASSERT_TRUE(pagetest::Click(*page, sumid::IDC_PT_ITEM));
  pagetest::Type(*page, sumid::IDC_PT_VALUE, QStringLiteral("5"));
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(pagetest::WaitFor([&] { return page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  // The pane holds only the latest message, so this checks the write's own outcome text exactly,
  // punctuation included.
  EXPECT_EQ(host.Pane(), english ? QStringLiteral("Info: set 1--success!") : QStringLiteral("信息: 设置1号表：成功!"));
  Keep(host, english ? "tk63s_155_en" : "tk63s_155_chn");
  page.reset();
  CEditEx::SetBeep({});
}

// The lambda returns a const char*, which GoogleTest turns into the names "English" and "Chinese".
INSTANTIATE_TEST_SUITE_P(Languages, SetPageLook, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "Chinese"; });

// The three-phase pages with every item ticked, so that every label the
// template shows holds a value.
struct ThreePhaseLookCase {
  const char* name;
  const char* title;
  int templ;
  int type;
  bool english;
  // A count and not a list of ids: the test counts the labels in m_lblValues that are visible and
  // hold text, so hidden labels with text do not count.
  int shownValues;  // value labels after the poll that must not be empty
  bool cycle = false;
};

class ThreePhaseLook : public ::testing::TestWithParam<ThreePhaseLookCase> {
 protected:
  void SetUp() override {
    CEditEx::SetBeep([] {});
  }
  void TearDown() override { CEditEx::SetBeep({}); }
};

TEST_P(ThreePhaseLook, PollFillsEveryValueTheTemplateShows) {
  const ThreePhaseLookCase& c = GetParam();
  pagetest::ResetState(QString::fromUtf8(c.title), c.type, c.english);
  pagetest::Language language(c.english);
  pagetest::Line line;
  ASSERT_TRUE(line.started);
  // Non-default readings, so that the energy, time, PT, CT, set-time and switch values all have
  // something to show once their items are ticked.
  instsim::Readings r;
  r.energy = 1234.5678f;
  r.accumulatedMinutes = 125.5f;
  r.ptRatio = 100.0f;
  r.ctRatio = 5.0f;
  r.setMinutes = 150;
  r.switchClosed = true;
  line.proto.SetProfile(1, instsim::Profile::ThreePhaseOfType(c.type));
  line.proto.SetReadings(1, r);
  Host host;
  std::unique_ptr<CPollPage> page;
  // Templates 199 and 200 are built as tk6505 and every other template as tk6502. Of the listed
  // item ids, only those the template shows are clicked, so each shown item is ticked before the
  // poll.
  if (c.templ == 199 || c.templ == 200) {
    page = pagetest::MakePage<tk6505>(host, c.templ);
    for (int id : {1026, 1056, 1057, 1058, 1059, 1060})
      if (page->GetDlgItem(id)->isVisible()) {
        ASSERT_TRUE(pagetest::Click(*page, id));
      }
  } else {
    page = pagetest::MakePage<tk6502>(host, c.templ);
  }
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(pagetest::WaitFor([&] { return page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  // For example, template 189 must end with 12 such labels, 6502 with 17, and both 199 and 200
  // with 23.
  int filled = 0;
  for (const auto& label : page->m_lblValues)
    if (label->isVisible() && !label->text().isEmpty()) ++filled;
  EXPECT_EQ(filled, c.shownValues);
  if (c.cycle) {
    ASSERT_TRUE(pagetest::Click(*page, CPollPage::IDC_CYCLE));
  }
  Keep(host, c.name);
  page.reset();
}

// templ alone decides the page class and the expected count. title and type only set the state and
// profile, so "R401" with type 9 still expects 17 values on template 6502.
INSTANTIATE_TEST_SUITE_P(Templates, ThreePhaseLook,
                         ::testing::Values(ThreePhaseLookCase{"tk6502_189_chn", "6501", 189, 1, false, 12},
                                           ThreePhaseLookCase{"tk6502_189_en", "6501", 189, 1, true, 12, true},
                                           ThreePhaseLookCase{"tk6502_6502_chn", "6502", 6502, 2, false, 17},
                                           ThreePhaseLookCase{"tk6502_6502_en", "R401", 6502, 9, true, 17},
                                           ThreePhaseLookCase{"tk6505_199_chn", "6505", 199, 5, false, 23},
                                           ThreePhaseLookCase{"tk6505_199_en", "6567", 199, 7, true, 23, true},
                                           ThreePhaseLookCase{"tk6505_200_chn", "KMD733", 200, 4, false, 23},
                                           ThreePhaseLookCase{"tk6505_200_en", "KMD733", 200, 4, true, 23}),
                         [](const auto& info) { return std::string(info.param.name); });

class ThreePhaseSetLook : public ::testing::TestWithParam<bool> {};

// A write on the three-phase settings page (tk65S, template 190) for model "6505", type 5. It
// clicks two items, sets the combo box to its second entry, types into two fields, clicks OK, and
// checks the success message.
TEST_P(ThreePhaseSetLook, SettingsPageAfterAWrite) {
  const bool english = GetParam();
  CEditEx::SetBeep([] {});
  pagetest::ResetState(QStringLiteral("6505"), 5, english);
  pagetest::Language language(english);
  pagetest::Line line;
  ASSERT_TRUE(line.started);
  line.proto.SetProfile(1, instsim::Profile::ThreePhase());
  Host host;
  auto page = pagetest::MakePage<tk65S>(host, 190);
  ASSERT_TRUE(pagetest::Click(*page, 1033));
  // The index is set directly and not by a click. QComboBox emits currentIndexChanged only when
  // the index actually changes from its previous value.
  page->DlgItem<QComboBox>(1003)->setCurrentIndex(1);
  ASSERT_TRUE(pagetest::Click(*page, 1037));
  pagetest::Type(*page, 1013, QStringLiteral("2"));
  pagetest::Type(*page, 1038, QStringLiteral("30"));
  ASSERT_TRUE(pagetest::Click(*page, plat::dlg::kIdOk));
  ASSERT_TRUE(pagetest::WaitFor([&] { return page->GetDlgItem(plat::dlg::kIdOk)->isEnabled(); }));
  EXPECT_EQ(host.Pane(), english ? QStringLiteral("Info: set 1--success!") : QStringLiteral("信息: 设置1号表：成功!"));
  Keep(host, english ? "tk65S_190_en" : "tk65S_190_chn");
  page.reset();
  CEditEx::SetBeep({});
}

INSTANTIATE_TEST_SUITE_P(Languages, ThreePhaseSetLook, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "Chinese"; });

}  // namespace
