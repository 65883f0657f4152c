// Draws every picture of the resource packs: icons, the link-LED cells, the
// check-tree state images, the segment-digit glyphs and the toolbar strips. All of it is plain shapes,
// so it is made at build time instead of being kept as binary files.
//
//   makeart <output folder>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Draw = std::function<void(QPainter&, double s)>;  // s: pixels per unit of a 16-unit square

QImage Canvas(int w, int h, QColor fill = Qt::transparent) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(fill);
  return img;
}

bool Save(const QImage& img, const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  if (!img.save(path, "PNG")) {
    std::fprintf(stderr, "makeart: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

QPen Pen(QColor c, double w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// --- motifs, drawn in a 16 x 16 unit box scaled by s ---

void Dial(QPainter& p, double s) {
  p.setPen(Pen(QColor(40, 60, 90), 1.0 * s));
  p.setBrush(QColor(250, 250, 240));
  p.drawEllipse(QRectF(1.5 * s, 1.5 * s, 13 * s, 13 * s));
  p.setPen(Pen(QColor(40, 60, 90), 0.8 * s));
  for (int i = 0; i <= 6; ++i) {
    double a = (210 - i * 40) * M_PI / 180.0;
    QPointF c(8 * s, 8.5 * s);
    p.drawLine(c + QPointF(std::cos(a), -std::sin(a)) * 4.8 * s, c + QPointF(std::cos(a), -std::sin(a)) * 6.0 * s);
  }
  p.setPen(Pen(QColor(200, 30, 30), 1.2 * s));
  p.drawLine(QPointF(8 * s, 8.5 * s), QPointF(11.2 * s, 4.6 * s));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 60, 90));
  p.drawEllipse(QPointF(8 * s, 8.5 * s), 1.2 * s, 1.2 * s);
}

void Screen(QPainter& p, double s) {
  p.setPen(Pen(QColor(60, 60, 70), 1.0 * s));
  p.setBrush(QColor(200, 205, 215));
  p.drawRoundedRect(QRectF(1 * s, 2 * s, 14 * s, 12 * s), 1.5 * s, 1.5 * s);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 40, 30));
  p.drawRect(QRectF(3 * s, 4 * s, 10 * s, 6 * s));
  p.setBrush(QColor(80, 230, 120));
  for (int i = 0; i < 3; ++i) p.drawRect(QRectF((4 + i * 3) * s, 5 * s, 2 * s, 4 * s));
  p.setBrush(QColor(230, 80, 40));
  p.drawEllipse(QPointF(12 * s, 12 * s), 0.9 * s, 0.9 * s);
}

void Gear(QPainter& p, double s) {
  QPainterPath path;
  QPointF c(8 * s, 8 * s);
  const int teeth = 8;
  for (int i = 0; i < teeth * 2; ++i) {
    double a0 = (i * 2 * M_PI) / (teeth * 2) - M_PI / (teeth * 2);
    double a1 = a0 + M_PI / teeth;
    double r = (i % 2 == 0) ? 7.0 * s : 5.2 * s;
    QPointF p0 = c + QPointF(std::cos(a0), std::sin(a0)) * r;
    QPointF p1 = c + QPointF(std::cos(a1), std::sin(a1)) * r;
    if (i == 0)
      path.moveTo(p0);
    else
      path.lineTo(p0);
    path.lineTo(p1);
  }
  path.closeSubpath();
  path.addEllipse(c, 2.2 * s, 2.2 * s);
  p.setPen(Pen(QColor(50, 55, 70), 0.8 * s));
  p.setBrush(QColor(150, 160, 180));
  p.drawPath(path);
}

void LoopArrow(QPainter& p, double s, QPointF c, double r, QColor col) {
  p.setPen(Pen(col, 1.6 * s));
  p.setBrush(Qt::NoBrush);
  QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
  p.drawArc(box, 60 * 16, 280 * 16);
  // arrow head at the arc's start (60 degrees), pointing along the turn
  double a = 60 * M_PI / 180.0;
  QPointF tip = c + QPointF(std::cos(a), -std::sin(a)) * r;
  p.setPen(Qt::NoPen);
  p.setBrush(col);
  QPolygonF head;
  head << tip + QPointF(-2.6 * s, -1.2 * s) << tip + QPointF(0.8 * s, -2.6 * s) << tip + QPointF(0.6 * s, 1.4 * s);
  p.drawPolygon(head);
}

void SingleLoop(QPainter& p, double s) { LoopArrow(p, s, QPointF(8 * s, 8.5 * s), 5.5 * s, QColor(30, 110, 200)); }

void DoubleLoop(QPainter& p, double s) {
  LoopArrow(p, s, QPointF(5.5 * s, 6 * s), 3.8 * s, QColor(30, 110, 200));
  LoopArrow(p, s, QPointF(10.5 * s, 10.5 * s), 3.8 * s, QColor(20, 150, 80));
}

