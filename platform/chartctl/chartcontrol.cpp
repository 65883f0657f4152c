/*
 * Implements a widget that keeps subset-by-point values with labels and colours and draws them as
 * bars or lines through the shared chart core. Setters store their value and call update().
 * Rebuild recomputes each value axis' range from the shown subsets over the visible points.
 * GeometryFor turns those ranges, the zoom state and an area into one layout per axis, and Paint,
 * ZoomTo and PixelToGraph all rely on it. A left-button drag shows a rubber band, and its release
 * calls ZoomTo; styles are saved atomically and read back field by field.
 */
#include "platform/chartctl/chartcontrol.h"

#include "platform/chart/plotpainter.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace plat::chartctl {

using plat::chart::PlotLayout;
using plat::chart::PlotLook;
using plat::chart::Range;
using plat::chart::SeriesLook;

namespace {

// Both sides of the dragged rectangle must reach this size, as ZoomTo checks.
constexpr int kMinZoomPixels = 4;  // a smaller drag is a click, not a choice
constexpr int kMaxValueSteps = 6;
constexpr double kBarSide = 0.15;  // of a bar's slot left empty on each side
const char kStyleFormat[] = "calbench-chart-style";
// LoadStyle refuses a file whose version is above this one. A lower or absent version is read,
// because toInt() gives 0 for a missing key.
constexpr int kStyleVersion = 1;
// This text is only measured: its advance sets the room for value labels, including the width of
// the second axis' strip.
const char kYLabels[] = "-0000.00";

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The points in view order, as the drawing core reads them: a missing value is NaN.
class ViewSource final : public plat::chart::PointSource {
 public:
  // Holds a reference to the control, so it must not outlive it; Paint builds one on the stack for
  // each draw.
  ViewSource(const ChartControl& chart, std::vector<int> visible) : chart_(chart), visible_(std::move(visible)) {}
  int SeriesCount() const override { return chart_.Subsets(); }
  int PointCount() const override { return static_cast<int>(visible_.size()); }
  float Value(int series, int point) const override {
    if (point < 0 || point >= PointCount()) return std::numeric_limits<float>::quiet_NaN();
    const float v = chart_.Value(series, visible_[At(point)]);
    // The comparison is made in double, the same way IsMissing does it, so a missing-data value
    // with no exact float form matches no value.
    return static_cast<double>(v) == chart_.MissingData() ? std::numeric_limits<float>::quiet_NaN() : v;
  }
  QString Label(int point) const override {
    return point >= 0 && point < PointCount() ? chart_.PointLabel(visible_[At(point)]) : QString();
  }

 private:
  const ChartControl& chart_;
  std::vector<int> visible_;
};

// Widens [lo, hi] outward to multiples of the step NiceStep picks for the span and kMaxValueSteps.
// The 1e-9 nudges stop a bound that already sits on a multiple from moving a whole step out
// through rounding error.
Range Nice(double lo, double hi) {
  // Also catches NaN bounds and the flat case. For example, when Rebuild passes lines with lo = hi
  // = 5, the range becomes 4.5 to 5.5 before rounding.
  if (!(hi > lo)) {
    // Half a unit each way, or where the values are too large for that to
    // move them, a part of them.
    const double half = std::max(0.5, std::abs(lo) * plat::chart::kLeastSpan);
    lo -= half;
    hi += half;
  }
  const double step = plat::chart::NiceStep(hi - lo, kMaxValueSteps);
  return {std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step};
}

QString ColourText(const QColor& c) { return c.name(QColor::HexRgb); }

}  // namespace

// Holds everything one paint, zoom or pixel lookup needs for an area. Both layouts share the inner
// rectangle and the x range; they differ only in their y range.
struct ChartControl::Geometry {
  PlotLook look;
  PlotLayout axis0;
  PlotLayout axis1;
  QRect rightStrip;  // the second value axis' labels and title; empty without one
};

