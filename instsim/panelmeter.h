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
// The old protocol: the same codes, but a quantity counts 32-bit values and
// value k is register k (a read of 0x0000 with quantity 18 is the block of
// 18 floats, 77 bytes with its header and CRC). Its meters run on 8E1 lines.
ModbusFunctions OldPanelMeterFunctions();

// Puts a single-phase panel meter at the address, or sets its registers anew.
void AddSinglePhasePanel(ModbusProtocol& line, int address, const PanelReadings& readings = {});

// The three-phase panel meters: phase A's voltage, current and power at
// 0x1000, B's at 0x1100, C's at 0x1200, the totals at 0x1304 to 0x1312;
// 0x1F50 holds the line system (0 3Ф4, 1 3Ф3, 2 3V3A) and the limit object
// at 0x1F80 has one bit per quantity and phase.
struct ThreePhaseReadings {
  float ua = 220.0f, ia = 5.0f, pa = 1100.0f;
  float ub = 221.0f, ib = 5.1f, pb = 1110.0f;
  float uc = 222.0f, ic = 5.2f, pc = 1120.0f;
  float f = 50.0f;
  float sumP = 3330.0f, sumPf = 0.99f, sumQ = 120.0f;
  float sumEnergy = 1234.5f, energy1310 = 0.0f, reactiveEnergy = 56.5f;
  float upper = 250.0f, lower = 0.0f;
  float ptRatio = 1.0f, ctRatio = 1.0f;
  std::uint32_t limitObject = 1;
  int lineSystem = 0;
  int meterAddr = -1;  // what 0x1F51 holds; -1: the unit's own address
  int baudCode = 5;
};

namespace panel3 {
inline constexpr std::uint16_t kUa = 0x1000;
inline constexpr std::uint16_t kIa = 0x1002;
inline constexpr std::uint16_t kPa = 0x1004;
inline constexpr std::uint16_t kF = 0x1008;
inline constexpr std::uint16_t kUb = 0x1100;
inline constexpr std::uint16_t kIb = 0x1102;
inline constexpr std::uint16_t kPb = 0x1104;
inline constexpr std::uint16_t kUc = 0x1200;
inline constexpr std::uint16_t kIc = 0x1202;
inline constexpr std::uint16_t kPc = 0x1204;
inline constexpr std::uint16_t kSumP = 0x1304;
inline constexpr std::uint16_t kSumPf = 0x1306;
inline constexpr std::uint16_t kSumQ = 0x130A;
inline constexpr std::uint16_t kSumEnergy = 0x130E;
inline constexpr std::uint16_t kEnergy1310 = 0x1310;
inline constexpr std::uint16_t kReactiveEnergy = 0x1312;
inline constexpr std::uint16_t kLineSystem = 0x1F50;
}  // namespace panel3

// Puts a three-phase panel meter at the address, or sets its registers anew.
void AddThreePhasePanel(ModbusProtocol& line, int address, const ThreePhaseReadings& readings = {});

// An old-protocol meter at the address with `count` values, all 0; value k
// is set with SetOldValue/SetOldFloat and read back with OldValue.
void AddOldPanel(ModbusProtocol& line, int address, int count = 18);
void SetOldValue(ModbusProtocol& line, int address, int k, std::uint32_t value);
void SetOldFloat(ModbusProtocol& line, int address, int k, float value);
std::optional<std::uint32_t> OldValue(const ModbusProtocol& line, int address, int k);

// A 32-bit value over two registers, the high word first.
void SetUInt32(ModbusProtocol& line, int address, std::uint16_t reg, std::uint32_t value);
std::optional<std::uint32_t> UInt32(const ModbusProtocol& line, int address, std::uint16_t reg);

}  // namespace instsim
