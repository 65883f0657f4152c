/*
 * Lays out and paints a chart from plain inputs. PlotLayout divides the area into title rows, a
 * legend band, axis margins and the plot, and maps graph units to pixels and back over ranges that
 * are never empty. PaintFrame draws the background, titles, grid and axis labels, using NiceStep
 * for the step size and Ticks for the tick positions. PaintLegend and PaintLines then draw over
 * the same layout. Nothing is kept between calls, and each painter saves and restores the QPainter
 * state around its work.
 */
#include "platform/chart/plotpainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace plat::chart {

namespace {

constexpr int kMargin = 4;
constexpr int kTickGap = 14;  // at least this much room between two labels of the point axis
constexpr int kMaxValueSteps = 8;
constexpr int kSwatch = 14;  // legend: colour line ahead of each label

Range Widened(Range r) {
  // A non-finite end cannot be mapped, so the range falls back to 0 ... 1.
  if (!std::isfinite(r.min) || !std::isfinite(r.max)) return {0, 1};
  if (r.max < r.min) std::swap(r.min, r.max);
  if (r.max - r.min <= 0) {
    // Where values are so large that min + 1 is min, a part of them instead.
    const double w = std::max(1.0, std::abs(r.min) * kLeastSpan);
    r.max = r.min + w;
    // When min + w overflows to infinity, the range is widened downward instead.
    if (!std::isfinite(r.max)) r = {r.min - w, r.min};
  }
  return r;
}

// Decimals that tell the ticks of this step apart, at most three.
int Decimals(double step) {
  if (step >= 1) return 0;
  // Example: step 0.2 gives ceil(0.699) = 1 decimal and 0.05 gives 2. The 1e-9 keeps 0.1, whose
  // -log10 is 1, from rounding up to 2.
  return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 3);
}

// Pixel rows far outside the plot are pinned: a meter may send 1e38, and the
// raster engine must never see such coordinates.
double Pin(double v, double lo, double hi) { return std::clamp(v, lo - 4096.0, hi + 4096.0); }

}  // namespace

double NiceStep(double span, int maxSteps) {
  maxSteps = std::max(1, maxSteps);
  // A span that is zero, negative, NaN or infinite gets step 1.
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double raw = span / maxSteps;
  // Example: a span of 730 in 8 steps gives raw 91.25 and power 10. Since 1, 2 and 5 times 10 are
  // all below 91.25, the step is 100.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw * (1 - 1e-9)) return m * power;
  return 10 * power;
}

std::vector<double> Ticks(double min, double limit, double step) {
  std::vector<double> ticks;
  if (!(step > 0)) return ticks;
  // Example: min 3 with step 2 starts at ceil(1.5) * 2 = 4. The 1e-9 lets a min that is a multiple
  // of step, up to rounding, start at itself.
  for (double v = std::ceil(min / step - 1e-9) * step; v <= limit;) {
    ticks.push_back(v);
    // A step below what numbers of this size tell apart would repeat the tick for ever.
    const double next = v + step;
    if (!(next > v)) break;
    v = next;
  }
  return ticks;
}

PlotLayout::PlotLayout(const QRect& area, const PlotLook& look, Range x, Range y)
    : area_(area), x_(Widened(x)), y_(Widened(y)) {
  const QFontMetrics fm(look.font);
  const int line = fm.height();
  double top = area.top() + kMargin;
  if (!look.title.isEmpty()) top += line + 2;
  if (!look.subtitle.isEmpty()) top += line + 2;
  if (look.legend) {
    // The band exists only when the legend is on; otherwise legend_ stays empty and PaintLegend
    // returns at once.
    legend_ = QRectF(area.left() + kMargin, top, std::max(0, area.width() - 2 * kMargin), line + 2);
    top += line + 4;
  }
  // This leaves room for the widest value label, measured by its template, plus the gap PaintFrame
  // keeps beside the labels.
  double left = area.left() + kMargin + fm.horizontalAdvance(look.yLabelTemplate) + 6;
  if (!look.yTitle.isEmpty()) left += line + 2;
  double bottom = area.top() + area.height() - kMargin - line - 4;
  if (!look.xTitle.isEmpty()) bottom -= line + 2;
  // Half a point label's width is kept free on the right, so the label centred on the last tick
  // still fits.
  const double right = area.left() + area.width() - kMargin - fm.horizontalAdvance(look.xLabelTemplate) / 2.0;
  // The plot is at least one pixel each way, so ToPixel and ToGraph never divide by zero.
  plot_ = QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom)));
}

QPointF PlotLayout::ToPixel(double gx, double gy) const {
  const double px = plot_.left() + (gx - x_.min) / (x_.max - x_.min) * plot_.width();
  const double py = plot_.bottom() - (gy - y_.min) / (y_.max - y_.min) * plot_.height();
  return {Pin(px, plot_.left(), plot_.right()), Pin(py, plot_.top(), plot_.bottom())};
}

