#pragma once
// The single-phase panel meters on a Modbus line: their registers as a
// profile of the general slave. Measurements and most settings are
// big-endian floats over two registers from 0x1000, 0x1900 and 0x1F00; the
// limit object an unsigned 32-bit value at 0x1F80; shunt, address, baud code,
// permit flag at 0x1F50 to 0x1F54 one register each, the value in the low
// byte; 0x1F55 takes the energy command. Writes come with function 0x16 in
// the layout of 0x10 and read back.

#include <cstdint>
#include <optional>

#include "instsim/modbusprotocol.h"

namespace instsim {

struct PanelReadings {
  float u = 220.0f, i = 5.0f, p = 1100.0f, pf = 1.0f, f = 50.0f, q = 0.0f;
  float energy = 12.5f;   // kWh
  float minutes = 90.0f;  // accumulated time
  float upper = 250.0f, lower = 0.0f;
  float ptRatio = 1.0f, ctRatio = 1.0f;
  std::uint32_t limitObject = 1;  // one bit per quantity
  int shunt = 0;                  // 0 20A, 1 75A, 2 500A
  int meterAddr = -1;             // what 0x1F51 holds; -1: the unit's own address
  int baudCode = 5;               // 300 * 2^n up to 7, 8 57600, 9 115200
  int permit = 1;
};

namespace panel {
inline constexpr std::uint16_t kU = 0x1000;
inline constexpr std::uint16_t kI = 0x1002;
inline constexpr std::uint16_t kP = 0x1004;
inline constexpr std::uint16_t kPf = 0x1006;
inline constexpr std::uint16_t kF = 0x1008;
inline constexpr std::uint16_t kQ = 0x100A;
inline constexpr std::uint16_t kEnergy = 0x100E;
inline constexpr std::uint16_t kMinutes = 0x1010;
inline constexpr std::uint16_t kUpper = 0x1900;
inline constexpr std::uint16_t kLower = 0x1902;
inline constexpr std::uint16_t kPtRatio = 0x1F00;
inline constexpr std::uint16_t kCtRatio = 0x1F02;
inline constexpr std::uint16_t kShunt = 0x1F50;
inline constexpr std::uint16_t kMeterAddr = 0x1F51;
inline constexpr std::uint16_t kBaudCode = 0x1F52;
inline constexpr std::uint16_t kPermit = 0x1F53;
inline constexpr std::uint16_t kReserved = 0x1F54;
inline constexpr std::uint16_t kEnergyCommand = 0x1F55;
inline constexpr std::uint16_t kLimitObject = 0x1F80;
inline constexpr std::uint8_t kWrite = 0x16;
}  // namespace panel

// Reads with 0x03, writes with 0x16 (laid out as 0x10).
ModbusFunctions PanelMeterFunctions();

// Puts a single-phase panel meter at the address, or sets its registers anew.
void AddSinglePhasePanel(ModbusProtocol& line, int address, const PanelReadings& readings = {});

// A 32-bit value over two registers, the high word first.
void SetUInt32(ModbusProtocol& line, int address, std::uint16_t reg, std::uint32_t value);
std::optional<std::uint32_t> UInt32(const ModbusProtocol& line, int address, std::uint16_t reg);

}  // namespace instsim
