/*
 * Builds Qt dialogs from resource templates the way Windows dialog code expects. Build converts
 * dialog units to pixels, makes one widget per template control with MakeControl, records each in
 * ctrls_ with its id, kind and radio group, and Wire turns Qt signals and filtered events into
 * Notification records. Every notification passes through SendNotify to OnNotify, which searches
 * the subclass's message map and otherwise handles OK and Cancel clicks itself. Both DoModal and
 * Create build and then call OnInitDialog, which by default loads members with UpdateData(false);
 * OnOK saves with UpdateData(true), and the DDX/DDV helpers abort a save by throwing
 * ExchangeFailed, which UpdateData catches.
 */
#include "platform/dialog/dialog.h"

#include "platform/dialog/font.h"
#include "platform/dialog/holder.h"
#include "platform/resources/resources.h"
#include "platform/text/text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace plat::dlg {

using plat::res::ControlKind;
using plat::res::ControlTemplate;

namespace {

constexpr auto kNotifyProperty = "mh_notify";
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// Our own exception for DataExchange::Fail; it never leaves UpdateData.
struct ExchangeFailed {};

// Right-to-left layout puts the button's text to the left of its box.
void SetLeftText(QAbstractButton* b, bool left) {
  if (left) b->setLayoutDirection(Qt::RightToLeft);
}

}  // namespace

Dialog::Dialog(int templateId, QWidget* parent) : QDialog(parent), templateId_(templateId) {}

Dialog::~Dialog() = default;

// A second Create while created is refused; the result is created_, so a DestroyWindow inside
// OnInitDialog makes Create report false and skips showing.
bool Dialog::Create(int templateId, QWidget* parent) {
  if (created_) return false;
  auto t = plat::res::LoadDialogTemplate(templateId);
  if (!t) return false;
  // A child template becomes part of its parent (a page); anything else is a
  // window of its own, owned by the parent when there is one.
  setParent(parent, t->child && parent ? Qt::Widget : Qt::Dialog);
  Build(*t);
  // OnInitDialog returns false when it has set the focus itself.
  if (OnInitDialog()) FocusFirstControl();
  if (t->visible && created_) show();
  return created_;
}

// Returns -1 when already created or the template is missing; otherwise the value passed to
// EndDialog, or 0 if it was never called. Controls are dropped afterwards, so the same object can
// run DoModal again.
int Dialog::DoModal() {
  if (created_) return -1;
  auto t = plat::res::LoadDialogTemplate(templateId_);
  if (!t) return -1;
  modal_ = true;
  Build(*t);
  // A modal dialog keeps the size its template gave it.
  setFixedSize(size());
  if (OnInitDialog()) FocusFirstControl();
  // OnInitDialog may already have ended it.
  if (!ended_) exec();
  int r = result_;
  modal_ = false;
  DestroyWindow();
  DropControls();
  return r;
}

// The first control in template order that is shown, enabled and reachable with Tab gets the
// focus.
void Dialog::FocusFirstControl() {
  for (const auto& c : ctrls_) {
    QWidget* w = c.widget;
    if (w && !w->isHidden() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus();
      return;
    }
  }
}

// Controls made from the template go; widgets placed with SubclassDlgItem
// belong to whoever made them and are only hidden.
void Dialog::DropControls() {
  // A QPointer gives null for a widget already deleted elsewhere, and deleting null does nothing.
  for (auto& c : ctrls_) {
    if (c.owned)
      delete c.widget.data();
    else if (c.widget)
      c.widget->hide();
  }
  ctrls_.clear();
}

// On a modeless dialog only the result and the flag are recorded; the window stays until
// DestroyWindow.
void Dialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (modal_) QDialog::done(result);
}

// Hides rather than deletes; the controls stay until DropControls or the next Build.
bool Dialog::DestroyWindow() {
  if (!created_) return false;
  KillAllTimers();
  hide();
  created_ = false;
  return true;
}

