#pragma once
// The model tree: a tree whose items carry two image indices as data (the
// plug-in running number and phase) and, in management mode, three-state
// check boxes drawn from a strip of state images. Picking an item tells the
// main window at once, as a sent WM_MODEL_SELECTED.

#include <QImage>
#include <QPixmap>
#include <QTreeWidget>

#include <functional>
#include <vector>

class CCheckTree : public QTreeWidget {
 public:
  // State images: 0 none, 1 unchecked, 2 partly checked, 3 checked.
  static constexpr int kUnchecked = 1;
  static constexpr int kPartly = 2;
  static constexpr int kChecked = 3;

  explicit CCheckTree(QWidget* parent = nullptr);
  ~CCheckTree() override;

  // The strip of state images, cells of cellWidth pixels; mask pixels are
  // transparent.
  void SetStateImages(const QImage& strip, int cellWidth, QColor mask);
  // Check-box mode: every item inserted from now on starts unchecked.
  void SetCheckBoxes(bool on);
  bool HasCheckBoxes() const { return m_bCheckBoxes; }

  // Appends an item at the end of parent's children (null: a root item).
  QTreeWidgetItem* InsertItem(const QString& text, int image, int selectedImage, QTreeWidgetItem* parent);
  static void GetItemImage(const QTreeWidgetItem* item, int* image, int* selectedImage);

  int GetCheck(const QTreeWidgetItem* item) const;
  // Sets the item's state image; with propagate the children take it too,
  // then the parents are brought in line.
  void SetCheck(QTreeWidgetItem* item, int state, bool propagate);

  // A null item selects nothing, as the native tree does: the next click on
  // any item is then a new pick.
  void SelectItem(QTreeWidgetItem* item);
  QTreeWidgetItem* GetSelectedItem() const { return currentItem(); }

  // Alphabetical in the collation of the user's language, case ignored.
  void SortChildren(QTreeWidgetItem* item);

  // Told of every state change, whoever made it.
  std::function<void(QTreeWidgetItem* item, int state)> m_onCheckChanged;

  // Hit-test result of the last mouse press.
  enum HitFlags { kHitNowhere = 0, kHitStateIcon = 1, kHitItem = 2 };
  int m_nHitFlags = kHitNowhere;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Toggle(QTreeWidgetItem* item);
  void SetChildrenCheck(QTreeWidgetItem* item, int state);
  void UpdateParentsCheck(QTreeWidgetItem* item);
  void Store(QTreeWidgetItem* item, int state);
  void ShowState(QTreeWidgetItem* item);
  QRect StateIconRect(const QTreeWidgetItem* item) const;

  bool m_bCheckBoxes = false;
  std::vector<QPixmap> m_stateImages;
};
