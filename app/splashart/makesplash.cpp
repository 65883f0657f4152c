// Draws meterhost's splash picture "tk.jpg" at build time, so the program
// folder carries a picture of our own making.
//   makesplash <output.jpg>   (the format follows the name)

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>

namespace {

// Draws a round gauge face with 21 ticks, every fifth longer and thicker, and an orange needle
// resting on tick 14; it leaves the painter's pen and brush changed.
void DrawDial(QPainter& p, QPointF centre, double radius) {
  p.setPen(QPen(QColor(230, 236, 244), 3));
  p.setBrush(QColor(24, 48, 84));
  p.drawEllipse(centre, radius, radius);
  // Scale from -135 to +135 degrees around the top.
  for (int i = 0; i <= 20; ++i) {
    // Ticks step 13.5 degrees from -225, so tick 0 sits at -225 and tick 20 at 45, a 270-degree
    // sweep; y points down in Qt, so tick 10 at -90 is straight up.
    const double a = qDegreesToRadians(-225.0 + i * 13.5);
    const double inner = radius * (i % 5 == 0 ? 0.72 : 0.80);
    p.setPen(QPen(QColor(230, 236, 244), i % 5 == 0 ? 3 : 1.5));
    p.drawLine(centre + QPointF(qCos(a), qSin(a)) * inner, centre + QPointF(qCos(a), qSin(a)) * radius * 0.88);
  }
  // Tick 14 lies at -225 + 189 = -36 degrees, so the needle points up and to the right.
  const double needle = qDegreesToRadians(-225.0 + 14 * 13.5);
  p.setPen(QPen(QColor(240, 120, 40), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre, centre + QPointF(qCos(needle), qSin(needle)) * radius * 0.78);
  p.setBrush(QColor(240, 120, 40));
  p.setPen(Qt::NoPen);
  p.drawEllipse(centre, radius * 0.08, radius * 0.08);
}

}  // namespace

int main(int argc, char** argv) {
  // QFont is used below, and text drawing needs the GUI side of Qt, so a QGuiApplication exists
  // before any painting.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: makesplash <output.jpg>\n", stderr);
    return 2;
  }
  // RGB32 carries no alpha, which a JPEG could not store anyway.
  QImage img(480, 270, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, img.height());
  sky.setColorAt(0, QColor(44, 90, 150));
  sky.setColorAt(1, QColor(14, 32, 62));
  p.fillRect(img.rect(), sky);

  // A trace across the lower part, like a recorded reading.
  QPainterPath trace;
  trace.moveTo(0, 230);
  // A baseline of 226 moved by up to 15 pixels by two sine waves, with a point every 8 pixels up
  // to and including x = 480.
  for (int x = 0; x <= img.width(); x += 8) trace.lineTo(x, 226 - 10 * qSin(x / 23.0) - 5 * qSin(x / 7.0));
  p.setPen(QPen(QColor(120, 200, 160), 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(trace);

  DrawDial(p, QPointF(110, 115), 72);

  p.setPen(QColor(245, 248, 252));
  QFont title(QStringLiteral("WenQuanYi Zen Hei"));
  title.setPixelSize(30);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRectF(200, 70, 270, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("仪表数据管理软件"));
  QFont sub(QStringLiteral("WenQuanYi Zen Hei"));
  sub.setPixelSize(18);
  p.setFont(sub);
  p.drawText(QRectF(202, 112, 270, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("meterhost"));
  p.setPen(QColor(190, 205, 225));
  sub.setPixelSize(13);
  p.setFont(sub);
  p.drawText(QRectF(202, 142, 270, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("正在启动…  Starting…"));
  p.end();

  // A null format makes Qt choose the writer from the file's suffix, and 90 is the quality passed
  // to it; a failed write exits 1, bad usage exits 2.
  if (!img.save(QString::fromLocal8Bit(argv[1]), nullptr, 90)) {
    std::fprintf(stderr, "makesplash: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
