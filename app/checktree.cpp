/*
 * Implements a single-column tree whose items keep an image index, a selected-image index and a
 * check state in user data roles. The check state is drawn as an icon cut from a strip. SetCheck
 * stores a state through Store, which repaints and calls m_onCheckChanged, then pushes it down to
 * children and brings ancestors in line. A mouse press on the state icon, or the space key,
 * toggles between checked and unchecked without picking the item. A real pick sends
 * WM_MODEL_SELECTED to the main window.
 */
#include "app/checktree.h"

#include "link/ids.h"

#include <QCollator>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>

#include <algorithm>

namespace {

// The roles lie above Qt::UserRole, so they never collide with the text and icon that Qt keeps on
// the item.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
constexpr int kStateRole = Qt::UserRole + 3;

}  // namespace

CCheckTree::CCheckTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* now, QTreeWidgetItem*) {
    // Fires only when a new item becomes current; a change to no item sends nothing.
    if (now) plat::win::SendMessage(plat::win::MainWindow(), WM_MODEL_SELECTED, 0, 0);
  });
}

CCheckTree::~CCheckTree() {
  // Tearing the items down moves the current item; that is no pick.
  blockSignals(true);
}

void CCheckTree::SetStateImages(const QImage& strip, int cellWidth, QColor mask) {
  m_stateImages.clear();
  if (strip.isNull() || cellWidth <= 0) return;
  // Only whole cells are cut, and the cell index equals the state value: a 50-pixel strip with
  // cellWidth 16 gives three cells and drops the last two pixels.
  for (int x = 0; x + cellWidth <= strip.width(); x += cellWidth) {
    QPixmap cell = QPixmap::fromImage(strip.copy(x, 0, cellWidth, strip.height()));
    cell.setMask(cell.createMaskFromColor(mask, Qt::MaskInColor));
    m_stateImages.push_back(cell);
  }
  setIconSize(QSize(cellWidth, strip.height()));
}

void CCheckTree::SetCheckBoxes(bool on) { m_bCheckBoxes = on; }

QTreeWidgetItem* CCheckTree::InsertItem(const QString& text, int image, int selectedImage, QTreeWidgetItem* parent) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setData(0, kImageRole, image);
  item->setData(0, kSelectedImageRole, selectedImage);
  // With check boxes off the state is 0. ShowState draws 0 as no icon, and the toggle code and the
  // propagation skip it.
  item->setData(0, kStateRole, m_bCheckBoxes ? kUnchecked : 0);
  if (parent)
    parent->addChild(item);
  else
    addTopLevelItem(item);
  ShowState(item);
  return item;
}

void CCheckTree::GetItemImage(const QTreeWidgetItem* item, int* image, int* selectedImage) {
  *image = item ? item->data(0, kImageRole).toInt() : 0;
  *selectedImage = item ? item->data(0, kSelectedImageRole).toInt() : 0;
}

int CCheckTree::GetCheck(const QTreeWidgetItem* item) const { return item ? item->data(0, kStateRole).toInt() : 0; }

void CCheckTree::SetCheck(QTreeWidgetItem* item, int state, bool propagate) {
  if (!item) return;
  Store(item, state);
  // Setting 0 removes the box from this item only; neither children nor parents are touched.
  if (state == 0) return;
  if (propagate) SetChildrenCheck(item, state);
  UpdateParentsCheck(item);
}

void CCheckTree::SetChildrenCheck(QTreeWidgetItem* item, int state) {
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem* child = item->child(i);
    // Children without a box are skipped, except the first, which always takes the state.
    if (i > 0 && GetCheck(child) == 0) continue;
    Store(child, state);
    SetChildrenCheck(child, state);
  }
}

void CCheckTree::UpdateParentsCheck(QTreeWidgetItem* item) {
  const int state = GetCheck(item);
  // Walks up one level at a time. Each parent takes the state only while all its boxed children
  // agree with the item: checking the last unchecked child turns its parent checked, and the walk
  // goes on from there.
  for (QTreeWidgetItem* it = item; it->parent(); it = it->parent()) {
    QTreeWidgetItem* parent = it->parent();
    bool same = true;
    for (int i = 0; i < parent->childCount() && same; ++i) {
      const int s = GetCheck(parent->child(i));
      same = s == 0 || s == state;
    }
    if (!same) {
      // Once siblings differ, every boxed ancestor from this parent up to the root becomes partly
      // checked and the walk stops.
      for (QTreeWidgetItem* up = parent; up; up = up->parent()) {
        if (GetCheck(up) == 0) continue;
        Store(up, kPartly);
      }
      return;
    }
    Store(parent, state);
  }
}

void CCheckTree::Store(QTreeWidgetItem* item, int state) {
  item->setData(0, kStateRole, state);
  ShowState(item);
  if (m_onCheckChanged) m_onCheckChanged(item, state);
}

void CCheckTree::ShowState(QTreeWidgetItem* item) {
  const int s = GetCheck(item);
  // States outside the strip's cells, including 0, show no icon.
  item->setIcon(0, s > 0 && s < static_cast<int>(m_stateImages.size()) ? QIcon(m_stateImages[s]) : QIcon());
}

void CCheckTree::Toggle(QTreeWidgetItem* item) {
  SetCheck(item, GetCheck(item) == kChecked ? kUnchecked : kChecked, true);
}

void CCheckTree::SelectItem(QTreeWidgetItem* item) {
  setCurrentItem(item);
  if (!item) clearSelection();
}

void CCheckTree::SortChildren(QTreeWidgetItem* item) {
  if (!item) return;
  QCollator collator(QLocale::system());
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  QList<QTreeWidgetItem*> children = item->takeChildren();
  std::stable_sort(children.begin(), children.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return collator.compare(a->text(0), b->text(0)) < 0;
  });
  item->addChildren(children);
}

QRect CCheckTree::StateIconRect(const QTreeWidgetItem* item) const {
  const QRect row = visualItemRect(item);
  if (GetCheck(item) == 0 || row.isEmpty()) return {};
  // The decoration sits at the start of the item, after the style's margin.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  // Widened by a pixel on each side so a click on the icon's edge still counts.
  return QRect(row.left() + margin, row.top(), iconSize().width(), row.height()).adjusted(-1, 0, 1, 0);
}

void CCheckTree::mousePressEvent(QMouseEvent* e) {
  QTreeWidgetItem* item = itemAt(e->position().toPoint());
  m_nHitFlags = item ? kHitItem : kHitNowhere;
  if (item && e->button() == Qt::LeftButton && StateIconRect(item).contains(e->position().toPoint())) {
    m_nHitFlags = kHitStateIcon;
    Toggle(item);
    // The click on a box only ticks it; it does not pick the item.
    e->accept();
    return;
  }
  QTreeWidget::mousePressEvent(e);
}

void CCheckTree::mouseDoubleClickEvent(QMouseEvent* e) {
  QTreeWidgetItem* item = itemAt(e->position().toPoint());
  if (item && StateIconRect(item).contains(e->position().toPoint())) {
    // The first press ticked the box already; the second neither ticks it
    // again nor folds the item.
    e->accept();
    return;
  }
  QTreeWidget::mouseDoubleClickEvent(e);
}

void CCheckTree::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space) {
    QTreeWidgetItem* item = currentItem();
    if (item && GetCheck(item) != 0) Toggle(item);
    e->accept();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}