void Dialog::Build(const plat::res::DialogTemplate& tpl) {
  const plat::res::DialogTemplate* t = &tpl;
  // Old controls go first, so building again replaces them.
  DropControls();
  templateId_ = t->id;
  result_ = 0;
  ended_ = false;
  setFont(DialogFont(t->fontFace, t->fontPoints));
  QFontMetrics fm(font());
  // The base units as Windows takes them: the rounded average width of the
  // alphabet and the character cell height.
  base_ = QSize((fm.horizontalAdvance(kAlphabet) / 26 + 1) / 2, fm.height());
  setWindowTitle(t->caption);
  resize(MulDiv(t->size.width(), base_.width(), 4), MulDiv(t->size.height(), base_.height(), 8));

  int group = 0;
  for (size_t i = 0; i < t->controls.size(); ++i) {
    const ControlTemplate& c = t->controls[i];
    // A group mark starts a new radio group; the first control always opens group 1.
    if (i == 0 || c.group) ++group;
    QWidget* w = MakeControl(c);
    SetCtrlId(w, c.id);
    QRect r = MapDialogRect(c.rect);
    if (c.kind == ControlKind::DropList || c.kind == ControlKind::DropDown) {
      // The template's height is that of the open list; the closed box takes
      // its natural height.
      auto* box = static_cast<QComboBox*>(w);
      int rowHeight = std::max(fm.height(), 1);
      // Example: template height 100 px, closed box 24 px and rows 16 px give (100 - 24) / 16 = 4
      // visible items, and the box itself is cut to 24 px.
      box->setMaxVisibleItems(std::max(1, (r.height() - box->sizeHint().height()) / rowHeight));
      r.setHeight(std::min(r.height(), box->sizeHint().height()));
    }
    if (c.kind == ControlKind::Picture) {
      // Pictures take the size of their image, as Windows' picture statics do.
      auto* label = static_cast<QLabel*>(w);
      QSize s = label->pixmap().isNull() ? QSize() : label->pixmap().deviceIndependentSize().toSize();
      if (!s.isEmpty()) r.setSize(s);
    }
    w->setGeometry(r);
    w->setHidden(c.hidden);
    w->setEnabled(!c.disabled);
    // owned is true for template controls, so DropControls deletes them; SubclassDlgItem clears it
    // for a replacement.
    ctrls_.push_back({c.id, c.kind, w, group, true});
    Wire(w);
  }

  // Spins attach to their buddies once every control exists.
  for (const auto& c : t->controls) {
    if (c.kind != ControlKind::Spin) continue;
    auto* spin = Spin(c.id);
    if (!spin) continue;
    // The range is set even when the spin has no buddy; the buddy has to be an edit control.
    if (c.range) spin->SetRange(c.range->first, c.range->second);
    auto* buddy = c.buddy ? DlgItem<QLineEdit>(c.buddy) : nullptr;
    if (!buddy) continue;
    spin->SetBuddy(buddy);
    // Example: buddy at x 10 to 109 and spin 16 wide: the buddy shrinks to 10 to 93 and the spin
    // sits at 94 to 109, same top and height.
    if (c.alignRight) {
      QRect b = buddy->geometry();
      int w = spin->width();
      buddy->setGeometry(b.adjusted(0, 0, -w, 0));
      spin->setGeometry(b.right() - w + 1, b.top(), w, b.height());
    }
  }

  // Windows keeps the first control of a template on top and tabs in
  // template order.
  for (auto it = ctrls_.rbegin(); it != ctrls_.rend(); ++it) it->widget->raise();
  // Only controls that accept Tab focus are linked, in template order.
  QWidget* prev = nullptr;
  for (const auto& c : ctrls_) {
    if (!(c.widget->focusPolicy() & Qt::TabFocus)) continue;
    if (prev) setTabOrder(prev, c.widget);
    prev = c.widget;
  }
  // Set last, so an exception or early return during building leaves the dialog not created.
  created_ = true;
}

