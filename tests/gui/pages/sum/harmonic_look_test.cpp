// How the harmonic and waveform pages look after their reads, in either
// language: every value and harmonic label filled, the charts drawn. Kept as
// images when MH_RENDER_DIR names a folder.

#include "pages/sum/sumids.h"
#include "pages/sum/tk1617.h"
#include "pages/sum/tk6393.h"
#include "pages/sum/tk6396.h"
#include "pages/sum/tk6503.h"
#include "tests/support/pages/pagehost.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace {

using pagetest::Host;

enum class Kind { k6503, k6393, k6396, k1617 };

struct LookCase {
  const char* name;
  Kind kind;
  int type;
  bool english;
  std::vector<int> clicks;  // buttons pressed one after the other, each read waited for
  friend void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<int> Range(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

// What each page is made of and what its reads fill.
struct PageKind {
  const char* model;
  int templ;
  instsim::Profile profile;
  instsim::Readings readings;
  std::vector<int> filled;
};

PageKind KindOf(Kind kind, bool energy) {
  std::vector<int> filled;
  switch (kind) {
    case Kind::k6503:
      filled = {tk6503::kValueIds.begin(), tk6503::kValueIds.end() - (energy ? 0 : 2)};
      for (int id : Range(1045, 1127))
        if (id < 1046 || id > 1048) filled.push_back(id);
      return {"6503", 193, instsim::Profile::ThreePhaseSampler(), instsim::Readings(), filled};
    case Kind::k6393:
      filled = {tk6503::kValueIds.begin(), tk6503::kValueIds.begin() + 15};
      for (bool current : {false, true})
        for (int k = 1; k <= tk6393::kHarmonics; ++k) filled.push_back(tk6393::HarmonicId(current, k));
      return {"6393", 207, instsim::Profile::Harmonic(), instsim::Readings::Harmonic6393(), filled};
    case Kind::k6396:
      return {"6396",
              208,
              instsim::Profile::BallastTester(),
              instsim::Readings::BallastTester(),
              {1006, 1007, 1008, 1009, 1010, 1018, 1017, 1019, 1020, 1021,
               1023, 1024, 1025, 1035, 1036, 1042, 1046, 1047, 1048, 1040}};
    case Kind::k1617:
      filled = Range(1049, 1098);
      filled.push_back(tk1617::IDC_TOTAL);
      return {"RA6116", 206, instsim::Profile::Harmonic(), instsim::Readings(), filled};
  }
  return {};
}

std::unique_ptr<CPollPage> Make(Kind kind, Host& host, int templ) {
  switch (kind) {
    case Kind::k6503:
      return pagetest::MakePage<tk6503>(host, templ);
    case Kind::k6393:
      return pagetest::MakePage<tk6393>(host, templ);
    case Kind::k6396:
      return pagetest::MakePage<tk6396>(host, templ);
    case Kind::k1617:
      return pagetest::MakePage<tk1617>(host, templ);
  }
  return {};
}

class HarmonicPageLook : public ::testing::TestWithParam<LookCase> {
 protected:
  void SetUp() override {
    CEditEx::SetBeep([] {});
  }
  void TearDown() override { CEditEx::SetBeep({}); }
};

TEST_P(HarmonicPageLook, ReadsFillEveryLabelAndChart) {
  const LookCase& c = GetParam();
  const bool energy = std::find(c.clicks.begin(), c.clicks.end(), sumid::IDC_ENERGY_CHECK) != c.clicks.end();
  const PageKind k = KindOf(c.kind, energy);
  testsupport::BoxRecorder boxes;
  pagetest::ResetState(QString::fromUtf8(k.model), c.type, c.english);
  pagetest::Language language(c.english);
  pagetest::Line line;
  ASSERT_TRUE(line.started);
  line.proto.SetProfile(1, k.profile);
  line.proto.SetReadings(1, k.readings);
  Host host;
  auto page = Make(c.kind, host, k.templ);
  for (int id : c.clicks) {
    ASSERT_TRUE(pagetest::Click(*page, id)) << "button " << id;
    ASSERT_TRUE(pagetest::WaitFor([&] { return !page->IsBusy(); })) << "button " << id;
  }
  for (int id : k.filled) EXPECT_FALSE(page->GetDlgItemText(id).trimmed().isEmpty()) << "label " << id;
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  EXPECT_TRUE(boxes.calls.empty());
  const QPixmap image = host.grab();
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
