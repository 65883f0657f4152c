/*
 * Tests Modbus framing and three simulated devices, each on its own simulated line: a small
 * generic register table, the bench transducer, and the calibrator's text commands. Each fixture
 * sets up a protocol object, starts a Simulator over it and opens the simulator's device path with
 * a Host. Tests then send frames, check replies byte by byte, check CRCs with CrcMatches, and read
 * state back from the protocol object. Silence is shown indirectly, because a probe read must get
 * its own reply next. Log notes and WaitForRequests confirm that requests which got no answer were
 * still taken in.
 */
#include "tests/unit/instsim/host.h"

#include "instsim/calibrator.h"
#include "instsim/modbusprotocol.h"
#include "instsim/transducer.h"

#include <thread>

namespace instsim::testing {
namespace {

// Builds the value most significant byte first, shifting the earlier bytes up. For example 0x43
// 0x66 0x80 0x00 gives 0x43668000, which is 230.5f. Because of r.at, a reply too short for four
// bytes at `at` throws instead of reading past its end.
float FloatBE(const Bytes& r, std::size_t at) {
  std::uint32_t bits = 0;
  for (int k = 0; k < 4; ++k) bits = (bits << 8) | r.at(at + k);
  return std::bit_cast<float>(bits);
}

// Each int is narrowed to one byte, so the same helper builds both wire vectors and frames written
// as character literals.
Bytes Hex(std::initializer_list<int> bytes) {
  Bytes b;
  for (int v : bytes) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

// A Modbus line: unit 1 with registers 0x0100 ... 0x0103, unit 2 with none;
// reads 0x03, writes 0x10 and the panel meters' 0x16.
class ModbusLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only these function codes are configured, so the exception test can rely on 0x04 and 0x2B
    // drawing kIllegalFunction.
    modbus.SetFunctions({{0x03}, {0x10, 0x16}});
    const std::uint16_t regs[] = {0x1111, 0x2222, 0x3333, 0x4444};
    // The table covers 0x0100 to 0x0103, so a three-register read from 0x0102 would end at 0x0104,
    // past its end.
    modbus.SetRegisters(1, 0x0100, regs);
    // Unit 2 exists but holds no registers, so requests to it get an address exception, while an
    // address with no unit at all gets no reply.
    modbus.AddUnit(2);
    ASSERT_TRUE(sim.Start());
    host.Open(sim.DevicePath());
    ASSERT_TRUE(host.IsOpen());
  }

  // A request that got no reply shows as the next reply being the probe's.
  void ExpectSilenceBeforeProbe() {
    // The probe reads 0x0100, and its seven-byte reply is address, 0x03, byte count 2, 0x1111,
    // then the CRC. The CRC bytes are copied from the reply itself, so only the first five bytes
    // are compared.
    host.Send(ModbusProtocol::Read(1, 0x0100, 1));
    Bytes got = host.Receive(7);
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got, Hex({0x01, 0x03, 0x02, 0x11, 0x11, got[5], got[6]})) << Simulator::Hex(got);
  }

  // Declared before sim because sim is built from it. Members are initialised in declaration order
  // and destroyed in reverse, so the simulator always goes before the protocol it uses.
  ModbusProtocol modbus;
  Simulator sim{modbus};
  Host host;
};