QWidget* Dialog::MakeControl(const ControlTemplate& c) {
  switch (c.kind) {
    case ControlKind::Static: {
      auto* l = new QLabel(this);
      l->setTextFormat(Qt::PlainText);
      l->setText(c.text);
      l->setWordWrap(true);
      // Text starts at the top whatever its horizontal alignment.
      l->setAlignment(c.align | Qt::AlignTop);
      if (c.sunken)
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      else if (c.border)
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
      l->setProperty(kNotifyProperty, c.notify);
      return l;
    }
    case ControlKind::GroupBox: {
      auto* g = new QGroupBox(c.text, this);
      // A group box is only a frame: clicks go to what lies inside it.
      g->setAttribute(Qt::WA_TransparentForMouseEvents);
      return g;
    }
    case ControlKind::PushButton: {
      auto* b = new QPushButton(c.text, this);
      // With autoDefault off a push button does not become default by taking focus; only the
      // template's default flag makes one.
      b->setAutoDefault(false);
      b->setDefault(c.defaultButton);
      return b;
    }
    case ControlKind::CheckBox: {
      auto* b = new QCheckBox(c.text, this);
      b->setTristate(c.tristate);
      SetLeftText(b, c.leftText);
      return b;
    }
    case ControlKind::RadioButton: {
      auto* b = new QRadioButton(c.text, this);
      // Groups follow the template's group marks, not the parent.
      b->setAutoExclusive(false);
      SetLeftText(b, c.leftText);
      return b;
    }
    case ControlKind::Edit: {
      auto* e = new QLineEdit(c.text, this);
      if (c.password) e->setEchoMode(QLineEdit::Password);
      e->setReadOnly(c.readOnly);
      e->setAlignment(c.align | Qt::AlignVCenter);
      return e;
    }
    case ControlKind::DropList:
    case ControlKind::DropDown: {
      auto* box = new QComboBox(this);
      box->setEditable(c.kind == ControlKind::DropDown);
      // NoInsert keeps typed text from becoming a new item.
      box->setInsertPolicy(QComboBox::NoInsert);
      QStringList items = c.items;
      if (c.sort) items.sort();
      box->addItems(items);
      // Starts with nothing selected; an editable box then shows the template text.
      box->setCurrentIndex(-1);
      if (box->isEditable()) box->setEditText(c.text);
      return box;
    }
    case ControlKind::Spin: {
      auto* s = new SpinButton(this);
      return s;
    }
    case ControlKind::ListBox: {
      auto* l = new QListWidget(this);
      l->addItems(c.items);
      l->setSortingEnabled(c.sort);
      l->setProperty(kNotifyProperty, c.notify);
      return l;
    }
    case ControlKind::Tree: {
      auto* t = new QTreeWidget(this);
      t->setHeaderHidden(true);
      t->setColumnCount(1);
      return t;
    }
    case ControlKind::Grid:
    case ControlKind::Preview:
    case ControlKind::Chart:
      return new Holder(this);
    case ControlKind::Picture: {
      auto* l = new QLabel(this);
      if (c.imageIsBitmap) {
        if (auto img = plat::res::LoadBitmap(c.image)) l->setPixmap(QPixmap::fromImage(*img));
      } else if (auto icon = plat::res::LoadIcon(c.image)) {
        // Icons are drawn at 32 by 32; Build then sizes the label to the pixmap.
        l->setPixmap(icon->pixmap(32, 32));
      }
      l->setProperty(kNotifyProperty, c.notify);
      return l;
    }
    case ControlKind::Slider: {
      auto* s = new QSlider(c.vertical ? Qt::Vertical : Qt::Horizontal, this);
      s->setRange(c.range ? c.range->first : 0, c.range ? c.range->second : 100);
      s->setTickPosition(QSlider::NoTicks);
      // A vertical trackbar has its minimum at the top, and the up key moves towards it.
      s->setInvertedAppearance(c.vertical);
      s->setInvertedControls(c.vertical);
      return s;
    }
  }
  // A kind the switch does not handle still gets an empty widget, so Build always has something to
  // place.
  return new QWidget(this);
}

