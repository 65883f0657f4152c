/*
 * Checks a label whose setters each return the label itself, so calls chain, and keep a font
 * record (plat::dlg::LogFont) in step with the Qt font and text colour. The tests set values, then
 * read both the record and the widget's font, palette or grabbed picture.
 */
#include "controls/bannerlabel.h"


#include <gtest/gtest.h>

namespace {

TEST(BannerLabel, SettersChainAndDescribeTheFont) {
  CBannerLabel label;
  label.setText("220.5");
  CBannerLabel& same = label.SetTextColor(0x5064FA)
                           .SetFontBold(true)
                           .SetFontSize(28)
                           .SetFontName("宋体")
                           .SetFontItalic(true)
                           .SetFontUnderline(true);
  EXPECT_EQ(&same, &label);
  const plat::dlg::LogFont& lf = label.GetLogFont();
  // Size 28 is recorded as height -28; bold gives weight 700, and turning bold off gives 400.
  EXPECT_EQ(lf.height, -28);
  EXPECT_EQ(lf.weight, 700);
  EXPECT_TRUE(lf.italic);
  EXPECT_TRUE(lf.underline);
  EXPECT_EQ(lf.face, "宋体");
  EXPECT_EQ(label.font().pixelSize(), 28);
  EXPECT_TRUE(label.font().bold());
  EXPECT_TRUE(label.font().italic());
  // The colour is read low byte first as red: 0x5064FA gives red 0xFA, green 0x64 and blue 0x50.
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0xFA, 0x64, 0x50));
  label.SetFontBold(false);
  EXPECT_EQ(label.GetLogFont().weight, 400);
}

TEST(BannerLabel, FontSizeIsTheNegativeHeight) {
  CBannerLabel label;
  label.SetFontSize(18);
  EXPECT_EQ(label.GetLogFont().height, -18);
}

TEST(BannerLabel, FaceNameKeepsAtMost31Bytes) {
  CBannerLabel label;
  // Forty one-byte characters are cut to 31.
  label.SetFontName(QString(40, 'A'));
  EXPECT_EQ(label.GetLogFont().face, QString(31, 'A'));
  // At two bytes a character, 15 characters fill 30 bytes; a sixteenth would need 32, past the
  // 31-byte limit, so it is dropped whole rather than split.
  label.SetFontName(QString(20, QChar(0x5B8B)));  // 40 bytes of "宋"
  EXPECT_EQ(label.GetLogFont().face, QString(15, QChar(0x5B8B))) << "whole characters only";
}

TEST(BannerLabel, DrawsItsTextInItsColour) {
  CBannerLabel label;
  label.resize(120, 40);
  label.setText("8888");
  label.SetTextColor(0xFF0000).SetFontSize(28).SetFontBold(true);
  const QImage img = label.grab().toImage();
  bool blue = false;
  for (int y = 0; y < img.height() && !blue; ++y)
    for (int x = 0; x < img.width() && !blue; ++x) blue = img.pixelColor(x, y) == QColor(0, 0, 255);
  // With the low byte as red, 0xFF0000 puts 255 in blue, so the grab must hold at least one pure
  // blue pixel.
  EXPECT_TRUE(blue) << "value labels are blue (0xFF0000)";
}

}  // namespace
