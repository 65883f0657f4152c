// How the harmonic and waveform pages look after their reads, in either
// language: every value and harmonic label filled, the charts drawn. Kept as
// images when MH_RENDER_DIR names a folder.

#include "pages/sum/sumids.h"
#include "tests/gui/pages/sum/wavepages.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace {

using pagetest::Host;
using wavetest::Kind;

// One page look: a name that also names the saved image, the page kind, the type passed to
// ResetState, the language, and the buttons to press.
struct LookCase {
  const char* name;
  Kind kind;
  int type;
  bool english;
  std::vector<int> clicks;  // buttons pressed one after the other, each read waited for
  friend void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }
};

class HarmonicPageLook : public ::testing::TestWithParam<LookCase> {
 protected:
  void SetUp() override {
    CEditEx::SetBeep([] {});
  }
  void TearDown() override { CEditEx::SetBeep({}); }
};

TEST_P(HarmonicPageLook, ReadsFillEveryLabelAndChart) {
  const LookCase& c = GetParam();
  // The energy flag is set when the clicks include the energy check box, and it lets KindOf pick
  // the page's model, template, profile, readings and the labels that must be filled.
  const bool energy = std::find(c.clicks.begin(), c.clicks.end(), sumid::IDC_ENERGY_CHECK) != c.clicks.end();
  const wavetest::PageKind k = wavetest::KindOf(c.kind, energy);
  testsupport::BoxRecorder boxes;
  pagetest::ResetState(QString::fromUtf8(k.model), c.type, c.english);
  pagetest::Language language(c.english);
  // The simulated line must be running before the profile and readings are set for address 1 and
  // before the page is made.
  pagetest::Line line;
  ASSERT_TRUE(line.started);
  line.proto.SetProfile(1, k.profile);
  line.proto.SetReadings(1, k.readings);
  Host host;
  auto page = wavetest::Make(c.kind, host, k.templ);
  for (int id : c.clicks) {
    ASSERT_TRUE(pagetest::Click(*page, id)) << "button " << id;
    // Each read must finish before the next button is pressed, so reads never overlap and the
    // labels hold the last read.
    ASSERT_TRUE(pagetest::WaitFor([&] { return !page->IsBusy(); })) << "button " << id;
  }
  // Text is trimmed, so a label holding only spaces still counts as empty.
  for (int id : k.filled) EXPECT_FALSE(page->GetDlgItemText(id).trimmed().isEmpty()) << "label " << id;
  // After the reads the link LED must show OK, and no message box may have appeared.
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  EXPECT_TRUE(boxes.calls.empty());
  const QPixmap image = host.grab();
  // The image is saved only when MH_RENDER_DIR is set, as the case name plus ".png" in that
  // folder.
  if (const char* dir = std::getenv("MH_RENDER_DIR"))
    image.save(QString::fromLatin1(dir) + u'/' + QString::fromLatin1(c.name) + QStringLiteral(".png"));
  page.reset();
}

constexpr int kOk = plat::dlg::kIdOk;
constexpr int kWaves = sumid::IDC_CALL_WAVES;

INSTANTIATE_TEST_SUITE_P(
    Pages, HarmonicPageLook,
    ::testing::Values(LookCase{"tk6503_193_chn", Kind::k6503, 3, false, {kOk, kWaves}},
                      LookCase{"tk6503_193_en_energy", Kind::k6503, 3, true, {sumid::IDC_ENERGY_CHECK, kOk, kWaves}},
                      LookCase{"tk6393_207_chn", Kind::k6393, 3, false, {kOk, kWaves}},
                      LookCase{"tk6393_207_en", Kind::k6393, 3, true, {kOk, kWaves}},
                      LookCase{"tk6396_208_chn", Kind::k6396, 1, false, {kOk, kWaves}},
                      LookCase{"tk6396_208_en", Kind::k6396, 1, true, {kOk, kWaves}},
                      LookCase{"tk1617_206_chn", Kind::k1617, 1, false, {kOk}},
                      LookCase{"tk1617_206_en", Kind::k1617, 2, true, {kOk}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
