#pragma once
// A printed page as a picture, the way the operator sees the paper: poppler
// rasters the PDF, so text cut at a cell's edge shows as missing ink even
// where the PDF's text layer still holds every character.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

namespace printtest {

inline constexpr int kRasterDpi = 100;

// Page `page` (from 1) of pdf at kRasterDpi, in grey; a null image when the
// page cannot be rastered.
inline QImage PdfPageImage(const QString& pdf, int page = 1) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath(QStringLiteral("page"));
  QProcess p;
  p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(kRasterDpi),
                                       QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                       QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// Points on the paper to pixels of the rastered page.
inline int Px(double points) { return qRound(points * kRasterDpi / 72.0); }

// The box of ink (pixels darker than mid grey) within area; empty when none.
inline QRect InkBox(const QImage& img, const QRect& area) {
  QRect box;
  const QRect a = area.intersected(img.rect());
  for (int y = a.top(); y <= a.bottom(); ++y)
    for (int x = a.left(); x <= a.right(); ++x)
      if (qGray(img.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
  return box;
}

// Pixels that are ink on one page and not on the other (within area, or
// anywhere): text and borders count, the light grid lines do not.
inline int InkDifference(const QImage& a, const QImage& b, QRect area = {}) {
  if (a.size() != b.size()) return a.width() * a.height();
  area = area.isNull() ? a.rect() : area.intersected(a.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((qGray(a.pixel(x, y)) < 128) != (qGray(b.pixel(x, y)) < 128)) ++n;
  return n;
}

}  // namespace printtest