void Dialog::Wire(QWidget* w) {
  // QRadioButton is tested before QAbstractButton, which it also is; the order of these branches
  // decides which notifications a widget sends.
  if (auto* radio = qobject_cast<QRadioButton*>(w)) {
    connect(radio, &QAbstractButton::clicked, this, [this, w] {
      OnRadioClicked(w);
      // The group is updated before the handler runs, so the handler sees the new checked state.
      Notify(w, kBnClicked);
    });
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    connect(b, &QAbstractButton::clicked, this, [this, w] { Notify(w, kBnClicked); });
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    connect(e, &QLineEdit::textChanged, this, [this, w] { Notify(w, kEnChange); });
    // Focus changes of the edit reach eventFilter as kEnSetFocus and kEnKillFocus.
    e->installEventFilter(this);
  } else if (auto* box = qobject_cast<QComboBox*>(w)) {
    // activated fires only for a choice made by the user, so setCurrentIndex during data exchange
    // sends no notifications.
    connect(box, &QComboBox::activated, this, [this, w] {
      Notify(w, kCbnSelChange);
      Notify(w, kCbnSelEndOk);
    });
    if (box->lineEdit())
      connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, w] { Notify(w, kCbnEditChange); });
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    connect(list, &QListWidget::itemSelectionChanged, this, [this, w] {
      // The template's notify flag gates list notifications, as it does for labels.
      if (w->property(kNotifyProperty).toBool()) Notify(w, kLbnSelChange);
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this, w] {
      if (w->property(kNotifyProperty).toBool()) Notify(w, kLbnDblClk);
    });
  } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
    connect(tree, &QTreeWidget::currentItemChanged, this, [this, w] { Notify(w, kTvnSelChanged); });
    connect(tree, &QTreeWidget::itemClicked, this, [this, w] { Notify(w, kNmClick); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, w] { Notify(w, kNmDblClk); });
  } else if (qobject_cast<QSlider*>(w)) {
    // Every mouse release ends a change: a drag of the thumb and a click on the groove alike.
    w->installEventFilter(this);
  } else if (auto* spin = qobject_cast<SpinButton*>(w)) {
    // The handler may change delta through the notification; the spin is told true when the
    // handler left a nonzero result.
    spin->SetDeltaHandler([this, w](int pos, int& delta) {
      Notification n{CtrlId(w), kUdnDeltaPos, w, pos, delta, 0};
      SendNotify(n);
      delta = n.delta;
      return n.result != 0;
    });
  } else if (qobject_cast<QLabel*>(w)) {
    w->installEventFilter(this);
  }
}

void Dialog::Notify(QWidget* w, int code) {
  Notification n{CtrlId(w), code, w, 0, 0, 0};
  SendNotify(n);
}

// result starts at 0 and returns whatever the handler left in it.
std::intptr_t Dialog::SendNotify(Notification& n) {
  OnNotify(n);
  return n.result;
}

// The first matching map entry wins, also over the OK and Cancel defaults, so a dialog can map
// kIdOk to a handler of its own; the id range is inclusive.
bool Dialog::OnNotify(Notification& n) {
  for (const auto& e : GetMessageMap()) {
    if (e.code == n.code && n.id >= e.first && n.id <= e.last) {
      e.call(*this, n);
      return true;
    }
  }
  if (n.code == kBnClicked && n.id == kIdOk) {
    OnOK();
    return true;
  }
  if (n.code == kBnClicked && n.id == kIdCancel) {
    OnCancel();
    return true;
  }
  return false;
}

bool Dialog::OnCommand(int id) {
  // Sends the click even when no such control exists; the widget is then null.
  Notification n{id, kBnClicked, GetDlgItem(id), 0, 0, 0};
  return OnNotify(n);
}

