// The parameter window against the transducer simulator: the requests on the
// wire, what the rows show after 召测, the writes of each 设置, and what the
// operator is told when the meter fails or a field holds no number.

#include "calbench/facebutton.h"
#include "calbench/frm_qt.h"
#include "tests/e2e/calbench/benchfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

namespace benchtest {
namespace {

using instsim::TransducerParameters;
using instsim::TransducerProtocol;

// Each test starts with the meter address "1" in the main window, a parameter window parented to
// it, and an empty request log.
class Parameters : public Bench {
 protected:
  void SetUp() override {
    Bench::SetUp();
    window->Text3[0]->setText(QStringLiteral("1"));
    qt = std::make_unique<Frm_qt>(*window, window.get());
    qt->show();
    // The log is cleared after the window opens, so Requests() counts only what the test's clicks
    // send.
    meterSim.ClearLog();
  }
  void TearDown() override {
    // The parameter window goes before the base teardown, while its Qt parent still exists.
    qt.reset();
    Bench::TearDown();
  }
  // Rows are the parameter combo boxes, indexed by the Frm_qt row constants.
  QComboBox* Row(int r) const { return qt->Combo2[static_cast<std::size_t>(r)]; }

  std::unique_ptr<Frm_qt> qt;
};

TEST_F(Parameters, CallReadsEveryRowInOrderWithTheWireVectorsAndSaysSuccess) {
  TransducerParameters p;
  p.energyControl = 3;
  p.alarmObject = 4;
  p.alarmHigh = 120.5f;
  p.alarmLow = 0.25f;
  p.voltageRatio = 100.0f;
  p.currentRatio = 5.0f;
  p.mode = 2;
  p.range = 1;
  p.crest = 1;
  meter.SetParameters(1, p);
  // The list is preset to another entry, so the read must change it to show 启动.
  Row(Frm_qt::kEnergy)->setCurrentIndex(1);

  testsupport::BoxRecorder boxes;
  qt->Call->click();

  const auto sent = Requests();
  // One read per row, nine in all, in the order of the rows.
  ASSERT_EQ(sent.size(), 9u);
  EXPECT_EQ(sent[0], Hex({0x01, 0x03, 0x1F, 0x55, 0x00, 0x01, 0x93, 0xCE}));
  EXPECT_EQ(sent[1], Hex({0x01, 0x03, 0x1F, 0x80, 0x00, 0x02, 0xC2, 0x37}));
  EXPECT_EQ(sent[2], Hex({0x01, 0x03, 0x19, 0x00, 0x00, 0x02, 0xC3, 0x57}));
  // Only the four bytes from index 2 of the last request are compared, leaving out its first two
  // bytes and its CRC.
  EXPECT_EQ(sent[8].mid(2, 4), Hex({0x1F, 0x71, 0x00, 0x01}));
  EXPECT_EQ(Row(Frm_qt::kEnergy)->currentText(), QStringLiteral("启动"));
  EXPECT_EQ(Row(Frm_qt::kAlarmObject)->currentText(), QStringLiteral("有功功率报警"));
  // Values are shown in their shortest form: 120.5, 100 and 5, with no trailing zeros.
  EXPECT_EQ(Row(Frm_qt::kAlarmHigh)->currentText(), QStringLiteral("120.5"));
  EXPECT_EQ(Row(Frm_qt::kAlarmLow)->currentText(), QStringLiteral("0.25"));
  EXPECT_EQ(Row(Frm_qt::kVoltageRatio)->currentText(), QStringLiteral("100"));
  EXPECT_EQ(Row(Frm_qt::kCurrentRatio)->currentText(), QStringLiteral("5"));
  // The list rows show the text of their entry: mode 2 is "RMS", range 1 is 固定高档 and crest 1 is
  // CF6.
  EXPECT_EQ(Row(Frm_qt::kMode)->currentText(), QStringLiteral("RMS"));
  EXPECT_EQ(Row(Frm_qt::kRange)->currentText(), QStringLiteral("固定高档"));
  EXPECT_EQ(Row(Frm_qt::kCrest)->currentText(), QStringLiteral("CF6"));
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("成功!"));
  // The port is closed again once 召测 ends.
  EXPECT_FALSE(qt->qt.Comm1.PortOpen()) << "the port stays open after 召测";
}

TEST_F(Parameters, ReadBackSelectsTheListEntryOrLeavesItAlone) {
  struct Case {
    const char* name;
    std::int16_t energy;
    std::int32_t alarm;
    const char* energyShown;
    const char* alarmShown;
  };
  const Case cases[] = {
      {"counting 3 reads as 启动, alarm 16", 3, 16, "启动", "频率报警报警"},
      {"0 reads as 停止, alarm 32 unchanged", 0, 32, "停止", "电流报警"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransducerParameters p;
    p.energyControl = c.energy;
    p.alarmObject = c.alarm;
    meter.SetParameters(1, p);
    // Both lists are set to index 2 before each read, so a value with no entry (alarm 32) leaves
    // index 2's text, 电流报警, in place.
    Row(Frm_qt::kEnergy)->setCurrentIndex(2);
    Row(Frm_qt::kAlarmObject)->setCurrentIndex(2);
    testsupport::BoxRecorder boxes;
    qt->Call->click();
    EXPECT_EQ(Row(Frm_qt::kEnergy)->currentText(), QString::fromUtf8(c.energyShown));
    EXPECT_EQ(Row(Frm_qt::kAlarmObject)->currentText(), QString::fromUtf8(c.alarmShown));
    EXPECT_EQ(boxes.LastText(), QStringLiteral("成功!"));
  }
}

TEST_F(Parameters, EachSetButtonWritesItsRowWithFunction0x10AndTheMeterKeepsIt) {
  struct Case {
    const char* name;
    int row;
    // List rows are set by position and value rows by text; a non-empty text picks the value path.
    int position;      // list rows
    const char* text;  // value rows
    QByteArray frame;
  };
  const Case cases[] = {
      {"电能控制 启动", Frm_qt::kEnergy, 0, "",
       Hex({0x01, 0x10, 0x1F, 0x55, 0x00, 0x01, 0x02, 0x00, 0x01, 0x85, 0x54})},
      {"测量模式 RMS", Frm_qt::kMode, 2, "", Hex({0x01, 0x10, 0x1F, 0x60, 0x00, 0x01, 0x02, 0x00, 0x02, 0xC0, 0xF0})},
      {"报警对象 有功功率报警", Frm_qt::kAlarmObject, 3, "",
       Hex({0x01, 0x10, 0x1F, 0x80, 0x00, 0x02, 0x04, 0x00, 0x00, 0x00, 0x04, 0x76, 0x3C})},
      {"电压倍率 1", Frm_qt::kVoltageRatio, 0, "1",
       Hex({0x01, 0x10, 0x1F, 0x00, 0x00, 0x02, 0x04, 0x3F, 0x80, 0x00, 0x00, 0x72, 0x63})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    meterSim.ClearLog();
    if (*c.text)
      Row(c.row)->setEditText(QString::fromUtf8(c.text));
    else
      Row(c.row)->setCurrentIndex(c.position);
    testsupport::BoxRecorder boxes;
    // Each row has its own 设置 button at the same index.
    qt->FaceButton1[static_cast<std::size_t>(c.row)]->click();
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], c.frame);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("设置成功！"));
  }
  // The simulator keeps each write: position 0 of 电能控制 arrives as 1, position 3 of 报警对象 as 4, and
  // the text "1" as 1.0.
  const TransducerParameters p = meter.Parameters(1);
  EXPECT_EQ(p.energyControl, 1);
  EXPECT_EQ(p.mode, 2);
  EXPECT_EQ(p.alarmObject, 4);
  EXPECT_FLOAT_EQ(p.voltageRatio, 1.0f);

