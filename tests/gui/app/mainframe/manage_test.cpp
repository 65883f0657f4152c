// Management mode through its dialog: the password decides, and the ticks
// made in the tree reach "tk.txt" at exit.

#include "tests/gui/app/mainframe/frametest.h"

#include "app/managedlg.h"
#include "app/managementpassword.h"
#include "app/registry.h"
#include "link/appstate.h"
#include "tests/support/common/ordinaryuser.h"
#include "tests/support/print/modal.h"

#include <QLineEdit>
#include <QTest>

namespace apptest {
namespace {

// An empty record is stored before and after each test, so a password set by one test never
// reaches the next.
class ManageTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    SetPassword(QString());
  }
  void TearDown() override {
    SetPassword(QString());
    FrameTest::TearDown();
  }
  // Empty: none. Few rounds keep the tests quick; the check reads them from
  // the record.
  static void SetPassword(const QString& password) {
    // An empty password stores an empty record; any other is stored with 64 rounds, which the
    // check reads back from the record.
    ASSERT_TRUE(management::StoreRecord(password.isEmpty() ? QString() : management::MakeRecord(password, 64)));
  }
  // Runs the management command with a title and the passwords typed in turn;
  // the dialog is cancelled when it is still open after the last one.
  void Manage(CMainFrame& f, const QString& title, const QStringList& passwords) {
    // SendCommand blocks in the modal dialog, so the handler runs once it is shown: it records the
    // starting title, types the new one, tries each password, returns once OK closes the dialog,
    // and cancels it otherwise.
    printtest::WhenShown<CManageDlg>([=, this](CManageDlg& d) {
      shownTitle = d.GetDlgItemText(CManageDlg::IDC_TITLE);
      d.SetDlgItemText(CManageDlg::IDC_TITLE, title);
      for (const QString& p : passwords) {
        d.SetDlgItemText(CManageDlg::IDC_PASSWORD, p);
        QTest::mouseClick(d.GetDlgItem(plat::win::kIdOk), Qt::LeftButton);
        if (!d.isVisible()) return;
        // Each refused password must leave the password field empty before the next one is typed.
        EXPECT_TRUE(d.GetDlgItemText(CManageDlg::IDC_PASSWORD).isEmpty()) << "a refused password is cleared";
      }
      QTest::mouseClick(d.GetDlgItem(plat::win::kIdCancel), Qt::LeftButton);
    });
    plat::win::SendCommand(f.GetSafeHwnd(), ID_MANAGE);
  }
  QString shownTitle;
};

TEST_F(ManageTest, WithoutAPasswordTheModeIsRefused) {
  CMainFrame& f = Open();
  {
    // The guard fails the test if the dialog appears; qWait lets pending events run while the
    // guard is still in scope.
    printtest::NeverShown<CManageDlg> guard;
    plat::win::SendCommand(f.GetSafeHwnd(), ID_MANAGE);
    QTest::qWait(50);
  }
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("未设置管理密码！"));
  EXPECT_TRUE(g_appState.m_strPendingTitle.isEmpty());
  EXPECT_FALSE(f.m_wndTree->HasCheckBoxes());
}

TEST_F(ManageTest, WrongPasswordIsToldAndTheModeStaysOff) {
  SetPassword(QStringLiteral("ab12"));
  CMainFrame& f = Open();
  // Both passwords are wrong, the second only by case, so two boxes appear and the mode stays off.
  Manage(f, QStringLiteral("新标题"), {QStringLiteral("ab13"), QStringLiteral("AB12")});
  ASSERT_EQ(boxes.calls.size(), 2u);
  for (const auto& call : boxes.calls) EXPECT_EQ(call.text, QStringLiteral("密码错误，请重新输入！"));
  EXPECT_TRUE(g_appState.m_strPendingTitle.isEmpty());
  EXPECT_FALSE(f.m_wndTree->HasCheckBoxes());
  EXPECT_EQ(shownTitle, QStringLiteral("[哈洛塔维克仪器]")) << "the dialog starts with the software title";
}

TEST_F(ManageTest, RightPasswordWithAnEmptyTitleTurnsTheModeOn) {
  SetPassword(QStringLiteral("ab12"));
  // tk.txt starts with title "T" and 48 cleared flags; one wrong then one right password gives one
  // box, an empty title is stored as a single space, and ShutDown asks to save and writes that
  // space as the title.
  WriteFile(QStringLiteral("tk.txt"), "T\r\n" + QByteArray(48, '0') + "\r\n");
  CMainFrame& f = Open();
  Manage(f, QString(), {QStringLiteral("xx00"), QStringLiteral("ab12")});
  EXPECT_EQ(boxes.calls.size(), 1u) << "only the wrong one is told";
  EXPECT_EQ(g_appState.m_strPendingTitle, QStringLiteral(" "));
  EXPECT_TRUE(f.m_wndTree->HasCheckBoxes());
  EXPECT_EQ(ModelItemCount(f), 48) << "every model, whatever tk.txt shows";
  EXPECT_EQ(f.windowTitle(), QStringLiteral("T")) << "the caption keeps its title until the next start";
  ASSERT_TRUE(f.ShutDown());
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存所选模块吗？"));
  EXPECT_EQ(ReadFile(QStringLiteral("tk.txt")), " \r\n" + QByteArray(48, '0') + "\r\n");
}