const MessageMap& Dialog::GetMessageMap() const {
  // The base dialog maps nothing; subclasses return their own map.
  static const MessageMap empty;
  return empty;
}

void Dialog::OnRadioClicked(QWidget* w) {
  // Only radio buttons kept in ctrls_ take part, and the group number from Build decides which are
  // cleared.
  const Ctrl* self = FindCtrl(w);
  if (!self) return;
  // An automatic radio button is checked by its click and clears the others of its group.
  static_cast<QRadioButton*>(w)->setChecked(true);
  for (const auto& c : ctrls_)
    if (c.widget != w && c.radioGroup == self->radioGroup)
      if (auto* r = qobject_cast<QRadioButton*>(c.widget.data())) r->setChecked(false);
}

bool Dialog::OnInitDialog() {
  UpdateData(false);
  // true lets the caller focus the first control.
  return true;
}

void Dialog::OnOK() {
  // A refused save keeps the dialog open; Refuse has already focused the control that is wrong.
  if (!UpdateData(true)) return;
  EndDialog(kIdOk);
}

void Dialog::OnCancel() { EndDialog(kIdCancel); }

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnShowWindow(bool) {}

// --- controls

const Dialog::Ctrl* Dialog::FindCtrl(int id) const {
  // Entries whose widget was deleted elsewhere are skipped.
  for (const auto& c : ctrls_)
    if (c.id == id && c.widget) return &c;
  return nullptr;
}

Dialog::Ctrl* Dialog::FindCtrl(const QWidget* w) {
  for (auto& c : ctrls_)
    if (c.widget == w) return &c;
  return nullptr;
}

QWidget* Dialog::GetDlgItem(int id) const {
  const Ctrl* c = FindCtrl(id);
  return c ? c->widget.data() : nullptr;
}

std::optional<ControlKind> Dialog::DlgItemKind(int id) const {
  const Ctrl* c = FindCtrl(id);
  return c ? std::optional<ControlKind>(c->kind) : std::nullopt;
}

void Dialog::SetDlgItemText(int id, const QString& text) {
  if (QWidget* w = GetDlgItem(id)) SetWindowText(w, text);
}

QString Dialog::GetDlgItemText(int id) const { return WindowText(GetDlgItem(id)); }

// 2 puts a check box in its partial state; for other buttons any nonzero value checks.
void Dialog::CheckDlgButton(int id, int check) {
  auto* b = DlgItem<QAbstractButton>(id);
  if (!b) return;
  auto* box = qobject_cast<QCheckBox*>(b);
  if (box && check == 2)
    box->setCheckState(Qt::PartiallyChecked);
  else
    b->setChecked(check != 0);
}

int Dialog::IsDlgButtonChecked(int id) const {
  auto* b = DlgItem<QAbstractButton>(id);
  if (!b) return 0;
  // 2 for a partially checked check box, otherwise 1 or 0.
  if (auto* box = qobject_cast<QCheckBox*>(b); box && box->checkState() == Qt::PartiallyChecked) return 2;
  return b->isChecked() ? 1 : 0;
}

// Checks only the button whose id equals check among ids first to last and clears the others; a
// check outside the range clears them all.
void Dialog::CheckRadioButton(int first, int last, int check) {
  for (const auto& c : ctrls_) {
    if (c.id < first || c.id > last) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(c.widget.data())) b->setChecked(c.id == check);
  }
}

