#pragma once
// A list with columns whose cells the operator edits in place: a click on a
// cell of the row already selected opens an edit on that cell with its text
// selected; when the edit loses the focus its text goes back into the cell
// and the edit goes.

#include <QPointer>
#include <QTreeWidget>

class QLineEdit;

class CEditListCtrl : public QTreeWidget {
 public:
  static constexpr int IDC_CELL_EDIT = 101;

  explicit CEditListCtrl(QWidget* parent = nullptr);

  bool m_bEditing = false;
  int m_nEditRow = -1;
  int m_nEditCol = -1;
  // The in-place edit while a cell is being edited.
  QLineEdit* EditControl() const { return m_pEdit.data(); }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BeginEdit(QTreeWidgetItem* item, int column);
  void EndEdit();

  QPointer<QLineEdit> m_pEdit;
};
