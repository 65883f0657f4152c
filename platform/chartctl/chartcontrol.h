#pragma once
// A chart control for a form: subsets of values over numbered points, drawn
// as bars or as lines on the shared chart core. Each point has a label and
// each subset a label and a colour; the subsets are spread over one or two
// value axes, each with a title and a colour. A value equal to the
// missing-data value is not drawn. Lists say which subsets and, while the
// point filter is on, which points are shown.
//
// The operator drags a rectangle with the left button to zoom into it;
// Unzoom brings the whole view back. The right button opens the context menu:
// the control's own look entries (grid, legend) and the entries the form
// adds, whose choice comes back as MenuEntryChosen. The look goes to and
// comes from a style file of the control's own format (JSON), written whole
// or not at all.
//
// Graph x counts points: the point shown at position i of the view lies
// between x = i + 1 and i + 2 as a bar, at x = i + 1 on a line. PixelToGraph
// answers in the points' own numbers, the point under the pixel being the
// integer part of the x it gives minus 1, also while the filter leaves points
// out; a pixel before the first point gives less than 1, one after the last
// the point count + 1 or more. Writes to points or subsets that do not exist
// are ignored; reads of them give 0 or an empty text.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <map>
#include <vector>

class QMenu;
class QRubberBand;

namespace plat::chartctl {

enum class Plot { Bars, Lines };

inline constexpr int kMaxAxes = 2;

class ChartControl : public QWidget {
  Q_OBJECT
 public:
  // A control of subsets x points values, all 0.
  ChartControl(Plot plot, int subsets, int points, QWidget* parent = nullptr);
  ~ChartControl() override;

  Plot PlotMethod() const { return plot_; }
  int Subsets() const { return subsets_; }
  int Points() const { return points_; }

  void SetValue(int subset, int point, float value);
  float Value(int subset, int point) const;
  void SetPointLabel(int point, const QString& label);
  QString PointLabel(int point) const;
  void SetSubsetLabel(int subset, const QString& label);
  QString SubsetLabel(int subset) const;
  void SetSubsetColour(int subset, const QColor& colour);
  QColor SubsetColour(int subset) const;

  // The list of subsets shown, by position; -1 at position 0 empties it.
  // Subsets that do not exist are left out when drawing.
  void SetSubsetToShow(int position, int subset);
  std::vector<int> ShownSubsets() const;
  // The list of points shown while the filter is on, by position.
  void SetPointToShow(int position, int point);
  void SetPointFilter(bool on);
  bool PointFilter() const { return filterOn_; }
  // The points in view order: all of them, or the filter's list.
  std::vector<int> VisiblePoints() const;

  void SetMissingData(double value);
  double MissingData() const { return missing_; }

  // Axis settings address the working axis (0 or 1).
  void SetWorkingAxis(int axis);
  void SetAxisTitle(const QString& title);
  void SetAxisColour(const QColor& colour);
  QString AxisTitle(int axis) const;
  // How many subsets, in subset order, the axis carries; the subsets left
  // over go to the next axis.
  void SetSubsetsPerAxis(int axis, int count);
  int AxisOf(int subset) const;

  // Settings of the control kept by number; saved and loaded with the style.
  void SetSetting(int number, const QVariant& value);
  QVariant Setting(int number) const;

  // The look entries of the control's own menu.
  void SetGridShown(bool on);
  bool GridShown() const { return grid_; }
  void SetLegendShown(bool on);
  bool LegendShown() const { return legend_; }

  // The value axes follow the data of the shown subsets as it is now; the
  // chart is drawn again.
  void Rebuild();
  bool IsZoomed() const { return zoomed_; }
  // Zooms into the rectangle (pixels); one too small to mean a choice does nothing.
  bool ZoomTo(const QRect& pixels);
  void Unzoom();

  // The look: plot method, subset labels and colours, axes, missing-data
  // value, grid, legend and the numbered settings. Load changes nothing when
  // the file cannot be read or is not a style file.
  bool SaveStyle(const QString& path) const;
  bool LoadStyle(const QString& path);

  // Entries the form adds after the control's own: "|" is a separator.
  void SetMenuEntry(int index, const QString& text);
  void SetMenuEntrySetting(int index, int value);
  QString MenuEntry(int index) const;
  // The context menu as it opens at the pixel (for the form's tests too).
  void FillContextMenu(QMenu& menu);

  QPoint LastMousePos() const { return mouse_; }
  QPointF PixelToGraph(int axis, const QPoint& pixel) const;

  // The chart as it would look at this size.
  QImage Render(const QSize& size) const;

  // The value range of an axis as the last Rebuild set it (whole view).
  std::pair<double, double> AxisRange(int axis) const;

 signals:
  void MenuEntryChosen(int entry);
  void MouseMoved();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  struct Axis {
    QString title;
    QColor colour{0xe0, 0xe0, 0xe0};
    int subsets = -1;  // -1: not set
    double min = 0;
    double max = 1;
  };
  struct Geometry;
  Geometry GeometryFor(const QRect& area) const;
  void Paint(QPainter& p, const QRect& area) const;
  bool Has(int subset, int point) const { return subset >= 0 && subset < subsets_ && point >= 0 && point < points_; }
  bool IsMissing(float v) const;
  bool UsesAxis(int axis) const;

  Plot plot_;
  int subsets_;
  int points_;
  std::vector<float> values_;  // subset-major
  std::vector<QString> pointLabels_;
  std::vector<QString> subsetLabels_;
  std::vector<QColor> subsetColours_;
  std::vector<int> shown_;
  std::vector<int> pointsToShow_;
  bool filterOn_ = false;
  double missing_ = 0;
  Axis axes_[kMaxAxes];
  int workingAxis_ = 0;
  std::map<int, QVariant> settings_;
  bool grid_ = true;
  bool legend_ = true;
  std::map<int, QString> menu_;
  std::map<int, int> menuSettings_;

  // The view: whole, or positions [zoomX0_, zoomX1_] and fractions
  // [zoomY0_, zoomY1_] of each axis' range.
  bool zoomed_ = false;
  double zoomX0_ = 0, zoomX1_ = 1, zoomY0_ = 0, zoomY1_ = 1;
  QPoint mouse_;
  QPoint pressAt_;
  QRubberBand* band_ = nullptr;
};

}  // namespace plat::chartctl