  // 无 writes 0, and the list's other rows their position.
  meterSim.ClearLog();
  Row(Frm_qt::kAlarmObject)->setCurrentIndex(0);
  testsupport::BoxRecorder boxes;
  qt->FaceButton1[Frm_qt::kAlarmObject]->click();
  ASSERT_EQ(Requests().size(), 1u);
  // These are the four bytes that held 00 00 00 04 in the 有功功率报警 frame above.
  EXPECT_EQ(Requests()[0].mid(7, 4), Hex({0, 0, 0, 0}));
  EXPECT_EQ(meter.Parameters(1).alarmObject, 0);
}

TEST_F(Parameters, AFailedWriteSaysSoAndAnotherAddresssEchoIsNoSuccess) {
  struct Case {
    const char* name;
    instsim::Fault fault;
  };
  const Case cases[] = {
      {"silence", {instsim::FaultKind::Silence}},
      {"another address, sealed", {instsim::FaultKind::BadHeader}},
      {"CRC spoiled", {instsim::FaultKind::BadCheck}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case puts a fault on address 1's writes; every one must end with 设置失败！, including an
    // echo from another address.
    meterSim.SetFault(1, 0x10, c.fault);
    testsupport::BoxRecorder boxes;
    qt->FaceButton1[Frm_qt::kMode]->click();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("设置失败！"));
  }
}

