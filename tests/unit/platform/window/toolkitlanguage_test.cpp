// Qt's own dialogs and buttons in the program's language.

#include "platform/window/toolkitlanguage.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using plat::win::SetToolkitLanguage;
using plat::win::ToolkitLanguage;

// Builds a non-native open dialog so Qt's own widgets, and with them Qt's translated texts, are
// used; returns the texts of its button box, or an empty list if the dialog has none.
QStringList FileDialogButtons() {
  QFileDialog dialog(nullptr, QString(), QString());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  QStringList texts;
  if (auto* box = dialog.findChild<QDialogButtonBox*>())
    for (QAbstractButton* b : box->buttons()) texts << b->text();
  return texts;
}

// Returns the texts of a message box's standard Ok and Cancel buttons, in the order the box lists
// them.
QStringList BoxButtons() {
  QMessageBox box;
  box.addButton(QMessageBox::Ok);
  box.addButton(QMessageBox::Cancel);
  QStringList texts;
  for (QAbstractButton* b : box.buttons()) texts << b->text();
  return texts;
}

class ToolkitLanguageTest : public ::testing::Test {
 protected:
  // Puts English back after every test, so a failed step cannot leave later tests running in
  // Chinese.
  void TearDown() override { SetToolkitLanguage(ToolkitLanguage::kEnglish); }
};

TEST_F(ToolkitLanguageTest, DialogsAndButtonsFollowTheLanguageBothWays) {
  // The steps switch both ways and repeat Chinese twice in a row, so switching back and setting
  // the same language again are both checked.
  struct {
    ToolkitLanguage language;
    QStringList file;
    QStringList box;
  } steps[] = {
      {ToolkitLanguage::kChinese, {"打开(&O)", "取消"}, {"确定", "取消"}},
      {ToolkitLanguage::kEnglish, {"&Open", "Cancel"}, {"OK", "Cancel"}},
      {ToolkitLanguage::kChinese, {"打开(&O)", "取消"}, {"确定", "取消"}},
      {ToolkitLanguage::kChinese, {"打开(&O)", "取消"}, {"确定", "取消"}},
      {ToolkitLanguage::kEnglish, {"&Open", "Cancel"}, {"OK", "Cancel"}},
  };
  for (const auto& s : steps) {
    // A failed switch stops the test here, because none of the expected texts could appear without
    // Qt's translations.
    ASSERT_TRUE(SetToolkitLanguage(s.language)) << "Qt's own translations are missing (qt6-translations-l10n)";
    EXPECT_EQ(FileDialogButtons(), s.file);
    EXPECT_EQ(BoxButtons(), s.box);
  }
}

}  // namespace
