// Plug-ins in the main window: descriptors in the tree with their keys,
// program buttons and what pressing one starts, the add dialog, and a saved
// plug-in model restored at start-up.

#include "tests/gui/app/mainframe/frametest.h"

#include "app/addplugindlg.h"
#include "app/programlauncher.h"
#include "link/appstate.h"
#include "print/filechoice.h"
#include "tests/support/common/waitfor.h"
#include "tests/support/print/modal.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>

namespace apptest {
namespace {

// Category folder under plugins that the descriptors are written to.
const QString kNew = QStringLiteral("新产品");

// Adds the owner and user execute bits. Without them the scan does not take the file as a program.
void MakeExecutable(const QString& name) {
  QFile f(ProgramDir() + u'/' + name);
  ASSERT_TRUE(f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser));
}

// The default script is only a shebang line, enough for a runnable file that does nothing.
void WriteProgram(const QString& name, const QByteArray& script = "#!/bin/sh\n") {
  WriteFile(name, script);
  MakeExecutable(name);
}

// Same key as in the model switch tests: "tk", then the phase, then the running number.
QString KeyOf(QTreeWidgetItem* item) {
  int image = 0, phase = 0;
  CCheckTree::GetItemImage(item, &image, &phase);
  return QStringLiteral("tk%1%2").arg(phase).arg(image);
}

// Replaces the program starter with a recorder, so pressing a button records the start instead of
// running anything. Returning true reports the start as made.
class PluginTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    plugins::SetProgramStarter([this](const plugins::ProgramStart& s) {
      started.push_back(s);
      return true;
    });
  }
  void TearDown() override {
    // Restores the real starter and file chooser, then removes the src folder that the add dialog
    // tests copy from.
    plugins::SetProgramStarter({});
    SetFileChooser({});
    QDir(ProgramDir() + QStringLiteral("/src")).removeRecursively();
    FrameTest::TearDown();
  }
  // Every start the recorder received, in order.
  std::vector<plugins::ProgramStart> started;
};

TEST_F(PluginTest, DescriptorsAreNumberedInNameOrderOnEveryRun) {
  // Written out of order: the folder's own order must not matter.
  WriteDescriptor(kNew, QStringLiteral("c.plg"), "3", QStringLiteral("第三"), "0");
  WriteDescriptor(kNew, QStringLiteral("a.plg"), "1", QStringLiteral("第一"), "0");
  WriteDescriptor(kNew, QStringLiteral("b.plg"), "5", QStringLiteral("第二"), "0", "6505");
  for (int run = 0; run < 2; ++run) {
    CMainFrame& f = Open();
    // The number follows the file name order a, b, c, not the phase. So c.plg, at phase 3, becomes
    // "tk33".
    EXPECT_EQ(KeyOf(FindItem(f, QStringLiteral("第一"))), QStringLiteral("tk11")) << "run " << run;
    EXPECT_EQ(KeyOf(FindItem(f, QStringLiteral("第二"))), QStringLiteral("tk52")) << "run " << run;
    EXPECT_EQ(KeyOf(FindItem(f, QStringLiteral("第三"))), QStringLiteral("tk33")) << "run " << run;
    Pick(FindItem(f, QStringLiteral("第三")));
    EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk33"));
    EXPECT_EQ(g_appState.m_strModelTitle, QStringLiteral("第三"));
    // Closed before the next run opens a new window.
    Close();
  }
}

TEST_F(PluginTest, DescriptorTitleWithAPathIsSkipped) {
  WriteDescriptor(kNew, QStringLiteral("a.plg"), "1", QStringLiteral("../../坏"), "0");
  WriteDescriptor(kNew, QStringLiteral("b.plg"), "1", QStringLiteral("好"), "0");
  CMainFrame& f = Open();
  EXPECT_EQ(FindItem(f, QStringLiteral("../../坏")), nullptr);
  // The skipped file takes no number, so b.plg is numbered 1.
  EXPECT_EQ(KeyOf(FindItem(f, QStringLiteral("好"))), QStringLiteral("tk11")) << "the skipped file takes no number";
}