ChartControl::ChartControl(Plot plot, int subsets, int points, QWidget* parent)
    : QWidget(parent),
      plot_(plot),
      subsets_(std::max(1, subsets)),
      points_(std::max(1, points)),
      values_(At(subsets_ * points_), 0.0f),
      pointLabels_(At(points_)),
      subsetLabels_(At(subsets_)),
      subsetColours_(At(subsets_), QColor(Qt::white)) {
  // Every subset starts shown, in subset order.
  for (int s = 0; s < subsets_; ++s) shown_.push_back(s);
  setMouseTracking(true);
  // Paint fills the whole area first, so Qt does not need to clear behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Sets ranges from the all-zero values so the first paint has axes: 0 to 1 for bars, and around
  // ±0.5 for lines.
  Rebuild();
}

ChartControl::~ChartControl() = default;

// Changing a value does not move the axes; Rebuild must be called for that.
void ChartControl::SetValue(int subset, int point, float value) {
  if (!Has(subset, point)) return;
  values_[At(subset * points_ + point)] = value;
  update();
}

float ChartControl::Value(int subset, int point) const {
  return Has(subset, point) ? values_[At(subset * points_ + point)] : 0.0f;
}

void ChartControl::SetPointLabel(int point, const QString& label) {
  // Has(0, point) checks only the point index; subset 0 always exists because subsets_ is at least
  // 1.
  if (!Has(0, point)) return;
  pointLabels_[At(point)] = label;
  update();
}

QString ChartControl::PointLabel(int point) const { return Has(0, point) ? pointLabels_[At(point)] : QString(); }

void ChartControl::SetSubsetLabel(int subset, const QString& label) {
  if (!Has(subset, 0)) return;
  subsetLabels_[At(subset)] = label;
  update();
}

QString ChartControl::SubsetLabel(int subset) const { return Has(subset, 0) ? subsetLabels_[At(subset)] : QString(); }

void ChartControl::SetSubsetColour(int subset, const QColor& colour) {
  if (!Has(subset, 0)) return;
  subsetColours_[At(subset)] = colour;
  update();
}

QColor ChartControl::SubsetColour(int subset) const { return Has(subset, 0) ? subsetColours_[At(subset)] : QColor(); }

void ChartControl::SetSubsetToShow(int position, int subset) {
  if (position < 0) return;
  // Only -1 at position 0 empties the list. Any other negative subset is stored and then dropped
  // by ShownSubsets.
  if (position == 0 && subset < 0) {
    shown_.clear();
  } else {
    // Growing the list fills the gaps with -1, which ShownSubsets drops, so skipped positions are
    // harmless.
    if (At(position) >= shown_.size()) shown_.resize(At(position) + 1, -1);
    shown_[At(position)] = subset;
  }
  update();
}

