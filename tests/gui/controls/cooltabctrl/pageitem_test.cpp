/*
 * Tests CPageItem on its own. ShortenTitle is measured with a fixed six-pixels-per-byte width
 * function, so the cut points are exact. Draw's icon rule is checked by painting a tab with a pure
 * red icon into an image and looking for red pixels.
 */
#include "controls/cooltabctrl.h"
#include "controls/pageitem.h"

#include "platform/text/text.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A font where every code page 936 byte is 6 px wide: Chinese characters 12.
int SixPerByte(const QString& s) { return static_cast<int>(plat::text::Cp936Size(s)) * 6; }

TEST(PageItem, TitleShortening) {
  struct Case {
    const char* what;
    QString title;
    int room;
    QString shown;
  };
  // In these cases, Chinese titles lose one character per step and Latin ones two letters, no step
  // splits a character, and after ten steps one more cut is made. An empty title stays empty.
  const Case cases[] = {
      {"fits", "召测", 24, "召测"},
      {"fits exactly after nothing is cut", "单址巡检", 48, "单址巡检"},
      {"Chinese: one character per step, one more for the dots", "单址巡检", 40, "单址..."},
      {"mixed: steps never split a character", "数据召测A", 40, "数据..."},
      {"model title and Chinese", "KM6101数据召测", 60, "KM6101数..."},
      {"Latin: two letters per step", "ABCDEFGH", 40, "ABCD..."},
      {"at most ten steps, then one more", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 30, "ABCDEFGHIJKLMN..."},
      {"empty", "", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CPageItem::ShortenTitle(c.title, c.room, SixPerByte), c.shown) << c.what;
}

bool HasRed(const QImage& img) {
  // Scans every pixel for exact pure red, which only the icon uses, since the image starts white.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == QColor(255, 0, 0)) return true;
  return false;
}

TEST(PageItem, IconOnlyOnTabsWiderThan23Pixels) {
  QPixmap red(16, 16);
  red.fill(QColor(255, 0, 0));
  struct Case {
    int width;
    bool icon;
  };
  // 23 px is the widest tab drawn without its icon, and 24 the narrowest drawn with it.
  const Case cases[] = {{16, false}, {23, false}, {24, true}, {80, true}};
  for (const Case& c : cases) {
    CPageItem item(nullptr, false, "召测", QIcon(red));
    // The tab rectangle fits inside the 100 by 30 image for every width tried.
    item.m_rect = QRect(0, 2, c.width, 22);
    QImage img(100, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    item.Draw(p, QPalette(), CCoolTabCtrl::CTS_BOTTOM, false);
    p.end();
    EXPECT_EQ(HasRed(img), c.icon) << "tab width " << c.width;
  }
}

}  // namespace