void Dialog::ShowDlgItem(int id, bool show) {
  if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

void Dialog::EnableDlgItem(int id, bool enable) {
  if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

// With several entries of one id the last is replaced. Returns replacement unchanged if it is
// already in place, and null when the id is unknown or replacement is null.
QWidget* Dialog::SubclassDlgItem(int id, QWidget* replacement) {
  Ctrl* c = nullptr;
  for (auto& e : ctrls_)
    if (e.id == id && e.widget) c = &e;
  if (!c || !replacement || c->widget == replacement) return c ? replacement : nullptr;
  QWidget* old = c->widget;
  replacement->setParent(this);
  replacement->setFont(old->font());
  replacement->setGeometry(old->geometry());
  replacement->setEnabled(old->isEnabled());
  replacement->setProperty(kNotifyProperty, old->property(kNotifyProperty));
  SetCtrlId(replacement, id);
  SetWindowText(replacement, WindowText(old));
  // Placed under the old widget and after it in tab order while the old one still exists, so it
  // takes over the old stacking and tab position.
  replacement->stackUnder(old);
  QWidget::setTabOrder(old, replacement);
  // Spins whose buddy was the old widget get the replacement cast to QLineEdit, which is null when
  // it is not an edit.
  for (const auto& e : ctrls_)
    if (auto* spin = qobject_cast<SpinButton*>(e.widget.data()); spin && spin->Buddy() == old)
      spin->SetBuddy(qobject_cast<QLineEdit*>(replacement));
  replacement->setHidden(old->isHidden());
  const bool oldOwned = c->owned;
  c->widget = replacement;
  // The replacement belongs to its creator, so DropControls only hides it.
  c->owned = false;
  if (oldOwned)
    delete old;
  else
    old->hide();
  Wire(replacement);
  return replacement;
}

// Example: with base units 7 by 16, a rect at (8, 16) of 40 by 12 maps to (14, 32) of 70 by 24.
QRect Dialog::MapDialogRect(const QRect& du) const {
  return QRect(MulDiv(du.x(), base_.width(), 4), MulDiv(du.y(), base_.height(), 8),
               MulDiv(du.width(), base_.width(), 4), MulDiv(du.height(), base_.height(), 8));
}

// --- keys, closing, showing

int Dialog::DefaultButtonId() const {
  // 0 when no push button is default, so a default button with id 0 is not found.
  for (const auto& c : ctrls_)
    if (auto* b = qobject_cast<QPushButton*>(c.widget.data()); b && b->isDefault()) return c.id;
  return 0;
}

void Dialog::keyPressEvent(QKeyEvent* e) {
  // Any modifier other than the keypad flag passes the key on unhandled.
  if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QWidget::keyPressEvent(e);
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    // Escape sends the Cancel click even when no Cancel control exists.
    Notification n{kIdCancel, kBnClicked, GetDlgItem(kIdCancel), 0, 0, 0};
    SendNotify(n);
    return;
  }
  if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(e);
    return;
  }
  // Enter presses the focused push button, else the default button when it
  // is enabled, else IDOK. A greyed OK button is not pressed by Enter either.
  int id = 0;
  auto* focused = qobject_cast<QPushButton*>(focusWidget());
  if (focused && FindCtrl(focused)) {
    id = CtrlId(focused);
  } else if (int def = DefaultButtonId()) {
    if (GetDlgItem(def)->isEnabled()) id = def;
  } else if (!GetDlgItem(kIdOk) || GetDlgItem(kIdOk)->isEnabled()) {
    id = kIdOk;
  }
  if (id != 0) {
    Notification n{id, kBnClicked, GetDlgItem(id), 0, 0, 0};
    SendNotify(n);
  }
}

void Dialog::closeEvent(QCloseEvent* e) {
  // Modeless dialogs, and modal ones already ended, close as usual.
  if (!modal_ || ended_) {
    QWidget::closeEvent(e);
    return;
  }
  // The close box is Cancel; OnCancel decides whether the dialog ends.
  e->ignore();
  Notification n{kIdCancel, kBnClicked, GetDlgItem(kIdCancel), 0, 0, 0};
  SendNotify(n);
}

bool Dialog::event(QEvent* e) {
  // OnShowWindow hears of each show and hide before Qt handles the event.
  if (e->type() == QEvent::ShowToParent)
    OnShowWindow(true);
  else if (e->type() == QEvent::HideToParent)
    OnShowWindow(false);
  return QDialog::event(e);
}