// Drops entries that name no subset and any later repeat of one, keeping first-seen order; for
// example, {2, -1, 0, 2} gives {2, 0}.
std::vector<int> ChartControl::ShownSubsets() const {
  std::vector<int> out;
  for (int s : shown_)
    if (Has(s, 0) && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  return out;
}

void ChartControl::SetPointToShow(int position, int point) {
  // Unlike the subset list, positions are limited to the point count.
  if (position < 0 || position >= points_) return;
  if (At(position) >= pointsToShow_.size()) pointsToShow_.resize(At(position) + 1, -1);
  pointsToShow_[At(position)] = point;
  update();
}

void ChartControl::SetPointFilter(bool on) {
  filterOn_ = on;
  update();
}

std::vector<int> ChartControl::VisiblePoints() const {
  std::vector<int> out;
  if (!filterOn_) {
    for (int p = 0; p < points_; ++p) out.push_back(p);
    return out;
  }
  // Invalid entries and -1 fillers are skipped, but repeats are kept, so a point can appear twice
  // in the view. With the filter on and no valid entry, the view is empty.
  for (int p : pointsToShow_)
    if (Has(0, p)) out.push_back(p);
  return out;
}

void ChartControl::SetMissingData(double value) {
  missing_ = value;
  update();
}

bool ChartControl::IsMissing(float v) const { return static_cast<double>(v) == missing_; }

void ChartControl::SetWorkingAxis(int axis) {
  // An out-of-range axis is ignored, and the previous working axis stays.
  if (axis >= 0 && axis < kMaxAxes) workingAxis_ = axis;
}

void ChartControl::SetAxisTitle(const QString& title) {
  axes_[workingAxis_].title = title;
  update();
}

void ChartControl::SetAxisColour(const QColor& colour) {
  axes_[workingAxis_].colour = colour;
  update();
}

QString ChartControl::AxisTitle(int axis) const { return axis >= 0 && axis < kMaxAxes ? axes_[axis].title : QString(); }

void ChartControl::SetSubsetsPerAxis(int axis, int count) {
  if (axis < 0 || axis >= kMaxAxes) return;
  axes_[axis].subsets = std::max(0, count);
  update();
}

// Walks the axes in order, each taking the next count subsets. For example, with counts {2, -1},
// subsets 0 and 1 go on axis 0 and the rest on axis 1. If both counts are set and too small, the
// leftovers fall to the last axis.
int ChartControl::AxisOf(int subset) const {
  int first = 0;
  for (int a = 0; a < kMaxAxes; ++a) {
    const int count = axes_[a].subsets;
    // An axis without a count takes the rest.
    if (count < 0 || subset < first + count) return a;
    first += count;
  }
  return kMaxAxes - 1;
}

// Counts every subset, shown or not; GeometryFor uses it to decide whether to reserve the right
// strip.
bool ChartControl::UsesAxis(int axis) const {
  for (int s = 0; s < subsets_; ++s)
    if (AxisOf(s) == axis) return true;
  return false;
}

void ChartControl::SetSetting(int number, const QVariant& value) { settings_[number] = value; }

QVariant ChartControl::Setting(int number) const {
  auto it = settings_.find(number);
  return it == settings_.end() ? QVariant() : it->second;
}

void ChartControl::SetGridShown(bool on) {
  grid_ = on;
  update();
}

void ChartControl::SetLegendShown(bool on) {
  legend_ = on;
  update();
}

void ChartControl::Rebuild() {
  const std::vector<int> visible = VisiblePoints();
  // A curve the operator hid must not squash the ones shown.
  const std::vector<int> shown = ShownSubsets();
  for (int a = 0; a < kMaxAxes; ++a) {
    // The axis starts empty (lo above hi), so the first usable value sets both bounds.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (int s : shown) {
      if (AxisOf(s) != a) continue;
      for (int p : visible) {
        const float v = Value(s, p);
        if (IsMissing(v) || !std::isfinite(v)) continue;
        lo = std::min(lo, static_cast<double>(v));
        hi = std::max(hi, static_cast<double>(v));
      }
    }
    // If the axis has no usable value, its range is centred on 0.
    if (lo > hi) lo = hi = 0;
    // Bars stand on zero.
    if (plot_ == Plot::Bars) {
      lo = std::min(lo, 0.0);
      hi = std::max(hi, 0.0);
      // Bars that are all zero still get a unit axis from 0 to 1.
      if (hi == lo) hi = 1;
    } else {
      // A line along the highest or lowest value stays inside the plot.
      const double room = (hi - lo) * 0.05;
      lo -= room;
      hi += room;
    }
    const Range r = Nice(lo, hi);
    axes_[a].min = r.min;
    axes_[a].max = r.max;
  }
  update();
}

std::pair<double, double> ChartControl::AxisRange(int axis) const {
  if (axis < 0 || axis >= kMaxAxes) return {0, 1};
  return {axes_[axis].min, axes_[axis].max};
}

ChartControl::Geometry ChartControl::GeometryFor(const QRect& area) const {
  PlotLook look;
  look.font = font();
  look.legend = legend_;
  look.yLabelTemplate = QString::fromLatin1(kYLabels);
  look.xLabelTemplate = plot_ == Plot::Bars ? QStringLiteral("00") : QStringLiteral("000");
  // The titles are drawn in their axis' colour here; the core only keeps their room.
  if (!axes_[0].title.isEmpty()) look.yTitle = QStringLiteral(" ");
  // Without a grid, the grid colour is set to the plot background's.
  if (!grid_) look.grid = look.plotBack;

  const QFontMetrics fm(look.font);
  QRect inner = area;
  QRect strip;
  if (UsesAxis(1)) {
    // The strip is the value template's width plus 10 pixels, plus one text line and 2 pixels when
    // there is a title.
    const int w = fm.horizontalAdvance(look.yLabelTemplate) + 10 + (axes_[1].title.isEmpty() ? 0 : fm.height() + 2);
    inner.setRight(area.right() - w);
    strip = QRect(inner.right() + 1, area.top(), w, area.height());
  }
  const std::size_t n = VisiblePoints().size();
  // Bars take one x unit per point, so n points span 1 to n + 1. Lines put points on whole numbers
  // and span at least 1 to 2, so a single point still has a width.
  Range x = plot_ == Plot::Bars ? Range{1, static_cast<double>(n) + 1}
                                : Range{1, static_cast<double>(std::max<std::size_t>(2, n))};
  // Zoom keeps x in graph units but y as fractions of each axis' range, so both value axes show
  // the same share of their own range.
  if (zoomed_) x = {zoomX0_, zoomX1_};
  auto yOf = [&](int a) {
    const double span = axes_[a].max - axes_[a].min;
    return zoomed_ ? Range{axes_[a].min + zoomY0_ * span, axes_[a].min + zoomY1_ * span}
                   : Range{axes_[a].min, axes_[a].max};
  };
  return Geometry{look, PlotLayout(inner, look, x, yOf(0)), PlotLayout(inner, look, x, yOf(1)), strip};
}