// Dots inside a title are part of the name; only "." and ".." name folders.
// A hidden category is scanned like any other, in name order.
TEST_F(PluginTest, TitlesWithDotsAndHiddenCategoriesAreTaken) {
  WriteDescriptor(kNew, QStringLiteral("a.plg"), "1", QStringLiteral("KM..A"), "0");
  WriteDescriptor(kNew, QStringLiteral("b.plg"), "1", QStringLiteral(".."), "0");
  WriteDescriptor(kNew, QStringLiteral("c.plg"), "1", QStringLiteral("."), "0");
  // ".mine" sorts before the new-products folder, so its descriptor takes number 1 and KM..A takes
  // 2. The numbering runs across categories.
  WriteDescriptor(QStringLiteral(".mine"), QStringLiteral(".d.plg"), "1", QStringLiteral("自用"), "0");
  CMainFrame& f = Open();
  EXPECT_EQ(KeyOf(FindItem(f, QStringLiteral("自用"))), QStringLiteral("tk11"));
  EXPECT_EQ(KeyOf(FindItem(f, QStringLiteral("KM..A"))), QStringLiteral("tk12"));
  EXPECT_EQ(FindItem(f, QStringLiteral("..")), nullptr);
  EXPECT_EQ(FindItem(f, QStringLiteral(".")), nullptr);
  Pick(FindItem(f, QStringLiteral("KM..A")));
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk12"));
  EXPECT_EQ(g_appState.m_strModelTitle, QStringLiteral("KM..A"));
  ASSERT_TRUE(f.ShutDown());
  // The saved line ends with the key and the title run together.
  EXPECT_EQ(ReadFile(QStringLiteral("io.65")), QByteArray("00  0tk12KM..A"));
  Close();

  // A second window reads io.65 back and must select the KM..A item.
  CMainFrame& again = Open();
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk12"));
  EXPECT_EQ(g_appState.m_strModelTitle, QStringLiteral("KM..A")) << "the next start reopens it";
  EXPECT_EQ(again.m_hCurItem, FindItem(again, QStringLiteral("KM..A")));
}

