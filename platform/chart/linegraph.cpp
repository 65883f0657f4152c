/*
 * Implements the line graph widget. Counts, per-series looks and the shown list are checked
 * against the ring's series count and stored, and each change asks for a repaint. Painting builds
 * a PlotLayout from the look and the current view and passes it to the shared frame, legend and
 * line painters, so the screen and Render draw the same way. The view is either the whole ring or
 * a zoom stored in append numbers. A left-button drag shows a rubber band and zooms on release,
 * and OnCommand unzooms.
 */
#include "platform/chart/linegraph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>
#include <cmath>

namespace plat::chart {

namespace {

constexpr int kMinZoomPixels = 4;  // a smaller drag is a click, not a choice

}  // namespace

// series_ starts with one entry to match the ring's single series. Has reads the ring's count, so
// the two sizes must stay equal.
LineGraph::LineGraph(QWidget* parent) : QWidget(parent), ring_(1, kDefaultPoints), series_(1) {
  // Tracking makes mouseMoveEvent fire with no button held, so MouseMoved reports every hover.
  setMouseTracking(true);
  // PaintFrame fills the whole area with the background, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  look_.font = font();
}

LineGraph::~LineGraph() = default;

bool LineGraph::SetSeriesCount(int count) {
  if (count < 1 || count > kMaxSeries) return false;
  // The ring is reset first because Has, used below to prune the shown list, reads the ring's new
  // series count.
  ring_.Reset(count, ring_.Capacity());
  // Existing entries keep their label, colour and width; new entries take the defaults.
  series_.resize(static_cast<std::size_t>(count));
  std::erase_if(shown_, [&](int s) { return !Has(s); });
  Unzoom();
  return true;
}

bool LineGraph::SetPointCapacity(int count) {
  if (count < 1 || count > kMaxPoints) return false;
  ring_.Reset(ring_.SeriesCount(), count);
  Unzoom();
  return true;
}

bool LineGraph::SetSeriesLabel(int series, const QString& label) {
  if (!Has(series)) return false;
  series_[static_cast<std::size_t>(series)].label = label;
  update();
  return true;
}

QString LineGraph::SeriesLabel(int series) const {
  return Has(series) ? series_[static_cast<std::size_t>(series)].label : QString();
}

bool LineGraph::SetSeriesColour(int series, const QColor& colour) {
  if (!Has(series)) return false;
  series_[static_cast<std::size_t>(series)].colour = colour;
  update();
  return true;
}

QColor LineGraph::SeriesColour(int series) const {
  return Has(series) ? series_[static_cast<std::size_t>(series)].colour : QColor();
}

bool LineGraph::SetSeriesWidth(int series, int pixels) {
  // The upper bound of 16 matches the widest line PaintLines draws.
  if (!Has(series) || pixels < 1 || pixels > 16) return false;
  series_[static_cast<std::size_t>(series)].width = pixels;
  update();
  return true;
}

int LineGraph::SeriesWidth(int series) const {
  return Has(series) ? series_[static_cast<std::size_t>(series)].width : 0;
}

void LineGraph::SetShownSeries(std::span<const int> series) {
  shown_.clear();
  for (int s : series)
    if (Has(s) && std::find(shown_.begin(), shown_.end(), s) == shown_.end()) shown_.push_back(s);
  update();
}

void LineGraph::SetValueRange(double min, double max) {
  yRange_ = {min, max};
  // zoomY_ is replaced too, so a zoom keeps its point range but loses its own value range.
  zoomY_ = yRange_;
  update();
}

void LineGraph::AppendPoint(std::span<const float> values, const QString& label) {
  ring_.Append(values, label);
  update();
}

Range LineGraph::ViewX() const {
  // With fewer than two points the view is still 1 ... 2, so the layout never gets a point range
  // of zero width.
  if (!zoomed_) return {1, static_cast<double>(std::max(2, PointCount()))};
  // oldest is the number of points that have dropped out; subtracting it turns the stored append
  // numbers into graph x. Example: capacity 1000 after 1500 appends gives oldest 500, so a zoom
  // stored from 600 starts at x 100, and at x 90 after ten more appends.
  const double oldest = static_cast<double>(ring_.Appended() - PointCount());
  return {zoomFrom_ - oldest, zoomTo_ - oldest};
}

Range LineGraph::ViewY() const { return zoomed_ ? zoomY_ : yRange_; }

bool LineGraph::ZoomTo(const QRect& pixels) {
  const QRect r = pixels.normalized();
  // normalized lets the drag go in any direction. The tiny band left by a plain click fails here,
  // and the view stays as it was.
  if (r.width() < kMinZoomPixels || r.height() < kMinZoomPixels) return false;
  const PlotLayout layout = LayoutFor(rect());
  const QPointF a = layout.ToGraph(r.topLeft());
  const QPointF b = layout.ToGraph(r.bottomRight());
  const double oldest = static_cast<double>(ring_.Appended() - PointCount());
  zoomFrom_ = std::min(a.x(), b.x()) + oldest;
  zoomTo_ = std::max(a.x(), b.x()) + oldest;
  zoomY_ = {std::min(a.y(), b.y()), std::max(a.y(), b.y())};
  zoomed_ = true;
  update();
  return true;
}

void LineGraph::Unzoom() {
  zoomed_ = false;
  zoomY_ = yRange_;
  update();
}

QPointF LineGraph::PixelToGraph(const QPoint& pixel) const { return LayoutFor(rect()).ToGraph(pixel); }

PlotLayout LineGraph::LayoutFor(const QRect& area) const { return PlotLayout(area, look_, ViewX(), ViewY()); }

void LineGraph::Paint(QPainter& p, const QRect& area) const {
  const PlotLayout layout = LayoutFor(area);
  // Graph x is rounded to the nearest point and lowered by 1 to give the ring's zero-based index.
  PaintFrame(p, layout, look_, [this](double x) { return ring_.Label(static_cast<int>(std::lround(x)) - 1); });
  std::vector<SeriesLook> looks;
  looks.reserve(series_.size());
  for (const Series& s : series_) looks.push_back({s.label, s.colour, static_cast<qreal>(s.width)});
  PaintLegend(p, layout, look_, shown_, looks);
  PaintLines(p, layout, ring_, shown_, looks);
}

QImage LineGraph::Render(const QSize& size) const {
  if (size.isEmpty()) return {};
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  Paint(p, QRect(QPoint(0, 0), size));
  return image;
}

bool LineGraph::OnCommand(int id) {
  if (id != kIdUnzoom) return false;
  Unzoom();
  return true;
}

void LineGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint(p, rect());
}

void LineGraph::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  pressAt_ = e->position().toPoint();
  // The band is created once, as a child of the widget, and reused for each drag.
  if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, this);
  band_->setGeometry(QRect(pressAt_, QSize()));
  band_->show();
}

void LineGraph::mouseMoveEvent(QMouseEvent* e) {
  mouse_ = e->position().toPoint();
  if (band_ && band_->isVisible()) band_->setGeometry(QRect(pressAt_, mouse_).normalized());
  emit MouseMoved();
}

void LineGraph::mouseReleaseEvent(QMouseEvent* e) {
  // Other buttons, or a release with no band showing, go to QWidget unchanged.
  if (e->button() != Qt::LeftButton || !band_ || !band_->isVisible()) return QWidget::mouseReleaseEvent(e);
  band_->hide();
  ZoomTo(QRect(pressAt_, e->position().toPoint()));
}

}  // namespace plat::chart
