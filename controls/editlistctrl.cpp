/*
 * Makes a single-selection list editable in place. A left click on a cell of the already selected
 * row opens a line edit over that cell, and losing focus writes the text back and disposes of the
 * edit. BeginEdit ends any open edit first, so at most one exists.
 */
#include "controls/editlistctrl.h"

#include "platform/dialog/control.h"
#include "platform/dialog/font.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

CEditListCtrl::CEditListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Cells are edited only through the click below.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CEditListCtrl::mousePressEvent(QMouseEvent* e) {
  // The item and column are found before the base handler runs, because that handler selects the
  // clicked row.
  QTreeWidgetItem* item = itemAt(e->position().toPoint());
  const int column = columnAt(e->position().toPoint().x());
  // Only a row that was selected before this click opens a cell.
  const bool onSelectedRow = item && item->isSelected() && column >= 0;
  QTreeWidget::mousePressEvent(e);
  if (e->button() == Qt::LeftButton && onSelectedRow) BeginEdit(item, column);
}

void CEditListCtrl::BeginEdit(QTreeWidgetItem* item, int column) {
  if (m_bEditing) EndEdit();
  m_pEdit = new QLineEdit(viewport());
  plat::dlg::SetCtrlId(m_pEdit, IDC_CELL_EDIT);
  m_pEdit->setFrame(true);
  plat::dlg::LogFont lf;
  lf.height = -12;
  lf.face = QStringLiteral("宋体");
  m_pEdit->setFont(plat::dlg::MakeFont(lf));
  // The edit covers the cell: the row's rectangle clipped to the column's horizontal span, in
  // viewport coordinates.
  m_pEdit->setGeometry(visualItemRect(item).intersected(
      QRect(columnViewportPosition(column), 0, columnWidth(column), viewport()->height())));
  m_pEdit->setText(item->text(column));
  m_pEdit->selectAll();
  m_pEdit->installEventFilter(this);
  m_pEdit->show();
  m_pEdit->setFocus();
  m_bEditing = true;
  // The row is kept as an index, and EndEdit looks it up again, writing nothing if no row is left
  // at that index.
  m_nEditRow = indexOfTopLevelItem(item);
  m_nEditCol = column;
}

void CEditListCtrl::EndEdit() {
  if (!m_bEditing) return;
  m_bEditing = false;
  if (QTreeWidgetItem* item = topLevelItem(m_nEditRow); item && m_pEdit) item->setText(m_nEditCol, m_pEdit->text());
  if (m_pEdit) {
    m_pEdit->removeEventFilter(this);
    m_pEdit->hide();
    // It is still inside its own focus-out handling.
    m_pEdit->deleteLater();
    m_pEdit = nullptr;
  }
  m_nEditRow = m_nEditCol = -1;
}

bool CEditListCtrl::eventFilter(QObject* watched, QEvent* e) {
  // Focus leaving the edit is the only way an edit is committed; the event still goes on to the
  // base filter.
  if (watched == m_pEdit && e->type() == QEvent::FocusOut) EndEdit();
  return QTreeWidget::eventFilter(watched, e);
}
