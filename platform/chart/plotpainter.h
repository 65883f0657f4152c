#pragma once
// The drawing core every chart of the programs shares: where the parts of a
// chart go in an area (titles, legend, axes, the plot), the mapping between
// pixels and graph units, and the painting of the frame, the legend and the
// series. A chart widget keeps its own data and view and calls these with a
// painter on the screen or on an image, so both look the same.
//
// Graph units: x counts points, the first point at 1; y is the value.

#include "platform/chart/seriesring.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <span>
#include <vector>

class QPainter;

namespace plat::chart {

struct Range {
  double min = 0;
  double max = 1;
  bool operator==(const Range&) const = default;
};

struct SeriesLook {
  QString label;
  QColor colour = Qt::white;
  qreal width = 1;  // pen width in pixels
};

struct PlotLook {
  QString title;     // above the plot; empty: none
  QString subtitle;  // under the title; empty: none
  QString yTitle;    // beside the value axis
  QString xTitle;    // under the point axis
  // Texts as wide as the widest label of each axis; they size the margins.
  QString yLabelTemplate = QStringLiteral("000.000");
  QString xLabelTemplate = QStringLiteral("00:00:00");
  QColor back{0x30, 0x30, 0x30};
  QColor plotBack{Qt::black};
  QColor grid{0x48, 0x48, 0x48};
  QColor text{0xe0, 0xe0, 0xe0};
  QFont font;
  bool legend = true;
};

class PlotLayout {
 public:
  // The x and y ranges are those shown; an empty range is widened to 1.
  PlotLayout(const QRect& area, const PlotLook& look, Range x, Range y);

  const QRect& Area() const { return area_; }
  const QRectF& Plot() const { return plot_; }
  const QRectF& LegendBand() const { return legend_; }
  Range X() const { return x_; }
  Range Y() const { return y_; }

  QPointF ToPixel(double gx, double gy) const;
  QPointF ToGraph(const QPointF& pixel) const;

 private:
  QRect area_;
  QRectF plot_;
  QRectF legend_;
  Range x_;
  Range y_;
};

// Background, titles, grid, both axes and their labels. The label under a
// tick of the point axis is xLabel(graph x).
void PaintFrame(QPainter& p, const PlotLayout& layout, const PlotLook& look,
                const std::function<QString(double)>& xLabel);
// The shown series' labels in their colours, in the band above the plot.
void PaintLegend(QPainter& p, const PlotLayout& layout, const PlotLook& look, std::span<const int> shown,
                 std::span<const SeriesLook> series);
// Lines through the points of the shown series, clipped to the plot. Where
// more points than pixel columns are in view, each column draws its points'
// range (first, lowest, highest, last): never more than three segments a
// column, whatever the number of points.
void PaintLines(QPainter& p, const PlotLayout& layout, const PointSource& points, std::span<const int> shown,
                std::span<const SeriesLook> series);

// A step of 1, 2 or 5 times a power of ten that cuts span into at most
// maxSteps parts (at least one).
double NiceStep(double span, int maxSteps);

// The least span of a range about v, as a part of |v|: a range of equal
// values is widened by at least this much, so that its ends differ and its
// ticks can be told apart however large the values are.
inline constexpr double kLeastSpan = 1e-9;

// The ticks of an axis: the multiples of step from the first at or above min
// up to limit. Where step is too small to move numbers of that size the list
// ends rather than repeat its last tick.
std::vector<double> Ticks(double min, double limit, double step);

}  // namespace plat::chart