// Each read frame is address, 0x03, then start and count most significant byte first, then a
// two-byte CRC such as 0xC1 0x07.
TEST(ModbusFrames, BuildersMatchTheWireVectors) {
  EXPECT_EQ(ModbusProtocol::Read(1, 0x1000, 0x12), Hex({0x01, 0x03, 0x10, 0x00, 0x00, 0x12, 0xC1, 0x07}));
  EXPECT_EQ(ModbusProtocol::Read(1, 0x1030, 0x0C), Hex({0x01, 0x03, 0x10, 0x30, 0x00, 0x0C, 0x41, 0x00}));
  EXPECT_EQ(ModbusProtocol::Read(1, 0x0000, 1), Hex({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
  const std::uint16_t one[] = {0x0001};
  EXPECT_EQ(ModbusProtocol::Write(1, 0x1F55, one),
            Hex({0x01, 0x10, 0x1F, 0x55, 0x00, 0x01, 0x02, 0x00, 0x01, 0x85, 0x54}));
  EXPECT_TRUE(ModbusProtocol::CrcMatches(Hex({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A})));
  // A bare pair of CRC bytes does not pass as a sound frame.
  EXPECT_FALSE(ModbusProtocol::CrcMatches(Hex({0x84, 0x0A})));
}

TEST_F(ModbusLine, ReadsAnswerTheRegistersMostSignificantByteFirst) {
  // Three registers give a byte count of 6, so the reply is 3 header bytes, 6 data bytes and 2 CRC
  // bytes, 11 in all.
  Bytes reply = host.Exchange(ModbusProtocol::Read(1, 0x0101, 3), 11);
  ASSERT_EQ(reply.size(), 11u);
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 9), Hex({0x01, 0x03, 0x06, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44}));
  EXPECT_TRUE(ModbusProtocol::CrcMatches(reply));
}

TEST_F(ModbusLine, WritesInEitherConfiguredCodeAreEchoedAndReadBack) {
  for (std::uint8_t function : {std::uint8_t{0x10}, std::uint8_t{0x16}}) {
    SCOPED_TRACE(int{function});
    // The second value is the function code, so each pass writes a different value to 0x0103 and
    // proves that this pass's write landed.
    const std::uint16_t values[] = {0xABCD, static_cast<std::uint16_t>(function)};
    const Bytes request = ModbusProtocol::Write(1, 0x0102, values, function);
    Bytes reply = host.Exchange(request, 8);
    ASSERT_EQ(reply.size(), 8u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 6), Bytes(request.begin(), request.begin() + 6));
    EXPECT_TRUE(ModbusProtocol::CrcMatches(reply));
    EXPECT_EQ(modbus.Register(1, 0x0102), 0xABCD);
    EXPECT_EQ(modbus.Register(1, 0x0103), function);
  }
}

struct ExceptionCase {
  const char* name;
  Bytes request;
  std::uint8_t code;
};

// Declares one register but carries byteCount data bytes, so the frame is complete and only the
// count mismatch is wrong. With 4, the count is not 2 × 1.
Bytes WriteWithByteCount(std::uint8_t byteCount) {
  Bytes f{0x01, 0x10, 0x01, 0x00, 0x00, 0x01, byteCount};
  for (int k = 0; k < byteCount; ++k) f.push_back(0);
  ModbusProtocol::AppendCrc(f);
  return f;
}

TEST_F(ModbusLine, RequestsTheUnitCannotServeGetTheirException) {
  const std::uint16_t one[] = {1};
  // A read of three registers from 0x0102 runs to 0x0104, past the table. 126 registers is over
  // the protocol's 125-register read limit.
  const ExceptionCase cases[] = {
      {"input registers are not served", ModbusProtocol::Read(1, 0x0100, 1, 0x04), kIllegalFunction},
      {"a function of unknown layout",
       [] {
         // A function code the line was not set up with, sent with a short body and its CRC.
         Bytes f{0x01, 0x2B, 0x0E, 0x01};
         ModbusProtocol::AppendCrc(f);
         return f;
       }(),
       kIllegalFunction},
      {"a register past the table", ModbusProtocol::Read(1, 0x0102, 3), kIllegalDataAddress},
      {"a unit without registers", ModbusProtocol::Read(2, 0x0100, 1), kIllegalDataAddress},
      {"a write outside the table", ModbusProtocol::Write(1, 0x0200, one), kIllegalDataAddress},
      {"zero registers", ModbusProtocol::Read(1, 0x0100, 0), kIllegalDataValue},
      {"more than 125 registers", ModbusProtocol::Read(1, 0x0100, 126), kIllegalDataValue},
      {"a byte count that is not twice the count", WriteWithByteCount(4), kIllegalDataValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes reply = host.Exchange(c.request, 5);
    ASSERT_EQ(reply.size(), 5u) << Simulator::Hex(reply);
    // The expected reply is built from the request's own address and function by
    // ModbusProtocol::Exception.
    EXPECT_EQ(reply, ModbusProtocol::Exception(c.request[0], c.request[1], c.code)) << Simulator::Hex(reply);
  }
  // The byte-count case targets 0x0100 with zero data, so a wrongly applied write would show here
  // as 0x0000.
  EXPECT_EQ(modbus.Register(1, 0x0100), 0x1111) << "a refused write changed a register";
  ExpectSilenceBeforeProbe();
}

TEST_F(ModbusLine, WrongCrcAbsentUnitAndBroadcastStaySilent) {
  Bytes bad = ModbusProtocol::Read(1, 0x0100, 1);
  bad.back() ^= 0xFF;
  host.Send(bad);
  host.Send(ModbusProtocol::Read(9, 0x0100, 1));
  host.Send(ModbusProtocol::Read(0, 0x0100, 1));
  // Waiting for all three makes the probe the fourth request and keeps the first three log entries
  // these, in the order they were sent.
  ASSERT_TRUE(sim.WaitForRequests(3, kPatience));
  ExpectSilenceBeforeProbe();
  const auto log = sim.Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].note, "wrong CRC, not answered");
  EXPECT_EQ(log[1].note, "no unit at this address");
  EXPECT_EQ(log[2].note, "broadcast, not answered");
}