void ChartControl::Paint(QPainter& p, const QRect& area) const {
  const Geometry g = GeometryFor(area);
  const std::vector<int> visible = VisiblePoints();
  const QFontMetrics fm(g.look.font);
  p.fillRect(area, g.look.back);

  const auto lineLabel = [&](double x) {
    // Line points sit at whole x values starting at 1, so x is rounded and shifted down to a view
    // position.
    const long i = std::lround(x) - 1;
    return i >= 0 && i < static_cast<long>(visible.size()) ? PointLabel(visible[At(static_cast<int>(i))]) : QString();
  };
  const auto noLabel = [](double) { return QString(); };
  // Bar labels are not drawn by the frame; they are drawn under the bars at the end, thinned to
  // fit.
  if (plot_ == Plot::Bars)
    plat::chart::PaintFrame(p, g.axis0, g.look, noLabel);
  else
    plat::chart::PaintFrame(p, g.axis0, g.look, lineLabel);

  const QRectF plot = g.axis0.Plot();
  p.save();
  p.setFont(g.look.font);
  if (!axes_[0].title.isEmpty()) {
    p.setPen(axes_[0].colour);
    // Axis 0's title is rotated to read upward along the left edge, centred on the plot.
    p.translate(area.left() + 4, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               axes_[0].title);
    // The transform is reset rather than restored, so the font set above stays in effect for the
    // right axis.
    p.resetTransform();
  }
  if (!g.rightStrip.isEmpty()) {
    // The second value axis: ticks of its own range on the right edge of the plot.
    const Range y = g.axis1.Y();
    // One tick row per 1.8 text lines of plot height, kept between 1 and 8.
    const int rows = std::clamp(static_cast<int>(plot.height() / (fm.height() * 1.8)), 1, 8);
    const double step = plat::chart::NiceStep(y.max - y.min, rows);
    // The decimals follow the step; for example, step 0.2 gives ceil(0.699) = 1 decimal.
    const int decimals = step >= 1 ? 0 : std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 3);
    p.setPen(axes_[1].colour);
    // The tiny addition lets a top tick that lands on y.max only through rounding still be drawn.
    for (const double v : plat::chart::Ticks(y.min, y.max + step * 1e-9, step)) {
      const double py = g.axis1.ToPixel(g.axis1.X().min, v).y();
      // Snaps a tick that is zero apart from rounding error to exactly 0, so it prints as 0.
      const double shown = std::abs(v) < step * 1e-6 ? 0.0 : v;
      p.drawLine(QPointF(plot.right(), py), QPointF(plot.right() + 3, py));
      p.drawText(QRectF(plot.right() + 5, py - fm.height() / 2.0, g.rightStrip.width(), fm.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, QString::number(shown, 'f', decimals));
    }
    if (!axes_[1].title.isEmpty()) {
      // The second title reads downward along the strip's right edge.
      p.translate(g.rightStrip.right() - 2, plot.center().y());
      p.rotate(90);
      p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                 axes_[1].title);
      p.resetTransform();
    }
  }
  p.restore();

  std::vector<SeriesLook> looks;
  // Looks are built for every subset and indexed by subset number, while only the shown subsets
  // are drawn.
  for (int s = 0; s < subsets_; ++s) looks.push_back({SubsetLabel(s), SubsetColour(s), 1});
  const std::vector<int> shown = ShownSubsets();
  plat::chart::PaintLegend(p, g.axis0, g.look, shown, looks);

  if (plot_ == Plot::Lines) {
    // One source over the visible points serves both axes; each axis draws only its own shown
    // subsets, with its own layout.
    const ViewSource source(*this, visible);
    for (int a = 0; a < kMaxAxes; ++a) {
      std::vector<int> onAxis;
      for (int s : shown)
        if (AxisOf(s) == a) onAxis.push_back(s);
      if (!onAxis.empty()) plat::chart::PaintLines(p, a == 0 ? g.axis0 : g.axis1, source, onAxis, looks);
    }
    return;
  }

  p.save();
  p.setClipRect(plot);
  // slot is one x unit in pixels, the width of one point's bar group; zooming changes it.
  const double slot = g.axis0.ToPixel(2, 0).x() - g.axis0.ToPixel(1, 0).x();
  // Kept at 1 or more so the division below never divides by zero.
  const int each = shown.empty() ? 1 : static_cast<int>(shown.size());
  // For example, with kBarSide 0.15 and three shown subsets, each bar is 0.7 / 3 of a slot wide.
  const double width = (1 - 2 * kBarSide) / each;
  for (std::size_t i = 0; i < visible.size(); ++i) {
    for (int k = 0; k < each && !shown.empty(); ++k) {
      const int s = shown[At(k)];
      const float v = Value(s, visible[i]);
      if (IsMissing(v) || !std::isfinite(v)) continue;
      const PlotLayout& l = AxisOf(s) == 0 ? g.axis0 : g.axis1;
      // Bar k at view position i starts after the side gap plus k bar widths.
      const double x0 = static_cast<double>(i) + 1 + kBarSide + k * width;
      // Bars grow from 0, or from the nearer edge of the visible range when zoom leaves 0 outside
      // it.
      const double base = std::clamp(0.0, l.Y().min, l.Y().max);
      const QRectF bar = QRectF(l.ToPixel(x0, v), l.ToPixel(x0 + width, base)).normalized();
      // A bar narrower than one pixel is widened to one.
      p.fillRect(bar.adjusted(0, 0, std::max(0.0, 1 - bar.width()), 0), SubsetColour(s));
    }
  }
  p.restore();
  // Bar labels under their bars, as many as fit side by side.
  p.save();
  p.setFont(g.look.font);
  p.setPen(g.look.text);
  int widest = 1;
  for (int pt : visible) widest = std::max(widest, fm.horizontalAdvance(PointLabel(pt)));
  // Labels go on every nth point, where n slots fit the widest label plus 4 pixels; for example,
  // widest 50 and slot 20 give ceil(2.7) = every 3rd point.
  const int every = slot > 0 ? std::max(1, static_cast<int>(std::ceil((widest + 4) / slot))) : 1;
  for (std::size_t i = 0; i < visible.size(); i += At(every)) {
    const double cx = g.axis0.ToPixel(static_cast<double>(i) + 1.5, 0).x();
    // Skips a label whose bar centre is outside the plot, which happens when zoomed.
    if (cx < plot.left() || cx > plot.right()) continue;
    p.drawText(QRectF(cx - widest / 2.0 - 2, plot.bottom() + 2, widest + 4, fm.height()),
               Qt::AlignHCenter | Qt::AlignTop, PointLabel(visible[i]));
  }
  p.restore();
}

