/*
 * Swaps the one child a Holder shows. SetContent detaches and returns the old child and adopts the
 * new one at full size, and resizeEvent keeps it filling the holder.
 */
#include "platform/dialog/holder.h"

namespace plat::dlg {

Holder::Holder(QWidget* parent) : QWidget(parent) {}

QWidget* Holder::SetContent(QWidget* content) {
  QWidget* old = content_;
  if (old == content) return nullptr;
  if (old) {
    old->hide();
    old->setParent(nullptr);
  }
  content_ = content;
  if (content) {
    content->setParent(this);
    content->setGeometry(rect());
    content->show();
  }
  return old;
}

void Holder::resizeEvent(QResizeEvent*) {
  if (content_) content_->setGeometry(rect());
}

}  // namespace plat::dlg
