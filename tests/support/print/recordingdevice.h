#pragma once
// A sheet of paper that records what is drawn on it: each line of text with
// where it landed, so tests see the printout the way a reader of the page
// would, position by position.

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <QTextItem>

#include <cmath>
#include <vector>

namespace printtest {

// One line of text as it reached the paper: in device pixels, top-left of
// its cell, and the line height of its font.
struct Drawn {
  double x = 0;
  double top = 0;
  double right = 0;
  double lineHeight = 0;
  QString family;
  QString text;
};

class RecordingEngine : public QPaintEngine {
 public:
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return !failBegin; }
  bool end() override {
    ended = true;
    return true;
  }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawTextItem(const QPointF& p, const QTextItem& ti) override {
    QFontMetricsF fm(ti.font());
    double top = p.y() - fm.ascent();
    // A line mixing scripts arrives in pieces; join the pieces of one line.
    if (!drawn.empty() && std::abs(drawn.back().top - top) < 0.5 && std::abs(drawn.back().right - p.x()) < 1.0) {
      drawn.back().text += ti.text();
      drawn.back().right = p.x() + ti.width();
      return;
    }
    drawn.push_back({p.x(), top, p.x() + ti.width(), fm.height(), ti.font().family(), ti.text()});
  }
  Type type() const override { return QPaintEngine::User; }

  bool failBegin = false;
  bool ended = false;
  std::vector<Drawn> drawn;
};

// A sheet of letter paper at 100 dots per inch, so one device pixel is one
// logical unit of the pages' mapping.
class RecordingDevice : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &engine; }
  mutable RecordingEngine engine;

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return 850;
      case PdmHeight:
        return 1100;
      case PdmWidthMM:
        return 216;
      case PdmHeightMM:
        return 279;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 100;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return 1 << 24;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
      default:
        return 0;
    }
  }
};

}  // namespace printtest
