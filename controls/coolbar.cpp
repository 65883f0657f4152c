#include "controls/coolbar.h"

#include "controls/paint3d.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

QRect CoolBarLayout::CloseRect() const { return QRect(closeButton, QSize(CCoolBar::kCloseSize, CCoolBar::kCloseSize)); }

namespace {

// The strip above (or left of) the bar's content: it is the bar's title bar,
// so clicks outside the close button move the bar as a caption would.
class CoolBarStrip : public QWidget {
 public:
  explicit CoolBarStrip(CCoolBar* bar) : QWidget(bar), bar_(bar) { setMouseTracking(true); }

  QSize sizeHint() const override {
    // The dock widget reads the strip's thickness from the height, or from the
    // width when the strip runs down the side.
    const int across = CCoolBar::kEdge + bar_->m_cyGripper;
    return QSize(across, across);
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    // The layout is in the bar's coordinates; this strip sits at its corner.
    p.translate(-Origin());
    const CoolBarLayout l = bar_->CurrentLayout();
    for (const QRect& g : l.grips) Draw3dRect(p, g, pal.color(QPalette::Light), pal.color(QPalette::Dark));

    const QRect btn = l.CloseRect();
    if (bar_->m_btnClose.bPushed)
      Draw3dRect(p, btn, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    else if (bar_->m_btnClose.bRaised)
      Draw3dRect(p, btn, pal.color(QPalette::Light), pal.color(QPalette::Dark));
    // The cross: two strokes two pixels wide, seven rows high.
    const QColor ink = pal.color(QPalette::ButtonText);
    const int x = btn.left() + 3;
    const int y = btn.top() + 3;
    for (int i = 0; i < 7; ++i) {
      p.fillRect(x + i, y + i, 2, 1, ink);
      p.fillRect(x + 6 - i, y + i, 2, 1, ink);
    }
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && OverButton(e->position().toPoint())) {
      pressedOnButton_ = true;
      Track(e->position().toPoint(), true);
      e->accept();
      return;
    }
    e->ignore();  // the dock widget drags the bar
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    Track(e->position().toPoint(), e->buttons() & Qt::LeftButton);
    if (!pressedOnButton_) e->ignore();
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    const bool wasPressed = pressedOnButton_;
    pressedOnButton_ = false;
    Track(e->position().toPoint(), false);
    if (e->button() == Qt::LeftButton && wasPressed) {
      // Only a click that both begins and ends on the button closes the bar.
      if (OverButton(e->position().toPoint())) bar_->hide();
      e->accept();
      return;
    }
    e->ignore();
  }

  void leaveEvent(QEvent*) override { Track(QPoint(-1000, -1000), false); }

 private:
  QPoint Origin() const { return mapTo(bar_, QPoint(0, 0)); }

  bool OverButton(QPoint local) const { return bar_->CurrentLayout().CloseRect().contains(local + Origin()); }

  void Track(QPoint local, bool buttonDown) {
    const bool over = OverButton(local);
    const bool pushed = over && buttonDown && pressedOnButton_;
    const bool raised = over && !buttonDown;
    if (pushed != bar_->m_btnClose.bPushed || raised != bar_->m_btnClose.bRaised) {
      bar_->m_btnClose.bPushed = pushed;
      bar_->m_btnClose.bRaised = raised;
      update();
    }
  }

  CCoolBar* bar_;
  bool pressedOnButton_ = false;
};

}  // namespace

CCoolBar::CCoolBar(const QString& title, QWidget* parent) : QDockWidget(title, parent) {
  setTitleBarWidget(new CoolBarStrip(this));
  connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
    SetDockedHorz(area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea);
  });
  connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
    if (floating) SetDockedHorz(false);
  });
  // The strip repaints with the bar's title, as the caption of a floating bar would.
  connect(this, &QWidget::windowTitleChanged, this, [this] { titleBarWidget()->update(); });
}

void CCoolBar::SetDockedHorz(bool horz) {
  if (horz == m_bHorz) return;
  m_bHorz = horz;
  setFeatures(horz ? features() | DockWidgetVerticalTitleBar : features() & ~DockWidgetVerticalTitleBar);
  titleBarWidget()->updateGeometry();
  titleBarWidget()->update();
}

CoolBarLayout CCoolBar::CalcLayout(const QRect& kitClient, bool horz) {
  CoolBarLayout l;
  int left = kitClient.left();
  int top = kitClient.top();
  const int right = kitClient.left() + kitClient.width();
  const int bottom = kitClient.top() + kitClient.height();
  if (horz) {
    left += kGripper;
    l.closeButton = QPoint(left - 14, top);
  } else {
    top += kGripper;
    l.closeButton = QPoint(right - 12, top - 14);
  }
  l.client = RectFromEdges(left, top, right, bottom);

  // The lines run from the client area shrunk by one pixel, beside the button.
  const int in_l = left + 1, in_t = top + 1, in_b = bottom - 1;
  if (horz) {
    const int gl = in_l - 12;
    l.grips[0] = RectFromEdges(gl, l.closeButton.y() + 16, gl + 3, in_b);
    l.grips[1] = l.grips[0].translated(3, 0);
  } else {
    const int gt = in_t - 12;
    l.grips[0] = RectFromEdges(in_l, gt, l.closeButton.x() - 3, gt + 3);
    l.grips[1] = l.grips[0].translated(0, 3);
  }
  return l;
}

CoolBarLayout CCoolBar::CurrentLayout() const {
  return CalcLayout(rect().adjusted(kEdge, kEdge, -kEdge, -kEdge), m_bHorz);
}