bool Dialog::eventFilter(QObject* o, QEvent* e) {
  auto* w = qobject_cast<QWidget*>(o);
  // Only widgets still in ctrls_ notify; a widget replaced by SubclassDlgItem is no longer found.
  if (w && FindCtrl(w)) {
    if (qobject_cast<QLineEdit*>(w)) {
      if (e->type() == QEvent::FocusIn)
        Notify(w, kEnSetFocus);
      else if (e->type() == QEvent::FocusOut)
        Notify(w, kEnKillFocus);
    } else if (qobject_cast<QSlider*>(w) && e->type() == QEvent::MouseButtonRelease) {
      // Reported once the slider has taken the release and holds its new position.
      QTimer::singleShot(0, this, [this, p = QPointer<QWidget>(w)] {
        if (p) Notify(p, kNmReleasedCapture);
      });
    } else if (qobject_cast<QLabel*>(w) && w->property(kNotifyProperty).toBool()) {
      // Labels notify only when their template set the notify flag.
      if (e->type() == QEvent::MouseButtonPress)
        Notify(w, kStnClicked);
      else if (e->type() == QEvent::MouseButtonDblClick)
        Notify(w, kStnDblClk);
    }
  }
  return QDialog::eventFilter(o, e);
}

// --- data exchange

void DataExchange::Fail() { throw ExchangeFailed{}; }

// ExchangeFailed comes only from Fail; members saved before the failing control keep their new
// values.
bool Dialog::UpdateData(bool save) {
  DataExchange dx(*this, save);
  try {
    DoDataExchange(dx);
  } catch (const ExchangeFailed&) {
    return false;
  }
  return true;
}

namespace {

QString ExchangeText(int id, const char* fallback) {
  return plat::res::LoadString(id).value_or(QString::fromLatin1(fallback));
}

// Tells the operator, puts the focus on the control that is wrong and fails.
[[noreturn]] void Refuse(DataExchange& dx, const QString& text) {
  plat::win::MessageBox(&dx.dialog, text, std::nullopt, plat::win::kBoxOk | plat::win::kBoxIconWarning);
  if (QWidget* w = dx.dialog.GetDlgItem(dx.lastControl)) {
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  }
  dx.Fail();
}

// Whole text a number: blanks around it are allowed, anything else is not.
std::optional<long long> ParseInteger(const QString& text, bool allowMinus) {
  // Example: " -42 " gives -42 when minus is allowed; "12a", "" and numbers beyond long long are
  // refused, while "+5" is accepted even for unsigned values.
  QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  if (!allowMinus && t.startsWith(u'-')) return std::nullopt;
  QByteArray b = t.toLatin1();
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(b.constData(), &end, 10);
  // end must reach the terminator, so trailing text fails, and ERANGE catches overflow.
  if (errno == ERANGE || end == b.constData() || *end != '\0') return std::nullopt;
  return v;
}

std::optional<double> ParseReal(const QString& text) { return plat::text::ParseDecimal(text); }

QString FormatRange(int textId, const char* fallback, const QString& lo, const QString& hi) {
  // %1 and %2 are replaced as plain text, not through QString::arg.
  return ExchangeText(textId, fallback).replace(QLatin1String("%1"), lo).replace(QLatin1String("%2"), hi);
}

}  // namespace