// English mode still shows the Chinese tree with boxes; ticking two families and unticking DO6117
// leaves one family partly ticked, and the expected flags are 48 characters with positions 0 to 4
// and 14 set to '1'.
TEST_F(ManageTest, TicksDecideTheFlagsAndAPartlyTickedFamilyShowsIt) {
  SetPassword(QStringLiteral("ab12"));
  g_appState.m_bEnglish = 1;
  WriteFile(QStringLiteral("lang.txt"), "1");
  CMainFrame& f = Open();
  Manage(f, QStringLiteral("我的仪器"), {QStringLiteral("ab12")});
  ASSERT_TRUE(f.m_wndTree->HasCheckBoxes()) << "the Chinese tree with boxes, in English mode too";
  CCheckTree& t = *f.m_wndTree;
  t.SetCheck(FindItem(f, QStringLiteral("单相仪表")), CCheckTree::kChecked, true);
  t.SetCheck(FindItem(f, QStringLiteral("谐波表")), CCheckTree::kChecked, true);
  t.SetCheck(FindItem(f, QStringLiteral("DO6117")), CCheckTree::kUnchecked, true);
  EXPECT_EQ(t.GetCheck(FindItem(f, QStringLiteral("谐波表"))), CCheckTree::kPartly);
  EXPECT_EQ(t.GetCheck(FindItem(f, QStringLiteral("单相电参数测量仪"))), CCheckTree::kChecked);
  ASSERT_TRUE(f.ShutDown());
  QByteArray flags(48, '0');
  for (int i : {0, 1, 2, 3, 4, 14}) flags[i] = '1';
  EXPECT_EQ(ReadFile(QStringLiteral("tk.txt")), Gbk(QStringLiteral("我的仪器")) + "\r\n" + flags + "\r\n");
}

// A second entry must replace the pending title and clear the earlier tick; Answer(kIdOk) answers
// the save question, so tk.txt gets the new title and 48 cleared flags.
TEST_F(ManageTest, ASecondEntryClearsTheTicks) {
  SetPassword(QStringLiteral("ab12"));
  CMainFrame& f = Open();
  Manage(f, QStringLiteral("一"), {QStringLiteral("ab12")});
  f.m_wndTree->SetCheck(FindItem(f, QStringLiteral("6501")), CCheckTree::kChecked, true);
  Manage(f, QStringLiteral("二"), {QStringLiteral("ab12")});
  EXPECT_EQ(g_appState.m_strPendingTitle, QStringLiteral("二"));
  EXPECT_EQ(f.m_wndTree->GetCheck(FindItem(f, QStringLiteral("6501"))), CCheckTree::kUnchecked);
  boxes.Answer(plat::win::kIdOk);
  ASSERT_TRUE(f.ShutDown());
  EXPECT_EQ(ReadFile(QStringLiteral("tk.txt")), Gbk(QStringLiteral("二")) + "\r\n" + QByteArray(48, '0') + "\r\n");
}

// The administrator set the password; an operator who may not write the
// machine's settings opens the mode with it.
TEST_F(ManageTest, AnOperatorWithoutRightsEntersWithThePassword) {
  // The password is stored before the machine settings are locked, and the ordinary user is active
  // only for the dialog.
  testsupport::MachineSettings machine;
  SetPassword(QStringLiteral("ab12"));
  machine.Lock();
  CMainFrame& f = Open();
  {
    testsupport::OrdinaryUser op;
    ASSERT_TRUE(op.Active());
    Manage(f, QStringLiteral("车间"), {QStringLiteral("ab12")});
  }
  // No box may appear; on failure the last box text is printed.
  EXPECT_TRUE(boxes.calls.empty()) << boxes.LastText().toStdString();
  EXPECT_EQ(g_appState.m_strPendingTitle, QStringLiteral("车间"));
  EXPECT_TRUE(f.m_wndTree->HasCheckBoxes());
}

// With no passwords the dialog is cancelled at once: no box, no pending title, and ShutDown must
// not create tk.txt.
TEST_F(ManageTest, CancelChangesNothing) {
  SetPassword(QStringLiteral("ab12"));
  CMainFrame& f = Open();
  Manage(f, QStringLiteral("标题"), {});
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_TRUE(g_appState.m_strPendingTitle.isEmpty());
  ASSERT_TRUE(f.ShutDown());
  EXPECT_FALSE(FileExists(QStringLiteral("tk.txt")));
}

}  // namespace
}  // namespace apptest
