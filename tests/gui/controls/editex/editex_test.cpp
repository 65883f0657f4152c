/*
 * Checks an edit whose colour setters return the previous colour as a COLORREF, whose font setter
 * takes a negative height and a face, and which calls a replaceable beep hook as keys change its
 * text. The fixture installs a counting hook before each test and clears it afterwards, so no
 * later test calls into a destroyed fixture.
 */
#include "controls/editex.h"


#include <QTest>

#include <gtest/gtest.h>

namespace {

struct EditFixture : ::testing::Test {
  int beeps = 0;
  CEditEx edit;
  void SetUp() override {
    CEditEx::SetBeep([this] { ++beeps; });
    edit.resize(80, 24);
  }
  void TearDown() override { CEditEx::SetBeep({}); }
  // Samples near the right edge at half height, where a short text drawn from the left does not
  // reach, so the pixel shows the background.
  QColor BackgroundPixel() { return edit.grab().toImage().pixelColor(edit.width() - 6, edit.height() / 2); }
};

TEST_F(EditFixture, SetBkColorReturnsThePreviousColourAndRepaintsWithTheNewOne) {
  const COLORREF first = edit.SetBkColor(0x000000);
  // The first call returns the colour the edit started with: the palette's base colour, converted
  // with ColorRefOf.
  EXPECT_EQ(first, ColorRefOf(QPalette().color(QPalette::Base))) << "a new edit has the window colour";
  EXPECT_EQ(BackgroundPixel(), QColor(0, 0, 0));
  EXPECT_EQ(edit.SetBkColor(0x0000FF), 0x000000u);
  EXPECT_EQ(BackgroundPixel(), QColor(255, 0, 0)) << "0x0000FF is red: the low byte is red";
}

TEST_F(EditFixture, SetTextColorReturnsThePreviousColour) {
  const COLORREF first = edit.SetTextColor(0xA0FFFF);
  EXPECT_EQ(first, ColorRefOf(QPalette().color(QPalette::Text)));
  EXPECT_EQ(edit.SetTextColor(0x000000), 0xA0FFFFu);
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(0, 0, 0));
}

TEST_F(EditFixture, TextFontIgnoresTheWeight) {
  // The negative height -17 becomes a pixel size of 17.
  edit.SetTextFont(-17, 700, 0, "MS Sans Serif");
  EXPECT_EQ(edit.font().weight(), QFont::Normal) << "the pages ask for 700 and get a normal font";
  EXPECT_EQ(edit.font().pixelSize(), 17);
  edit.SetTextFont(-15, 700, 0, "MS Sans Serif");
  EXPECT_EQ(edit.font().pixelSize(), 15) << "a second call replaces the font";
}

TEST_F(EditFixture, EveryTypedCharacterBeeps) {
  struct Case {
    const char* what;
    std::function<void()> type;
    int beeps;
    QString text;
  };
  // The cases run in order on the same edit, each starting from the text the previous one left:
  // "12", then backspace leaves "1", then the arrow and Enter neither change it nor beep.
  const Case cases[] = {
      {"digits", [&] { QTest::keyClicks(&edit, "12"); }, 2, "12"},
      {"backspace", [&] { QTest::keyClick(&edit, Qt::Key_Backspace); }, 1, "1"},
      {"arrow", [&] { QTest::keyClick(&edit, Qt::Key_Left); }, 0, "1"},
      {"enter", [&] { QTest::keyClick(&edit, Qt::Key_Return); }, 0, "1"},
  };
  for (const Case& c : cases) {
    // Reset so each case counts only its own beeps.
    beeps = 0;
    c.type();
    EXPECT_EQ(beeps, c.beeps) << c.what;
    EXPECT_EQ(edit.text(), c.text) << c.what;
  }
}

}  // namespace
