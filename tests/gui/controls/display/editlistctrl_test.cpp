// The list with in-place editing: only a click on the selected row opens a
// cell, and the edit's text lands in that cell when the edit loses the focus.

#include "controls/editlistctrl.h"

#include "platform/dialog/control.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts the list and a second edit in one shown, active window, so clicks reach the list and the
// focus can leave the cell's edit.
class EditListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.setColumnCount(2);
    for (const char* row : {"a", "b"}) {
      auto* item = new QTreeWidgetItem(QStringList{QString::fromLatin1(row), QStringLiteral("x")});
      list.addTopLevelItem(item);
    }
    other.setParent(&window);
    list.setParent(&window);
    list.setGeometry(0, 0, 300, 200);
    other.setGeometry(0, 210, 100, 20);
    window.show();
    window.activateWindow();
    // Clicks and focus changes need an active window; without one the test would fail in confusing
    // ways.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  QPoint CellCentre(int row, int column) {
    QTreeWidgetItem* item = list.topLevelItem(row);
    const QRect r = list.visualItemRect(item);
    // x is the column's start in the viewport plus half its width; y is the centre of the row's
    // rectangle.
    return QPoint(list.columnViewportPosition(column) + list.columnWidth(column) / 2, r.center().y());
  }
  void Click(int row, int column) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CellCentre(row, column)); }

  QWidget window;
  CEditListCtrl list;
  QLineEdit other;
};

TEST_F(EditListTest, FirstClickSelectsSecondClickEditsTheCell) {
  Click(1, 1);
  // The first click on an unselected row only selects it; the second click, on the now selected
  // row, opens the edit.
  EXPECT_FALSE(list.m_bEditing) << "a row that was not selected is only selected";
  EXPECT_TRUE(list.topLevelItem(1)->isSelected());
  Click(1, 1);
  ASSERT_TRUE(list.m_bEditing);
  QLineEdit* edit = list.EditControl();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(plat::dlg::CtrlId(edit), CEditListCtrl::IDC_CELL_EDIT);
  EXPECT_EQ(edit->text(), QStringLiteral("x"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("x")) << "the whole text is selected";
  EXPECT_EQ(list.m_nEditRow, 1);
  EXPECT_EQ(list.m_nEditCol, 1);
}

TEST_F(EditListTest, LeavingTheEditWritesItsTextBack) {
  Click(0, 0);
  Click(0, 0);
  QLineEdit* edit = list.EditControl();
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, QStringLiteral("12.5"));
  // Moving the focus away and letting events run makes the edit lose the focus, which writes
  // "12.5" into row 0, column 0 and closes the edit; row 1 keeps "b".
  other.setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(list.m_bEditing);
  EXPECT_EQ(list.EditControl(), nullptr);
  EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("12.5"));
  EXPECT_EQ(list.topLevelItem(1)->text(0), QStringLiteral("b"));
}

}  // namespace