TEST_F(PluginTest, ProgramsAreExecutableFilesAndButtonsStartThem) {
  WriteProgram(QStringLiteral("plugins/generic/b-tool"));
  WriteProgram(QStringLiteral("plugins/generic/a.exe"));
  // Skipped as a program despite its extension, because it is not executable.
  WriteFile(QStringLiteral("plugins/generic/notes.exe"), "not executable");
  CMainFrame& f = Open();
  // Buttons come in name order, a.exe then b-tool, with consecutive ids from 61336 and each
  // labelled with its index.
  ASSERT_EQ(f.m_wndProgramBar->GetCount(), 2);
  EXPECT_EQ(f.m_wndProgramBar->GetItemID(0), 61336);
  EXPECT_EQ(f.m_wndProgramBar->GetItemID(1), 61337);
  EXPECT_EQ(f.m_wndProgramBar->GetButtonText(0), QStringLiteral("0"));
  EXPECT_EQ(f.m_wndProgramBar->GetButtonText(1), QStringLiteral("1"));

  f.m_wndProgramBar->ButtonAction(61337)->trigger();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, ProgramDir() + QStringLiteral("/plugins/generic/b-tool"))
      << "the second in name order, started as itself: no shell in between";
  EXPECT_TRUE(started[0].arguments.isEmpty());
  // The start is the program path itself, with no arguments, in the program folder.
  EXPECT_EQ(started[0].workingDirectory, ProgramDir());

  // Ids around the two buttons, and one more id, have no button. None of them may start anything
  // or show a box.
  for (int id : {61338, 61335, 61464}) plat::win::SendCommand(f.GetSafeHwnd(), id);
  EXPECT_EQ(started.size(), 1u) << "ids without a button start nothing";
  EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(PluginTest, AProgramThatIsNoLongerExecutableIsReported) {
  WriteProgram(QStringLiteral("plugins/generic/tool"));
  CMainFrame& f = Open();
  // The execute bits are dropped after the scan, so the button exists but its program can no
  // longer start.
  QFile(ProgramDir() + QStringLiteral("/plugins/generic/tool")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  plat::win::SendCommand(f.GetSafeHwnd(), 61336);
  EXPECT_TRUE(started.empty());
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(boxes.LastText().startsWith(QStringLiteral("无法启动外部程序："))) << boxes.LastText().toStdString();
  // The message is the prefix followed by the program's path.
  EXPECT_TRUE(boxes.LastText().endsWith(QStringLiteral("tool")));
}

TEST_F(PluginTest, AButtonRunsItsProgramInTheProgramFolderWithoutArguments) {
  // The real starter is back, so the script actually runs.
  plugins::SetProgramStarter({});
  // The script notes how many arguments it got and where it ran.
  WriteProgram(QStringLiteral("plugins/generic/note"),
               "#!/bin/sh\necho \"$# $PWD\" > \"$0.out.tmp\"\nmv \"$0.out.tmp\" \"$0.out\"\n");
  CMainFrame& f = Open();
  plat::win::SendCommand(f.GetSafeHwnd(), 61336);
  const QString out = QStringLiteral("plugins/generic/note.out");
  ASSERT_TRUE(testsupport::WaitFor([&] { return FileExists(out); }, 20000)) << "the program did not run";
  // The script records its argument count and working directory, compared here with the program
  // folder's canonical path.
  EXPECT_EQ(ReadFile(out).trimmed(), "0 " + QDir(ProgramDir()).canonicalPath().toUtf8());
  EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(PluginTest, MoreThan128ProgramsGetNoButton) {
  // The names are zero-padded, p000 to p129, so name order is number order. Only the first 128 get
  // buttons.
  for (int i = 0; i < 130; ++i) WriteProgram(QStringLiteral("plugins/generic/p%1").arg(i, 3, 10, QLatin1Char('0')));
  CMainFrame& f = Open();
  EXPECT_EQ(f.m_wndProgramBar->GetCount(), 128);
  EXPECT_EQ(f.m_nProgramCount, 128);
  plat::win::SendCommand(f.GetSafeHwnd(), ID_ADD_PROGRAM);
  // The single box is the refusal itself: no dialog opens.
  ASSERT_EQ(boxes.calls.size(), 1u) << "no dialog: there is no room for another button";
  EXPECT_EQ(f.m_wndProgramBar->GetCount(), 128);
}

TEST_F(PluginTest, AnAliasInAFileOfAnotherNameStillOpens) {
  // The alias sits in another folder under another file name, with phase 4 and number 1, which
  // gives "tk41".
  WriteDescriptor(QStringLiteral("other"), QStringLiteral("x.plg"), "4", QStringLiteral("别名"), "0",
                  QStringLiteral("6502"));
  CMainFrame& f = Open();
  Pick(FindItem(f, QStringLiteral("别名")));
  ASSERT_FALSE(TabsOf(f).empty()) << boxes.LastText().toStdString();
  EXPECT_EQ(TabsOf(f)[0].templateId, 6502);
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk41"));
  // The language switch reopens the model, and it must find the descriptor again with no "not
  // found" box.
  plat::win::SendCommand(f.GetSafeHwnd(), ID_LANGUAGE);
  ASSERT_FALSE(TabsOf(f).empty()) << "reopened after the language switch";
  EXPECT_EQ(TabsOf(f)[0].templateId, 6502);
  for (const auto& call : boxes.calls) EXPECT_NE(call.text, QStringLiteral("没有找到插件模版"));
  ASSERT_TRUE(f.ShutDown());
  Close();
  // A fresh start restores the same key and pages from the saved settings.
  CMainFrame& g = Open();
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk41")) << "and at the next start";
  ASSERT_FALSE(TabsOf(g).empty());
  EXPECT_EQ(TabsOf(g)[0].templateId, 6502);
}

// --- the add dialog

// Runs the add command; act plays the operator in the dialog.
void RunAdd(CMainFrame& f, int command, std::function<void(CAddPluginDlg&)> act) {
  // act is registered before the command is sent, so it is in place when the dialog shows.
  printtest::WhenShown<CAddPluginDlg>(act);
  plat::win::SendCommand(f.GetSafeHwnd(), command);
}

void Ok(CAddPluginDlg& d) { QTest::mouseClick(d.GetDlgItem(plat::win::kIdOk), Qt::LeftButton); }
void Cancel(CAddPluginDlg& d) {
  // Clicks only if the dialog is still open, since a successful OK may already have closed it.
  if (d.isVisible()) QTest::mouseClick(d.GetDlgItem(plat::win::kIdCancel), Qt::LeftButton);
}

TEST_F(PluginTest, AddingAnExistingDescriptorFailsAndChangesNothing) {
  WriteDescriptor(kNew, QStringLiteral("表.plg"), "3", QStringLiteral("原来的"), "0");
  // "../src" resolves to ProgramDir()/src, the source folder this test adds from. The file there
  // has the same name as one already installed.
  WriteDescriptor(QStringLiteral("../src"), QStringLiteral("表.plg"), "1", QStringLiteral("新的"), "0");
  CMainFrame& f = Open();
  const QByteArray before = ReadFile(QStringLiteral("plugins/新产品/表.plg"));
  const int models = ModelItemCount(f);
  const QString model = g_appState.m_strModel;
  RunAdd(f, ID_ADD_DESCRIPTOR, [&](CAddPluginDlg& d) {
    d.SetDlgItemText(CAddPluginDlg::IDC_FILE, ProgramDir() + QStringLiteral("/src/表.plg"));
    Ok(d);
    EXPECT_TRUE(d.isVisible()) << "the dialog stays for another try";
    Cancel(d);
  });
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("增加插件失败或已经存在!"));
  EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("信息"));
  // 0xF0 masks the icon bits of the box type.
  EXPECT_EQ(boxes.calls[0].type & 0xF0u, plat::win::kBoxIconInformation);
  EXPECT_EQ(ReadFile(QStringLiteral("plugins/新产品/表.plg")), before);
  EXPECT_EQ(ModelItemCount(f), models);
  EXPECT_EQ(g_appState.m_strModel, model);
}

