/*
 * Drives the bench window's read loop end to end against a simulated meter and source, through the
 * Bench fixture. Each test sets addresses, faults, delays or a port, then starts 检测, either
 * directly or through PollUntil. It then checks the rows written into Book2's per-address sheets
 * and the requests the meter simulator logged. Sheets count from 1 and readings start at row 2,
 * under the title row. With the fixture's readings, address a reads 220 + a, so address 3 writes
 * "223.00" in column 2. A click on Command2[0] while stopped runs the loop and returns only once
 * it ends, so timers set beforehand fire inside the running loop.
 */
#include "tests/e2e/calbench/benchfixture.h"

#include "calbench/frm_xb.h"
#include "calbench/reg.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace benchtest {
namespace {

using instsim::Fault;
using instsim::FaultKind;

// Takes the first byte of a logged request as its address, cast through uint8_t so bytes from 128
// up read as positive numbers rather than sign-extended chars.
int AddressOf(const QByteArray& request) { return static_cast<std::uint8_t>(request[0]); }

TEST_F(Bench, EachPassFillsTheNextRowOfEverySheetFromItsOwnAddress) {
  SetUpAddresses(1, 3);
  ASSERT_EQ(window->Book2.SheetCount(), 3);
  // Cell 1 of row 3 on sheet 3 is written last in the second pass, so rows 2 and 3 of every sheet
  // are done once it fills.
  ASSERT_TRUE(PollUntil([&] { return !Cell(3, 1, 3).isEmpty(); }));
  for (int s = 1; s <= 3; ++s)
    for (int row : {2, 3}) {
      // Each sheet must hold its own address's reading; sheet 2 must read "222.00", and any other
      // number means another meter's reply landed there.
      EXPECT_EQ(Cell(s, 2, row), QString::number(220 + s) + QStringLiteral(".00")) << "地址" << s << " row " << row;
      EXPECT_NE(Cell(s, 1, row), "失败");
    }
  const auto requests = Requests();
  ASSERT_GE(requests.size(), 6u);
  // The first six requests must cycle through the addresses in order; k % 3 gives the position, so
  // k = 4 expects address 2.
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(AddressOf(requests[k]), 1 + static_cast<int>(k % 3)) << k;
}

// The operator types a range, presses 确定 or forgets to, and starts 检测:
// only the addresses typed are read, each into the sheet named after it,
// and a range without its sheets is refused before anything goes out.
TEST_F(Bench, DetectReadsOnlyTheTypedAddressesEachIntoItsOwnSheet) {
  struct Step {
    const char* name;
    int first, last;
    bool setUp;               // 确定 pressed after typing
    std::vector<int> polled;  // empty: 检测 is refused
  };
  // The steps share one window and run in order, so each relies on the sheets left by earlier
  // ones: 3..3 finds the sheet made for 1..3, while 4..5 finds none.
  const Step steps[] = {
      {"2..2 typed, 确定 not pressed", 2, 2, false, {}},
      {"2..2 set up", 2, 2, true, {2}},
      {"1..3 set up", 1, 3, true, {1, 2, 3}},
      {"3..3 typed after 1..3 was set up", 3, 3, false, {3}},
      {"4..5 typed, 确定 not pressed", 4, 5, false, {}},
      {"1..1 typed over the sheets of 1..3", 1, 1, false, {1}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Clearing the log makes request indices and counts start from zero for each step.
    meterSim.ClearLog();
    window->Text3[0]->setText(QString::number(s.first));
    window->Text3[1]->setText(QString::number(s.last));
    if (s.setUp) window->Command1[5]->click();
    std::map<int, int> rowsBefore;
    // Remembers each sheet's next row, so a sheet that should not be read can be shown unchanged.
    for (int sheet = 1; sheet <= window->Book2.SheetCount(); ++sheet) rowsBefore[sheet] = window->row_pos(sheet);
    testsupport::BoxRecorder boxes;
    if (s.polled.empty()) {
      EXPECT_FALSE(PollStartsALoop()) << "检测 polled without a sheet for the typed address";
      ASSERT_EQ(boxes.calls.size(), 1u);
      EXPECT_EQ(boxes.calls[0].text, QStringLiteral("请先按确定生成地址表！"));
      EXPECT_EQ(meterSim.RequestCount(), 0u) << "something went on the wire";
      EXPECT_EQ(window->Command2[0]->text(), "检测");
      continue;
    }
    const std::size_t n = s.polled.size();
    // Two full passes: for 1..3, n = 3, so the wait ends at 6 logged requests.
    ASSERT_TRUE(PollUntil([&] { return meterSim.RequestCount() >= 2 * n; }));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.LastText().toStdString();
    const auto requests = Requests();
    ASSERT_GE(requests.size(), 2 * n);
    // Request k must go to polled[k % n]; for 1..3, request 4 goes to address 2.
    for (std::size_t k = 0; k < 2 * n; ++k) EXPECT_EQ(AddressOf(requests[k]), s.polled[k % n]) << "request " << k;
    for (int sheet = 1; sheet <= window->Book2.SheetCount(); ++sheet) {
      // Sheet names are 地址 followed by the number, so mid(2) turns 地址3 into 3.
      const int a = window->Book2.SheetName(sheet).mid(2).toInt();
      const bool chosen = std::find(s.polled.begin(), s.polled.end(), a) != s.polled.end();
      if (chosen)
        EXPECT_GT(window->row_pos(sheet), rowsBefore[sheet]) << "地址" << a << " was not read";
      else
        EXPECT_EQ(window->row_pos(sheet), rowsBefore[sheet]) << "地址" << a << " was read though not typed";
      // Every row written so far, including rows from earlier steps, must hold this address's
      // reading, 220 + a.
      for (int row = 2; row < window->row_pos(sheet); ++row)
        EXPECT_EQ(Cell(sheet, 2, row), QString::number(220 + a) + QStringLiteral(".00"))
            << "地址" << a << " row " << row << " holds another meter's reading";
    }
  }
}

// A meter that answers every request 1.1 s late, after the read has given
// up: each reply would pass as the answer to the next request. Each reply
// carries the number of the request it answers (U = 1000 + n), and each row
// written must carry the number of the request the window had just sent.
TEST_F(Bench, ALateReplyNeverFillsARow) {
  // Counts requests that reached the meter, and so sets the number the following reply carries.
  std::atomic<int> answered{0};
  instsim::TransducerReadings r;
  // The first reply carries 1001, which reads back as request 1.
  r.block[0] = 1001.0f;
  meter.SetReadings(1, r);
  meterSim.SetLogListener([&](const instsim::LogEntry& e) {
    if (e.direction != instsim::Direction::In) return;
    // The reply to this request is made already: the number is the next one's.
    r.block[0] = 1001.0f + static_cast<float>(++answered);
    meter.SetReadings(1, r);
  });
  meterSim.SetFault(1, 0x03, {FaultKind::Late, 0, 1100, true});
  int sent = 0;
  // With a send threshold of 1, the port's Event signal reports kEvSend, and sent counts the
  // requests the window wrote; the threshold goes back to 0 afterwards.
  window->jd.Comm1.SetSThreshold(1);
  const auto count = QObject::connect(&window->jd.Comm1, &plat::comm::CommControl::Event, [&](int code) {
    if (code == plat::comm::kEvSend) ++sent;
  });
  std::vector<std::pair<int, int>> rows;  // the request a row answers, and the request just sent
  // Each time column 2 of sheet 1 fills, records the request number the row carries beside the
  // count sent so far; for example, 1003.0 gives 3.
  const auto watch = QObject::connect(
      &window->Book2, &plat::sheet::Workbook::CellsChanged, [&](int sheet, int col1, int row1, int col2) {
        if (sheet == 1 && col1 <= 2 && col2 >= 2 && !Cell(1, 2, row1).isEmpty())
          rows.emplace_back(static_cast<int>(std::lround(Cell(1, 2, row1).toDouble())) - 1000, sent);
      });
  ASSERT_TRUE(PollUntil([&] { return meterSim.RequestCount() >= 3; }));
  QObject::disconnect(watch);
  QObject::disconnect(count);
  window->jd.Comm1.SetSThreshold(0);
  meterSim.SetLogListener({});
  // A row taken from reply 2 after request 3 went out would record (2, 3) and fail.
  for (const auto& [answers, justSent] : rows)
    EXPECT_EQ(answers, justSent) << "a row was filled from the reply to an earlier request";
  // If every read gave up before its reply came, no row was filled and row 2 must be marked
  // failed.
  if (rows.empty()) {
    EXPECT_EQ(Cell(1, 1, 2), "失败");
  }
  // Without the fault the row is read at once.
  meterSim.ClearFaults();
  // With the faults cleared, row 2 must be read, so the late replies left the loop working.
  ASSERT_TRUE(PollUntil([&] { return window->row_pos(1) > 2; }));
}

// After a read gave up, the next waits for a late reply to pass; Stop does
// not wait with it.
TEST_F(Bench, StopWhileALateReplyIsLetPassEndsTheLoopAtOnce) {
  meterSim.SetFault(1, 0x03, {FaultKind::Silence, 0, 0, true});
  QElapsedTimer sinceStop;
  // The timer starts when 失败 appears, the point at which PollUntil stops the loop; the checks
  // below time Stop from there.
  ASSERT_TRUE(PollUntil([&] {
    if (Cell(1, 1, 2) != "失败") return false;
    sinceStop.start();
    return true;
  }));
  // Only the failed request may be on the wire; a second would mean the loop went on after Stop.
  EXPECT_EQ(meterSim.RequestCount(), 1u) << "a request went out after Stop";
  EXPECT_LT(sinceStop.elapsed(), Frm_jd::kReplyWaitMs) << "Stop waited for the line to settle";
  EXPECT_EQ(window->Command2[0]->text(), "检测");
  // A failed row is not passed over, so the next row is still 2.
  EXPECT_EQ(window->row_pos(1), 2);
}

// The first rate of the list, the one a first run shows, on a line that
// carries the bytes at that rate: the replies take longer on the wire than
// the windows' own reply waits.
TEST_F(Bench, At300BaudTheLongestRepliesArriveWithinTheirWait) {
  // The simulator paces bytes as a 300 baud line would, and the window uses that rate; the 20 s
  // limit allows for the slow line.
  meterSim.SetPacingBaud(300);
  window->Combo1->setCurrentText(QStringLiteral("300"));
  ASSERT_TRUE(PollUntil([&] { return !Cell(1, 1, 2).isEmpty(); }, 20000));
  EXPECT_EQ(Cell(1, 2, 2), "221.00") << "the row read at 300 baud: " << Cell(1, 1, 2).toStdString();

  Frm_xb harmonics(*window, window.get());
  const QStringList wave = harmonics.callbx(QStringLiteral("1"), 0x2200);
  // The harmonics window's reply must also arrive within its wait, giving "ok" as the first item.
  EXPECT_EQ(wave.value(0), "ok") << wave.value(0).toStdString();
}

TEST_F(Bench, ASilentMeterIsMarkedFailedAndRetriedUntilStop) {
  meter.RemoveMeter(1);
  ASSERT_TRUE(PollUntil([&] { return meterSim.RequestCount() >= 2; }));
  EXPECT_EQ(Cell(1, 1, 2), "失败");
  // Row 3 stays empty because a failed row is retried rather than skipped.
  EXPECT_EQ(Cell(1, 1, 3), "") << "the loop went on past a row it could not read";
  for (const auto& r : Requests()) EXPECT_EQ(AddressOf(r), 1);
  EXPECT_EQ(window->Command2[0]->text(), "检测");

  // The meter back: the row that failed is read again, and its mark goes.
  meter.AddMeter(1, ReadingsOf(1));
  // Once the meter answers again, the same row 2 takes 221.00 and loses its 失败 mark.
  ASSERT_TRUE(PollUntil([&] { return Cell(1, 2, 2) == "221.00"; }));
  EXPECT_NE(Cell(1, 1, 2), "失败");
}

TEST_F(Bench, StopThenStartGoesOnAfterTheLastRowUsed) {
  ASSERT_TRUE(PollUntil([&] { return window->row_pos(1) >= 4; }));
  const int next = window->row_pos(1);
  const QString last = Cell(1, 1, next - 1);
  ASSERT_FALSE(last.isEmpty());
  // ReadingsOf(30) reads 220 + 30, so the second run's row shows 250.00, unlike the first run's
  // 221.00.
  meter.SetReadings(1, ReadingsOf(30));
  ASSERT_TRUE(PollUntil([&] { return !Cell(1, 1, next).isEmpty(); }));
  EXPECT_EQ(Cell(1, 2, next), "250.00");
  EXPECT_EQ(Cell(1, 2, next - 1), "221.00") << "the second run wrote over the first";
  EXPECT_EQ(Cell(1, 1, next - 1), last);
}

TEST_F(Bench, TheDelaySeparatesThePasses) {
  window->Text1->setText(QStringLiteral("0.5"));
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(PollUntil([&] { return meterSim.RequestCount() >= 3; }));
  const auto log = meterSim.Log();
  std::vector<instsim::Clock::time_point> sent;
  // Incoming entries are requests received, and only address 1 is polled, so each marks the start
  // of one pass.
  for (const auto& e : log)
    if (e.direction == instsim::Direction::In) sent.push_back(e.time);
  ASSERT_GE(sent.size(), 3u);
  for (std::size_t k = 1; k < 3; ++k) {
    // Each gap must cover the 0.5 s delay and stay under 2.5 s.
    const double gap = std::chrono::duration<double>(sent[k] - sent[k - 1]).count();
    EXPECT_GE(gap, 0.5) << "pass " << k;
    EXPECT_LT(gap, 2.5) << "pass " << k;
  }
}

TEST_F(Bench, StopEndsALongDelayAtOnce) {
  window->Text1->setText(QStringLiteral("60"));
  QTimer::singleShot(200, [&] { window->Command2[0]->click(); });
  QElapsedTimer t;
  t.start();
  // No request may go out, so the loop waits its delay before the first pass, and Stop must cut
  // the 60 s short.
  window->Command2[0]->click();
  EXPECT_LT(t.elapsed(), 5000) << "Stop waited for the delay to pass";
  EXPECT_EQ(meterSim.RequestCount(), 0u);
}

TEST_F(Bench, WhileTheLoopRunsOnlyStopAndTheFreeButtonsAreUsable) {
  struct Seen {
    QString caption;
    bool exitEnabled, harmonicsEnabled, paramsEnabled, clearEnabled, startEnabled;
  };
  std::vector<Seen> seen;
  ASSERT_TRUE(PollUntil([&] {
    seen.push_back({window->Command2[0]->text(), window->Command2[3]->isEnabled(), window->Command2[4]->isEnabled(),
                    window->Command6->isEnabled(), window->Command7->isEnabled(), window->Command2[0]->isEnabled()});
    return meterSim.RequestCount() >= 1;
  }));
  ASSERT_FALSE(seen.empty());
  for (const auto& s : seen) {
    EXPECT_EQ(s.caption, "停止");
    EXPECT_FALSE(s.exitEnabled || s.harmonicsEnabled || s.paramsEnabled || s.clearEnabled);
    // Only Command2[0], captioned 停止 while running, stays enabled, so the loop can be stopped.
    EXPECT_TRUE(s.startEnabled);
  }
  EXPECT_EQ(window->Command2[0]->text(), "检测");
  for (QPushButton* b :
       {window->Command2[0], window->Command2[3], window->Command2[4], window->Command6, window->Command7})
    EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  EXPECT_FALSE(Module1::polling);
}

TEST_F(Bench, WhileTheStoppedLoopWindsDownNothingStartsAnotherExchange) {
  meterSim.SetFault(1, 0x03, {FaultKind::Silence, 0, 0, true});
  int starts = 0;
  bool windowsOpenable = true;
  // Stop, then click again at once; had the second click started a loop, the caption would read 停止
  // and starts would be 2.
  QTimer::singleShot(100, [&] {
    window->Command2[0]->click();  // stop, while the read waits for its timer
    window->Command2[0]->click();  // and at once start again
    starts = window->Command2[0]->text() == "停止" ? 2 : 1;
    windowsOpenable = window->Command2[4]->isEnabled() || window->Command6->isEnabled();
  });
  window->Command2[0]->click();
  EXPECT_EQ(starts, 1) << "a second loop started inside the first";
  EXPECT_FALSE(windowsOpenable) << "the harmonics or parameter window could open while the read still waited";
  EXPECT_EQ(window->Command2[0]->text(), "检测");
  for (QPushButton* b : {window->Command2[0], window->Command2[4], window->Command6})
    EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
}

TEST_F(Bench, APortErrorStopsTheLoopWithOneMessage) {
  // COM6 is pointed at a path that does not exist, so opening the port fails; index 5 of Combo3
  // chooses the port the message must name.
  setenv("COM6", "/nonexistent/tty", 1);
  window->Combo3->setCurrentIndex(5);
  testsupport::BoxRecorder boxes;
  QElapsedTimer t;
  t.start();
  window->Command2[0]->click();
  unsetenv("COM6");
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("COM6"))) << boxes.calls[0].text.toStdString();
  EXPECT_EQ(window->Command2[0]->text(), "检测");
  EXPECT_EQ(Cell(1, 1, 2), "");
  EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(Bench, AnAddressAboveAByteStopsTheLoopWithOneMessage) {
  // Address 256 does not fit in a byte, so the loop must refuse it with kOverflow before anything
  // is sent.
  SetUpAddresses(256, 256);
  testsupport::BoxRecorder boxes;
  window->Command2[0]->click();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QString::fromUtf8(Module1::kOverflow));
  EXPECT_EQ(meterSim.RequestCount(), 0u);
}

