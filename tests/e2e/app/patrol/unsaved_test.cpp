// A patrol stopped and not saved: the main window asks before it exits or
// changes language, until a save has really written the data.

#include "app/mainframe.h"
#include "controls/cooltabctrl.h"
#include "pages/sum/sumpages.h"
#include "pages/sum/xj1.h"
#include "print/filechoice.h"
#include "tests/support/pages/pagehost.h"
#include "tests/support/paths/buildpath.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using pagetest::WaitFor;

class UnsavedPatrol : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSumPages();
    ASSERT_TRUE(line.started);
    line.proto.SetProfile(1, instsim::Profile::SinglePhase());
    CEditEx::SetBeep([] {});
    for (const char* pack : {"chn.dll", "en.dll"}) {
      QFile::remove(QLatin1String(pack));
      ASSERT_TRUE(QFile::copy(testsupport::InBuild(MH_PROGRAM_DIR "/") + QLatin1String(pack), QLatin1String(pack)));
    }
    pagetest::CopyTemplate(QStringLiteral("xj1.mod"));
    pagetest::CopyTemplate(QStringLiteral("mxj.mod"));
    // Port 3 at 9600 baud, address 1, the KMD714 with its four pages.
    Write("io.65", "25  1KMD714");
    Write("lang.txt", "0");
    g_appState.m_bUnsaved = 0;
    g_appState.m_bEnglish = 0;
    g_appState.m_bCommunicating = false;
    frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
  }
  void TearDown() override {
    frame.reset();
    plat::res::FreePack(g_appState.m_hLangDll);
    g_appState.m_hLangDll = plat::res::Module();
    plat::res::SetResourceModule(plat::res::Module());
    SetFileChooser({});
    CEditEx::SetBeep({});
    g_appState.m_bUnsaved = 0;
  }
  static void Write(const char* name, const QByteArray& bytes) {
    QFile f{QString::fromLatin1(name)};
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // The single-address patrol page, shown through the toolbar's button.
  xj1& Patrol() {
    plat::win::SendCommand(frame->GetSafeHwnd(), ID_SINGLE_PATROL);
    auto* page = dynamic_cast<xj1*>(frame->m_tabPages->GetPage(2)->m_pWnd.data());
    EXPECT_NE(page, nullptr);
    return *page;
  }
  void RunAndStop(xj1& page) {
    pagetest::Type(page, CPatrolPage::IDC_DELAY, QStringLiteral("100"));
    ASSERT_TRUE(pagetest::Click(page, plat::dlg::kIdOk));
    ASSERT_TRUE(WaitFor([&] { return line.sim.RequestCount() >= 1 && !page.IsRequestInFlight(); }));
    ASSERT_TRUE(pagetest::Click(page, plat::dlg::kIdOk));
    ASSERT_TRUE(WaitFor([&] { return !page.IsRequestInFlight() && !page.IsPatrolling(); }));
  }
  void SaveTo(xj1& page, std::optional<QString> path) {
    SetFileChooser([path](const FileDialogCall&, QWidget*) { return path; });
    ASSERT_TRUE(pagetest::Click(page, CPatrolPage::ID_SAVE_DATA));
  }
  // Exit is asked for and refused; the frame stays.
  void ExitIsQuestioned() {
    boxes.calls.clear();
    boxes.Answer(plat::win::kIdCancel);
    plat::win::SendCommand(frame->GetSafeHwnd(), ID_APP_EXIT);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("记录未保存，确认退出吗？"));
  }

  pagetest::Line line;
  testsupport::BoxRecorder boxes;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(UnsavedPatrol, ACancelledOrFailedSaveKeepsTheExitQuestion) {
  xj1& page = Patrol();
  RunAndStop(page);
  EXPECT_EQ(g_appState.m_bUnsaved, -1);

  SaveTo(page, std::nullopt);
  ExitIsQuestioned();

  SaveTo(page, QDir::current().filePath(QStringLiteral("no/such/folder/patrol.ss7")));
  ASSERT_FALSE(boxes.calls.empty());
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存数据失败！"));
  ExitIsQuestioned();

  boxes.calls.clear();
  boxes.Answer(plat::win::kIdCancel);
  plat::win::SendCommand(frame->GetSafeHwnd(), ID_LANGUAGE);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("记录未保存，确认改变语言码？"));
  EXPECT_EQ(g_appState.m_bEnglish, 0) << "the language stays";

  SaveTo(page, QDir::current().filePath(QStringLiteral("patrol.ss7")));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存数据成功！"));
  boxes.calls.clear();
  EXPECT_TRUE(frame->ShutDown());
  EXPECT_TRUE(boxes.calls.empty()) << "saved data need no question";
}

}  // namespace