QPointF PlotLayout::ToGraph(const QPointF& pixel) const {
  // This is the inverse of ToPixel but without pinning, so pixels outside the plot give graph
  // values outside the view.
  return {x_.min + (pixel.x() - plot_.left()) / plot_.width() * (x_.max - x_.min),
          y_.min + (plot_.bottom() - pixel.y()) / plot_.height() * (y_.max - y_.min)};
}

void PaintFrame(QPainter& p, const PlotLayout& layout, const PlotLook& look,
                const std::function<QString(double)>& xLabel) {
  p.save();
  p.setFont(look.font);
  const QFontMetrics fm(look.font);
  const QRectF plot = layout.Plot();
  p.fillRect(layout.Area(), look.back);
  p.fillRect(plot, look.plotBack);
  p.setPen(look.text);
  double titleTop = layout.Area().top() + kMargin;
  for (const QString& t : {look.title, look.subtitle}) {
    if (t.isEmpty()) continue;
    p.drawText(QRectF(layout.Area().left(), titleTop, layout.Area().width(), fm.height()),
               Qt::AlignHCenter | Qt::AlignVCenter, t);
    titleTop += fm.height() + 2;
  }

  QPen gridPen(look.grid, 1, Qt::DotLine);
  // The value axis: ticks at whole steps, labels right-aligned beside them.
  const Range y = layout.Y();
  // Example: a plot 300 pixels high with a 15-pixel font gives 300 / 27 = 11 rows, which is capped
  // at 8.
  const int rows = std::clamp(static_cast<int>(plot.height() / (fm.height() * 1.8)), 1, kMaxValueSteps);
  const double ystep = NiceStep(y.max - y.min, rows);
  const int decimals = Decimals(ystep);
  const double labelWidth = fm.horizontalAdvance(look.yLabelTemplate) + 2;
  // The tiny extra on the limit keeps a tick at exactly y.max from being lost to rounding.
  for (const double v : Ticks(y.min, y.max + ystep * 1e-9, ystep)) {
    const double py = layout.ToPixel(layout.X().min, v).y();
    p.setPen(gridPen);
    p.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
    p.setPen(look.text);
    // A tick that should be 0 but came out as a tiny remainder is printed as 0, not as a signed
    // zero.
    const double shown = std::abs(v) < ystep * 1e-6 ? 0.0 : v;
    p.drawText(QRectF(plot.left() - 4 - labelWidth, py - fm.height() / 2.0, labelWidth, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, QString::number(shown, 'f', decimals));
  }
  // The point axis: as many labels as fit, at whole points.
  const Range x = layout.X();
  const double labelRoom = fm.horizontalAdvance(look.xLabelTemplate) + kTickGap;
  // Example: a 600-pixel plot with a 50-pixel template gives 600 / 64 = 9 columns. Over 1 ... 1000
  // that makes a step of 200, with ticks at 200 ... 1000.
  const int columns = std::max(1, static_cast<int>(plot.width() / labelRoom));
  const double xstep = std::max(1.0, NiceStep(x.max - x.min, columns));
  for (const double v : Ticks(x.min, x.max + 1e-9, xstep)) {
    const double px = layout.ToPixel(v, y.min).x();
    p.setPen(gridPen);
    p.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
    p.setPen(look.text);
    const QString text = xLabel ? xLabel(v) : QString::number(v, 'f', 0);
    // Centred under its tick, but never left of the plot (the value axis'
    // lowest label stands there) nor beyond the chart's edge.
    const double w = fm.horizontalAdvance(text) + 2;
    const double left = std::clamp(px - w / 2, plot.left(), std::max(plot.left(), layout.Area().right() - w));
    p.drawText(QRectF(left, plot.bottom() + 2, w, fm.height()), Qt::AlignHCenter | Qt::AlignTop, text);
  }
  if (!look.xTitle.isEmpty())
    p.drawText(QRectF(plot.left(), plot.bottom() + fm.height() + 4, plot.width(), fm.height()),
               Qt::AlignHCenter | Qt::AlignTop, look.xTitle);
  if (!look.yTitle.isEmpty()) {
    // The painter is moved to the left margin at the plot's vertical middle and turned, so the
    // title reads from bottom to top. resetTransform removes the turn before the border is drawn.
    p.translate(layout.Area().left() + kMargin, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), fm.height()), Qt::AlignHCenter | Qt::AlignTop, look.yTitle);
    p.resetTransform();
  }
  p.setPen(QPen(look.text, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);
  p.restore();
}

