// The single-phase panel meter's registers as the Modbus pages read and write them.

#include "instsim/panelmeter.h"
#include "instsim/simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace instsim {
namespace {

// Calls Examine directly, with no serial line involved. It expects an answer that uses the whole
// request, and returns empty bytes when there is no reply, so the callers' size checks fail
// instead of indexing an empty optional.
Bytes Answer(ModbusProtocol& line, const Bytes& request) {
  const Verdict v = line.Examine(request);
  EXPECT_EQ(v.kind, Verdict::Kind::Answer) << Simulator::Hex(request);
  EXPECT_EQ(v.length, request.size());
  return v.reply.value_or(Bytes{});
}

TEST(PanelMeter, RegistersReadAsThePagesExpect) {
  ModbusProtocol line(PanelMeterFunctions());
  PanelReadings r;
  r.u = 230.5f;
  r.limitObject = 32;
  r.baudCode = 7;
  AddSinglePhasePanel(line, 3, r);

  // A float over two registers needs a two-register read, giving 3 + 4 + 2 = 9 bytes.
  const Bytes u = Answer(line, ModbusProtocol::Read(3, panel::kU, 2));
  ASSERT_EQ(u.size(), 9u);
  EXPECT_EQ(
      std::bit_cast<float>(std::uint32_t{u[3]} << 24 | std::uint32_t{u[4]} << 16 | std::uint32_t{u[5]} << 8 | u[6]),
      230.5f)
      << "a float over two registers, most significant byte first";
  const Bytes baud = Answer(line, ModbusProtocol::Read(3, panel::kBaudCode, 1));
  ASSERT_EQ(baud.size(), 7u);
  EXPECT_EQ(baud[4], 7) << "a one-register value in its low byte";
  EXPECT_EQ(Answer(line, ModbusProtocol::Read(3, panel::kMeterAddr, 1))[4], 3) << "the meter knows its address";
  EXPECT_EQ(UInt32(line, 3, panel::kLimitObject), 32u);
  EXPECT_EQ(Answer(line, ModbusProtocol::Read(3, panel::kReserved, 1)).size(), 7u) << "0x1F54 is there to read";
}

TEST(PanelMeter, WritesOf0x16ReadBackAndForeignLayoutsAreRefused) {
  ModbusProtocol line(PanelMeterFunctions());
  AddSinglePhasePanel(line, 1);
  // 0x41200000 is 10.0f, with the high word first.
  const std::uint16_t ten[] = {0x4120, 0x0000};
  const Bytes write = ModbusProtocol::Write(1, panel::kPtRatio, ten, panel::kWrite);
  const Bytes echo = Answer(line, write);
  ASSERT_EQ(echo.size(), 8u);
  EXPECT_TRUE(std::equal(echo.begin(), echo.begin() + 6, write.begin())) << "the echo of the first six bytes";
  EXPECT_EQ(line.Float(1, panel::kPtRatio), 10.0f);

  const std::uint16_t stop[] = {0x0002};
  EXPECT_EQ(Answer(line, ModbusProtocol::Write(1, panel::kEnergyCommand, stop, panel::kWrite)).size(), 8u);
  EXPECT_EQ(line.Register(1, panel::kEnergyCommand), 2);

  // A two-register read from kEnergyCommand covers 0x1F56 too. That address is not there, so the
  // read draws exception 2.
  EXPECT_EQ(Answer(line, ModbusProtocol::Read(1, panel::kEnergyCommand, 2)), ModbusProtocol::Exception(1, 0x03, 2))
      << "0x1F56 is no register";
  // This meter's write code is panel::kWrite, so 0x10 draws exception 1.
  EXPECT_EQ(Answer(line, ModbusProtocol::Write(1, panel::kPtRatio, ten, 0x10)), ModbusProtocol::Exception(1, 0x10, 1))
      << "the standard's write code is not theirs";
}

}  // namespace
}  // namespace instsim
