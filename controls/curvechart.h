#pragma once
// The harmonic and waveform pages' chart: up to 64 series of doubles over a
// shared X axis, with a title, axis captions, X labels, grid lines and a zero
// line, drawn on the screen and into pictures for the report sheets and
// bitmap files. A page puts it in the place of a static control of its
// template and fills the series point by point; points show at the next
// repaint (or after Refresh).
//
// A value that is not a number, or infinite, is a gap like DBL_MAX; values
// beyond +-1e15 are drawn as if they were that large, so a wild reading
// cannot break the scale.

#include "controls/colorref.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QPainter;

namespace plat::dlg {
class Dialog;
}

class CCurveSeries {
 public:
  enum Type { kLine = 1, kBars = 2, kArea = 4 };
  enum Marker { kNone = 0, kTriangle = 1, kSquare = 2, kCircle = 4, kDiamond = 8 };

  bool SetType(int type);
  int GetType() const { return m_nType; }
  bool SetColor(COLORREF color);
  COLORREF GetColor() const { return m_crColor; }
  // Kept within 1..10.
  bool SetWidth(int width);
  int GetWidth() const { return m_nWidth; }
  bool SetMarker(int marker);
  int GetMarker() const { return m_nMarker; }
  // False unless 0 <= i < count.
  bool SetPoint(int i, double v);
  bool AddPoint(double v);
  bool GetPoint(int i, double* v) const;
  int GetCount() const { return static_cast<int>(m_points.size()); }
  void Clear() { m_points.clear(); }
  // False for an empty series; else the least and greatest value that is no
  // gap, or DBL_MAX and -DBL_MAX when every value is one.
  bool GetMinMax(double* min, double* max) const;

  static bool IsGap(double v);

 private:
  std::vector<double> m_points;
  COLORREF m_crColor = 0;
  int m_nMarker = kNone;
  int m_nWidth = 2;
  int m_nType = kLine;
};

class CCurveChart : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSeries = 64;
  // More X labels than this could never be told apart on any screen; a label
  // past it is refused as if memory had run out, rather than taking it all.
  static constexpr int kMaxXLabels = 1 << 20;

  explicit CCurveChart(QWidget* parent = nullptr);
  ~CCurveChart() override;

  // Takes the place of the template control with this id in the dialog.
  bool SubclassDlgItem(int id, plat::dlg::Dialog* dialog);

  // Save-As dialog ("Chart.bmp"); the result of SaveBitmap, or false when cancelled.
  bool SaveAsBitmap();
  // The chart as a 24-bit Windows bitmap file (no colour table, bits at 54).
  bool SaveBitmap(const QString& path);
  // Only on the operator's request: replaces what the clipboard holds.
  bool CopyToClipboard();
  // Draws the chart, laid out at its current size, into m_bitmap.
  bool RenderToBitmap();
  const QImage& Bitmap() const { return m_bitmap; }
  // The chart drawn at its current size, as the report sheets take it; a
  // null image while the chart has no area.
  QImage Picture();

  bool SetXStep(int step);
  int GetXStep() const { return m_nXStep; }
  // False for a negative index, and when the labels cannot grow that far.
  bool SetXLabel(int i, const QString& text);
  bool GetXLabel(int i, QString& text) const;
  void ClearXLabels() { m_xLabels.clear(); }
  bool SetXCaption(const QString& caption);
  QString GetXCaption() const { return m_strXCaption; }
  bool SetYCaption(const QString& caption);
  QString GetYCaption() const { return m_strYCaption; }
  // False and no change unless 0 < step <= INT_MAX.
  bool SetScaleStep(double step);
  double GetScaleStep() const { return m_dScaleStep; }
  bool SetShowYLabels(bool show);
  // Kept within 0..100.
  bool SetYDivisions(int divisions);
  int GetYDivisions() const { return m_nYDivisions; }
  bool SetTitle(const QString& title);
  QString GetTitle() const { return m_strTitle; }
  bool SetBkColor(COLORREF color);
  bool ChooseBkColor();
  COLORREF GetBkColor() const { return m_crBk; }

  // Series operations: false for a series outside 0..63.
  bool SetSeriesColor(int s, COLORREF color);
  bool GetSeriesColor(int s, int* color) const;
  bool SetSeriesWidth(int s, int width);
  bool GetSeriesWidth(int s, int* width) const;
  bool SetSeriesType(int s, int type);
  bool GetSeriesType(int s, int* type) const;
  bool SetSeriesMarker(int s, int marker);
  bool GetSeriesMarker(int s, int* marker) const;
  bool SetPoint(int s, int i, double v);
  bool AddPoint(int s, double v);
  bool GetPoint(int s, int i, double* v) const;
  bool ClearSeries(int s);

  // Layout and Y range; false when no series has a point.
  bool CalcLayout();
  bool Refresh();

  // What CalcLayout computed, for the pages' tests and the report.
  double GetMin() const { return m_dMin; }
  double GetMax() const { return m_dMax; }
  int GetPointCount() const { return m_nPoints; }
  QRect PlotRect() const { return m_rcPlot; }
  QRect GraphRect() const { return m_rcGraph; }
  QRect TitleRect() const { return m_rcTitle; }
  QRect MarginRect() const { return m_rcMargin; }
  QRect XLabelRect() const { return m_rcXLabels; }
  QRect YLabelRect() const { return m_rcYLabels; }

  // Replaceable for tests: the file and colour dialogs.
  using PathChooser = QString (*)(QWidget* parent);
  using ColorChooser = bool (*)(QWidget* parent, COLORREF* color);
  static void SetChoosers(PathChooser path, ColorChooser color);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  enum class Order { kScreen, kPicture };
  void Draw(QPainter& p, Order order) const;
  void DrawBackground(QPainter& p) const;
  bool DrawTitle(QPainter& p) const;
  void DrawGrid(QPainter& p) const;
  bool DrawHorzGrid(QPainter& p) const;
  bool DrawVertGrid(QPainter& p) const;
  bool DrawZeroLine(QPainter& p) const;
  void DrawAxes(QPainter& p) const;
  bool DrawXLabels(QPainter& p) const;
  bool DrawYLabels(QPainter& p) const;
  void DrawAllSeries(QPainter& p) const;
  bool DrawSeries(QPainter& p, const CCurveSeries& series) const;
  void PlaceAxes(int ax, int ay);
  bool CalcRange();
  // Label and caption sizes no smaller than the dialog's text, and room for
  // them beside and under the plot.
  void FitTextRoom();
  int LegibleHeight() const;
  QString YLabelText(int k) const;
  int Y(double v) const;
  int X(int i) const;
  double Range() const;
  QImage Render() const;

  QImage m_bitmap;
  QStringList m_xLabels;
  int m_nXStep = 1;
  double m_dScaleStep = 10.0;
  bool m_bShowYLabels = true;
  int m_nYDivisions = 0;
  int m_nPoints = 0;
  double m_dMax = 0.0;
  double m_dMin = 0.0;
  std::array<CCurveSeries, kSeries> m_series;
  QString m_strTitle;
  QString m_strYCaption;
  QString m_strXCaption;
  // Client pixels, edges as Windows rectangles give them (right and bottom
  // are the first pixels outside).
  QRect m_rcMargin, m_rcPlot, m_rcGraph, m_rcXLabels, m_rcYLabels, m_rcTitle, m_rcClient;
  COLORREF m_crBk = 0xFFFFC8;
  // Cell heights of the labels' and captions' fonts, set by CalcLayout.
  int m_nXLabelFont = 0, m_nXCaptionFont = 0, m_nYLabelFont = 0, m_nYCaptionFont = 0;
};