TEST_F(Parameters, AFieldOrAddressThatIsNoUsableNumberEndsTheButtonBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    const char* address;
    const char* value;
    int button;  // a row, or -1 for 召测
    const char* message;
  };
  // Empty or non-numeric fields and addresses out of byte range give the Module1 messages;
  // fractional addresses give their own text.
  const Case cases[] = {
      {"empty 报警上限", "1", "", Frm_qt::kAlarmHigh, Module1::kTypeMismatch},
      {"letters in 电流倍率", "1", "abc", Frm_qt::kCurrentRatio, Module1::kTypeMismatch},
      {"address 256 at 设置", "256", "1", Frm_qt::kVoltageRatio, Module1::kOverflow},
      {"address 256 at 召测", "256", "1", -1, Module1::kOverflow},
      {"address 1.5 at 设置", "1.5", "1", Frm_qt::kVoltageRatio, "仪表地址应为整数！"},
      {"address 2.5 at 召测", "2.5", "1", -1, "仪表地址应为整数！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    meterSim.ClearLog();
    window->Text3[0]->setText(QString::fromUtf8(c.address));
    // Only the 设置 cases fill a row; 召测 reads and needs no value.
    if (c.button >= 0) Row(c.button)->setEditText(QString::fromUtf8(c.value));
    testsupport::BoxRecorder boxes;
    (c.button >= 0 ? qt->FaceButton1[static_cast<std::size_t>(c.button)] : qt->Call)->click();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QString::fromUtf8(c.message));
    // Each failure stops the button before any request goes out or the port is opened.
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(qt->qt.Comm1.PortOpen());
  }
}

TEST_F(Parameters, AListPositionTheMeterDoesNotHaveEndsCallBeforeTheNextRow) {
  TransducerParameters p;
  // Mode 3 has no entry in its list, so the read stops at the 测量模式 row, the seventh request.
  p.mode = 3;
  meter.SetParameters(1, p);
  testsupport::BoxRecorder boxes;
  qt->Call->click();
  EXPECT_EQ(Requests().size(), 7u) << "电流档位 was read after the bad 测量模式";
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, QStringLiteral("无效的属性值"));
  // After the error the 召测 button is enabled again.
  EXPECT_TRUE(qt->Call->isEnabled());
}

// A meter that never answers: five failed reads, then the question before
// the sixth. Stopping sends nothing more; going on reads the rest. Either
// way the summary counts every parameter that was not read.
TEST_F(Parameters, ASilentMeterIsAskedAboutAfterFiveFailuresAndSummedUp) {
  struct Case {
    const char* name;
    int answer;
    std::size_t requests;
  };
  // Address 9 never answers: Cancel at the question stops after the five failed reads, OK goes on
  // through all nine.
  const Case cases[] = {{"stop at the question", plat::win::kIdCancel, 5}, {"go on", plat::win::kIdOk, 9}};
  window->Text3[0]->setText(QStringLiteral("9"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    meterSim.ClearLog();
    testsupport::BoxRecorder boxes;
    boxes.Answer(c.answer);
    qt->Call->click();
    EXPECT_EQ(Requests().size(), c.requests);
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("通讯失败：5次,继续吗？"));
    // Only the low four bits are compared, so other flags in the box type do not matter.
    EXPECT_EQ(boxes.calls[0].type & 0x0F, plat::win::kBoxOkCancel);
    // The summary counts all nine parameters in both cases, those never asked for included.
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("召测参数：9个参数失败!"));
  }
}