TEST_F(Bench, ACalibratorCommandDuringAReadWaitsForItsAnswer) {
  meterSim.SetFault(1, 0x03, {FaultKind::Late, 0, 400});
  instsim::Clock::time_point clicked{};
  ASSERT_TRUE(PollUntil([&] {
    // Clicks Command4[0] only once, right after the first read goes out; the zero time point means
    // not yet clicked.
    if (meterSim.RequestCount() >= 1 && clicked == instsim::Clock::time_point{}) {
      clicked = instsim::Clock::now();
      window->Command4[0]->click();
    }
    return sourceSim.RequestCount() >= 1;
  }));
  const auto meterLog = meterSim.Log();
  ASSERT_GE(meterLog.size(), 2u);
  // The reply to the read that was waiting left 400 ms after its request.
  const auto answered = meterLog[0].time + std::chrono::milliseconds(400);
  const auto sent = sourceSim.Log().front().time;
  // The source command must not leave before the first read's reply, which is its request time
  // plus 400 ms.
  EXPECT_GE(sent, answered) << "the command went out while the read still waited";
  EXPECT_EQ(source.Lines(), std::vector<std::string>{"OPER"});
  EXPECT_EQ(Cell(1, 2, 2), "221.00") << "the read the command waited for was lost";
}

TEST_F(Bench, ComponentValuesAreReadAfterEachRowWhenChecked) {
  window->Check3->setChecked(true);
  instsim::TransducerReadings r = ReadingsOf(1);
  r.components[0] = 123.0f;
  meter.SetReadings(1, r);
  ASSERT_TRUE(PollUntil([&] { return window->Text3[2]->text() == "123.00"; }));
  const auto requests = Requests();
  ASSERT_GE(requests.size(), 2u);
  // Byte 3 of the second request must be 0x30, which marks it as the component read rather than
  // another row read.
  EXPECT_EQ(static_cast<std::uint8_t>(requests[1][3]), 0x30) << "the second request is not the component read";
}

TEST_F(Bench, ClosingTheWindowDuringTheLoopStopsItAndKeepsTheSettings) {
  window->Text1->setText(QStringLiteral("0.25"));
  testsupport::BoxRecorder boxes;  // OK to leaving readings unexported, if a row came first
  bool closed = false;
  // close() fires while the loop runs under the click and must return false; the window is hidden
  // only once the loop has ended.
  QTimer::singleShot(300, [&] { closed = window->close(); });
  window->Command2[0]->click();
  EXPECT_FALSE(closed) << "the window went while the loop ran below it";
  EXPECT_FALSE(window->isVisible()) << "the window stayed after the loop ended";
  EXPECT_EQ(reg::reg_get(QString::fromLatin1(Frm_jd::kKey), QStringLiteral("dt")), "0.25");
}

}  // namespace
}  // namespace benchtest
