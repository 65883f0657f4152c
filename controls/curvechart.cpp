/*
 * Draws up to kSeries value series over a shared point index as lines with markers, bars or filled
 * areas, with grid, zero line, axis labels, captions and a title, and turns the same drawing into
 * images, clipboard content or a 24-bit BMP file. Setters only store values, a few also
 * repainting; CalcLayout turns the widget size and the stored values into the layout rectangles
 * and a rounded value range. Every drawing path (paint, Picture, RenderToBitmap, CopyToClipboard,
 * SaveBitmap) calls CalcLayout first, so X, Y and Range work on current numbers. Draw paints in
 * screen order, series over axes and labels, or in picture order, axes and labels over series. The
 * save-path and colour dialogs are reached through file-level chooser pointers that every chart
 * shares and SetChoosers replaces.
 */
#include "controls/curvechart.h"

#include "platform/dialog/dialog.h"
#include "platform/dialog/font.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QSaveFile>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>

namespace {

// Beyond this a value is drawn as if it were this large: the scale and the
// pixel arithmetic stay finite whatever a meter sends.
constexpr double kMagnitudeLimit = 1e15;
// Pixel positions are kept within this, so that a far-off value never
// overflows the integer coordinates.
constexpr double kPixelLimit = 1e6;
// The Y labels end this many pixels left of the axis.
constexpr int kYLabelGap = 5;

double Clamp(double v) { return std::clamp(v, -kMagnitudeLimit, kMagnitudeLimit); }

// Truncates toward zero after clamping: -2.7 becomes -2, and 3e9 becomes 1000000.
int Whole(double v) { return static_cast<int>(std::trunc(std::clamp(v, -kPixelLimit, kPixelLimit))); }

// A Windows rectangle (right and bottom outside) as the QRect of the same pixels.
QRect Box(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }
// R and B give the edge one past the last pixel, undoing Box: Box(0, 0, 10, 10) has R 10 and B 10.
int R(const QRect& q) { return q.right() + 1; }
int B(const QRect& q) { return q.bottom() + 1; }

// A normal-weight font of the given height, built through the platform LogFont, which is how every
// chart text size is given.
QFont Font(const char* face, int height) {
  plat::dlg::LogFont lf;
  lf.height = height;
  lf.weight = 400;
  lf.face = QString::fromUtf8(face);
  return plat::dlg::MakeFont(lf);
}

// The chosen path, with BMP appended when no suffix was typed, or an empty string when the dialog
// is cancelled.
QString DefaultPath(QWidget* parent) {
  QFileDialog d(parent);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setNameFilter(QStringLiteral("Bitmap (*.bmp)"));
  d.setDefaultSuffix(QStringLiteral("BMP"));
  d.selectFile(QStringLiteral("Chart"));
  return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().front() : QString();
}

// Starts from the current colour; a cancelled dialog yields an invalid colour and *color stays
// untouched.
bool DefaultColor(QWidget* parent, COLORREF* color) {
  const QColor c = QColorDialog::getColor(ColorOf(*color), parent);
  if (!c.isValid()) return false;
  *color = ColorRefOf(c);
  return true;
}

// File-level, so shared by every chart rather than held per instance.
CCurveChart::PathChooser s_choosePath = &DefaultPath;
CCurveChart::ColorChooser s_chooseColor = &DefaultColor;

// Writes the low `bytes` bytes of v, least significant first, as the BMP headers need: 54 in four
// bytes gives 36 00 00 00 in hex.
void PutLe(QByteArray& b, std::uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) b.append(static_cast<char>((v >> (8 * k)) & 0xFF));
}

}  // namespace

// --- one series

bool CCurveSeries::IsGap(double v) { return v == DBL_MAX || !std::isfinite(v); }

// Any int is stored; a type DrawSeries does not know draws nothing.
bool CCurveSeries::SetType(int type) {
  m_nType = type;
  return true;
}

bool CCurveSeries::SetColor(COLORREF color) {
  m_crColor = color;
  return true;
}

bool CCurveSeries::SetWidth(int width) {
  // Widths outside 1 to 10 are pulled in, so 0 becomes 1 and 25 becomes 10; the width also scales
  // markers and bars.
  m_nWidth = std::clamp(width, 1, 10);
  return true;
}

bool CCurveSeries::SetMarker(int marker) {
  m_nMarker = marker;
  return true;
}

