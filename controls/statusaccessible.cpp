/*
 * Builds the accessibility interfaces for the status bar and its LED. Factory is installed once by
 * InstallStatusAccessibility and hands Qt a StatusBarAccessible for CStatusBarEx and a
 * LedAccessible for CStatusLed. The bar's interface lists one PaneAccessible per pane ahead of its
 * child widgets, creating and registering them on first request and deleting them with itself.
 * Pane and LED texts are read from the widgets at each query, and the notify functions send events
 * only while accessibility is active.
 */
#include "controls/statusaccessible.h"

#include "controls/controltexts.h"
#include "controls/statusbarex.h"
#include "controls/statusled.h"
#include "link/appstate.h"
#include "link/ids.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

namespace {

// One painted pane: it has no widget of its own, so it is described here.
class PaneAccessible : public QAccessibleInterface {
 public:
  PaneAccessible(CStatusBarEx* bar, int pane) : bar_(bar), pane_(pane) {}

  // The QPointer goes null when the bar is destroyed, and a pane index past the bar's current
  // count makes the interface invalid.
  bool isValid() const override { return bar_ && pane_ < bar_->GetCount(); }
  QObject* object() const override { return nullptr; }
  // The window handle comes from the bar's top-level widget, since the bar itself has no native
  // window.
  QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!bar_) return {};
    switch (t) {
      case QAccessible::Name:
      case QAccessible::Value:
        // The state pane's indicator pads its caption with blanks for width.
        return bar_->GetPaneText(pane_).trimmed();
      case QAccessible::Description:
        return bar_->GetTipText(pane_);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!bar_) return {};
    const QRect r = bar_->GetItemRect(pane_);
    // GetItemRect is in bar coordinates, and rect() must report screen coordinates.
    return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    // A pane that Layout squeezed to zero width, like the idle prompt pane, is reported invisible.
    s.invisible = !bar_ || !bar_->isVisible() || bar_->GetItemRect(pane_).width() <= 0;
    return s;
  }

 private:
  QPointer<CStatusBarEx> bar_;
  int pane_;
};

// The bar: its panes first, then its child windows (the LED).
class StatusBarAccessible : public QAccessibleWidget {
 public:
  explicit StatusBarAccessible(CStatusBarEx* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}
  ~StatusBarAccessible() override {
    for (QAccessible::Id id : panes_) QAccessible::deleteAccessibleInterface(id);
  }

  // Children are numbered with the panes first, then the widget children, so index Panes() is the
  // first widget child.
  int childCount() const override { return Panes() + QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0) return nullptr;
    if (index >= Panes()) return QAccessibleWidget::child(index - Panes());
    // Pane interfaces are created up to the index requested and kept by their registered id, so
    // pane i always has the same interface; the destructor deletes them.
    while (int(panes_.size()) <= index) {
      auto* pane = new PaneAccessible(Bar(), int(panes_.size()));
      panes_.push_back(QAccessible::registerAccessibleInterface(pane));
    }
    return QAccessible::accessibleInterface(panes_[std::size_t(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < int(panes_.size()); ++i)
      if (QAccessible::accessibleInterface(panes_[std::size_t(i)]) == child) return i;
    const int widget = QAccessibleWidget::indexOfChild(child);
    // A widget child's index is shifted past the panes, keeping indexOfChild consistent with
    // child.
    return widget < 0 ? -1 : Panes() + widget;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // The LED lies over a pane: it is what the point hits.
    for (int i = childCount() - 1; i >= 0; --i)
      if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
  }

 private:
  CStatusBarEx* Bar() const { return static_cast<CStatusBarEx*>(widget()); }
  int Panes() const { return Bar()->GetCount(); }

  // This is mutable because child() is const but creates interfaces lazily.
  mutable std::vector<QAccessible::Id> panes_;
};

class LedAccessible : public QAccessibleWidget {
 public:
  explicit LedAccessible(CStatusLed* led) : QAccessibleWidget(led, QAccessible::Indicator) {}

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return Text(controltext::kLedName);
      case QAccessible::Value:
        return StateText();
      case QAccessible::Description:
        return Text(controltext::kLedDescription);
      default:
        return QAccessibleWidget::text(t);
    }
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    // The clicked signal is invoked by name, so the action reaches the same connection that a
    // mouse click does.
    if (action == pressAction()) QMetaObject::invokeMethod(widget(), "clicked");
  }

 private:
  QString StateText() const {
    const auto* led = static_cast<const CStatusLed*>(widget());
    // Any column but 0 reads as idle whatever the row, and only column 0 maps the effective row to
    // a state text.
    if (led->m_nCol != 0) return Text(controltext::kLedIdle);
    switch (led->m_nRow + led->m_nRowOffset) {
      case LED_BUSY:
        return Text(controltext::kLedBusy);
      case LED_OK:
        return Text(controltext::kLedOk);
      case LED_ERROR:
        return Text(controltext::kLedError);
      default:
        return {};
    }
  }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("CStatusBarEx")) return new StatusBarAccessible(static_cast<CStatusBarEx*>(object));
  if (className == QLatin1String("CStatusLed")) return new LedAccessible(static_cast<CStatusLed*>(object));
  return nullptr;
}

}  // namespace

void InstallStatusAccessibility() {
  // A function-local static is initialised once even with concurrent callers, so the factory is
  // installed a single time.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

void NotifyPaneChanged(CStatusBarEx* bar, int pane) {
  // Without an active assistive client, nothing is built or sent.
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
  // child() creates the pane's interface if it did not exist yet.
  if (QAccessibleInterface* p = iface ? iface->child(pane) : nullptr) {
    QAccessibleEvent e(p, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&e);
  }
}

void NotifyLedChanged(CStatusLed* led) {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(led);
  if (!iface) return;
  // The event carries the LED's current state text as its value.
  QAccessibleValueChangeEvent e(led, iface->text(QAccessible::Value));
  QAccessible::updateAccessibility(&e);
}
