#include "platform/dialog/font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace plat::dlg {

namespace {

constexpr auto kCjkFamily = "WenQuanYi Zen Hei";
constexpr int kDefaultPixels = 12;

bool IsOneOf(const QString& face, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (face.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The first of the candidates that is installed; the last one when none is
// (fontconfig then substitutes something sensible).
QString FirstInstalled(std::initializer_list<const char*> candidates) {
  QStringList installed;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) installed = QFontDatabase::families();
  for (const char* c : candidates)
    if (installed.contains(QString::fromUtf8(c), Qt::CaseInsensitive)) return QString::fromUtf8(c);
  return QString::fromUtf8(*(candidates.end() - 1));
}

}  // namespace

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  std::int64_t half = (c > 0 ? c : -c) / 2;
  bool negative = (p < 0) != (c < 0);
  std::int64_t q = ((p < 0 ? -p : p) + half) / (c < 0 ? -c : c);
  return static_cast<int>(negative ? -q : q);
}

QString MapFaceName(const QString& face) {
  const QString f = face.trimmed();
  // The Song face was a bitmap font at dialog sizes; the sharp variant of the
  // CJK font has bitmap strikes with the same cell (12 px at 9 points), so
  // templates keep the proportions they were drawn with.
  if (f.isEmpty() || IsOneOf(f, {"宋体", "新宋体", "SimSun", "NSimSun"}))
    return FirstInstalled({"WenQuanYi Zen Hei Sharp", kCjkFamily});
  if (IsOneOf(f, {"黑体", "SimHei", "隶书", "LiSu", "楷体", "楷体_GB2312", "KaiTi", "KaiTi_GB2312", "仿宋",
                  "仿宋_GB2312", "FangSong", "幼圆", "YouYuan", "微软雅黑", "Microsoft YaHei"}))
    return QString::fromUtf8(kCjkFamily);
  if (IsOneOf(f, {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Arial", "Tahoma",
                  "Verdana", "System", "Helvetica"}))
    return FirstInstalled({"Liberation Sans", "Arimo", "DejaVu Sans"});
  if (IsOneOf(f, {"Times New Roman", "MS Serif", "Times"})) return FirstInstalled({"Liberation Serif", "DejaVu Serif"});
  if (IsOneOf(f, {"Courier New", "Courier", "Fixedsys", "Terminal"}))
    return FirstInstalled({"Liberation Mono", "DejaVu Sans Mono"});
  return f;
}

QFont MakeFont(const LogFont& lf) {
  QFont font;
  const QString family = MapFaceName(lf.face);
  // Chinese text in a Latin face falls back to the CJK font, as it did on the
  // Chinese system the programs were made for.
  QStringList families{family};
  if (!family.startsWith(QString::fromUtf8(kCjkFamily))) families << QString::fromUtf8(kCjkFamily);
  font.setFamilies(families);
  font.setWeight(static_cast<QFont::Weight>(lf.weight <= 0 ? 400 : std::min(lf.weight, 1000)));
  font.setItalic(lf.italic);
  font.setUnderline(lf.underline);
  font.setStrikeOut(lf.strikeOut);

  int pixels = kDefaultPixels;
  if (lf.height < 0) {
    pixels = -lf.height;
  } else if (lf.height > 0) {
    // A cell height: scale the em so that ascent + descent comes out at it.
    QFont probe = font;
    probe.setPixelSize(100);
    QFontMetricsF fm(probe);
    qreal cell = fm.ascent() + fm.descent();
    pixels = cell > 0 ? static_cast<int>(std::lround(lf.height * 100.0 / cell)) : lf.height;
  }
  font.setPixelSize(std::max(pixels, 1));
  return font;
}

QFont DialogFont(const QString& face, int points) {
  LogFont lf;
  lf.face = face;
  lf.height = -MulDiv(points, 96, 72);
  return MakeFont(lf);
}

}  // namespace plat::dlg