void ViewData(QPainter& p, double s) {
  p.setPen(Pen(QColor(70, 70, 80), 0.8 * s));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(2 * s, 1.5 * s, 9 * s, 12 * s));
  p.setPen(Pen(QColor(120, 130, 150), 0.7 * s));
  for (int i = 0; i < 4; ++i) p.drawLine(QPointF(3.5 * s, (4 + 2 * i) * s), QPointF(9.5 * s, (4 + 2 * i) * s));
  p.setPen(Pen(QColor(40, 40, 50), 1.4 * s));
  p.setBrush(QColor(200, 230, 255, 200));
  p.drawEllipse(QPointF(10.5 * s, 10 * s), 2.8 * s, 2.8 * s);
  p.drawLine(QPointF(12.5 * s, 12 * s), QPointF(15 * s, 14.5 * s));
}

void ExitDoor(QPainter& p, double s) {
  p.setPen(Pen(QColor(90, 60, 30), 0.9 * s));
  p.setBrush(QColor(180, 130, 70));
  p.drawRect(QRectF(2 * s, 1.5 * s, 7 * s, 13 * s));
  p.setPen(Pen(QColor(200, 30, 30), 1.6 * s));
  p.drawLine(QPointF(7 * s, 8 * s), QPointF(14 * s, 8 * s));
  p.drawLine(QPointF(11.5 * s, 5.5 * s), QPointF(14 * s, 8 * s));
  p.drawLine(QPointF(11.5 * s, 10.5 * s), QPointF(14 * s, 8 * s));
}

QImage Icon(const Draw& d, int size) {
  QImage img = Canvas(size, size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  d(p, size / 16.0);
  return img;
}

// --- bitmap 140: link LEDs. 48 x 128, three columns (lit, dark, grey) of
// eight 16 x 16 cells: round red, green, yellow, blue, then square in the same
// colours. Magenta is the transparent colour, so nothing is antialiased: a
// blended edge pixel would not be masked and would show as a pink fringe.
QImage Leds() {
  const QColor magenta(255, 0, 255);
  QImage img = Canvas(48, 128, magenta);
  const QColor lit[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0), QColor(0, 0, 255)};
  const QColor dark[4] = {QColor(128, 0, 0), QColor(0, 128, 0), QColor(128, 128, 0), QColor(0, 0, 128)};
  const QColor rim(64, 64, 64);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int shape = 0; shape < 2; ++shape) {
    for (int c = 0; c < 4; ++c) {
      for (int col = 0; col < 3; ++col) {
        QColor body = col == 0 ? lit[c] : col == 1 ? dark[c] : QColor(128, 128, 128);
        QColor shine = col == 0 ? QColor(255, 255, 255) : col == 1 ? lit[c] : QColor(192, 192, 192);
        int x = col * 16, y = (shape * 4 + c) * 16;
        p.setPen(rim);
        p.setBrush(body);
        // The status bar's LED window is 12 px high and shows a cell from
        // its top, so the light keeps to the cell's top 12 rows.
        if (shape == 0)
          p.drawEllipse(x + 2, y, 11, 11);
        else
          p.drawRect(x + 2, y, 11, 11);
        p.setPen(Qt::NoPen);
        p.setBrush(shine);
        p.drawRect(x + 5, y + 3, 2, 2);
      }
    }
  }
  return img;
}

