// Patrol data not saved: the main window asks before it exits or changes
// language, while the patrol runs as after Stop, until a save has really
// written the data; leaving ends a running patrol cleanly.

#include "app/mainframe.h"
#include "controls/cooltabctrl.h"
#include "pages/sum/sumpages.h"
#include "pages/sum/xj1.h"
#include "platform/serial/serialport.h"
#include "platform/sheet/workbook.h"
#include "print/filechoice.h"
#include "tests/e2e/pages/sum/patrolfixture.h"
#include "tests/support/pages/pagehost.h"
#include "tests/support/paths/buildpath.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <ostream>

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
    Write("io.65", io65);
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

  QByteArray io65 = "25  1KMD714";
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

// Both patrol pages of a model hold readings: saving one leaves the other's
// unsaved, and leaving still asks.
TEST_F(UnsavedPatrol, SavingOnePatrolPageLeavesTheOthersReadingsUnsaved) {
  xj1& single = Patrol();
  RunAndStop(single);
  plat::win::SendCommand(frame->GetSafeHwnd(), ID_MULTI_PATROL);
  auto* multi = dynamic_cast<CPatrolPage*>(frame->m_tabPages->GetPage(3)->m_pWnd.data());
  ASSERT_NE(multi, nullptr);
  pagetest::Type(*multi, CPatrolPage::IDC_DELAY, QStringLiteral("100"));
  const std::size_t before = line.sim.RequestCount();
  ASSERT_TRUE(pagetest::Click(*multi, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([&] { return line.sim.RequestCount() > before && !multi->IsRequestInFlight(); }));
  ASSERT_TRUE(pagetest::Click(*multi, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([&] { return !multi->IsRequestInFlight() && !multi->IsPatrolling(); }));
  SetFileChooser([](const FileDialogCall&, QWidget*) {
    return std::optional<QString>(QDir::current().filePath(QStringLiteral("multi.ss7")));
  });
  ASSERT_TRUE(pagetest::Click(*multi, CPatrolPage::ID_SAVE_DATA));
  EXPECT_EQ(boxes.LastText(), QStringLiteral("保存数据成功！"));
  ExitIsQuestioned();
}

// Stop pressed while the meter times out: a language switch, which makes the
// pages anew, waits until the time-out is written, and the page keeps it.
TEST_F(UnsavedPatrol, TheLanguageWaitsForTheExchangeStopLeftPending) {
  line.sim.SetFault(1, 0x10, instsim::Fault{instsim::FaultKind::Silence});
  xj1& page = Patrol();
  const QPointer<xj1> alive(&page);
  pagetest::Type(page, CPatrolPage::IDC_DELAY, QStringLiteral("100"));
  ASSERT_TRUE(pagetest::Click(page, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([&] { return page.IsRequestInFlight(); }));
  ASSERT_TRUE(pagetest::Click(page, plat::dlg::kIdOk));
  boxes.calls.clear();
  boxes.Answer(plat::win::kIdOk);
  plat::win::SendCommand(frame->GetSafeHwnd(), ID_LANGUAGE);
  ASSERT_FALSE(boxes.calls.empty());
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("通讯中，请停止通讯再选择！"));
  EXPECT_EQ(g_appState.m_bEnglish, 0);
  ASSERT_TRUE(WaitFor([&] { return alive && !page.IsRequestInFlight(); }));
  EXPECT_EQ(page.m_grid.SheetGetData(6, 1), QStringLiteral("1通讯超时"));
}

// --- leaving while a patrol runs

// A patrol page of a model, by its tab.
struct LeaveCase {
  const char* name;
  const char* io65;  // port 3 at 9600 baud, address 1, the model
  bool threePhase;
  int tab;  // 2 single-address, 3 multi-address
  friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

class LeavingDuringPatrol : public UnsavedPatrol, public ::testing::WithParamInterface<LeaveCase> {
 protected:
  void SetUp() override {
    const LeaveCase& c = GetParam();
    io65 = c.io65;
    UnsavedPatrol::SetUp();
    line.proto.SetProfile(1, c.threePhase ? instsim::Profile::ThreePhase() : instsim::Profile::SinglePhase());
  }
  CPatrolPage& Page() {
    const int tab = GetParam().tab;
    plat::win::SendCommand(frame->GetSafeHwnd(), tab == 2 ? ID_SINGLE_PATROL : ID_MULTI_PATROL);
    auto* page = dynamic_cast<CPatrolPage*>(frame->m_tabPages->GetPage(tab)->m_pWnd.data());
    EXPECT_NE(page, nullptr);
    return *page;
  }
  // Starts the patrol and lets it write a few rows.
  void StartAndRun(CPatrolPage& page) {
    pagetest::Type(page, CPatrolPage::IDC_DELAY, QStringLiteral("50"));
    ASSERT_TRUE(pagetest::Click(page, plat::dlg::kIdOk));
    ASSERT_TRUE(page.IsPatrolling());
    ASSERT_TRUE(WaitFor([&] { return line.sim.RequestCount() >= 3 && !page.IsRequestInFlight(); }));
  }
  // The rows in the saved workbook: a time in the last column.
  static int RowsIn(const QString& path, int lastColumn) {
    plat::sheet::Workbook saved;
    if (!saved.Load(path)) return -1;
    int rows = 0;
    for (int k = 1; k <= saved.SheetCount(); ++k)
      for (int row = 1; row <= saved.SheetAt(k).LastUsedRow(); ++row)
        if (pagetest::IsTimeText(saved.SheetAt(k).Text(lastColumn, row).section(u':', -3))) ++rows;
    return rows;
  }
  int LastColumn() const { return GetParam().threePhase ? 10 : 6; }
  // The workbooks in the program folder, with the time each was written.
  static QStringList Workbooks() {
    QStringList out;
    for (const QFileInfo& f :
         QDir::current().entryInfoList({QStringLiteral("*.ss7"), QStringLiteral("tk")}, QDir::Files))
      out << f.fileName() + u' ' + f.lastModified().toString(Qt::ISODateWithMs);
    return out;
  }
};

// Exit or Close asked while the patrol runs: Cancel keeps the program and
// the patrol going, and a save after Stop holds every reading of the run.
TEST_P(LeavingDuringPatrol, CancelKeepsThePatrolAndEveryRowReachesTheFile) {
  CPatrolPage& page = Page();
  StartAndRun(page);
  for (const bool byClose : {false, true}) {
    boxes.calls.clear();
    boxes.Answer(plat::win::kIdCancel);
    if (byClose) {
      QCloseEvent close;
      QCoreApplication::sendEvent(frame.get(), &close);
      EXPECT_FALSE(close.isAccepted());
    } else {
      plat::win::SendCommand(frame->GetSafeHwnd(), ID_APP_EXIT);
    }
    ASSERT_EQ(boxes.calls.size(), 1u) << (byClose ? "close" : "exit") << ": rows of a running patrol are unsaved";
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("记录未保存，确认退出吗？"));
    EXPECT_TRUE(page.IsPatrolling()) << "the patrol goes on";
  }
  const std::size_t before = line.sim.RequestCount();
  ASSERT_TRUE(WaitFor([&] { return line.sim.RequestCount() >= before + 2; }));
  ASSERT_TRUE(pagetest::Click(page, plat::dlg::kIdOk));
  ASSERT_TRUE(WaitFor([&] { return !page.IsPatrolling() && !page.IsRequestInFlight(); }));
  const QString path = QDir::current().filePath(QStringLiteral("run.ss7"));
  SetFileChooser([path](const FileDialogCall&, QWidget*) { return std::optional<QString>(path); });
  ASSERT_TRUE(WaitFor([&] { return pagetest::Click(page, CPatrolPage::ID_SAVE_DATA); }));
  EXPECT_EQ(RowsIn(path, LastColumn()), static_cast<int>(line.sim.RequestCount())) << "a row for every reply";
  boxes.calls.clear();
  EXPECT_TRUE(frame->ShutDown());
  EXPECT_TRUE(boxes.calls.empty()) << "nothing is left unsaved";
}

// OK leaves: the patrol ends first, nothing more goes out, the line is let
// go, and no workbook is written.
TEST_P(LeavingDuringPatrol, OkEndsThePatrolAndWritesNoWorkbook) {
  CPatrolPage& page = Page();
  StartAndRun(page);
  const QStringList workbooks = Workbooks();
  boxes.calls.clear();
  boxes.Answer(plat::win::kIdOk);
  ASSERT_TRUE(frame->ShutDown());
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("记录未保存，确认退出吗？"));
  const std::size_t sent = line.sim.RequestCount();
  pagetest::Pump(400);
  EXPECT_EQ(line.sim.RequestCount(), sent) << "no request after the answer";
  EXPECT_FALSE(g_appState.m_bCommunicating);
  EXPECT_FALSE(g_commPort.m_bOpened);
  plat::serial::Port other;
  EXPECT_TRUE(other.Open(line.sim.DevicePath(), 9600, plat::serial::Parity::kNone)) << "the line is free";
  EXPECT_EQ(Workbooks(), workbooks) << "no workbook is written";
}

INSTANTIATE_TEST_SUITE_P(Pages, LeavingDuringPatrol,
                         ::testing::Values(LeaveCase{"Xj1", "25  1KMD714", false, 2},
                                           LeaveCase{"Mxj1", "25  1KMD714", false, 3},
                                           LeaveCase{"Xj", "25  16502", true, 2},
                                           LeaveCase{"Mxj", "25  16502", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
