/*
 * Tests CCoolBar, a dock widget with a gripper strip and a close button. CalcLayout's geometry is
 * checked alone for side and top docking. A shown main window then checks that the bar closes only
 * when both press and release fall on the button, and where the strip and content sit for each
 * dock side.
 */
#include "controls/coolbar.h"

#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(CoolBarLayout, GripperAndButtonFollowTheDockSide) {
  struct Case {
    const char* what;
    QRect kitClient;
    bool horz;
    QRect client;
    QPoint button;
    QRect grip0, grip1;
  };
  // In the vertical case the client top moves down by 12 (3 to 15) and its height shrinks by 12
  // (400 to 388). The button x is 3 + 174 − 12 = 165. The two grips are 3 px apart in y. The
  // horizontal case does the same along x: left 15, width 588, grips at x 4 and 7.
  const Case cases[] = {
      // Docked left or right: a 12-px strip along the top, the button at its right end.
      {"vertical", QRect(3, 3, 174, 400), false, QRect(3, 15, 174, 388), QPoint(165, 1), QRect(4, 4, 158, 3),
       QRect(4, 7, 158, 3)},
      // Docked top or bottom: the strip runs down the left, the button at its top.
      {"horizontal", QRect(3, 3, 600, 60), true, QRect(15, 3, 588, 60), QPoint(1, 3), QRect(4, 19, 3, 43),
       QRect(7, 19, 3, 43)},
  };
  for (const Case& c : cases) {
    const CoolBarLayout l = CCoolBar::CalcLayout(c.kitClient, c.horz);
    EXPECT_EQ(l.client, c.client) << c.what;
    EXPECT_EQ(l.closeButton, c.button) << c.what;
    // The close button is 13 by 13 px on either dock side.
    EXPECT_EQ(l.CloseRect().size(), QSize(13, 13)) << c.what;
    EXPECT_EQ(l.grips[0], c.grip0) << c.what;
    EXPECT_EQ(l.grips[1], c.grip1) << c.what;
  }
}

struct BarFixture : ::testing::Test {
  QMainWindow frame;
  // The bar is built with the frame as its Qt parent, so the frame deletes it and the fixture
  // never does.
  CCoolBar* bar = new CCoolBar("KM系列", &frame);
  void SetUp() override {
    frame.setCentralWidget(new QLabel("centre"));
    bar->setWidget(new QLabel("tree"));
    frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
    frame.resize(600, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }
  QWidget* Strip() const { return bar->titleBarWidget(); }
  // Centre of the close button in the strip's coordinates.
  QPoint ButtonCentre() const { return bar->CurrentLayout().CloseRect().center() - Strip()->mapTo(bar, QPoint(0, 0)); }
};

TEST_F(BarFixture, ClickOnTheCloseButtonHidesTheBar) {
  QTest::mousePress(Strip(), Qt::LeftButton, {}, ButtonCentre());
  EXPECT_TRUE(bar->m_btnClose.bPushed);
  EXPECT_TRUE(bar->isVisible()) << "the press alone must not close the bar";
  QTest::mouseRelease(Strip(), Qt::LeftButton, {}, ButtonCentre());
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(BarFixture, PressOnTheButtonAndReleaseElsewhereKeepsTheBar) {
  QTest::mousePress(Strip(), Qt::LeftButton, {}, ButtonCentre());
  QTest::mouseMove(Strip(), ButtonCentre() + QPoint(-60, 0));
  // Moving 60 px left of the centre takes the cursor off the 13-px button.
  EXPECT_FALSE(bar->m_btnClose.bPushed) << "the button pops out when the cursor leaves it";
  QTest::mouseRelease(Strip(), Qt::LeftButton, {}, ButtonCentre() + QPoint(-60, 0));
  EXPECT_TRUE(bar->isVisible());
}

TEST_F(BarFixture, ReleaseOnTheButtonAfterAPressElsewhereKeepsTheBar) {
  QTest::mousePress(Strip(), Qt::LeftButton, {}, ButtonCentre() + QPoint(-60, 0));
  // A press that began outside the button does not arm it, so releasing on it does nothing.
  QTest::mouseRelease(Strip(), Qt::LeftButton, {}, ButtonCentre());
  EXPECT_TRUE(bar->isVisible());
}

TEST_F(BarFixture, SideBarHasItsStripAlongTheTopWithTheButtonAtTheRight) {
  const QRect strip = Strip()->geometry();
  EXPECT_EQ(strip.top(), 0);
  EXPECT_EQ(strip.width(), bar->width());
  EXPECT_EQ(strip.height(), CCoolBar::kEdge + CCoolBar::kGripper);
  const QRect button = bar->CurrentLayout().CloseRect();
  EXPECT_GT(button.left(), bar->width() - 20);
  EXPECT_LT(button.top(), strip.bottom());
  EXPECT_GE(bar->widget()->geometry().top(), strip.bottom()) << "the content starts below the strip";
}

TEST_F(BarFixture, BarDockedAtTheTopHasItsStripDownTheLeft) {
  frame.addDockWidget(Qt::TopDockWidgetArea, bar);
  // The short wait lets the re-dock and its new layout take effect before the geometry is read.
  QTest::qWait(10);
  EXPECT_TRUE(bar->IsHorzDocked());
  const QRect strip = Strip()->geometry();
  EXPECT_EQ(strip.left(), 0);
  EXPECT_EQ(strip.width(), CCoolBar::kEdge + CCoolBar::kGripper);
  EXPECT_GE(bar->widget()->geometry().left(), strip.right()) << "the content starts right of the strip";
  const QRect button = bar->CurrentLayout().CloseRect();
  EXPECT_LT(button.left(), strip.right());
  EXPECT_LT(button.top(), 20);
}

}  // namespace
