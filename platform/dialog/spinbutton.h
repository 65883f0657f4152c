#pragma once
// An up-down control: two arrows that step a position within a range and
// write it into a buddy edit. Before every step it asks its owner whether the
// step may happen (the delta-position notice); the owner can change the step
// or refuse it, and only then is the buddy changed.

#include <QLineEdit>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace plat::dlg {

class SpinButton : public QWidget {
  Q_OBJECT
 public:
  // Returns true to refuse the step; may change delta.
  using DeltaHandler = std::function<bool(int pos, int& delta)>;

  explicit SpinButton(QWidget* parent = nullptr);

  // Up moves towards upper, which may be below lower. Without a call the
  // range is lower 100, upper 0, so up counts down, as the original control did.
  void SetRange(int lower, int upper);
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }
  // Clamped into the range; the buddy shows it.
  void SetPos(int pos);
  // The buddy's number when it holds one in range, else the last position.
  int GetPos() const;
  void SetBuddy(QLineEdit* buddy);
  QLineEdit* Buddy() const { return buddy_; }
  void SetDeltaHandler(DeltaHandler h) { onDelta_ = std::move(h); }

  // One step as an arrow click makes it: +1 up, -1 down.
  void Step(int direction);

  QSize sizeHint() const override;

 signals:
  // After every step, taken or refused, with the position then.
  void stepped(int pos);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void WriteBuddy();
  int lower_ = 100;
  int upper_ = 0;
  int pos_ = 0;
  int pressed_ = 0;  // +1 up arrow held, -1 down arrow held
  QPointer<QLineEdit> buddy_;
  QPointer<QObject> buddyObject_;  // the same object, compared without a cast
  DeltaHandler onDelta_;
  QTimer repeat_;
};

}  // namespace plat::dlg