struct ModbusFaultCase {
  const char* name;
  Fault fault;
  std::size_t length;  // of the 7-byte reply to a one-register read
  bool crcGood;
};

TEST_F(ModbusLine, TheSimulatorsFaultsApplyToModbusReplies) {
  // Short cuts the reply to 4 bytes. BadHeader changes the address but reseals the CRC. ExtraByte
  // appends 0x5A after the CRC, so the last two bytes are no longer a CRC.
  const ModbusFaultCase cases[] = {
      {"short", {FaultKind::Short, 4}, 4, false},
      {"bad CRC", {FaultKind::BadCheck}, 7, false},
      {"another address, sealed", {FaultKind::BadHeader}, 7, true},
      {"extra byte", {FaultKind::ExtraByte, 0x5A}, 8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim.SetFault(1, 0x03, c.fault);
    Bytes reply = host.Exchange(ModbusProtocol::Read(1, 0x0100, 1), c.length);
    ASSERT_EQ(reply.size(), c.length) << Simulator::Hex(reply);
    EXPECT_EQ(ModbusProtocol::CrcMatches(reply), c.crcGood) << Simulator::Hex(reply);
  }
  // Four faulted exchanges came before this request, so it is the fifth one counted.
  sim.SetFault(1, 0x03, {FaultKind::Silence});
  host.Send(ModbusProtocol::Read(1, 0x0100, 1));
  ASSERT_TRUE(sim.WaitForRequests(5, kPatience));
  ExpectSilenceBeforeProbe();
}

// The bench's transducer on its own line, at addresses 1 and 2.
class TransducerLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only unit 2 gets these values; unit 1 keeps the defaults.
    TransducerReadings second;
    second.block[0] = 230.5f;
    second.block[8] = 99.25f;
    second.components[5] = 4.5f;
    meter.AddMeter(1);
    meter.AddMeter(2, second);
    ASSERT_TRUE(sim.Start());
    host.Open(sim.DevicePath());
    ASSERT_TRUE(host.IsOpen());
  }

  TransducerProtocol meter;
  Simulator sim{meter};
  Host host;
};