namespace {

// Loading shows the member; saving reads the control, and text that is no
// value of the member's type is refused with the message of that type.
template <class T, class Parse>
void DdxNumber(DataExchange& dx, int id, T& value, const QString& shown, Parse parse, int textId,
               const char* fallback) {
  // lastControl is set first so Refuse and later DDV calls focus this control.
  dx.lastControl = id;
  if (!dx.saving) {
    dx.dialog.SetDlgItemText(id, shown);
    return;
  }
  std::optional<T> v = parse(dx.dialog.GetDlgItemText(id));
  if (!v) Refuse(dx, ExchangeText(textId, fallback));
  value = *v;
}

// Example for unsigned: 4294967296 is above the maximum and refused; a minus sign has already been
// refused by ParseInteger.
template <class T>
std::optional<T> InRange(std::optional<long long> v) {
  if (!v || *v < std::numeric_limits<T>::min() || *v > static_cast<long long>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(*v);
}

}  // namespace

void DdxText(DataExchange& dx, int id, int& value) {
  DdxNumber(
      dx, id, value, QString::number(value), [](const QString& t) { return InRange<int>(ParseInteger(t, true)); },
      kIdsParseInt, "Please enter an integer.");
}

void DdxText(DataExchange& dx, int id, unsigned& value) {
  DdxNumber(
      dx, id, value, QString::number(value), [](const QString& t) { return InRange<unsigned>(ParseInteger(t, false)); },
      kIdsParseUInt, "Please enter a positive integer.");
}

void DdxText(DataExchange& dx, int id, double& value) {
  // Loading shows up to 15 significant digits.
  DdxNumber(dx, id, value, QString::number(value, 'g', 15), ParseReal, kIdsParseReal, "Please enter a number.");
}

void DdxText(DataExchange& dx, int id, QString& value) {
  dx.lastControl = id;
  if (dx.saving)
    value = dx.dialog.GetDlgItemText(id);
  else
    dx.dialog.SetDlgItemText(id, value);
}

void DdxCheck(DataExchange& dx, int id, int& value) {
  dx.lastControl = id;
  if (dx.saving)
    value = dx.dialog.IsDlgButtonChecked(id);
  else
    dx.dialog.CheckDlgButton(id, value);
}

void DdxCheck(DataExchange& dx, int id, bool& value) {
  // Going through int makes a partial check state (2) save as true.
  int v = value ? 1 : 0;
  DdxCheck(dx, id, v);
  value = v != 0;
}

// Loading an index outside the list clears the selection; saving gives -1 when nothing is
// selected.
void DdxCBIndex(DataExchange& dx, int id, int& index) {
  dx.lastControl = id;
  auto* box = dx.dialog.DlgItem<QComboBox>(id);
  if (!box) return;
  if (dx.saving)
    index = box->currentIndex();
  else
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// Loading selects the first item beginning with value, ignoring case: "co" picks COM1 if it comes
// before com2; an empty value matches the first item of a non-empty list.
void DdxCBString(DataExchange& dx, int id, QString& value) {
  dx.lastControl = id;
  auto* box = dx.dialog.DlgItem<QComboBox>(id);
  if (!box) return;
  if (dx.saving) {
    value = box->currentText();
    return;
  }
  for (int i = 0; i < box->count(); ++i) {
    if (box->itemText(i).startsWith(value, Qt::CaseInsensitive)) {
      box->setCurrentIndex(i);
      return;
    }
  }
  if (box->isEditable()) box->setEditText(value);
}

// Checks only when saving and must follow the DDX of the same control, whose id is in lastControl.
void DdvMinMaxInt(DataExchange& dx, int value, int min, int max) {
  if (dx.saving && (value < min || value > max))
    Refuse(dx, FormatRange(kIdsParseIntRange, "Please enter an integer between %1 and %2.", QString::number(min),
                           QString::number(max)));
}

void DdvMinMaxUInt(DataExchange& dx, unsigned value, unsigned min, unsigned max) {
  if (dx.saving && (value < min || value > max))
    Refuse(dx, FormatRange(kIdsParseIntRange, "Please enter an integer between %1 and %2.", QString::number(min),
                           QString::number(max)));
}

void DdvMinMaxDouble(DataExchange& dx, double value, double min, double max) {
  if (dx.saving && (value < min || value > max))
    Refuse(dx, FormatRange(kIdsParseRealRange, "Please enter a number between %1 and %2.", QString::number(min),
                           QString::number(max)));
}

}  // namespace plat::dlg
