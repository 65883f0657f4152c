// The scrolling label: where its text moves tick by tick, how it comes back
// in at the opposite edge, and the clock text of its second timer.

#include "controls/scrollstatic.h"

#include <gtest/gtest.h>

namespace {

class ScrollStaticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    label.resize(100, 40);
    label.SetText(QStringLiteral("MM"));
    text = label.TextSize();
  }
  void Tick(int id = CScrollStatic::IDT_SCROLL) { label.Dispatch(plat::win::kWmTimer, static_cast<unsigned>(id), 0); }
  CScrollStatic label;
  QSize text;
};

TEST_F(ScrollStaticTest, TextStepsAcrossAndWrapsToTheOppositeEdge) {
  ASSERT_GT(text.width(), 0);
  struct Case {
    int direction;
    QPoint start;
    QPoint afterStep;
    QPoint start2;  // one step before it has wholly left
    QPoint wrapped;
  };
  const int w = text.width(), h = text.height();
  const Case cases[] = {
      {CScrollStatic::kLeft, {10, 5}, {7, 5}, {-w + 2, 5}, {100, 5}},
      {CScrollStatic::kRight, {10, 5}, {13, 5}, {98, 5}, {-w, 5}},
      {CScrollStatic::kUp, {5, 10}, {5, 7}, {5, -h + 2}, {5, 40}},
      {CScrollStatic::kDown, {5, 10}, {5, 13}, {5, 38}, {5, -h}},
  };
  label.m_nStep = 3;
  for (const Case& c : cases) {
    label.m_nDirection = c.direction;
    label.m_ptPos = c.start;
    Tick();
    EXPECT_EQ(label.m_ptPos, c.afterStep) << "direction " << c.direction;
    label.m_ptPos = c.start2;
    Tick();
    EXPECT_EQ(label.m_ptPos, c.wrapped) << "direction " << c.direction;
  }
}

TEST_F(ScrollStaticTest, ANewTextIsMeasuredAgain) {
  label.SetText(QStringLiteral("MMMM\nM"));
  EXPECT_GT(label.TextSize().width(), text.width());
  EXPECT_EQ(label.TextSize().height(), 2 * text.height()) << "two lines at the font's line height";
}

TEST_F(ScrollStaticTest, SecondTimerShowsTheTime) {
  label.m_now = [] { return QTime(7, 8, 9); };
  Tick(CScrollStatic::IDT_CLOCK);
  EXPECT_EQ(label.Text(), QStringLiteral("07:08:09"));
}

}  // namespace
