/*
 * Keeps a control id and a help number as dynamic Qt properties on any widget, so widgets not made
 * from a template can still be found by id, and maps the single notion of window text onto
 * whatever property each widget class shows.
 */
#include "platform/dialog/control.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace plat::dlg {

namespace {
constexpr auto kIdProperty = "mh_ctrl_id";
constexpr auto kHelpIdProperty = "mh_help_id";
}  // namespace

void SetCtrlId(QWidget* w, int id) {
  if (w) w->setProperty(kIdProperty, id);
}

// A null widget or one whose id was never set answers kIdStatic.
int CtrlId(const QWidget* w) {
  if (!w) return kIdStatic;
  QVariant v = w->property(kIdProperty);
  return v.isValid() ? v.toInt() : kIdStatic;
}

void SetHelpId(QWidget* w, unsigned id) {
  if (w) w->setProperty(kHelpIdProperty, id);
}

// An unset property is an invalid QVariant, whose toUInt gives 0.
unsigned HelpId(const QWidget* w) { return w ? w->property(kHelpIdProperty).toUInt() : 0; }

// Only QWidget children count, depth first: a match deep inside an earlier child wins over a later
// direct child.
QWidget* FindDescendant(const QWidget* root, int id) {
  if (!root) return nullptr;
  for (QObject* o : root->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) continue;
    if (CtrlId(w) == id) return w;
    if (QWidget* found = FindDescendant(w, id)) return found;
  }
  return nullptr;
}

QString WindowText(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  return w ? w->windowTitle() : QString();
}

void SetWindowText(QWidget* w, const QString& text) {
  if (auto* l = qobject_cast<QLabel*>(w))
    l->setText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(w))
    b->setText(text);
  else if (auto* g = qobject_cast<QGroupBox*>(w))
    g->setTitle(text);
  else if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(text);
  else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // A non-editable combo box ignores the text.
    if (c->isEditable()) c->setEditText(text);
  } else if (w)
    w->setWindowTitle(text);
}

}  // namespace plat::dlg
