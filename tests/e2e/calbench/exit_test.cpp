// Readings the operator has not exported are asked about before calbench
// ends: 退出, its icon and the window's close all ask while a sheet holds
// readings that no export to Excel has taken; Cancel leaves everything as it
// was, a running poll loop included.

#include "tests/e2e/calbench/benchfixture.h"

#include "calbench/reg.h"

#include <QElapsedTimer>

namespace benchtest {
namespace {

const QString kQuestion = QStringLiteral("记录未保存，确认退出吗？");

QString StoredDelay() { return reg::reg_get(QString::fromLatin1(Frm_jd::kKey), QStringLiteral("dt")); }

// The exit question as the house asks its confirmations: OK and Cancel,
// Cancel the default, no caption.
void ExpectExitQuestion(const testsupport::BoxRecorder& boxes) {
  ASSERT_EQ(boxes.calls.size(), 1u) << "退出 did not ask";
  EXPECT_EQ(boxes.calls[0].text, kQuestion);
  EXPECT_EQ(boxes.calls[0].type, plat::win::kBoxOkCancel | plat::win::kBoxDefaultButton2);
  EXPECT_TRUE(boxes.calls[0].caption.isEmpty()) << boxes.calls[0].caption.toStdString();
}

enum class Leave { kExitButton, kExitIcon, kWindowClose };

// What the operator does before leaving.
enum class Op {
  kPoll,             // a row more in every sheet, the loop stopped
  kPollSilent,       // the meter does not answer: its row is marked 失败
  kExport,           // 导出Excel to a file
  kExportFails,      // 导出Excel to a folder that does not exist
  kExportCancelled,  // 导出Excel, the dialog cancelled
  kSetPointExport,   // 打印数据: the set points over the first columns
  kSetUp1To2,        // 确定 for the addresses 1 .. 2
  kClear1,           // 清除数据 on the first sheet
  kClear2,           // 清除数据 on the second sheet
};

TEST_F(Bench, LeavingWithReadingsNoExportTookAsksFirst) {
  const QString good = QDir::current().filePath(QStringLiteral("readings.xlsx"));
  const auto run = [&](Op op) {
    const auto exportTo = [&](const QString& path, QAbstractButton* button) {
      Dialogs dialogs;
      dialogs.answers = {path};
      button->click();
    };
    const auto clear = [&](int sheet) {
      window->Book2.SetShownSheet(sheet);
      window->Command7->click();
    };
    switch (op) {
      case Op::kPoll: {
        const int last = window->Book2.SheetCount();
        const int next = window->row_pos(last);
        ASSERT_TRUE(PollUntil([&] { return window->row_pos(last) > next; }));
        break;
      }
      case Op::kPollSilent:
        meter.RemoveMeter(1);
        ASSERT_TRUE(PollUntil([&] { return Cell(1, 1, 2) == "失败"; }));
        meter.AddMeter(1, ReadingsOf(1));
        break;
      case Op::kExport:
        exportTo(good, window->Command2[2]);
        break;
      case Op::kExportFails:
        exportTo(QDir::current().filePath(QStringLiteral("no/such/folder/readings.xlsx")), window->Command2[2]);
        break;
      case Op::kExportCancelled:
        exportTo(QString(), window->Command2[2]);
        break;
      case Op::kSetPointExport:
        exportTo(good, window->Command1[4]);
        break;
      case Op::kSetUp1To2:
        SetUpAddresses(1, 2);
        break;
      case Op::kClear1:
        clear(1);
        break;
      case Op::kClear2:
        clear(2);
        break;
    }
  };
  struct Sequence {
    const char* name;
    std::vector<Op> ops;
    Leave by;
    bool asked;
  };
  const Sequence sequences[] = {
      {"nothing read", {}, Leave::kExitButton, false},
      {"rows read, then 退出", {Op::kPoll}, Leave::kExitButton, true},
      {"rows read, then the icon", {Op::kPoll}, Leave::kExitIcon, true},
      {"rows read, then the window closed", {Op::kPoll}, Leave::kWindowClose, true},
      {"rows exported", {Op::kPoll, Op::kExport}, Leave::kExitButton, false},
      {"rows exported, then more read", {Op::kPoll, Op::kExport, Op::kPoll}, Leave::kExitIcon, true},
      {"the export failed", {Op::kPoll, Op::kExportFails}, Leave::kExitButton, true},
      {"the export cancelled", {Op::kPoll, Op::kExportCancelled}, Leave::kExitButton, true},
      {"only the set-point export", {Op::kPoll, Op::kSetPointExport}, Leave::kExitButton, true},
      {"the meter never answered", {Op::kPollSilent}, Leave::kExitButton, false},
      {"the only sheet read cleared", {Op::kPoll, Op::kClear1}, Leave::kExitButton, false},
      {"one of two sheets cleared", {Op::kSetUp1To2, Op::kPoll, Op::kClear2}, Leave::kExitButton, true},
      {"both sheets cleared", {Op::kSetUp1To2, Op::kPoll, Op::kClear2, Op::kClear1}, Leave::kWindowClose, false},
      {"rows read, then 确定 set the sheets up afresh", {Op::kPoll, Op::kSetUp1To2}, Leave::kExitButton, false},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    window.reset();
    ClearSettings();
    Open();
    testsupport::BoxRecorder boxes;
    for (Op op : s.ops) run(op);
    const auto leave = [&] {
      switch (s.by) {
        case Leave::kExitButton:
          window->Command2[3]->click();
          break;
        case Leave::kExitIcon:
          window->Command3->click();
          break;
        case Leave::kWindowClose:
          window->close();
          break;
      }
    };
    boxes.calls.clear();
    if (s.asked) {
      boxes.Answer(plat::win::kIdCancel);
      leave();
      ExpectExitQuestion(boxes);
      EXPECT_TRUE(window->isVisible()) << "Cancel ended the program";
      EXPECT_EQ(StoredDelay(), QLatin1String(reg::kError)) << "Cancel wrote the settings";
      boxes.calls.clear();
      boxes.Answer(plat::win::kIdOk);
    }
    leave();
    if (s.asked)
      ExpectExitQuestion(boxes);
    else
      EXPECT_TRUE(boxes.calls.empty()) << "asked: " << boxes.LastText().toStdString();
    EXPECT_FALSE(window->isVisible()) << "the window stayed";
    EXPECT_EQ(StoredDelay(), "0") << "the settings were not written";
  }
}

// 退出 while the loop runs: Cancel lets it run on; OK stops it, and the
// window goes once the read on the wire has its answer, nothing after it.
TEST_F(Bench, LeavingDuringARunAsksAndOnlyOKStopsIt) {
  struct Case {
    const char* name;
    int answer;
    Leave by;
  };
  const Case cases[] = {{"Cancel", plat::win::kIdCancel, Leave::kExitIcon},
                        {"OK", plat::win::kIdOk, Leave::kWindowClose}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    ClearSettings();
    Open();
    meterSim.ClearLog();
    testsupport::BoxRecorder boxes;
    boxes.Answer(c.answer);
    bool left = false;
    bool closedAtOnce = false;
    bool stillPolling = false;
    std::size_t sentAtLeave = 0;
    QElapsedTimer sinceLeave;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!window->Polling()) return;
      if (!left && window->row_pos(1) >= 3) {
        left = true;
        sentAtLeave = meterSim.RequestCount();
        sinceLeave.start();
        if (c.by == Leave::kExitIcon)
          window->Command3->click();
        else
          closedAtOnce = window->close();
        stillPolling = window->Polling() && window->Command2[0]->text() == "停止";
        return;
      }
      // After Cancel the run goes on reading until it is stopped.
      if (left && meterSim.RequestCount() >= sentAtLeave + 2) {
        watch.stop();
        window->Command2[0]->click();
      }
    });
    watch.start();
    window->Command2[0]->click();  // runs the loop until it ends
    watch.stop();
    ASSERT_TRUE(left);
    ExpectExitQuestion(boxes);
    EXPECT_FALSE(closedAtOnce) << "the window went while the loop ran below it";
    if (c.answer == plat::win::kIdCancel) {
      EXPECT_TRUE(stillPolling) << "Cancel stopped the run";
      EXPECT_GE(meterSim.RequestCount(), sentAtLeave + 2) << "the run did not go on after Cancel";
      EXPECT_TRUE(window->isVisible());
      EXPECT_EQ(StoredDelay(), QLatin1String(reg::kError)) << "Cancel wrote the settings";
      continue;
    }
    EXPECT_FALSE(window->isVisible()) << "the window stayed after the loop ended";
    EXPECT_LT(sinceLeave.elapsed(), 2 * Frm_jd::kReplyWaitMs) << "the run did not wind down within its read";
    EXPECT_EQ(StoredDelay(), "0") << "the settings were not written";
    const std::size_t sentAtClose = meterSim.RequestCount();
    EXPECT_LE(sentAtClose, sentAtLeave + 1) << "a read started after OK";
    QElapsedTimer t;
    t.start();
    testsupport::WaitFor([&] { return t.elapsed() > 1500; });
    EXPECT_EQ(meterSim.RequestCount(), sentAtClose) << "a request went out after the window closed";
  }
}

}  // namespace
}  // namespace benchtest