// The meter answers every read 1.1 s late, after its wait has given up:
// each reply would pass as the value of the next parameter. The operator
// reads, stops at the question, then presses 设置 on every value row as it
// stands.
TEST_F(Parameters, LateRepliesShowAsFailuresAndNoSetWritesAnotherRegistersValue) {
  TransducerParameters p;
  p.energyControl = 2;
  p.alarmObject = 4;
  p.alarmHigh = 120.5f;
  p.alarmLow = 0.25f;
  p.voltageRatio = 100.0f;
  p.currentRatio = 5.0f;
  meter.SetParameters(1, p);
  // Every read reply arrives 1100 ms late, after the window has stopped waiting for it.
  meterSim.SetFault(1, 0x03, {instsim::FaultKind::Late, 0, 1100, true});
  {
    testsupport::BoxRecorder boxes;
    boxes.Answer(plat::win::kIdCancel);  // at the question after five failures
    qt->Call->click();
  }
  struct Shown {
    int row;
    float value;
  };
  // The four value rows and the values the meter holds for them.
  const Shown values[] = {{Frm_qt::kAlarmHigh, p.alarmHigh},
                          {Frm_qt::kAlarmLow, p.alarmLow},
                          {Frm_qt::kVoltageRatio, p.voltageRatio},
                          {Frm_qt::kCurrentRatio, p.currentRatio}};
  for (const Shown& v : values) {
    const QString text = Row(v.row)->currentText();
    // A row may be empty or show its own register's value as Module1::SingleText formats it; any
    // other text is a late reply taken for the wrong parameter.
    EXPECT_TRUE(text.isEmpty() || text == Module1::SingleText(v.value))
        << "row " << v.row << " shows " << text.toStdString() << ", another register's value";
  }

  // With the faults gone, each 设置 below reaches the meter and is answered in time.
  meterSim.ClearFaults();
  for (const Shown& v : values) {
    testsupport::BoxRecorder boxes;
    // Each row is written as it stands; a recorder swallows each message box.
    qt->FaceButton1[static_cast<std::size_t>(v.row)]->click();
  }
  // The meter's values are unchanged, so no row wrote another register's value.
  const TransducerParameters after = meter.Parameters(1);
  EXPECT_FLOAT_EQ(after.alarmHigh, p.alarmHigh);
  EXPECT_FLOAT_EQ(after.alarmLow, p.alarmLow);
  EXPECT_FLOAT_EQ(after.voltageRatio, p.voltageRatio);
  EXPECT_FLOAT_EQ(after.currentRatio, p.currentRatio);
}

// The poll loop's last read gave up on a slow meter; the operator opens this
// window and reads at once, while that reply is still on its way.
TEST_F(Parameters, ALateReplyToTheVerificationWindowIsNotTakenHere) {
  TransducerParameters p;
  p.energyControl = 0;  // stopped: a number the block's first bytes are not
  meter.SetParameters(1, p);
  // The poll read below times out, and its late reply is still on the line when this window reads.
  meterSim.SetFault(1, 0x03, {instsim::FaultKind::Late, 0, 1100});
  {
    testsupport::BoxRecorder boxes;
    // A non-zero result means the poll read got its reply in time, so there is no late reply to
    // stage and the test skips.
    if (window->call_row(1, 2) != 0)
      GTEST_SKIP() << "the read had its reply in time: the machine is too busy to stage a late one";
  }
  testsupport::BoxRecorder boxes;
  qt->Call->click();
  // Because the meter holds 0, 停止 shows that 电能控制 came from its own reply, not from the earlier
  // block read.
  EXPECT_EQ(Row(Frm_qt::kEnergy)->currentText(), QStringLiteral("停止"))
      << "the block read by the verification window was taken for 电能控制";
  EXPECT_EQ(boxes.LastText(), QStringLiteral("成功!"));
}

TEST_F(Parameters, WhileAnExchangeWaitsNoButtonStartsAnotherAndTheWindowStays) {
  // Replies come 400 ms late, so the 150 ms timer fires while the first read is still waiting.
  meterSim.SetFault(1, 0x03, {instsim::FaultKind::Late, 0, 400});
  bool checked = false;
  QTimer::singleShot(150, [&] {
    checked = true;
    EXPECT_TRUE(qt->Busy());
    EXPECT_FALSE(qt->Call->isEnabled());
    EXPECT_FALSE(qt->FaceButton1[0]->isEnabled());
    // FaceButton2 is the way out (it hides the window below); it too is disabled during the
    // exchange.
    EXPECT_FALSE(qt->FaceButton2->isEnabled());
    qt->close();
    EXPECT_TRUE(qt->isVisible()) << "the window closed under a running exchange";
  });
  testsupport::BoxRecorder boxes;
  qt->Call->click();
  EXPECT_TRUE(checked);
  // The read goes on after the refused close and still ends with 成功!.
  EXPECT_EQ(boxes.LastText(), QStringLiteral("成功!"));
  EXPECT_TRUE(qt->Call->isEnabled());
  qt->FaceButton2->click();
  EXPECT_FALSE(qt->isVisible());
}

TEST_F(Parameters, TheVerificationWindowOpensItModallyFromItsButton) {
  bool seen = false;
  // Fires inside the modal loop that the click starts; FaceButton2 ends it so the click returns.
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<Frm_qt*>(QApplication::activeModalWidget());
    seen = w != nullptr;
    if (w) w->FaceButton2->click();
  });
  window->Command6->click();
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace benchtest
