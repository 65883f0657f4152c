// The segment-digit display and its clock: which cell a character gets, what
// the cells light, and what the clock shows tick by tick.

#include "controls/digitclock.h"
#include "controls/digitstatic.h"
#include "platform/window/msgwindow.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The cases fix the cell table: '0' to '9' take cells 1 to 10, 'A' to 'Z' take 11 to 36, then '*',
// '+', '-', '.' and ':' take 37 to 41. Lowercase, space, '/' and non-Latin characters all fall to
// cell 0; 'Z', 25 letters past 'A', gives 11 + 25 = 36.
TEST(DigitStatic, CharactersMapToTheirCells) {
  struct {
    char16_t c;
    int index;
  } cases[] = {{u'0', 1},  {u'9', 10}, {u'A', 11}, {u'Z', 36}, {u'*', 37}, {u'+', 38}, {u'-', 39},
               {u'.', 40}, {u':', 41}, {u'a', 0},  {u' ', 0},  {u'/', 0},  {u'中', 0}};
  for (const auto& c : cases) EXPECT_EQ(CDigitStatic::IndexOf(QChar(c.c)), c.index) << char(c.c);
}

// Three distinct colours, so each rendered pixel can be classed by exact comparison as a lit
// segment, a dim segment or background.
const QColor kOn(255, 0, 0), kOff(40, 40, 40), kBack(0, 0, 0);

// Pixels of a cell in the "on" colour.
int LitPixels(const QImage& cell) {
  // Only exact matches with kOn count; a blended edge pixel is not counted.
  int n = 0;
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x) n += cell.pixelColor(x, y) == kOn ? 1 : 0;
  return n;
}

// Whether every lit pixel of a is lit in b too.
bool LitWithin(const QImage& a, const QImage& b) {
  // Scans a's size only, reading b at the same coordinates, and stops at the first pixel lit in a
  // but not in b.
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixelColor(x, y) == kOn && b.pixelColor(x, y) != kOn) return false;
  return true;
}

TEST(DigitStatic, CellsLightTheSegmentsOfTheirCharacter) {
  CDigitStatic d;
  d.SetColors(kOn, kOff, kBack);
  const auto cell = [&](char16_t c) { return d.Cell(CDigitStatic::IndexOf(QChar(c))); };
  // Every cell is cut from the glyph bitmap; without it the checks below would compare empty
  // images and pass or fail for the wrong reason.
  ASSERT_FALSE(cell(u'8').isNull()) << "the glyph bitmap is missing from the resources";
  EXPECT_EQ(LitPixels(cell(u' ')), 0) << "an unknown character is a dark cell";
  EXPECT_GT(LitPixels(cell(u'1')), 0);
  // '1' and '-' may light only segments that '8' lights too, and '-' only segments of '+'.
  EXPECT_TRUE(LitWithin(cell(u'1'), cell(u'8')));
  EXPECT_TRUE(LitWithin(cell(u'-'), cell(u'8')));
  EXPECT_TRUE(LitWithin(cell(u'-'), cell(u'+')));
  // 'X' lights diagonal segments, which '8' never lights, so it cannot lie within '8'.
  EXPECT_FALSE(LitWithin(cell(u'X'), cell(u'8'))) << "the diagonals are segments of their own";
  EXPECT_NE(cell(u'B'), cell(u'8'));
  // Dim segments show in the "off" colour, the rest is background.
  const QImage one = cell(u'1');
  // Both flags collect over the whole cell of '1', so a single dim pixel and a single background
  // pixel are enough.
  bool dim = false, back = false;
  for (int y = 0; y < one.height(); ++y)
    for (int x = 0; x < one.width(); ++x) {
      dim |= one.pixelColor(x, y) == kOff;
      back |= one.pixelColor(x, y) == kBack;
    }
  EXPECT_TRUE(dim && back);
  EXPECT_GT(LitPixels(cell(u'.')), 0);
  EXPECT_LT(d.CellWidth(CDigitStatic::kPoint), d.CellWidth(1)) << "the point takes a narrow cell";
}

TEST(DigitStatic, CellsShareTheWidthInProportionAndFillTheHeight) {
  CDigitStatic d;
  d.SetColors(kOn, kOff, kBack);
  // The widget is exactly two digit cells and one point cell wide, so "8.8" fills it with no spare
  // width: with digits 20 wide and the point 8, the cells would span 0 to 19, 20 to 27 and 28 to
  // 47.
  const int digit = d.CellWidth(1), point = d.CellWidth(CDigitStatic::kPoint);
  d.resize(2 * digit + point, 32);
  d.SetText(QStringLiteral("8.8"));
  QImage shot(d.size(), QImage::Format_RGB32);
  d.render(&shot);
  // The point's cell lies between the two digits and holds no segment of theirs.
  auto litIn = [&](int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < shot.height(); ++y) n += shot.pixelColor(x, y) == kOn ? 1 : 0;
    return n;
  };
  EXPECT_GT(litIn(0, digit), 0);
  EXPECT_GT(litIn(digit + point, 2 * digit + point), 0);
  EXPECT_GT(litIn(digit, digit + point), 0);
  // The point's own dot lights some pixels, but under a quarter of a digit's count, so a digit's
  // segments drawn into the point's cell would fail this.
  EXPECT_LT(litIn(digit, digit + point), litIn(0, digit) / 4);
}

class DigitClockTest : public ::testing::Test {
 protected:
  // The timer id 7 matches Start(7), so the message reaches the clock's tick handling.
  void Tick() { clock.Dispatch(plat::win::kWmTimer, 7, 0); }
  CDigitClock clock;
};

TEST_F(DigitClockTest, ShowsTheTimeAndBlinksEveryOtherTick) {
  // Replaces the clock's time source so every tick reads the same fixed time.
  clock.m_now = [] { return QTime(9, 5, 7); };
  clock.Start(7);
  struct {
    bool hoursMinutes, blink;
    const char* first;
    const char* second;
  } cases[] = {{false, false, "09:05:07", "09:05:07"},
               {false, true, "  :  :  ", "09:05:07"},
               {true, false, "09:05:", "09:05:"},
               {true, true, "  :  ", "09:05:"}};
  for (const auto& c : cases) {
    clock.m_bHoursMinutes = c.hoursMinutes;
    clock.m_bBlink = c.blink;
    // Starting each case from count 0 puts its first tick in the same phase: with blinking on,
    // that tick blanks the digits and the next shows them.
    clock.m_nCount = 0;
    Tick();
    EXPECT_EQ(clock.Text(), QString::fromLatin1(c.first)) << c.hoursMinutes << c.blink;
    Tick();
    EXPECT_EQ(clock.Text(), QString::fromLatin1(c.second)) << c.hoursMinutes << c.blink;
  }
  // After the last case's two ticks the count is 2: each tick adds one and only the test resets
  // it.
  EXPECT_EQ(clock.m_nCount, 2);
}

TEST_F(DigitClockTest, OnlyItsOwnTimerTicksAndStopEndsTheTicks) {
  clock.m_now = [] { return QTime(23, 59, 58); };
  clock.Start(7);
  // Id 8 is not the clock's timer: the count stays 0 and timer 7 stays set until Stop.
  clock.Dispatch(plat::win::kWmTimer, 8, 0);
  EXPECT_EQ(clock.m_nCount, 0);
  EXPECT_TRUE(clock.IsTimerSet(7));
  clock.Stop();
  EXPECT_FALSE(clock.IsTimerSet(7));
}

}  // namespace
