#pragma once
// A line graph of up to kMaxSeries series over a ring of points: the newest
// point comes in at the right, and once the ring is full the oldest drops
// out. Each series has a label, a colour and a line width; a list says which
// series are shown. The value axis runs over a range the owner sets; the
// point axis over the points held. Dragging a rectangle with the left button
// zooms into it, Unzoom brings the whole view back. Moving the mouse over the
// graph raises MouseMoved.
//
// Graph units: x counts the points held, the oldest at 1; y is the value.
// The window takes the command kIdUnzoom as its own.

#include "platform/chart/plotpainter.h"
#include "platform/chart/seriesring.h"
#include "platform/window/msgwindow.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QRubberBand;

namespace plat::chart {

inline constexpr int kMaxSeries = 8;
inline constexpr int kMaxPoints = 1'000'000;
inline constexpr int kDefaultPoints = 1000;  // a new graph: one series of this many points

class LineGraph : public QWidget, public plat::win::MsgWindow {
  Q_OBJECT
 public:
  static constexpr int kIdUnzoom = 53053;

  explicit LineGraph(QWidget* parent = nullptr);
  ~LineGraph() override;

  // Counts: 1 ... kMaxSeries series, 1 ... kMaxPoints points. A change
  // empties the graph; false (and nothing changed) outside the bounds.
  bool SetSeriesCount(int count);
  int SeriesCount() const { return ring_.SeriesCount(); }
  bool SetPointCapacity(int count);
  int PointCapacity() const { return ring_.Capacity(); }
  int PointCount() const { return ring_.PointCount(); }

  // Per series; false for a series that does not exist.
  bool SetSeriesLabel(int series, const QString& label);
  QString SeriesLabel(int series) const;
  bool SetSeriesColour(int series, const QColor& colour);
  QColor SeriesColour(int series) const;
  bool SetSeriesWidth(int series, int pixels);
  int SeriesWidth(int series) const;

  // Series that do not exist are left out; an empty list shows none.
  void SetShownSeries(std::span<const int> series);
  const std::vector<int>& ShownSeries() const { return shown_; }

  // The value axis of the whole view. A zoomed view keeps its point range
  // and takes the new values at once.
  void SetValueRange(double min, double max);
  Range ValueRange() const { return yRange_; }

  PlotLook& Look() { return look_; }
  const PlotLook& Look() const { return look_; }

  // One value per series (missing ones read 0) and the point's label.
  void AppendPoint(std::span<const float> values, const QString& label);
  // 0 and an empty text outside the points held.
  float Value(int series, int point) const { return ring_.Value(series, point); }
  QString PointLabel(int point) const { return ring_.Label(point); }

  // The view: whole, or zoomed into a rectangle of the plot.
  bool IsZoomed() const { return zoomed_; }
  // Zooms into the rectangle (widget pixels); one too small to mean a choice does nothing.
  bool ZoomTo(const QRect& pixels);
  void Unzoom();
  Range ViewX() const;
  Range ViewY() const;

  // Where the mouse was last seen over the graph, in widget pixels.
  QPoint LastMousePos() const { return mouse_; }
  QPointF PixelToGraph(const QPoint& pixel) const;

  // The graph as it would look at this size.
  QImage Render(const QSize& size) const;

 signals:
  void MouseMoved();

 protected:
  bool OnCommand(int id) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  struct Series {
    QString label;
    QColor colour = Qt::white;
    int width = 1;
  };
  PlotLayout LayoutFor(const QRect& area) const;
  void Paint(QPainter& p, const QRect& area) const;
  bool Has(int series) const { return series >= 0 && series < SeriesCount(); }

  SeriesRing ring_;
  std::vector<Series> series_;
  std::vector<int> shown_;
  Range yRange_{0, 1000};
  PlotLook look_;
  // A zoomed view keeps its points by their number since the first append,
  // so it stays on them while new points push old ones out.
  bool zoomed_ = false;
  double zoomFrom_ = 0;
  double zoomTo_ = 0;
  Range zoomY_;
  QPoint mouse_;
  QPoint pressAt_;
  QRubberBand* band_ = nullptr;
};

}  // namespace plat::chart