TEST_F(PluginTest, AnEmptyFileNameIsAskedFor) {
  CMainFrame& f = Open();
  RunAdd(f, ID_ADD_DESCRIPTOR, [&](CAddPluginDlg& d) {
    Ok(d);
    Cancel(d);
  });
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("请输入类别和文件名!"));
}

TEST_F(PluginTest, AddedDescriptorAppearsAndOpens) {
  WriteDescriptor(QStringLiteral("../src"), QStringLiteral("别名表.plg"), "5", QStringLiteral("三相别名"), "0",
                  QStringLiteral("6505"));
  CMainFrame& f = Open();
  // With no plug-ins, the tree has no new-products node yet.
  ASSERT_EQ(FindItem(f, kNew), nullptr) << "no plug-ins yet: no plug-in nodes";
  // The browse button fills the field from the file dialog.
  FileDialogCall asked;
  SetFileChooser([&](const FileDialogCall& call, QWidget*) {
    asked = call;
    return std::optional<QString>(ProgramDir() + QStringLiteral("/src/别名表.plg"));
  });
  RunAdd(f, ID_ADD_DESCRIPTOR, [&](CAddPluginDlg& d) {
    QTest::mouseClick(d.GetDlgItem(CAddPluginDlg::IDC_BROWSE), Qt::LeftButton);
    Ok(d);
    Cancel(d);
  });
  // The filter is passed to the chooser in this pipe-separated form.
  EXPECT_EQ(asked.filter, QStringLiteral("plug files(*.plg)|*.plg||"));
  EXPECT_TRUE(FileExists(QStringLiteral("plugins/新产品/别名表.plg")));
  QTreeWidgetItem* item = FindItem(f, QStringLiteral("三相别名"));
  ASSERT_NE(item, nullptr);
  // The added item goes under the phase node "三相" inside the new-products node.
  EXPECT_EQ(item->parent(), FindItem(f, QStringLiteral("三相"), FindItem(f, kNew)));
  EXPECT_EQ(f.m_wndTree->GetSelectedItem(), item);
  EXPECT_EQ(f.m_hCurItem, item);
  // As the only descriptor, it gets number 1 at phase 5, giving "tk51".
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk51"));
  EXPECT_EQ(g_appState.m_nModelType, 1);
  ASSERT_EQ(TabsOf(f).size(), 4u) << "the alias opens the pages of 6505";
  // 199 is the first template of 6505's pages, as in the model table.
  EXPECT_EQ(TabsOf(f)[0].templateId, 199);
  EXPECT_EQ(FindItem(f, QStringLiteral("单相"), FindItem(f, kNew)), nullptr) << "empty phase nodes go again";
  EXPECT_EQ(g_appState.m_strModelTitle, QStringLiteral("三相别名"));
  EXPECT_TRUE(boxes.calls.empty()) << "the new model opens without a question: " << boxes.LastText().toStdString();
}

