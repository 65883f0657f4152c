// Font faces of the programs mapped to installed fonts, and Windows font
// descriptions turned into Qt fonts.

#include "platform/dialog/font.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

using namespace plat::dlg;

namespace {

// An empty face maps to the same family as the first CJK face. Lookup ignores case ("arial"
// matches "Arial"), and an unknown face passes through unchanged.
TEST(Fonts, FacesMapToInstalledFamilies) {
  struct Case {
    const char* face;
    const char* family;
  };
  const Case cases[] = {
      {"宋体", "WenQuanYi Zen Hei Sharp"}, {"隶书", "WenQuanYi Zen Hei"},    {"黑体", "WenQuanYi Zen Hei"},
      {"", "WenQuanYi Zen Hei Sharp"},     {"MS Sans Serif", "DejaVu Sans"}, {"Arial", "DejaVu Sans"},
      {"System", "DejaVu Sans"},           {"arial", "DejaVu Sans"},         {"Courier New", "DejaVu Sans Mono"},
      {"Some Face", "Some Face"},
  };
  for (const Case& c : cases) {
    QString mapped = MapFaceName(QString::fromUtf8(c.face));
    // A Liberation font, where installed, stands for the Windows sans faces.
    if (mapped.startsWith(QStringLiteral("Liberation"))) continue;
    EXPECT_EQ(mapped, QString::fromUtf8(c.family)) << c.face;
  }
}

// The sign of height picks the measure: -17 gives a pixel size of 17. A positive 28 is matched by
// ascent plus descent, within 2 pixels. Weight 700 maps to Bold.
TEST(Fonts, ALogFontBecomesTheFontItDescribes) {
  LogFont lf;
  lf.face = QStringLiteral("MS Sans Serif");
  lf.height = -17;
  lf.weight = 700;
  QFont f = MakeFont(lf);
  EXPECT_EQ(f.pixelSize(), 17) << "a negative height is the character height";
  EXPECT_EQ(f.weight(), QFont::Bold);
  EXPECT_FALSE(f.italic());
  EXPECT_EQ(QFontInfo(f).family(), MapFaceName(lf.face)) << "the mapped family is really used";

  lf.face = QStringLiteral("宋体");
  lf.height = 28;
  lf.weight = 0;
  lf.italic = lf.underline = true;
  f = MakeFont(lf);
  QFontMetrics fm(f);
  EXPECT_NEAR(fm.ascent() + fm.descent(), 28, 2) << "a positive height is the cell height";
  EXPECT_EQ(f.weight(), QFont::Normal) << "weight 0 is normal";
  EXPECT_TRUE(f.italic());
  EXPECT_TRUE(f.underline());
  EXPECT_TRUE(f.families().contains(QStringLiteral("WenQuanYi Zen Hei")) ||
              f.families().contains(QStringLiteral("WenQuanYi Zen Hei Sharp")));

  // A default LogFont has height 0, yet MakeFont still yields a positive pixel size.
  lf = LogFont{};
  EXPECT_GT(MakeFont(lf).pixelSize(), 0) << "height 0 takes a default";
}

// The CJK family is added last to the families list, so Chinese characters missing from the Latin
// face are drawn with it.
TEST(Fonts, LatinFacesFallBackToTheCjkFontForChinese) {
  LogFont lf;
  lf.face = QStringLiteral("Arial");
  QFont f = MakeFont(lf);
  ASSERT_GE(f.families().size(), 2);
  EXPECT_EQ(f.families().last(), QStringLiteral("WenQuanYi Zen Hei"));
}

// Points become pixels as pt*96/72: 9 pt gives exactly 12, and 8 pt gives 10.67, which rounds to
// 11.
TEST(Fonts, DialogFontsArePointsAt96Dpi) {
  EXPECT_EQ(DialogFont(QStringLiteral("宋体"), 9).pixelSize(), 12);
  EXPECT_EQ(DialogFont(QStringLiteral("MS Sans Serif"), 8).pixelSize(), 11);
}

// MulDiv(a, b, c) is a*b/c rounded half away from zero. 1000000000*3 exceeds a 32-bit int, so the
// product must be kept wider. A zero divisor returns -1.
TEST(Fonts, MulDivRoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDiv(3, 6, 4), 5);    // 4.5
  EXPECT_EQ(MulDiv(5, 6, 4), 8);    // 7.5
  EXPECT_EQ(MulDiv(-3, 6, 4), -5);  // -4.5
  EXPECT_EQ(MulDiv(7, 12, 8), 11);  // 10.5
  EXPECT_EQ(MulDiv(1, 1, 3), 0);
  EXPECT_EQ(MulDiv(1000000000, 3, 2), 1500000000) << "no overflow inside";
  EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

}  // namespace