void PaintLegend(QPainter& p, const PlotLayout& layout, const PlotLook& look, std::span<const int> shown,
                 std::span<const SeriesLook> series) {
  const QRectF band = layout.LegendBand();
  if (band.isEmpty()) return;
  p.save();
  p.setFont(look.font);
  const QFontMetrics fm(look.font);
  double x = layout.Plot().left();
  const double mid = band.center().y();
  for (int s : shown) {
    if (s < 0 || static_cast<std::size_t>(s) >= series.size()) continue;
    const SeriesLook& l = series[static_cast<std::size_t>(s)];
    // Drawing stops at the first series whose swatch no longer fits; later series are left out.
    if (x + kSwatch + 4 > band.right()) break;
    p.setPen(QPen(l.colour, std::max<qreal>(2, l.width)));
    p.drawLine(QPointF(x, mid), QPointF(x + kSwatch, mid));
    x += kSwatch + 4;
    p.setPen(look.text);
    const double w = fm.horizontalAdvance(l.label);
    p.drawText(QRectF(x, band.top(), w + 1, band.height()), Qt::AlignLeft | Qt::AlignVCenter, l.label);
    x += w + 12;
  }
  p.restore();
}

void PaintLines(QPainter& p, const PlotLayout& layout, const PointSource& points, std::span<const int> shown,
                std::span<const SeriesLook> series) {
  const int count = points.PointCount();
  if (count == 0) return;
  const QRectF plot = layout.Plot();
  const Range x = layout.X();
  // One point beyond each edge, so lines run out of the view instead of ending inside it.
  const int first = std::clamp(static_cast<int>(std::floor(x.min)) - 2, 0, count - 1);
  const int last = std::clamp(static_cast<int>(std::ceil(x.max)), 0, count - 1);
  const int columns = std::max(1, static_cast<int>(std::ceil(plot.width())));
  const bool decimate = last - first + 1 > columns;
  const double perColumn = (x.max - x.min) / plot.width();

  p.save();
  p.setClipRect(plot);
  p.setRenderHint(QPainter::Antialiasing, false);
  QPolygonF line;
  line.reserve(decimate ? 4 * columns + 8 : last - first + 2);
  // A wide line is drawn as one-pixel lines side by side: the raster engine
  // draws those without stroking, which keeps a zigzag of thousands of
  // segments cheap.
  std::vector<QPointF> offsets;
  auto flush = [&] {
    if (line.size() > 1)
      for (const QPointF& d : offsets) p.drawPolyline(line.translated(d));
    line.clear();
  };
  for (int s : shown) {
    if (s < 0 || s >= points.SeriesCount()) continue;
    const SeriesLook look =
        static_cast<std::size_t>(s) < series.size() ? series[static_cast<std::size_t>(s)] : SeriesLook{};
    QPen pen(look.colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    p.setPen(pen);
    const int width = std::clamp(static_cast<int>(std::lround(look.width)), 1, 16);
    offsets.clear();
    // Example: width 3 gives offsets (0,0), (0,1), (1,0), (0,2) and (2,0): five one-pixel
    // polylines that thicken the line downward and to the right.
    for (int k = 0; k < width; ++k) {
      offsets.emplace_back(0, k);
      if (k > 0) offsets.emplace_back(k, 0);
    }
    line.clear();
    if (!decimate) {
      for (int i = first; i <= last; ++i) {
        const float v = points.Value(s, i);
        // A NaN ends the current run, and the line resumes at the next value, leaving a gap.
        if (std::isnan(v)) {
          flush();
          continue;
        }
        line << layout.ToPixel(i + 1, v);
      }
      flush();
      continue;
    }
    // Column c takes the points whose graph x lies in [x.min + c*w, x.min + (c+1)*w).
    for (int c = 0; c < columns; ++c) {
      const double gx0 = x.min + c * perColumn;
      // p0 is the first index at or after gx0 and p1 is one past the last index before gx0 +
      // perColumn. Example: x.min 1, perColumn 2.5 and c 2 give gx0 6, p0 5 and p1 8, which are
      // graph x 6, 7 and 8.
      const int p0 = std::max(first, static_cast<int>(std::ceil(gx0 - 1e-9)) - 1);
      const int p1 = std::min(last + 1, static_cast<int>(std::ceil(gx0 + perColumn - 1e-9)) - 1);
      if (p0 >= p1) continue;
      float lo = 0, hi = 0;
      // A column with no value breaks the line, just as a NaN does when no thinning is done.
      if (!points.MinMax(s, p0, p1, lo, hi)) {
        flush();
        continue;
      }
      float a = points.Value(s, p0), b = points.Value(s, p1 - 1);
      if (std::isnan(a)) a = lo;
      if (std::isnan(b)) b = hi;
      const double px = plot.left() + c + 0.5;
      const auto at = [&](float v) { return QPointF(px, layout.ToPixel(x.min, v).y()); };
      line << at(a);
      // When the column rises (a ≤ b) the path visits the low and then the high, otherwise the
      // high and then the low, so it ends beside b before moving on to the next column.
      if (lo != hi) line << at(a <= b ? lo : hi) << at(a <= b ? hi : lo);
      line << at(b);
    }
    flush();
  }
  p.restore();
}

}  // namespace plat::chart