// --- bitmap 231: check-tree state images, four 13 x 13 cells with white as
// the mask colour: unused, empty box, grey box with a red tick, white box
// with a red tick.
QImage StateImages() {
  QImage img = Canvas(52, 13, Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor frame(64, 64, 64), red(220, 0, 0), grey(192, 192, 192);
  for (int i = 1; i < 4; ++i) {
    int x = i * 13;
    p.setPen(frame);
    p.setBrush(i == 2 ? grey : QColor(Qt::white));
    p.drawRect(x, 0, 12, 12);
    if (i >= 2) {
      p.setPen(Qt::NoPen);
      p.setBrush(red);
      // a three-pixel-thick tick
      for (int k = 0; k < 3; ++k) {
        p.drawRect(x + 3 + k, 5 + k, 1, 3);
        p.drawRect(x + 6 + k, 6 - k, 1, 3);
      }
      p.drawRect(x + 9, 3, 1, 3);
    }
  }
  return img;
}

// --- bitmaps 137, 138 and 135: the cells of the segment-digit display. 137
// is one 48 x 64 glyph of fourteen segments, each painted in its own key
// colour (red 255, green 16 * k for segment k, blue 0) on black; the display
// lights the segments a character needs and dims the others. 138 (the point)
// and 135 (the colon) are 12 x 64 cells whose dots are always lit (key colour
// of segment 0). Nothing is antialiased: a blended pixel would match no key.
// Segments: 0 top, 1 upper right, 2 lower right, 3 bottom, 4 lower left,
// 5 upper left, 6 middle left, 7 middle right, 8 upper-left diagonal,
// 9 upper centre, 10 upper-right diagonal, 11 lower-left diagonal, 12 lower
// centre, 13 lower-right diagonal.
QColor SegmentKey(int k) { return QColor(255, 16 * k, 0); }

QImage SegmentGlyph() {
  QImage img = Canvas(48, 64, Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  const double left = 6, right = 42, top = 5, bottom = 59, mid = 32, centre = 24, h = 2.5, gap = 1.5;
  // A bar with pointed ends between two points on a line.
  auto bar = [&](int k, QPointF a, QPointF b) {
    const bool across = a.y() == b.y();
    const QPointF d = across ? QPointF(h, 0) : QPointF(0, h);
    const QPointF n = across ? QPointF(0, h) : QPointF(h, 0);
    const QPointF from = a + d * (gap / h), to = b - d * (gap / h);
    p.setPen(Qt::NoPen);
    p.setBrush(SegmentKey(k));
    p.drawPolygon(QPolygonF({from, from + d + n, to - d + n, to, to - d - n, from + d - n}));
  };
  auto slash = [&](int k, QPointF a, QPointF b) {
    p.setPen(QPen(SegmentKey(k), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
  };
  bar(0, {left, top}, {right, top});
  bar(1, {right, top}, {right, mid});
  bar(2, {right, mid}, {right, bottom});
  bar(3, {left, bottom}, {right, bottom});
  bar(4, {left, mid}, {left, bottom});
  bar(5, {left, top}, {left, mid});
  bar(6, {left, mid}, {centre, mid});
  bar(7, {centre, mid}, {right, mid});
  bar(9, {centre, top + h}, {centre, mid});
  bar(12, {centre, mid}, {centre, bottom - h});
  // Diagonals run corner to corner of the boxes the bars leave free.
  const double in = h + gap + 1.5;
  slash(8, {left + in, top + in}, {centre - in, mid - in});
  slash(10, {right - in, top + in}, {centre + in, mid - in});
  slash(11, {centre - in, mid + in}, {left + in, bottom - in});
  slash(13, {centre + in, mid + in}, {right - in, bottom - in});
  return img;
}

QImage Dots(bool colon) {
  QImage img = Canvas(12, 64, Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(SegmentKey(0));
  if (colon) {
    p.drawRect(4, 20, 5, 5);
    p.drawRect(4, 40, 5, 5);
  } else {
    p.drawRect(4, 55, 5, 5);
  }
  return img;
}

QImage Strip(const std::vector<Draw>& buttons) {
  const int w = 25, h = 18;
  QImage img = Canvas(w * static_cast<int>(buttons.size()), h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  for (size_t i = 0; i < buttons.size(); ++i) {
    p.save();
    p.translate(i * w + (w - 16) / 2.0, 1);
    buttons[i](p, 1.0);
    p.restore();
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makeart <output folder>\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  bool ok = true;
  struct IconDef {
    int id;
    Draw draw;
  };
  // 132 the program, 130 the poll page, 147 the settings page, 115 the
  // single-address patrol page and the model tree, 202 the multi-address patrol page.
  const std::vector<IconDef> icons{{132, Dial}, {130, Screen}, {147, Gear}, {115, SingleLoop}, {202, DoubleLoop}};
  for (const auto& i : icons)
    for (int size : {16, 32})
      ok &= Save(Icon(i.draw, size), QStringLiteral("%1/icons/%2-%3.png").arg(out).arg(i.id).arg(size));
  ok &= Save(Leds(), out + QStringLiteral("/bitmaps/140.png"));
  ok &= Save(StateImages(), out + QStringLiteral("/bitmaps/231.png"));
  ok &= Save(SegmentGlyph(), out + QStringLiteral("/bitmaps/137.png"));
  ok &= Save(Dots(false), out + QStringLiteral("/bitmaps/138.png"));
  ok &= Save(Dots(true), out + QStringLiteral("/bitmaps/135.png"));
  // Toolbar strips: one image per button, in the order of the toolbar files.
  ok &= Save(Strip({Screen, Gear, SingleLoop, DoubleLoop, ViewData, ExitDoor}),
             out + QStringLiteral("/toolbars/132.png"));
  ok &= Save(Strip({Screen, ViewData, ExitDoor}), out + QStringLiteral("/toolbars/210.png"));
  ok &= Save(Strip({Screen, Gear, ViewData, ExitDoor}), out + QStringLiteral("/toolbars/223.png"));
  return ok ? 0 : 1;
}