TEST_F(PluginTest, DescriptorAddedWhileCommunicatingWaitsToOpen) {
  WriteDescriptor(QStringLiteral("../src"), QStringLiteral("新表.plg"), "3", QStringLiteral("新表"), "0");
  CMainFrame& f = Open();
  const std::vector<Tab> before = TabsOf(f);
  g_appState.m_bCommunicating = true;
  RunAdd(f, ID_ADD_DESCRIPTOR, [&](CAddPluginDlg& d) {
    d.SetDlgItemText(CAddPluginDlg::IDC_FILE, ProgramDir() + QStringLiteral("/src/新表.plg"));
    Ok(d);
    Cancel(d);
  });
  g_appState.m_bCommunicating = false;
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("通讯中，请停止通讯再选择！"));
  // The descriptor is installed and given an item, but the switch is refused with the
  // communicating notice.
  EXPECT_NE(FindItem(f, QStringLiteral("新表")), nullptr) << "the model is added all the same";
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("6501")) << "the open pages keep their model";
  EXPECT_EQ(TabsOf(f), before);
}

TEST_F(PluginTest, AddedProgramGetsTheNextButton) {
  WriteProgram(QStringLiteral("plugins/generic/first"));
  WriteProgram(QStringLiteral("src/second"));
  CMainFrame& f = Open();
  RunAdd(f, ID_ADD_PROGRAM, [&](CAddPluginDlg& d) {
    d.SetDlgItemText(CAddPluginDlg::IDC_FILE, ProgramDir() + QStringLiteral("/src/second"));
    Ok(d);
    Cancel(d);
  });
  EXPECT_TRUE(boxes.calls.empty()) << boxes.LastText().toStdString();
  ASSERT_EQ(f.m_wndProgramBar->GetCount(), 2);
  // The new program takes the next id after the existing button, labelled with its index.
  EXPECT_EQ(f.m_wndProgramBar->GetItemID(1), 61337);
  EXPECT_EQ(f.m_wndProgramBar->GetButtonText(1), QStringLiteral("1"));
  f.m_wndProgramBar->ButtonAction(61337)->trigger();
  ASSERT_EQ(started.size(), 1u);
  // The start uses the copy in plugins/generic, not the source file.
  EXPECT_EQ(started[0].program, ProgramDir() + QStringLiteral("/plugins/generic/second"));
}

TEST_F(PluginTest, AFileThatIsNoProgramIsNotAdded) {
  // A plain file without execute bits, refused with the failure box and not copied.
  WriteFile(QStringLiteral("src/readme"), "text");
  CMainFrame& f = Open();
  RunAdd(f, ID_ADD_PROGRAM, [&](CAddPluginDlg& d) {
    d.SetDlgItemText(CAddPluginDlg::IDC_FILE, ProgramDir() + QStringLiteral("/src/readme"));
    Ok(d);
    Cancel(d);
  });
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("增加插件失败或已经存在!"));
  EXPECT_FALSE(FileExists(QStringLiteral("plugins/generic/readme")));
  EXPECT_EQ(f.m_wndProgramBar->GetCount(), 0);
}

// --- a saved plug-in model at start-up

TEST_F(PluginTest, SavedKeyWithATwoDigitNumberIsRestored) {
  // Ten descriptors, d0 to d9, all at phase 3, are numbered 1 to 10. So d9's key "tk310" has a
  // two-digit number.
  for (int i = 0; i < 10; ++i)
    WriteDescriptor(kNew, QStringLiteral("d%1.plg").arg(i), "3", QStringLiteral("表%1").arg(i), "0");
  const QByteArray line = "01  4tk310" + Gbk(QStringLiteral("表9"));
  WriteFile(QStringLiteral("io.65"), line);
  CMainFrame& f = Open();
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk310"));
  EXPECT_EQ(g_appState.m_strModelTitle, QStringLiteral("表9"));
  ASSERT_EQ(TabsOf(f).size(), 1u);
  // 219 is the page opened for a plug-in model at phase 3, as for the phase 3 row of the model
  // table.
  EXPECT_EQ(TabsOf(f)[0].templateId, 219);
  EXPECT_EQ(f.m_hCurItem, FindItem(f, QStringLiteral("表9")));
  ASSERT_TRUE(f.ShutDown());
  // The line is written back byte for byte.
  EXPECT_EQ(ReadFile(QStringLiteral("io.65")), line);
}

TEST_F(PluginTest, SavedTitleWithAPathIsNotTaken) {
  WriteFile(QStringLiteral("io.65"), "01  4tk31../../x");
  Open();
  EXPECT_EQ(g_appState.m_strModel, QStringLiteral("tk31"));
  // A title containing a path is not taken. The key stands in as the title, since record files are
  // named after it.
  EXPECT_EQ(g_appState.m_strModelTitle, QStringLiteral("tk31")) << "record files are named after the title";
}

}  // namespace
}  // namespace apptest
