#include "platform/dialog/spinbutton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace plat::dlg {

namespace {
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 80;
}  // namespace

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  connect(&repeat_, &QTimer::timeout, this, [this] {
    repeat_.setInterval(kRepeatMs);
    if (pressed_ != 0) Step(pressed_);
  });
}

void SpinButton::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  SetPos(pos_);
}

void SpinButton::SetPos(int pos) {
  pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
  WriteBuddy();
}

int SpinButton::GetPos() const {
  if (buddy_) {
    bool ok = false;
    int v = buddy_->text().trimmed().toInt(&ok);
    if (ok && v >= std::min(lower_, upper_) && v <= std::max(lower_, upper_)) return v;
  }
  return pos_;
}

void SpinButton::SetBuddy(QLineEdit* buddy) {
  if (buddy_) buddy_->removeEventFilter(this);
  buddy_ = buddy;
  buddyObject_ = buddy;
  if (buddy_) buddy_->installEventFilter(this);
}

void SpinButton::WriteBuddy() {
  if (buddy_) buddy_->setText(QString::number(pos_));
}

void SpinButton::Step(int direction) {
  pos_ = GetPos();
  // Up goes towards upper, so an inverted range turns the sign round.
  int delta = direction * (upper_ < lower_ ? -1 : 1);
  bool refused = onDelta_ && onDelta_(pos_, delta);
  if (!refused) {
    const int lo = std::min(lower_, upper_), hi = std::max(lower_, upper_);
    int next = pos_ + delta;
    // At an end the position stays; a step past it lands on the end.
    if (next > hi) next = pos_ < hi ? hi : pos_;
    if (next < lo) next = pos_ > lo ? lo : pos_;
    if (next != pos_) {
      pos_ = next;
      WriteBuddy();
    }
  }
  emit stepped(pos_);
}

QSize SpinButton::sizeHint() const { return QSize(16, 22); }

void SpinButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int h = height() / 2;
  const QRect halves[2] = {QRect(0, 0, width(), h), QRect(0, h, width(), height() - h)};
  for (int i = 0; i < 2; ++i) {
    QStyleOptionButton bevel;
    bevel.initFrom(this);
    bevel.rect = halves[i];
    bool down = (i == 0 && pressed_ > 0) || (i == 1 && pressed_ < 0);
    bevel.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &bevel, &p, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = halves[i].adjusted(2, 1, -2, -1);
    style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
  }
}

void SpinButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !isEnabled()) return;
  pressed_ = e->position().y() < height() / 2.0 ? 1 : -1;
  update();
  Step(pressed_);
  repeat_.start(kFirstRepeatMs);
}

void SpinButton::mouseReleaseEvent(QMouseEvent*) {
  pressed_ = 0;
  repeat_.stop();
  update();
}

// The arrow keys in the buddy step as the arrows do. The buddy is looked at
// for key presses only: while the buddy is being destroyed it still sends
// events through this filter, and it is no longer an edit then.
bool SpinButton::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress && o == buddyObject_ && isEnabled()) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
      Step(k->key() == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

}  // namespace plat::dlg