TEST_F(TransducerLine, TheMeasurementBlockAndTheComponentsAreFloatsAtTheirRegisters) {
  // 0x12 registers are 36 bytes, or nine floats, so the reply is 3 + 36 + 2 = 41 bytes, and
  // block[8] starts at byte 3 + 32.
  Bytes block = host.Exchange(ModbusProtocol::Read(2, 0x1000, 0x12), 41);
  ASSERT_EQ(block.size(), 41u);
  EXPECT_TRUE(ModbusProtocol::CrcMatches(block));
  EXPECT_EQ(block[2], 36);
  EXPECT_FLOAT_EQ(FloatBE(block, 3), 230.5f);
  EXPECT_FLOAT_EQ(FloatBE(block, 3 + 4 * 8), 99.25f);

  // 0x0C registers are six floats, 24 bytes, so 29 in all. The first component, 220.0, is a
  // default that SetUp leaves alone.
  Bytes extra = host.Exchange(ModbusProtocol::Read(2, 0x1030, 0x0C), 29);
  ASSERT_EQ(extra.size(), 29u);
  EXPECT_TRUE(ModbusProtocol::CrcMatches(extra));
  EXPECT_FLOAT_EQ(FloatBE(extra, 3), 220.0f);
  EXPECT_FLOAT_EQ(FloatBE(extra, 3 + 4 * 5), 4.5f);
}

TEST_F(TransducerLine, TheBoardAnswersItsOwnRequestWithTenFloatsAndACrc) {
  EXPECT_EQ(TransducerProtocol::BoardRequest(7), Hex({0x68, 0x07, 0x12, 0, 0, 0, 0, 0, 0, 0x81}));
  // 45 bytes are the three header bytes, ten floats of 4 bytes and a two-byte CRC. The board frame
  // is checked with the Modbus CRC.
  Bytes reply = host.Exchange(TransducerProtocol::BoardRequest(2), 45);
  ASSERT_EQ(reply.size(), 45u);
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 3), Hex({0x68, 0x02, 0x12}));
  EXPECT_TRUE(ModbusProtocol::CrcMatches(reply));
  EXPECT_FLOAT_EQ(FloatBE(reply, 3), 230.5f);
  EXPECT_FLOAT_EQ(FloatBE(reply, 3 + 4 * 8), 99.25f);

  // A corrupted last byte and an absent address 9 must both be ignored. WaitForRequests(3) counts
  // these two along with the board request before them.
  Bytes bad = TransducerProtocol::BoardRequest(1);
  bad.back() ^= 1;
  host.Send(bad);
  host.Send(TransducerProtocol::BoardRequest(9));
  ASSERT_TRUE(sim.WaitForRequests(3, kPatience));
  Bytes next = host.Exchange(ModbusProtocol::Read(1, 0x1000, 0x12), 41);
  ASSERT_EQ(next.size(), 41u) << "a board request that should be ignored was answered";
  // Had either ignored request been answered, its bytes would arrive first and byte 1 would be an
  // address, not the function code 0x03.
  EXPECT_EQ(next[1], 0x03);
}

TEST_F(TransducerLine, WaveformsAndHarmonicTablesAnswerWithTheirFullReplies) {
  TransducerSpectrum spectrum = TransducerSpectrum::Typical();
  spectrum.voltageWave[0] = 2205;
  spectrum.currentWave[127] = -1234;
  spectrum.currentAbsolute[50] = 3.5f;
  meter.SetSpectrum(2, spectrum);
  struct Case {
    std::uint16_t start, count;
    std::size_t length;
  };
  // 128 registers are 256 bytes (261 with header and CRC), and 102 are 204 (209). The byte count
  // field holds only the low byte, so 256 shows as 0.
  const Case cases[] = {{0x2200, 128, 261}, {0x2500, 128, 261}, {0x2000, 102, 209},
                        {0x2100, 102, 209}, {0x2300, 102, 209}, {0x2400, 102, 209}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Bytes reply = host.Exchange(ModbusProtocol::Read(2, c.start, c.count), c.length);
    ASSERT_EQ(reply.size(), c.length);
    EXPECT_TRUE(ModbusProtocol::CrcMatches(reply));
    EXPECT_EQ(reply[2], 2 * c.count % 256);
  }
  Bytes voltage = host.Exchange(ModbusProtocol::Read(2, 0x2200, 128), 261);
  ASSERT_EQ(voltage.size(), 261u);
  // 2205 is 0x089D.
  EXPECT_EQ(Bytes(voltage.begin() + 3, voltage.begin() + 5), Hex({0x08, 0x9D}));
  Bytes current = host.Exchange(ModbusProtocol::Read(2, 0x2500, 128), 261);
  ASSERT_EQ(current.size(), 261u);
  // -1234 is 0xFB2E in two's complement. Sample 127 sits at byte 3 + 2 × 127 = 257.
  EXPECT_EQ(Bytes(current.begin() + 257, current.begin() + 259), Hex({0xFB, 0x2E}));
  Bytes table = host.Exchange(ModbusProtocol::Read(2, 0x2400, 102), 209);
  ASSERT_EQ(table.size(), 209u);
  EXPECT_FLOAT_EQ(FloatBE(table, 3 + 4 * 50), 3.5f);
}

