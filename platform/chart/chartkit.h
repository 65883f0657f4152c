#pragma once
// The chart kit as the programs call it: a library entry that attaches the
// kit before any chart window exists and detaches it at exit, and the
// operations on a chart window by its handle. Properties are numbered; an
// operation names the property it sets or reads.
//
// The operations are a thin layer over LineGraph (linegraph.h), which code
// of its own may use directly. A handle the kit does not know (never made,
// or its window gone) makes every operation do nothing and return 0, false
// or an empty value.
//
// Messages: the window takes the command kIdUnzoom (WindowOf gives its
// handle for SendCommand); it sends its parent, when the parent takes
// messages, a command with notification code kMouseMoveCode in the high word
// of wParam, its id in the low word and its handle as lParam each time the
// mouse moves over it.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

#include "platform/window/msgwindow.h"

class QWidget;

namespace plat::chart {

inline constexpr int kProcessDetach = 0;
inline constexpr int kProcessAttach = 1;

// Attach sets the kit up, detach tears it down; any other reason is ignored.
// Returns true when the call was understood.
bool KitEntry(int reason);

// Between an attach and the matching detach.
bool KitAttached();

using Handle = std::intptr_t;  // 0: no chart

inline constexpr int kKindLineGraph = 300;
inline constexpr int kIdUnzoom = 53053;
inline constexpr int kMouseMoveCode = 3969;

namespace prop {
inline constexpr int kSeriesCount = 2115;   // number
inline constexpr int kPointCount = 2120;    // number: the points held at most
inline constexpr int kSeriesLabel = 2125;   // element: text
inline constexpr int kSeriesColour = 2190;  // element: number, 0x00BBGGRR
inline constexpr int kSeriesStyle = 3271;   // element: number, kStyleThinLine or kStyleThickLine
inline constexpr int kShownSeries = 3080;   // array of series indexes
inline constexpr int kYMin = 3055;          // real: the value axis, manual range
inline constexpr int kYMax = 3060;          // real
inline constexpr int kAppendPoint = 3276;   // array of floats, one per series: the point comes in
inline constexpr int kAppendLabel = 3277;   // text: the label of the point that comes in next
inline constexpr int kValue = 2140;         // value (series, point)
inline constexpr int kPointLabel = 2130;    // element: text of a point
inline constexpr int kMousePos = 2637;      // two numbers: the last mouse position, in pixels
inline constexpr int kTitle = 2105;         // texts
inline constexpr int kSubtitle = 2110;
inline constexpr int kYTitle = 3000;
inline constexpr int kXTitle = 3005;
inline constexpr int kYLabelTemplate = 3409;  // text as wide as the widest value label
inline constexpr int kXLabelTemplate = 3410;  // text as wide as the widest point label
}  // namespace prop

inline constexpr int kStyleThinLine = 9;
inline constexpr int kStyleThickLine = 10;

// A chart window of the kind (kKindLineGraph only) as a child of parent at
// rect (parent pixels), with the control id; 0 when the kind is unknown.
Handle Create(int kind, bool visible, const QRect& rect, QWidget* parent, int id);

bool SetNumber(Handle h, int property, int value);
bool SetReal(Handle h, int property, double value);
bool SetText(Handle h, int property, const QString& text);
// The property holds exactly these items.
bool SetArray(Handle h, int property, std::span<const int> items);
bool SetArray(Handle h, int property, std::span<const float> items);
// One item of a per-series property.
bool SetElement(Handle h, int property, int index, int value);
bool SetElement(Handle h, int property, int index, const QString& text);

// Numbers of a property into out (the mouse position takes two); the count written.
int Get(Handle h, int property, std::span<int> out);
// One text item.
QString GetElement(Handle h, int property, int index);
// One float of (series, point).
float GetValue(Handle h, int property, int series, int point);

// Settings take effect; the chart is drawn again.
bool Reinitialise(Handle h);
bool RebuildImage(Handle h);

// The chart drawn at width x height pixels, whatever its size on the screen.
QImage Image(Handle h, int width, int height);

// Graph x in point units (the first point at 1) and graph y of a pixel.
std::optional<QPointF> PixelToGraph(Handle h, const QPoint& pixel);

// The chart's window, for the commands it takes.
plat::win::Hwnd WindowOf(Handle h);

}  // namespace plat::chart
