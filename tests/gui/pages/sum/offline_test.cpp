// A reply taken without a line (what the page-decoder fuzz target drives): it
// reaches the page's labels, or its rejection the status pane, exactly as one
// read from the line would, and asks nothing of the port.

#include "pages/sum/sumids.h"
#include "pages/sum/tk63.h"
#include "tests/support/pages/pagehost.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

struct OfflineCase {
  const char* name;
  int stepIndex;  // among the page's steps: the basic values, PT, CT, energy
  std::vector<std::uint8_t> reply;
  int label;
  const char* shown;  // the label's text afterwards
  const char* pane;   // the status pane afterwards; nullptr: as it was
  friend void PrintTo(const OfflineCase& c, std::ostream* os) { *os << c.name; }
};

class OfflineReply : public ::testing::TestWithParam<OfflineCase> {
 protected:
  void SetUp() override { pagetest::ResetState(QStringLiteral("KMD714"), 1, false); }
};

TEST_P(OfflineReply, IsJudgedAndDecodedAsOneFromTheLine) {
  const OfflineCase& c = GetParam();
  pagetest::Host host;
  auto page = pagetest::MakePage<tk63>(host, 125);
  const std::vector<int> steps = page->AllSteps();
  ASSERT_EQ(steps.size(), 4u) << "the basic values and three items";
  const QString paneBefore = host.Pane();
  page->TakeReplyOffline(steps[std::size_t(c.stepIndex)], c.reply);
  EXPECT_EQ(page->GetDlgItemText(c.label), QString::fromUtf8(c.shown));
  EXPECT_EQ(host.Pane(), c.pane ? QString::fromUtf8(c.pane) : paneBefore);
  EXPECT_FALSE(g_commPort.m_bOpened) << "the port was opened for a reply taken without a line";
  EXPECT_FALSE(page->IsRequestInFlight());
}

INSTANTIATE_TEST_SUITE_P(
    Tk63, OfflineReply,
    ::testing::Values(
        OfflineCase{"PtRatio", 1, {0xAA, 0x01, 0x4A, 0x00, 0x00, 0xA0, 0x40, 0xD5}, sumid::IDC_PT, "5.0", nullptr},
        OfflineCase{"PtRatioWithABadSum",
                    1,
                    {0xAA, 0x01, 0x4A, 0x00, 0x00, 0xA0, 0x40, 0xD6},
                    sumid::IDC_PT,
                    "",
                    "信息: 召测0号表-- PT ：CRC校验错！"},
        OfflineCase{
            "ShortBasicValues", 0, {0xAA, 0x01, 0x10, 0x00}, sumid::IDC_U, "", "信息: 召测0号表--基本参数CRC校验错！"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