TEST_F(TransducerLine, ParametersWrittenWithFunction0x10ReadBack) {
  // 电能控制 stop, 报警对象 4, 电压倍率 1.5: as the parameter window writes them.
  const std::uint16_t energy[] = {2};
  const std::uint16_t alarm[] = {0, 4};
  // 0x3FC00000 is 1.5f, with the high word in the first register.
  const std::uint16_t ratio[] = {0x3FC0, 0x0000};
  for (const Bytes& write : {ModbusProtocol::Write(1, 0x1F55, energy), ModbusProtocol::Write(1, 0x1F80, alarm),
                             ModbusProtocol::Write(1, 0x1F00, ratio)}) {
    Bytes echo = host.Exchange(write, 8);
    ASSERT_EQ(echo.size(), 8u);
    EXPECT_EQ(Bytes(echo.begin(), echo.begin() + 6), Bytes(write.begin(), write.begin() + 6));
  }
  const TransducerParameters p = meter.Parameters(1);
  EXPECT_EQ(p.energyControl, 2);
  EXPECT_EQ(p.alarmObject, 4);
  EXPECT_FLOAT_EQ(p.voltageRatio, 1.5f);
  Bytes mode = host.Exchange(ModbusProtocol::Read(1, 0x1F71, 1), 7);
  ASSERT_EQ(mode.size(), 7u);
  // None of the three writes touched this register, which reads 0.
  EXPECT_EQ(Bytes(mode.begin(), mode.begin() + 5), Hex({0x01, 0x03, 0x02, 0x00, 0x00}));
}

TEST(CalibratorLine, CommandLinesAreLoggedWhateverTheirLineEnds) {
  CalibratorProtocol calibrator;
  Simulator sim(calibrator);
  ASSERT_TRUE(sim.Start());
  Host host(sim.DevicePath());
  ASSERT_TRUE(host.IsOpen());

  // LF, CR and NUL all follow the first line, yet it is logged as the single line "OPER".
  host.Send(Hex({'O', 'P', 'E', 'R', 0x0A, 0x0D, 0x00}));
  ASSERT_TRUE(sim.WaitForRequests(1, kPatience));
  EXPECT_TRUE(calibrator.Operating());
  // A line that arrives in pieces, its line end last.
  host.Send(Hex({'S', 'T'}));
  // The pause makes the two pieces arrive separately, so "ST" must be held until its line end
  // comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  host.Send(Hex({'B', 'Y', 0x0D, 0x0A}));
  host.Send(Hex({'X', 0x0A}));
  // Requests are counted per line, not per write, so the four writes here make three.
  ASSERT_TRUE(sim.WaitForRequests(3, kPatience));
  EXPECT_EQ(calibrator.Lines(), (std::vector<std::string>{"OPER", "STBY", "X"}));
  EXPECT_FALSE(calibrator.Operating());
  Bytes in;
  // The calibrator never replies, and the log keeps every raw byte, line ends included, in the
  // order sent.
  for (const auto& e : sim.Log()) {
    EXPECT_EQ(e.direction, Direction::In) << "the calibrator answered";
    in.insert(in.end(), e.bytes.begin(), e.bytes.end());
  }
  EXPECT_EQ(in, Hex({'O', 'P', 'E', 'R', 0x0A, 0x0D, 0x00, 'S', 'T', 'B', 'Y', 0x0D, 0x0A, 'X', 0x0A}));
}

}  // namespace
}  // namespace instsim::testing