bool CCurveSeries::SetPoint(int i, double v) {
  // Only existing points can be replaced; an index past the end fails rather than growing the
  // series.
  if (i < 0 || i >= GetCount()) return false;
  m_points[static_cast<std::size_t>(i)] = v;
  return true;
}

bool CCurveSeries::AddPoint(double v) {
  m_points.push_back(v);
  return true;
}

bool CCurveSeries::GetPoint(int i, double* v) const {
  if (i < 0 || i >= GetCount() || !v) return false;
  *v = m_points[static_cast<std::size_t>(i)];
  return true;
}

bool CCurveSeries::GetMinMax(double* min, double* max) const {
  // An empty series reports nothing. A series of gaps only still returns true, with min DBL_MAX
  // above max -DBL_MAX; CalcRange skips it by that inverted pair.
  if (m_points.empty()) return false;
  double lo = DBL_MAX, hi = -DBL_MAX;
  for (double v : m_points) {
    if (IsGap(v)) continue;
    // Huge values count at kMagnitudeLimit, so the range stays finite.
    v = Clamp(v);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  *min = lo;
  *max = hi;
  return true;
}

// --- the chart

CCurveChart::CCurveChart(QWidget* parent) : QWidget(parent) {}

CCurveChart::~CCurveChart() = default;

void CCurveChart::SetChoosers(PathChooser path, ColorChooser color) {
  // A null chooser restores the dialog-based default.
  s_choosePath = path ? path : &DefaultPath;
  s_chooseColor = color ? color : &DefaultColor;
}

bool CCurveChart::SubclassDlgItem(int id, plat::dlg::Dialog* dialog) {
  return dialog && dialog->SubclassDlgItem(id, this);
}

bool CCurveChart::SetXStep(int step) {
  // Steps below 1 become 1, so the grid and label loops always advance.
  m_nXStep = std::max(1, step);
  return true;
}

bool CCurveChart::SetXLabel(int i, const QString& text) {
  // The index is bounded by kMaxXLabels; slots created below it by growing the list hold empty
  // strings.
  if (i < 0 || i >= kMaxXLabels) return false;
  try {
    if (m_xLabels.size() <= i) m_xLabels.resize(i + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_xLabels[i] = text;
  return true;
}

bool CCurveChart::GetXLabel(int i, QString& text) const {
  if (i < 0 || i >= m_xLabels.size()) return false;
  text = m_xLabels[i];
  return true;
}

bool CCurveChart::SetXCaption(const QString& caption) {
  // Captions, title and background repaint at once; the other setters leave repainting to the
  // caller.
  m_strXCaption = caption;
  return Refresh();
}

bool CCurveChart::SetYCaption(const QString& caption) {
  m_strYCaption = caption;
  return Refresh();
}

bool CCurveChart::SetScaleStep(double step) {
  // The range is rounded in whole steps: a step must be a whole number the
  // arithmetic can hold.
  if (!(step > 0) || !(step <= INT_MAX)) return false;
  // A NaN step fails both comparisons above and is refused as well.
  m_dScaleStep = step;
  return true;
}

bool CCurveChart::SetShowYLabels(bool show) {
  m_bShowYLabels = show;
  return true;
}

bool CCurveChart::SetYDivisions(int divisions) {
  // Zero divisions turns off the horizontal grid and the Y labels; counts beyond 100 are capped.
  m_nYDivisions = std::clamp(divisions, 0, 100);
  return true;
}

bool CCurveChart::SetTitle(const QString& title) {
  m_strTitle = title;
  return Refresh();
}

bool CCurveChart::SetBkColor(COLORREF color) {
  m_crBk = color;
  return Refresh();
}

bool CCurveChart::ChooseBkColor() {
  // Works on a copy, so a cancelled dialog leaves the background as it was; an accepted colour
  // repaints through SetBkColor.
  COLORREF c = m_crBk;
  return s_chooseColor(this, &c) && SetBkColor(c);
}

// Every per-series accessor starts with this check, so a bad series index returns false before any
// indexing.
#define MH_SERIES_OR_FALSE(s) \
  if ((s) < 0 || (s) >= kSeries) return false

bool CCurveChart::SetSeriesColor(int s, COLORREF color) {
  MH_SERIES_OR_FALSE(s);
  return m_series[static_cast<std::size_t>(s)].SetColor(color);
}

bool CCurveChart::GetSeriesColor(int s, int* color) const {
  MH_SERIES_OR_FALSE(s);
  *color = static_cast<int>(m_series[static_cast<std::size_t>(s)].GetColor());
  return true;
}

bool CCurveChart::SetSeriesWidth(int s, int width) {
  MH_SERIES_OR_FALSE(s);
  return m_series[static_cast<std::size_t>(s)].SetWidth(width);
}

bool CCurveChart::GetSeriesWidth(int s, int* width) const {
  MH_SERIES_OR_FALSE(s);
  *width = m_series[static_cast<std::size_t>(s)].GetWidth();
  return true;
}

bool CCurveChart::SetSeriesType(int s, int type) {
  MH_SERIES_OR_FALSE(s);
  return m_series[static_cast<std::size_t>(s)].SetType(type);
}

bool CCurveChart::GetSeriesType(int s, int* type) const {
  MH_SERIES_OR_FALSE(s);
  *type = m_series[static_cast<std::size_t>(s)].GetType();
  return true;
}

bool CCurveChart::SetSeriesMarker(int s, int marker) {
  MH_SERIES_OR_FALSE(s);
  return m_series[static_cast<std::size_t>(s)].SetMarker(marker);
}

bool CCurveChart::GetSeriesMarker(int s, int* marker) const {
  MH_SERIES_OR_FALSE(s);
  *marker = m_series[static_cast<std::size_t>(s)].GetMarker();
  return true;
}

bool CCurveChart::SetPoint(int s, int i, double v) {
  MH_SERIES_OR_FALSE(s);
  return m_series[static_cast<std::size_t>(s)].SetPoint(i, v);
}

bool CCurveChart::AddPoint(int s, double v) {
  MH_SERIES_OR_FALSE(s);
  return m_series[static_cast<std::size_t>(s)].AddPoint(v);
}

bool CCurveChart::GetPoint(int s, int i, double* v) const {
  MH_SERIES_OR_FALSE(s);
  return m_series[static_cast<std::size_t>(s)].GetPoint(i, v);
}

bool CCurveChart::ClearSeries(int s) {
  MH_SERIES_OR_FALSE(s);
  m_series[static_cast<std::size_t>(s)].Clear();
  return true;
}

#undef MH_SERIES_OR_FALSE

// Always true, so the setters that end with it report success.
bool CCurveChart::Refresh() {
  update();
  if (parentWidget()) parentWidget()->update();
  return true;
}

// --- layout and range

bool CCurveChart::CalcLayout() {
  // Each layout starts from the widget's current size; nothing from an earlier layout is reused.
  const int l = 0, t = 0, r = width(), b = height();
  m_rcClient = Box(l, t, r, b);
  // A margin of 1/80 of each dimension: an 800 by 400 chart gets 10 pixels left and right and 5
  // top and bottom.
  m_rcMargin = Box(l + (r - l) / 80, t + (b - t) / 80, r - (r - l) / 80, b - (b - t) / 80);
  const int ml = m_rcMargin.left(), mt = m_rcMargin.top(), mr = R(m_rcMargin), mb = B(m_rcMargin);
  if (!m_strTitle.isEmpty()) {
    // The title takes the band from the margin's top down to a tenth of the margin's bottom edge:
    // with mb 395 that is y 5 to 39, and the graph starts at 39.
    m_rcTitle = Box(ml, mt, mr, mb / 10);
    m_rcGraph = Box(ml, mb / 10, mr, mb);
  } else {
    m_rcGraph = m_rcMargin;
  }
  const int gl = m_rcGraph.left(), gt = m_rcGraph.top(), gr = R(m_rcGraph), gb = B(m_rcGraph);
  // First guess at the axes, 1% in from the graph's left and 90% of the way down; FitTextRoom
  // moves them once the labels are known.
  PlaceAxes(gl + (gr - gl) / 100, gt + (gb - gt) * 90 / 100);
  const bool ranged = CalcRange();
  // The labels' room depends on the numbers they show, so it is made last.
  FitTextRoom();
  // False when no series has points; the layout rectangles are still set.
  return ranged;
}

// The axis corner splits the graph: Y labels left of it, X labels below it, the plot above and to
// the right.
void CCurveChart::PlaceAxes(int ax, int ay) {
  const int gl = m_rcGraph.left(), gt = m_rcGraph.top(), gr = R(m_rcGraph), gb = B(m_rcGraph);
  m_rcYLabels = Box(gl, gt, ax, ay);
  m_rcXLabels = Box(ax, ay, gr, gb);
  m_rcPlot = Box(ax, gt, gr, ay);
}

bool CCurveChart::CalcRange() {
  m_nPoints = 0;
  // The longest series sets the number of slots along X; shorter series end early.
  for (const CCurveSeries& s : m_series) m_nPoints = std::max(m_nPoints, s.GetCount());
  if (m_nPoints == 0) return false;

  bool found = false;
  double lo = 0, hi = 0;
  for (const CCurveSeries& s : m_series) {
    double smin = 0, smax = 0;
    // An empty series, or one of gaps only, contributes nothing.
    if (!s.GetMinMax(&smin, &smax) || smin > smax) continue;
    lo = found ? std::min(lo, smin) : smin;
    hi = found ? std::max(hi, smax) : smax;
    found = true;
  }
  // Without a value the range stays as it was, unrounded: rounding it again
  // on every repaint would widen it by a step each time.
  if (!found) return true;
  m_dMin = lo;
  m_dMax = hi;
  // SetScaleStep keeps the step within an int, and the values within
  // kMagnitudeLimit, so these whole numbers fit.
  const auto whole = static_cast<long long>(std::trunc(m_dScaleStep));
  // A step under 1 leaves the range as found.
  if (whole >= 1) {
    // Integer division truncates toward zero, so the minimum drops to a step multiple below and
    // the maximum rises to one above: with step 10, min 7 and max 23 give (7-10)/10 = 0 and
    // (10+23)/10 = 3, a range of 0 to 30; min -7 gives -17/10 = -1, so -10.
    m_dMin = static_cast<double>((static_cast<long long>(std::trunc(m_dMin)) - whole) / whole) * m_dScaleStep;
    m_dMax = static_cast<double>((whole + static_cast<long long>(std::trunc(m_dMax))) / whole) * m_dScaleStep;
  }
  return true;
}

// The height of a line in the widget's own font, the floor for every chart text size.
int CCurveChart::LegibleHeight() const { return QFontMetrics(font()).height(); }

QString CCurveChart::YLabelText(int k) const {
  char text[40];
  // The value at division k, counting up from m_dMin: with min -10, max 30 and 4 divisions, k 1
  // gives "0" and k 4 gives "30". Callers only ask when m_nYDivisions is above 0.
  std::snprintf(text, sizeof text, "%g", m_dMin + k * (Range() / m_nYDivisions));
  return QString::fromLatin1(text);
}

void CCurveChart::FitTextRoom() {
  // The proportional sizes suit a chart the size of a page; on a dialog's
  // small chart they come out a pixel or two tall, so no text is drawn
  // smaller than the dialog's own.
  const int legible = LegibleHeight();
  const int gl = m_rcGraph.left(), gt = m_rcGraph.top(), gr = R(m_rcGraph), gb = B(m_rcGraph);
  const int column = m_rcPlot.left() - gl;
  const int band = gb - B(m_rcPlot);
  // Proportional sizes: Y labels a third of the axis column, X labels half the band under the
  // axis, captions twice their labels.
  const int f = column / 3;
  const int lh = band / 2;
  m_nYLabelFont = std::max(f, legible);
  m_nYCaptionFont = std::max(2 * f, legible);
  m_nXLabelFont = std::max(lh, legible);
  m_nXCaptionFont = std::max(2 * lh, legible);

  int neededColumn = 0;
  if (m_bShowYLabels && m_nYDivisions > 0) {
    // The widest division label, in the font it will be drawn in, decides the column.
    const QFontMetrics fm(Font("Arial", m_nYLabelFont));
    int widest = 0;
    for (int k = 0; k <= m_nYDivisions; ++k) widest = std::max(widest, fm.horizontalAdvance(YLabelText(k)));
    // The labels end five pixels short of the axis; a caption stands upright beside them.
    neededColumn = widest + kYLabelGap + 2;
    if (!m_strYCaption.isEmpty()) neededColumn += QFontMetrics(Font("Arial", m_nYCaptionFont)).height() + 2;
  }
  int neededBand = 0;
  // X labels need room only when some exist; the band is then one pixel plus a label line plus an
  // optional caption line.
  if (!m_xLabels.isEmpty()) {
    // The labels hang one pixel under the axis, the caption stands under them.
    neededBand = 1 + QFontMetrics(Font("Arial", m_nXLabelFont)).height();
    if (!m_strXCaption.isEmpty()) neededBand += QFontMetrics(Font("Arial", m_nXCaptionFont)).height();
  }
  // Text never takes more than half the graph: the plot stays.
  const int ax = gl + std::clamp(neededColumn, column, std::max(column, (gr - gl) / 2));
  const int ay = gb - std::clamp(neededBand, band, std::max(band, (gb - gt) / 2));
  // The label fonts chosen above stay as they are after the axes move.
  PlaceAxes(ax, ay);
}

double CCurveChart::Range() const {
  const double r = m_dMax - m_dMin;
  // A flat range would divide by zero; one unit spreads it.
  return r > 0 && std::isfinite(r) ? r : 1.0;
}

int CCurveChart::Y(double v) const {
  const int h = B(m_rcPlot) - m_rcPlot.top();
  // Measured up from the plot's bottom edge: a plot 100 high with range 0 to 30 puts 15 at 50
  // pixels above the bottom.
  return B(m_rcPlot) - Whole(h * (Clamp(v) - m_dMin) / Range());
}

int CCurveChart::X(int i) const {
  const double xs = m_nPoints > 0 ? static_cast<double>(R(m_rcPlot) - m_rcPlot.left()) / m_nPoints : 0.0;
  // half is minus half a slot, so subtracting it puts each point at its slot's centre: a plot 200
  // wide with 10 points has 20-pixel slots, X(0) at left + 10 and X(1) at left + 30.
  const int half = Whole(-xs / 2);
  return Whole(i * xs) + m_rcPlot.left() - half;
}

// --- drawing

void CCurveChart::paintEvent(QPaintEvent*) {
  (void)CalcLayout();
  QPainter p(this);
  Draw(p, Order::kScreen);
}

void CCurveChart::Draw(QPainter& p, Order order) const {
  // The black one-pixel pen also outlines the background and draws the axes, which use whatever
  // pen is current.
  p.setPen(QPen(Qt::black, 1));
  DrawBackground(p);
  (void)DrawTitle(p);
  DrawGrid(p);
  (void)DrawZeroLine(p);
  // On screen the series come last, over axes and labels; pictures draw axes and labels over the
  // series instead.
  if (order == Order::kScreen) {
    DrawAxes(p);
    (void)DrawYLabels(p);
    (void)DrawXLabels(p);
    DrawAllSeries(p);
  } else {
    DrawAllSeries(p);
    DrawAxes(p);
    (void)DrawYLabels(p);
    (void)DrawXLabels(p);
  }
}

void CCurveChart::DrawBackground(QPainter& p) const {
  p.save();
  p.setBrush(ColorOf(m_crBk));
  // Shrunk by one so the outline falls inside the client area.
  p.drawRect(m_rcClient.adjusted(0, 0, -1, -1));
  p.restore();
}

bool CCurveChart::DrawTitle(QPainter& p) const {
  if (m_strTitle.isEmpty()) return false;
  p.save();
  // The title font fills its band less two pixels and is drawn on an opaque background in the
  // chart colour.
  p.setFont(Font("宋体", B(m_rcTitle) - m_rcTitle.top() - 2));
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(ColorOf(m_crBk));
  p.drawText(m_rcTitle, Qt::AlignCenter | Qt::TextSingleLine, m_strTitle);
  p.restore();
  return true;
}

void CCurveChart::DrawGrid(QPainter& p) const {
  (void)DrawVertGrid(p);
  (void)DrawHorzGrid(p);
}

bool CCurveChart::DrawHorzGrid(QPainter& p) const {
  if (m_nYDivisions == 0) return false;
  p.save();
  p.setPen(QPen(Qt::black, 1));
  const int h = B(m_rcPlot) - m_rcPlot.top();
  const double r = Range();
  const double step = r / m_nYDivisions;
  for (int k = 0; k <= m_nYDivisions; ++k) {
    // k * step / r reduces to k / divisions, so lines are evenly spaced from the plot's bottom (k
    // 0) to its top (k equal to divisions): divisions plus one lines.
    const int y = B(m_rcPlot) - Whole(h * k * step / r);
    p.drawLine(m_rcPlot.left(), y, R(m_rcPlot), y);
  }
  p.restore();
  return true;
}

bool CCurveChart::DrawVertGrid(QPainter& p) const {
  if (m_nPoints == 0) return false;
  p.save();
  p.setPen(QPen(Qt::black, 1));
  const double xs = static_cast<double>(R(m_rcPlot) - m_rcPlot.left()) / m_nPoints;
  // Lines at slot centres, every m_nXStep-th slot, then one closing line at the plot's right edge.
  for (int i = 0; i < m_nPoints; i += m_nXStep) {
    const int x = Whole((i + 0.5) * xs) + m_rcPlot.left();
    p.drawLine(x, m_rcPlot.top(), x, B(m_rcPlot));
  }
  p.drawLine(R(m_rcPlot), m_rcPlot.top(), R(m_rcPlot), B(m_rcPlot));
  p.restore();
  return true;
}

bool CCurveChart::DrawZeroLine(QPainter& p) const {
  // Drawn only when m_dMin is zero or below. 0xFF0000 in the 0x00BBGGRR layout is blue.
  if (m_dMin > 0) return false;
  p.save();
  p.setPen(QPen(ColorOf(0xFF0000), 1));
  const int h = B(m_rcPlot) - m_rcPlot.top();
  // c counts pixels from the bottom up to value 0: range -10 to 30 on a plot 100 high gives 25.
  const int c = Whole(h * (-m_dMin) / Range());
  p.drawLine(m_rcPlot.left(), B(m_rcPlot) - c, R(m_rcPlot), B(m_rcPlot) - c);
  p.restore();
  return true;
}

void CCurveChart::DrawAxes(QPainter& p) const {
  const int ax = m_rcPlot.left(), ay = B(m_rcPlot);
  p.drawLine(ax, ay, ax, m_rcGraph.top());
  p.drawLine(ax, ay, R(m_rcGraph), ay);
}

bool CCurveChart::DrawXLabels(QPainter& p) const {
  if (m_xLabels.isEmpty()) return false;
  p.save();
  const int n = static_cast<int>(m_xLabels.size());
  // Slots divide the plot by the number of labels, not of points: 10 labels over 200 pixels give
  // 20-pixel slots, label 2 in a cell from left + 40 to left + 63.
  const double lx = static_cast<double>(R(m_rcPlot) - m_rcPlot.left()) / n;
  p.setPen(Qt::black);
  p.setBackgroundMode(Qt::TransparentMode);
  p.setFont(Font("Arial", m_nXLabelFont));
  for (int a = 0; a < n; a += m_nXStep) {
    const QRect cell = Box(Whole(a * lx) + m_rcXLabels.left(), m_rcXLabels.top() + 1,
                           Whole((a + 1) * lx) + m_rcXLabels.left() + 3, B(m_rcXLabels));
    // A label wider than its slot stays whole about the slot's middle.
    p.drawText(cell, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, m_xLabels[a]);
  }
  if (!m_strXCaption.isEmpty()) {
    p.setFont(Font("Arial", m_nXCaptionFont));
    // The caption sits at the bottom of the label band, under the labels.
    p.drawText(m_rcXLabels, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, m_strXCaption);
  }
  p.restore();
  return true;
}

bool CCurveChart::DrawYLabels(QPainter& p) const {
  if (!m_bShowYLabels || m_nYDivisions == 0) return false;
  p.save();
  const int h = B(m_rcPlot) - m_rcPlot.top();
  const double r = Range();
  const double step = r / m_nYDivisions;
  const int ax = m_rcPlot.left(), ay = B(m_rcPlot);
  const int f = m_nYLabelFont;
  // Cells are shifted down half a font height, so each bottom-aligned label sits across its grid
  // line rather than wholly above it.
  const int y0 = ay + f / 2;
  p.setPen(Qt::black);
  p.setBackgroundMode(Qt::TransparentMode);
  p.setFont(Font("Arial", f));
  // Cell k spans one division, from the height of line k + 1 down to line k, and ends kYLabelGap
  // pixels left of the axis.
  for (int k = 0; k <= m_nYDivisions; ++k) {
    const QRect cell =
        Box(m_rcGraph.left(), Whole(y0 - h * (k + 1) * step / r), ax - kYLabelGap, Whole(y0 - h * k * step / r));
    // Divisions closer than a line of text still show each label whole.
    p.drawText(cell, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip, YLabelText(k));
  }
  if (!m_strYCaption.isEmpty()) {
    // Turned a quarter to the left: it reads upwards from the bottom.
    p.setFont(Font("Arial", m_nYCaptionFont));
    p.translate(m_rcYLabels.left(), B(m_rcYLabels));
    // After the move to the label area's bottom-left corner and the quarter turn, x runs upwards,
    // so the text rectangle is as wide as the area is tall.
    p.rotate(-90);
    p.drawText(QRect(0, 0, B(m_rcYLabels) - m_rcYLabels.top(), m_nYCaptionFont),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_strYCaption);
  }
  p.restore();
  return true;
}

void CCurveChart::DrawAllSeries(QPainter& p) const {
  // Series 0 ends on top.
  for (int s = kSeries - 1; s >= 0; --s) (void)DrawSeries(p, m_series[static_cast<std::size_t>(s)]);
}

bool CCurveChart::DrawSeries(QPainter& p, const CCurveSeries& series) const {
  const int count = series.GetCount();
  int first = -1;
  // The first value that is not a gap anchors the shape; a series of gaps only draws nothing and
  // returns false.
  for (int i = 0; i < count && first < 0; ++i) {
    double v = 0;
    if (series.GetPoint(i, &v) && !CCurveSeries::IsGap(v)) first = i;
  }
  if (first < 0) return false;
  const QColor color = ColorOf(series.GetColor());
  const double xs = m_nPoints > 0 ? static_cast<double>(R(m_rcPlot) - m_rcPlot.left()) / m_nPoints : 0.0;
  p.save();
  p.setBrush(color);
  switch (series.GetType()) {
    case CCurveSeries::kLine: {
      p.setPen(QPen(color, series.GetWidth()));
      // The Y(0) start is replaced at once by the first real value.
      QPoint at(X(first), Y(0));
      double v = 0;
      (void)series.GetPoint(first, &v);
      at.setY(Y(v));
      // Gaps are bridged: the line joins each value to the previous real one.
      for (int i = first + 1; i < count; ++i) {
        if (!series.GetPoint(i, &v) || CCurveSeries::IsGap(v)) continue;
        const QPoint next(X(i), Y(v));
        p.drawLine(at, next);
        at = next;
      }
      const int w = series.GetWidth();
      // Markers are filled with the series colour by the brush set above and reach 2 * width from
      // the point each way.
      for (int i = first; i < count && series.GetMarker() != CCurveSeries::kNone; ++i) {
        if (!series.GetPoint(i, &v) || CCurveSeries::IsGap(v)) continue;
        const int x = X(i), y = Y(v);
        switch (series.GetMarker()) {
          case CCurveSeries::kTriangle:
            p.drawPolygon(QPolygon({QPoint(x, y - 2 * w), QPoint(x + 2 * w, y + 2 * w), QPoint(x - 2 * w, y + 2 * w)}));
            break;
          case CCurveSeries::kSquare:
            p.drawPolygon(QPolygon({QPoint(x - 2 * w, y - 2 * w), QPoint(x + 2 * w, y - 2 * w),
                                    QPoint(x + 2 * w, y + 2 * w), QPoint(x - 2 * w, y + 2 * w)}));
            break;
          case CCurveSeries::kCircle:
            p.drawEllipse(Box(x - 2 * w, y - 2 * w, x + 2 * w, y + 2 * w));
            break;
          case CCurveSeries::kDiamond:
            p.drawPolygon(
                QPolygon({QPoint(x, y - 2 * w), QPoint(x + 2 * w, y), QPoint(x, y + 2 * w), QPoint(x - 2 * w, y)}));
            break;
          default:
            break;
        }
      }
      break;
    }
    case CCurveSeries::kBars: {
      p.setPen(QPen(color, 1));
      // The half-width is the series width times 5% of a slot: width 3 in 20-pixel slots gives j
      // 3.
      const int j = Whole(series.GetWidth() * 0.5 * xs * 0.1);
      for (int i = first; i < count; ++i) {
        double v = 0;
        if (!series.GetPoint(i, &v) || CCurveSeries::IsGap(v)) continue;
        double base = 0;
        // Bars grow from zero, or from the range edge nearest zero when zero lies outside the
        // range: positives from m_dMin when it is above 0, negatives from m_dMax when it is below
        // 0.
        if (v > 0)
          base = m_dMin > 0 ? m_dMin : 0.0;
        else
          base = m_dMax < 0 ? m_dMax : 0.0;
        const int x = X(i);
        const int top = std::min(Y(v), Y(base)), bottom = std::max(Y(v), Y(base));
        p.drawRect(Box(x - j, top, x + j + (j == 0 ? 1 : 0), bottom).adjusted(0, 0, -1, -1));
      }
      break;
    }
    case CCurveSeries::kArea: {
      p.setPen(QPen(color, 1));
      // The baseline as for bars: 0, or the range edge nearest 0.
      double base = m_dMin > 0 ? m_dMin : 0.0;
      if (m_dMax < 0) base = m_dMax;
      QPolygon poly;
      // The polygon starts on the baseline under the first real value, runs through every real
      // value, and returns to the baseline under the last, so gaps are bridged.
      poly << QPoint(X(first), Y(base));
      int last = first;
      for (int i = first; i < count; ++i) {
        double v = 0;
        if (!series.GetPoint(i, &v) || CCurveSeries::IsGap(v)) continue;
        poly << QPoint(X(i), Y(v));
        last = i;
      }
      poly << QPoint(X(last), Y(base));
      p.drawPolygon(poly);
      break;
    }
    default:
      break;
  }
  p.restore();
  return true;
}

// --- pictures

QImage CCurveChart::Render() const {
  // The size comes from the last CalcLayout, so callers lay out first; a zero size becomes one
  // pixel so the image is still made.
  QImage image(std::max(1, m_rcClient.width()), std::max(1, m_rcClient.height()), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  Draw(p, Order::kPicture);
  return image;
}

bool CCurveChart::RenderToBitmap() {
  // Laid out afresh: the chart may never have been shown, or shown at another size.
  (void)CalcLayout();
  // Replaces any picture stored earlier in m_bitmap; always returns true.
  m_bitmap = Render();
  return true;
}

QImage CCurveChart::Picture() {
  // A chart with no area has nothing to show; a one-pixel picture would
  // stand in a report as if it were the chart.
  if (width() <= 0 || height() <= 0) return {};
  (void)CalcLayout();
  return Render();
}

bool CCurveChart::CopyToClipboard() {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard) return false;
  (void)CalcLayout();
  // False only when no clipboard is available.
  clipboard->setImage(Render());
  return true;
}

bool CCurveChart::SaveBitmap(const QString& path) {
  (void)CalcLayout();
  // RGB888 holds three bytes per pixel in red, green, blue order, which the loop below swaps into
  // the file's blue, green, red.
  const QImage image = Render().convertToFormat(QImage::Format_RGB888);
  const auto w = static_cast<std::uint32_t>(image.width());
  const auto h = static_cast<std::uint32_t>(image.height());
  // Rows are padded to a multiple of four bytes: 10 pixels need 30 bytes and are stored as ((240 +
  // 31) / 32) * 4 = 32.
  const std::uint32_t stride = ((24 * w + 31) / 32) * 4;
  const std::uint32_t imageSize = stride * h;
  QByteArray file;
  file.reserve(static_cast<qsizetype>(54 + imageSize));
  file.append("BM");
  // The total size: a 14-byte file header plus a 40-byte info header, then the pixel rows.
  PutLe(file, 54 + imageSize, 4);
  PutLe(file, 0, 4);   // two reserved words
  PutLe(file, 54, 4);  // the bits follow the two headers: no colour table at 24 bits
  // The info header: its own size, width, height, one plane, 24 bits per pixel, no compression,
  // image size, then resolution and palette counts left at 0.
  PutLe(file, 40, 4);
  PutLe(file, w, 4);
  PutLe(file, h, 4);  // positive: the bottom row first
  PutLe(file, 1, 2);
  PutLe(file, 24, 2);
  PutLe(file, 0, 4);  // BI_RGB
  PutLe(file, imageSize, 4);
  PutLe(file, 0, 4);
  PutLe(file, 0, 4);
  PutLe(file, 0, 4);
  PutLe(file, 0, 4);
  // Rows go bottom up to match the positive height; padding bytes stay zero.
  for (int y = static_cast<int>(h) - 1; y >= 0; --y) {
    const uchar* row = image.constScanLine(y);
    QByteArray line(static_cast<qsizetype>(stride), '\0');
    for (std::uint32_t x = 0; x < w; ++x) {
      line[3 * x] = static_cast<char>(row[3 * x + 2]);  // blue, green, red
      line[3 * x + 1] = static_cast<char>(row[3 * x + 1]);
      line[3 * x + 2] = static_cast<char>(row[3 * x]);
    }
    file.append(line);
  }
  QSaveFile out(path);
  // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
  // leaves any existing file at path unchanged.
  return out.open(QIODevice::WriteOnly) && out.write(file) == file.size() && out.commit();
}

bool CCurveChart::SaveAsBitmap() {
  // An empty path, as from a cancelled dialog, saves nothing and returns false.
  const QString path = s_choosePath(this);
  return !path.isEmpty() && SaveBitmap(path);
}
