// How the harmonic and waveform pages look after their reads, in either
// language: every value and harmonic label filled, the charts drawn. Kept as
// images when MH_RENDER_DIR names a folder.

#include "pages/sum/sumids.h"
#include "pages/sum/tk6503.h"
#include "tests/support/pages/pagehost.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using pagetest::Host;

struct LookCase {
  const char* name;
  const char* model;
  int templ;
  int type;
  bool english;
  std::function<std::unique_ptr<CPollPage>(Host&, int)> make;
  instsim::Profile profile;
  std::function<instsim::Readings()> readings;
  std::vector<int> clicks;  // buttons pressed one after the other, each read waited for
  std::vector<int> filled;  // labels that must hold a text afterwards
};

template <class Page>
std::function<std::unique_ptr<CPollPage>(Host&, int)> Maker() {
  return [](Host& host, int templ) -> std::unique_ptr<CPollPage> { return pagetest::MakePage<Page>(host, templ); };
}

std::vector<int> Range(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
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
  testsupport::BoxRecorder boxes;
  pagetest::ResetState(QString::fromUtf8(c.model), c.type, c.english);
  pagetest::Language language(c.english);
  pagetest::Line line;
  ASSERT_TRUE(line.started);
  line.proto.SetProfile(1, c.profile);
  line.proto.SetReadings(1, c.readings());
  Host host;
  auto page = c.make(host, c.templ);
  for (int id : c.clicks) {
    ASSERT_TRUE(pagetest::Click(*page, id)) << "button " << id;
    ASSERT_TRUE(pagetest::WaitFor([&] { return !page->IsBusy(); })) << "button " << id;
  }
  for (int id : c.filled) EXPECT_FALSE(page->GetDlgItemText(id).trimmed().isEmpty()) << "label " << id;
  EXPECT_EQ(g_commPort.m_nLinkState, LED_OK);
  EXPECT_TRUE(boxes.calls.empty());
  const QPixmap image = host.grab();
  if (const char* dir = std::getenv("MH_RENDER_DIR"))
    image.save(QString::fromLatin1(dir) + u'/' + QString::fromLatin1(c.name) + QStringLiteral(".png"));
  page.reset();
}

const std::vector<int> k6503Labels =
    Join(Join({tk6503::kValueIds.begin(), tk6503::kValueIds.end() - 2}, {1045}), Range(1049, 1127));

INSTANTIATE_TEST_SUITE_P(Pages, HarmonicPageLook,
                         ::testing::Values(LookCase{"tk6503_193_chn",
                                                    "6503",
                                                    193,
                                                    3,
                                                    false,
                                                    Maker<tk6503>(),
                                                    instsim::Profile::ThreePhaseSampler(),
                                                    [] { return instsim::Readings(); },
                                                    {plat::dlg::kIdOk, 2},
                                                    k6503Labels},
                                           LookCase{"tk6503_193_en_energy", "6503", 193, 3, true, Maker<tk6503>(), instsim::Profile::ThreePhaseSampler(), [] { return instsim::Readings(); }, {sumid::IDC_ENERGY_CHECK, plat::dlg::kIdOk, 2}, Join(k6503Labels, {1047, 1048})}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