bool ChartControl::ZoomTo(const QRect& pixels) {
  const QRect r = pixels.normalized();
  if (r.width() < kMinZoomPixels || r.height() < kMinZoomPixels) return false;
  // Uses the widget's own rectangle, the same area paintEvent paints, so the pixels map as they
  // were drawn.
  const Geometry g = GeometryFor(rect());
  const QPointF a = g.axis0.ToGraph(r.topLeft());
  const QPointF b = g.axis0.ToGraph(r.bottomRight());
  const Range y = g.axis0.Y();
  // Fractions are taken of axis 0's whole range, not the zoomed one, so zooming again while
  // already zoomed still matches GeometryFor.
  const double span = axes_[0].max - axes_[0].min;
  const auto fraction = [&](double v) { return span > 0 ? (v - axes_[0].min) / span : 0.0; };
  zoomX0_ = std::min(a.x(), b.x());
  zoomX1_ = std::max(a.x(), b.x());
  // y is clamped to the visible range, so a drag past the plot's top or bottom stops at the edge;
  // x is not clamped.
  zoomY0_ = fraction(std::max(std::min(a.y(), b.y()), y.min));
  zoomY1_ = fraction(std::min(std::max(a.y(), b.y()), y.max));
  // A flat result, such as one from a span of 0 where both fractions are 0, leaves the view
  // unzoomed.
  zoomed_ = zoomY1_ > zoomY0_ && zoomX1_ > zoomX0_;
  update();
  return zoomed_;
}

