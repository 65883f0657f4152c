/*
 * Tests of the verification window's exchanges with the instrument simulators, checking the bytes
 * each line received, the cells and boxes filled, and the status a CommExchange ends with. The
 * Bench fixture records the transducer line, and Requests() returns what that line received, in
 * order. Faults are set on the simulator for an address and function code to shape the next
 * replies. RunOnce puts a request in Module1::frame_buf, runs one exchange on port 1 and returns
 * comm_status, so each case is a single request and reply.
 */
#include "tests/e2e/calbench/benchfixture.h"

#include "calbench/commexchange.h"

#include <QElapsedTimer>

namespace benchtest {
namespace {

using instsim::Fault;
using instsim::FaultKind;

// The expected frames are in call order. call_row, then call_extra for address 1, then the read
// made with Check2 set once 确定 has built the sheet 地址7.
TEST_F(Bench, TheWindowsRequestsAreTheMetersFrames) {
  // Modbus: the block and the components of address 1.
  window->call_row(1, 2);
  window->Check3->setChecked(true);
  window->call_extra();
  // The board: the sheet 地址7 reads address 7.
  meter.AddMeter(7, ReadingsOf(7));
  SetUpAddresses(7, 7);
  window->Check2->setChecked(true);
  // The reply must land in sheet 1, row 2 as 227.00, which is ReadingsOf(7): 220 + 7.
  ASSERT_EQ(window->call_row(1, 2), 1);
  const std::vector<QByteArray> expected = {
      Hex({0x01, 0x03, 0x10, 0x00, 0x00, 0x12, 0xC1, 0x07}),
      Hex({0x01, 0x03, 0x10, 0x30, 0x00, 0x0C, 0x41, 0x00}),
      Hex({0x68, 0x07, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81}),
  };
  const auto got = Requests();
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(got[k].toHex(' '), expected[k].toHex(' ')) << k;
  EXPECT_EQ(Cell(1, 2, 2), "227.00") << "the board's reply was not written into 地址7";
}

TEST_F(Bench, TheCalibratorGetsItsCommandLinesAt9600Baud) {
  // The instrument baud box is set to 115200 first. LineBaud must still read 9600, so the
  // calibrator's rate does not follow that box.
  window->Combo1->setCurrentText(QStringLiteral("115200"));
  window->Command4[1]->click();
  // A pseudo-terminal drops what its far end has not read when the port
  // opens again; a real line has sent it by the time the port is closed. A
  // line counts as come at its first line-end byte, so wait for all of it.
  const auto received = [&] {
    QByteArray in;
    for (const auto& e : sourceSim.Log()) in += ToQt(e.bytes);
    return in;
  };
  const auto receivedAtLeast = [&](int n) {
    return testsupport::WaitFor([&] { return received().size() >= n; }, 10000);
  };
  // Each command line is seven bytes, so waiting for 7 and then 14 bytes means both lines have
  // fully arrived before the comparison.
  ASSERT_TRUE(receivedAtLeast(7));
  window->Command4[0]->click();
  ASSERT_TRUE(receivedAtLeast(14));
  const QByteArray in = received();
  EXPECT_EQ(in.toHex(' '),
            Hex({0x53, 0x54, 0x42, 0x59, 0x0A, 0x0D, 0x00, 0x4F, 0x50, 0x45, 0x52, 0x0A, 0x0D, 0x00}).toHex(' '));
  EXPECT_EQ(sourceSim.LineBaud(), 9600);
  EXPECT_TRUE(source.Operating());
  EXPECT_FALSE(window->source.PortOpen()) << "the calibrator port stays open after a command";
}

// The README's steps for trying calbench without a bench, on a program
// folder that has never run: transducers on port 1, the calibrator on port 2,
// and 源端口 set to 2 as the README says.
TEST_F(Bench, TheReadmeStepsSendOperToTheCalibratorSimulator) {
  // Rebuilding the window after clearing settings skips Open()'s combo choices, so only 源端口 is
  // set, as on a first run.
  window.reset();
  ClearSettings();
  window = std::make_unique<Frm_jd>(programDir);
  window->show();
  window->Combo2->setCurrentText(QStringLiteral("2"));
  window->Command4[0]->click();
  ASSERT_TRUE(WaitFor([&] { return source.Lines().size() >= 1; }, 10000)) << "OPER did not reach the calibrator";
  EXPECT_EQ(source.Lines(), std::vector<std::string>{"OPER"});
  EXPECT_TRUE(source.Operating());
  EXPECT_TRUE(meterSim.Log().empty()) << "the command went to the transducers";
}

// Each value is formatted by its column. 231.456 becomes "231.46" and 0.5 becomes "0.500". The
// seventh float, 777.0, is skipped, so 1234.5 and 60.126 fill columns 8 and 9 and column 10 stays
// empty.
TEST_F(Bench, ARowHoldsTheTimeAndTheValuesInTheirFormats) {
  instsim::TransducerReadings r;
  r.block = {231.456f, 5.0f, 1100.25f, 0.5f, 49.987f, -12.5f, 777.0f, 1234.5f, 60.126f};
  meter.SetReadings(1, r);
  const QDateTime before = QDateTime::currentDateTime();
  ASSERT_EQ(window->call_row(1, 5), 1);
  const QStringList expected = {"231.46", "5.000", "1100.250", "0.500", "49.99", "-12.500", "1234.50", "60.13"};
  for (int c = 0; c < expected.size(); ++c) EXPECT_EQ(Cell(1, c + 2, 5), expected[c]) << "column " << c + 2;
  EXPECT_EQ(Cell(1, 10, 5), "") << "the seventh float is not written";
  // The time cell holds a two-digit year, hence the "20" prefix. It must lie within two seconds of
  // the call.
  const QDateTime at =
      QDateTime::fromString(QStringLiteral("20") + Cell(1, 1, 5), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  ASSERT_TRUE(at.isValid()) << Cell(1, 1, 5).toStdString();
  EXPECT_LE(std::abs(at.secsTo(before)), 2);
  EXPECT_EQ(window->Book2.SheetAt(1).ActiveCell(), (plat::sheet::CellPos{1, 5}));
  EXPECT_FALSE(window->jd.Comm1.PortOpen()) << "the instrument port stays open after a read";
}

TEST_F(Bench, TheComponentValuesFillTheirBoxesAndAFailureEmptiesThem) {
  instsim::TransducerReadings r;
  r.components = {220.004f, 0.5f, 219.996f, 5.0f, 0.0125f, 4.9994f};
  meter.SetReadings(1, r);
  ASSERT_EQ(window->call_extra(), 1);
  // 220.004 rounds to "220.00", 0.0125 to "0.013" and 4.9994 to "4.999".
  const QStringList expected = {"220.00", "0.50", "220.00", "5.000", "0.013", "4.999"};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(window->Text3[2 + k]->text(), expected[k]) << k;

  // A bad check on address 1's function 0x03 makes call_extra return 0 and empty all six boxes.
  meterSim.SetFault(1, 0x03, {FaultKind::BadCheck});
  EXPECT_EQ(window->call_extra(), 0);
  for (int k = 2; k <= 7; ++k) EXPECT_EQ(window->Text3[k]->text(), "") << k;
}

// One fault or one altered request, with the status and error text the exchange must end with.
struct StatusCase {
  const char* name;
  std::optional<Fault> fault;
  QByteArray request;  // empty: the block of address 1
  short status;
  const char* errText;
};

// One exchange of the window's kind, on the instrument port as it is set.
short RunOnce(CommExchange& ex, const QByteArray& request, int expect) {
  // Cleared first so each case's text comes from its own exchange only.
  ex.err_text.clear();
  EXPECT_TRUE(ex.set_port(1, QStringLiteral("9600,n,8,1"))) << ex.ErrorText().toStdString();
  Module1::frame_buf = request;
  // The expected reply length is passed along with the request's first two bytes.
  EXPECT_TRUE(ex.run(expect, request.left(2))) << ex.ErrorText().toStdString();
  // Aborted after every run so the next case starts with no exchange pending.
  ex.abort();
  return ex.comm_status;
}

TEST_F(Bench, EveryWayAReplyCanFailEndsWithItsStatus) {
  const QByteArray block = ToQt(instsim::ModbusProtocol::Read(1, 0x1000, 0x12));
  const StatusCase cases[] = {
      {"a sound reply", std::nullopt, {}, CommExchange::kGood, ""},
      {"an extra trailing byte", Fault{FaultKind::ExtraByte, 0x5A}, {}, CommExchange::kBad, "CRC校验错!\n\r"},
      {"a wrong CRC", Fault{FaultKind::BadCheck}, {}, CommExchange::kBad, "CRC校验错!\n\r"},
      {"another address's sound reply", Fault{FaultKind::BadHeader}, {}, CommExchange::kBad, "错误响应!\n\r"},
      {"a short reply", Fault{FaultKind::Short, 20}, {}, CommExchange::kBad, "错误响应!\n\r"},
      {"an exception reply", std::nullopt, ToQt(instsim::ModbusProtocol::Read(1, 0x5000, 0x12)), CommExchange::kBad,
       "错误响应!\n\r"},
      {"silence", Fault{FaultKind::Silence}, {}, CommExchange::kNoReply, ""},
  };
  CommExchange ex(Frm_jd::kReplyWaitMs);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fault) meterSim.SetFault(1, 0x03, *c.fault);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(RunOnce(ex, c.request.isEmpty() ? block : c.request, Frm_jd::kRowReply), c.status);
    EXPECT_EQ(ex.err_text, QString::fromUtf8(c.errText));
    // Each case, silence included, must finish within three reply waits.
    EXPECT_LT(t.elapsed(), 3 * Frm_jd::kReplyWaitMs) << "the wait outlived its reply timer";
  }
}

TEST_F(Bench, AParityErrorEndsTheWaitAsABadReply) {
  meterSim.SetFault(1, 0x03, {FaultKind::Silence});
  CommExchange ex(Frm_jd::kReplyWaitMs);
  // Raised 50 ms in while the meter is silent. The wait must end early as a bad reply, with the
  // parity text and Timer1 stopped.
  QTimer::singleShot(50, [&] { emit ex.Comm1.Event(plat::comm::kEvRxParity); });
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(RunOnce(ex, ToQt(instsim::ModbusProtocol::Read(1, 0x1000, 0x12)), Frm_jd::kRowReply), CommExchange::kBad);
  EXPECT_LT(t.elapsed(), Frm_jd::kReplyWaitMs) << "the parity error did not end the wait";
  EXPECT_EQ(ex.err_text, QStringLiteral("奇偶校验错!\n\r"));
  EXPECT_FALSE(ex.Timer1.isActive());
}

TEST_F(Bench, TheWaitKeepsTheWindowLive) {
  // The reply comes 500 ms late but still counts as good. The 20 ms single shot firing shows
  // events run during the wait.
  meterSim.SetFault(1, 0x03, {FaultKind::Late, 0, 500});
  CommExchange ex(Frm_jd::kReplyWaitMs);
  bool handled = false;
  QTimer::singleShot(20, [&] { handled = true; });
  EXPECT_EQ(RunOnce(ex, ToQt(instsim::ModbusProtocol::Read(1, 0x1000, 0x12)), Frm_jd::kRowReply), CommExchange::kGood);
  EXPECT_TRUE(handled) << "a timer did not run while the reply was awaited";
}

TEST_F(Bench, AStaleReplyIsDroppedBeforeTheNextRequest) {
  // A reply that comes after its timer has given up lies in the input when
  // the next request goes out.
  meterSim.SetFault(1, 0x03, {FaultKind::Late, 0, 1300});
  CommExchange ex(Frm_jd::kReplyWaitMs);
  ASSERT_TRUE(ex.set_port(1, QStringLiteral("9600,n,8,1")));
  Module1::frame_buf = ToQt(instsim::ModbusProtocol::Read(1, 0x1000, 0x12));
  ASSERT_TRUE(ex.run(Frm_jd::kRowReply, Module1::frame_buf.left(2)));
  EXPECT_EQ(ex.comm_status, CommExchange::kNoReply);
  // No event for the late bytes: they stay queued until the next request.
  ex.Comm1.SetRThreshold(0);
  ASSERT_TRUE(WaitFor([&] { return meterSim.Log().size() >= 2; }, 5000));
  // A condition that never holds just pumps events for 50 ms, letting the late reply reach the
  // input buffer.
  WaitFor([] { return false; }, 50);
  ASSERT_GT(ex.Comm1.InBufferCount(), 0);
  // A fresh reply now reads 229. The stale one would still carry the 221 of address 1.
  meter.SetReadings(1, ReadingsOf(9));
  ASSERT_TRUE(ex.run(Frm_jd::kRowReply, Module1::frame_buf.left(2)));
  EXPECT_EQ(ex.comm_status, CommExchange::kGood);
  EXPECT_EQ(Module1::get_float(0), 229.0f) << "the late reply to the first request was taken for the second";
  ex.abort();
}

TEST_F(Bench, ARowReadFromTheAddressOfItsSheetName) {
  // Sheets 地址2 and 地址3 are built, so sheet 2 must be read from address 3 and hold 223.00.
  SetUpAddresses(2, 3);
  ASSERT_EQ(window->call_row(2, 2), 1);
  EXPECT_EQ(Requests().back().toHex(' '), ToQt(instsim::ModbusProtocol::Read(3, 0x1000, 0x12)).toHex(' '));
  EXPECT_EQ(Cell(2, 2, 2), "223.00");
}

}  // namespace
}  // namespace benchtest
