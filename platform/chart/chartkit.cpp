/*
 * Maps integer handles to LineGraph widgets and turns each numbered-property call into the
 * matching LineGraph setter or getter. Create makes the widget, stores it in a process-wide map
 * under a new handle and, when the parent is also a message window, forwards the graph's
 * MouseMoved signal to the parent as a command message. Every other operation looks the handle up
 * through Find first, so a handle whose widget is gone gives false, 0 or an empty value. The kit
 * also holds the label for the next point: SetText stores it and the float SetArray uses it up.
 */
#include "platform/chart/chartkit.h"

#include "platform/chart/linegraph.h"

#include <QPointer>

#include <map>
#include <vector>

namespace plat::chart {

namespace {

// Only KitEntry writes this and only KitAttached reads it; no chart operation checks it.
bool g_attached = false;

// A chart window with what the kit keeps beside it.
struct Chart {
  QPointer<LineGraph> graph;
  QString pendingLabel;  // the label of the point that comes in next
};

std::map<Handle, Chart>& Charts() {
  // A function-local static, so the map exists from the first call on, whichever operation comes
  // first.
  static std::map<Handle, Chart> charts;
  return charts;
}

// A live chart of the handle, or null; forgets the handles of charts that are gone.
Chart* Find(Handle h) {
  auto& charts = Charts();
  const auto it = charts.find(h);
  if (it == charts.end()) return nullptr;
  // The QPointer turns null once the widget is deleted, for instance along with its parent, so a
  // dead entry stays in the map only until its next lookup.
  if (!it->second.graph) {
    charts.erase(it);
    return nullptr;
  }
  return &it->second;
}

LineGraph* Graph(Handle h) {
  Chart* c = Find(h);
  return c ? c->graph.data() : nullptr;
}

QColor FromColourRef(int value) {
  const auto v = static_cast<std::uint32_t>(value);
  // Byte 0 is red, byte 1 green, byte 2 blue, and the top byte is ignored. Example: 0x00FF8000
  // gives red 0x00, green 0x80, blue 0xFF.
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int WidthOfStyle(int style) {
  switch (style) {
    case kStyleThinLine:
      return 1;
    case kStyleThickLine:
      return 2;
    default:
      // 0 marks an unknown style, and SetElement refuses it.
      return 0;
  }
}

}  // namespace

bool KitEntry(int reason) {
  switch (reason) {
    case kProcessAttach:
      g_attached = true;
      return true;
    case kProcessDetach:
      g_attached = false;
      return true;
    default:
      return false;
  }
}

bool KitAttached() { return g_attached; }

Handle Create(int kind, bool visible, const QRect& rect, QWidget* parent, int id) {
  if (kind != kKindLineGraph) return 0;
  static Handle next = 0x4000;
  const Handle h = ++next;
  auto* graph = new LineGraph(parent);
  graph->setGeometry(rect);
  graph->setVisible(visible);
  Charts()[h] = Chart{graph, QString()};
  // The parent learns of every mouse move the way a child control tells it.
  if (auto* owner = dynamic_cast<plat::win::MsgWindow*>(parent)) {
    const plat::win::Hwnd target = owner->GetSafeHwnd();
    // Example: id 7 gives wParam (3969 << 16) | 7; the mask keeps only the low 16 bits of a larger
    // id.
    const auto wParam =
        (static_cast<std::uintptr_t>(kMouseMoveCode) << 16) | (static_cast<std::uintptr_t>(id) & 0xFFFF);
    // The graph is the connection's context object, so the connection ends when the graph is
    // destroyed. A parent that is not a MsgWindow, or no parent at all, gets no message.
    QObject::connect(graph, &LineGraph::MouseMoved, graph,
                     [target, wParam, h] { plat::win::SendMessage(target, plat::win::kWmCommand, wParam, h); });
  }
  return h;
}

bool SetNumber(Handle h, int property, int value) {
  LineGraph* g = Graph(h);
  if (!g) return false;
  switch (property) {
    case prop::kSeriesCount:
      return g->SetSeriesCount(value);
    case prop::kPointCount:
      return g->SetPointCapacity(value);
    default:
      return false;
  }
}

bool SetReal(Handle h, int property, double value) {
  LineGraph* g = Graph(h);
  if (!g) return false;
  // The current range is read first so that setting one end keeps the other. A yMin above yMax is
  // stored as given; PlotLayout swaps the ends only when it lays them out.
  const Range r = g->ValueRange();
  switch (property) {
    case prop::kYMin:
      g->SetValueRange(value, r.max);
      return true;
    case prop::kYMax:
      g->SetValueRange(r.min, value);
      return true;
    default:
      return false;
  }
}

bool SetText(Handle h, int property, const QString& text) {
  Chart* c = Find(h);
  if (!c) return false;
  // Look returns a reference, so the assignments below change the graph's own look.
  PlotLook& look = c->graph->Look();
  switch (property) {
    case prop::kAppendLabel:
      // This returns before update because the label only waits here for the next point and
      // changes nothing that is drawn.
      c->pendingLabel = text;
      return true;
    case prop::kTitle:
      look.title = text;
      break;
    case prop::kSubtitle:
      look.subtitle = text;
      break;
    case prop::kYTitle:
      look.yTitle = text;
      break;
    case prop::kXTitle:
      look.xTitle = text;
      break;
    case prop::kYLabelTemplate:
      look.yLabelTemplate = text;
      break;
    case prop::kXLabelTemplate:
      look.xLabelTemplate = text;
      break;
    default:
      return false;
  }
  c->graph->update();
  return true;
}

bool SetArray(Handle h, int property, std::span<const int> items) {
  LineGraph* g = Graph(h);
  if (!g || property != prop::kShownSeries) return false;
  g->SetShownSeries(items);
  return true;
}

bool SetArray(Handle h, int property, std::span<const float> items) {
  Chart* c = Find(h);
  if (!c || property != prop::kAppendPoint) return false;
  c->graph->AppendPoint(items, c->pendingLabel);
  // The label is cleared after use, so a later point appended without a new label gets an empty
  // label.
  c->pendingLabel.clear();
  return true;
}

bool SetElement(Handle h, int property, int index, int value) {
  LineGraph* g = Graph(h);
  if (!g) return false;
  switch (property) {
    case prop::kSeriesColour:
      return g->SetSeriesColour(index, FromColourRef(value));
    case prop::kSeriesStyle:
      // An unknown style maps to 0 and fails through the short circuit, before SetSeriesWidth is
      // called.
      return WidthOfStyle(value) > 0 && g->SetSeriesWidth(index, WidthOfStyle(value));
    default:
      return false;
  }
}

bool SetElement(Handle h, int property, int index, const QString& text) {
  LineGraph* g = Graph(h);
  if (!g || property != prop::kSeriesLabel) return false;
  return g->SetSeriesLabel(index, text);
}

int Get(Handle h, int property, std::span<int> out) {
  LineGraph* g = Graph(h);
  if (!g) return 0;
  std::vector<int> values;
  switch (property) {
    case prop::kMousePos:
      values = {g->LastMousePos().x(), g->LastMousePos().y()};
      break;
    case prop::kSeriesCount:
      values = {g->SeriesCount()};
      break;
    case prop::kPointCount:
      values = {g->PointCapacity()};
      break;
    default:
      return 0;
  }
  // No more is written than out holds. Example: a one-element out for kMousePos gets only x, and
  // the call returns 1.
  const std::size_t n = std::min(out.size(), values.size());
  std::copy_n(values.begin(), n, out.begin());
  return static_cast<int>(n);
}

QString GetElement(Handle h, int property, int index) {
  LineGraph* g = Graph(h);
  if (!g) return {};
  switch (property) {
    case prop::kPointLabel:
      return g->PointLabel(index);
    case prop::kSeriesLabel:
      return g->SeriesLabel(index);
    default:
      return {};
  }
}

float GetValue(Handle h, int property, int series, int point) {
  LineGraph* g = Graph(h);
  if (!g || property != prop::kValue) return 0.0f;
  return g->Value(series, point);
}

bool Reinitialise(Handle h) {
  LineGraph* g = Graph(h);
  if (!g) return false;
  // LineGraph applies each setting when it is made, so this only schedules a repaint. RebuildImage
  // does the same.
  g->update();
  return true;
}

bool RebuildImage(Handle h) {
  LineGraph* g = Graph(h);
  if (!g) return false;
  g->update();
  return true;
}

QImage Image(Handle h, int width, int height) {
  LineGraph* g = Graph(h);
  // A size that is not positive returns a null image without asking the graph to render.
  if (!g || width <= 0 || height <= 0) return {};
  return g->Render(QSize(width, height));
}

std::optional<QPointF> PixelToGraph(Handle h, const QPoint& pixel) {
  LineGraph* g = Graph(h);
  if (!g) return std::nullopt;
  return g->PixelToGraph(pixel);
}

plat::win::Hwnd WindowOf(Handle h) {
  LineGraph* g = Graph(h);
  return g ? g->GetSafeHwnd() : plat::win::Hwnd();
}

}  // namespace plat::chart