void ChartControl::Unzoom() {
  zoomed_ = false;
  update();
}

QPointF ChartControl::PixelToGraph(int axis, const QPoint& pixel) const {
  const Geometry g = GeometryFor(rect());
  const QPointF at = (axis == 1 ? g.axis1 : g.axis0).ToGraph(pixel);
  const std::vector<int> visible = VisiblePoints();
  // For example, x = 3.4 is 40% of the way into view position 2; with visible {0, 5, 9}, the
  // result is 9 + 1 + 0.4 = 10.4.
  const double position = at.x() - 1;
  if (position < 0) return {at.x() - 1, at.y()};
  const double whole = std::floor(position);
  const double fraction = position - whole;
  // Past the last view position, the answer lies beyond the point count, whatever the filter
  // leaves out.
  if (whole >= static_cast<double>(visible.size())) return {points_ + 1 + fraction, at.y()};
  return {visible[At(static_cast<int>(whole))] + 1 + fraction, at.y()};
}

// Paints off-screen with the same Paint the widget uses; an empty size gives a null image.
QImage ChartControl::Render(const QSize& size) const {
  if (size.isEmpty()) return {};
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  Paint(p, QRect(QPoint(0, 0), size));
  return image;
}

void ChartControl::SetMenuEntry(int index, const QString& text) {
  // Entries are kept in a map by index, so the menu lists them in index order, and setting an
  // index again replaces its text.
  if (index >= 0) menu_[index] = text;
}

void ChartControl::SetMenuEntrySetting(int index, int value) {
  if (index >= 0) menuSettings_[index] = value;
}

QString ChartControl::MenuEntry(int index) const {
  auto it = menu_.find(index);
  return it == menu_.end() ? QString() : it->second;
}

// Runs on each context-menu open. The two look toggles connect straight to their setters, and each
// form entry emits its own index.
void ChartControl::FillContextMenu(QMenu& menu) {
  QAction* grid = menu.addAction(QStringLiteral("网格线"));
  grid->setCheckable(true);
  grid->setChecked(grid_);
  connect(grid, &QAction::toggled, this, &ChartControl::SetGridShown);
  QAction* legend = menu.addAction(QStringLiteral("图例"));
  legend->setCheckable(true);
  legend->setChecked(legend_);
  connect(legend, &QAction::toggled, this, &ChartControl::SetLegendShown);
  for (const auto& [index, text] : menu_) {
    if (text == QStringLiteral("|")) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(text);
    const int entry = index;
    connect(a, &QAction::triggered, this, [this, entry] { emit MenuEntryChosen(entry); });
  }
}

bool ChartControl::SaveStyle(const QString& path) const {
  QJsonObject o;
  // LoadStyle checks the format tag and the version before reading anything else.
  o[QStringLiteral("format")] = QString::fromLatin1(kStyleFormat);
  o[QStringLiteral("version")] = kStyleVersion;
  o[QStringLiteral("plot")] = plot_ == Plot::Bars ? QStringLiteral("bars") : QStringLiteral("lines");
  o[QStringLiteral("grid")] = grid_;
  o[QStringLiteral("legend")] = legend_;
  o[QStringLiteral("missing")] = missing_;
  QJsonArray subsets;
  for (int s = 0; s < subsets_; ++s)
    subsets.append(QJsonObject{{QStringLiteral("label"), SubsetLabel(s)},
                               {QStringLiteral("colour"), ColourText(SubsetColour(s))}});
  o[QStringLiteral("subsets")] = subsets;
  QJsonArray axes;
  for (const Axis& a : axes_)
    axes.append(QJsonObject{{QStringLiteral("title"), a.title},
                            {QStringLiteral("colour"), ColourText(a.colour)},
                            {QStringLiteral("subsets"), a.subsets}});
  o[QStringLiteral("axes")] = axes;
  QJsonObject numbered;
  // Setting numbers become object keys as text; LoadStyle parses them back and drops keys that are
  // not integers.
  for (const auto& [number, value] : settings_) numbered[QString::number(number)] = QJsonValue::fromVariant(value);
  o[QStringLiteral("settings")] = numbered;

  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves the old file in place.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
  return file.commit();
}

bool ChartControl::LoadStyle(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  const QJsonObject o = doc.object();
  // A file of another format or a later version is refused before any field changes.
  if (o.value(QStringLiteral("format")).toString() != QString::fromLatin1(kStyleFormat) ||
      o.value(QStringLiteral("version")).toInt() > kStyleVersion)
    return false;

  const QString plot = o.value(QStringLiteral("plot")).toString();
  // An unknown plot name keeps the current method.
  if (plot == QStringLiteral("bars")) plot_ = Plot::Bars;
  if (plot == QStringLiteral("lines")) plot_ = Plot::Lines;
  // Each read takes the current value as its default, so a missing or mistyped key changes
  // nothing.
  grid_ = o.value(QStringLiteral("grid")).toBool(grid_);
  legend_ = o.value(QStringLiteral("legend")).toBool(legend_);
  missing_ = o.value(QStringLiteral("missing")).toDouble(missing_);
  const QJsonArray subsets = o.value(QStringLiteral("subsets")).toArray();
  // Reads only as many subsets as both the file and the control have; extra entries are ignored.
  for (int s = 0; s < std::min(subsets_, static_cast<int>(subsets.size())); ++s) {
    const QJsonObject so = subsets[s].toObject();
    subsetLabels_[At(s)] = so.value(QStringLiteral("label")).toString(subsetLabels_[At(s)]);
    const QColor c(so.value(QStringLiteral("colour")).toString());
    // Colour text that QColor cannot parse keeps the current colour.
    if (c.isValid()) subsetColours_[At(s)] = c;
  }
  const QJsonArray axes = o.value(QStringLiteral("axes")).toArray();
  for (int a = 0; a < std::min(kMaxAxes, static_cast<int>(axes.size())); ++a) {
    const QJsonObject ao = axes[a].toObject();
    axes_[a].title = ao.value(QStringLiteral("title")).toString(axes_[a].title);
    const QColor c(ao.value(QStringLiteral("colour")).toString());
    if (c.isValid()) axes_[a].colour = c;
    axes_[a].subsets = ao.value(QStringLiteral("subsets")).toInt(axes_[a].subsets);
  }
  const QJsonObject numbered = o.value(QStringLiteral("settings")).toObject();
  for (auto it = numbered.begin(); it != numbered.end(); ++it) {
    bool ok = false;
    const int number = it.key().toInt(&ok);
    if (ok) settings_[number] = it.value().toVariant();
  }
  // The ranges are recomputed because the plot method and the per-axis subset counts may have
  // changed.
  Rebuild();
  return true;
}

void ChartControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint(p, rect());
}

void ChartControl::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  pressAt_ = e->position().toPoint();
  // The rubber band is created on the first left press, as the widget's child, and reused after
  // that.
  if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, this);
  band_->setGeometry(QRect(pressAt_, QSize()));
  band_->show();
}

void ChartControl::mouseMoveEvent(QMouseEvent* e) {
  mouse_ = e->position().toPoint();
  // Every move records the position and emits MouseMoved, dragging or not, because mouse tracking
  // is on.
  if (band_ && band_->isVisible()) band_->setGeometry(QRect(pressAt_, mouse_).normalized());
  emit MouseMoved();
}

void ChartControl::mouseReleaseEvent(QMouseEvent* e) {
  // A release that did not end a drag started here goes to the base class.
  if (e->button() != Qt::LeftButton || !band_ || !band_->isVisible()) return QWidget::mouseReleaseEvent(e);
  band_->hide();
  // A release close to the press counts as a click, and ZoomTo ignores it.
  ZoomTo(QRect(pressAt_, e->position().toPoint()));
}

void ChartControl::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  FillContextMenu(menu);
  // The menu lives on the stack, which is safe here because exec blocks until a choice is made or
  // the menu is dismissed.
  menu.exec(e->globalPos());
}

}  // namespace plat::chartctl
