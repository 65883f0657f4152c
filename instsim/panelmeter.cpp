/*
 * Builds panel-meter profiles on top of the general Modbus slave: the function sets these meters
 * accept, and helpers that create a unit and fill its registers from a readings struct. Each Add
 * function first adds the unit, then writes the floats at two registers each, the limit object as
 * a 32-bit value and a run of six one-register settings, so calling it again overwrites the same
 * registers. The old-protocol helpers place value k at registers 2k and 2k + 1, matching the
 * doubling that wordsPerQuantity 2 applies to requests.
 */
#include "instsim/panelmeter.h"

#include <bit>

namespace instsim {

// Read codes {0x03} and write codes {0x16}; maxReadCount and wordsPerQuantity keep their defaults
// of 125 and 1.
ModbusFunctions PanelMeterFunctions() { return ModbusFunctions{{0x03}, {panel::kWrite}}; }

ModbusFunctions OldPanelMeterFunctions() {
  ModbusFunctions f = PanelMeterFunctions();
  // Quantities and starts are doubled, so quantity 18 reads 36 registers.
  f.wordsPerQuantity = 2;
  return f;
}

void SetUInt32(ModbusProtocol& line, int address, std::uint16_t reg, std::uint32_t value) {
  // High word first, as in SetFloat: 0x00010002 puts 0x0001 at reg and 0x0002 at reg + 1.
  const std::uint16_t words[2] = {static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value & 0xFFFF)};
  line.SetRegisters(address, reg, words);
}

std::optional<std::uint32_t> UInt32(const ModbusProtocol& line, int address, std::uint16_t reg) {
  const auto high = line.Register(address, reg);
  const auto low = line.Register(address, static_cast<std::uint16_t>(reg + 1));
  if (!high || !low) return std::nullopt;
  return (std::uint32_t{*high} << 16) | *low;
}

void AddSinglePhasePanel(ModbusProtocol& line, int address, const PanelReadings& r) {
  line.AddUnit(address);
  const struct {
    std::uint16_t reg;
    float value;
  } floats[] = {{panel::kU, r.u},
                {panel::kI, r.i},
                {panel::kP, r.p},
                {panel::kPf, r.pf},
                {panel::kF, r.f},
                {panel::kQ, r.q},
                {panel::kEnergy, r.energy},
                {panel::kMinutes, r.minutes},
                {panel::kUpper, r.upper},
                {panel::kLower, r.lower},
                {panel::kPtRatio, r.ptRatio},
                {panel::kCtRatio, r.ctRatio}};
  for (const auto& f : floats) line.SetFloat(address, f.reg, f.value);
  SetUInt32(line, address, panel::kLimitObject, r.limitObject);
  // Six registers from 0x1F50 to 0x1F55: shunt, meter address, baud code, permit, then the
  // reserved register and the energy command, both 0. A negative meterAddr stores the unit's own
  // address.
  const std::uint16_t single[] = {static_cast<std::uint16_t>(r.shunt),
                                  static_cast<std::uint16_t>(r.meterAddr < 0 ? address : r.meterAddr),
                                  static_cast<std::uint16_t>(r.baudCode),
                                  static_cast<std::uint16_t>(r.permit),
                                  0,
                                  0};
  line.SetRegisters(address, panel::kShunt, single);
}

void AddThreePhasePanel(ModbusProtocol& line, int address, const ThreePhaseReadings& r) {
  line.AddUnit(address);
  const struct {
    std::uint16_t reg;
    float value;
  } floats[] = {{panel3::kUa, r.ua},
                {panel3::kIa, r.ia},
                {panel3::kPa, r.pa},
                {panel3::kF, r.f},
                {panel3::kUb, r.ub},
                {panel3::kIb, r.ib},
                {panel3::kPb, r.pb},
                {panel3::kUc, r.uc},
                {panel3::kIc, r.ic},
                {panel3::kPc, r.pc},
                {panel3::kSumP, r.sumP},
                {panel3::kSumPf, r.sumPf},
                {panel3::kSumQ, r.sumQ},
                {panel3::kSumEnergy, r.sumEnergy},
                {panel3::kEnergy1310, r.energy1310},
                {panel3::kReactiveEnergy, r.reactiveEnergy},
                {panel::kUpper, r.upper},
                {panel::kLower, r.lower},
                {panel::kPtRatio, r.ptRatio},
                {panel::kCtRatio, r.ctRatio}};
  for (const auto& f : floats) line.SetFloat(address, f.reg, f.value);
  SetUInt32(line, address, panel::kLimitObject, r.limitObject);
  // The same six registers hold the line system at 0x1F50 and 0 from 0x1F53 on.
  const std::uint16_t single[] = {static_cast<std::uint16_t>(r.lineSystem),
                                  static_cast<std::uint16_t>(r.meterAddr < 0 ? address : r.meterAddr),
                                  static_cast<std::uint16_t>(r.baudCode),
                                  0,
                                  0,
                                  0};
  line.SetRegisters(address, panel3::kLineSystem, single);
}

void AddOldPanel(ModbusProtocol& line, int address, int count) {
  line.AddUnit(address);
  // Registers 0 to 2 * count - 1 are created, so a request that reaches past the last value gets
  // exception 2.
  for (int k = 0; k < count; ++k) SetOldValue(line, address, k, 0);
}

void SetOldValue(ModbusProtocol& line, int address, int k, std::uint32_t value) {
  // Value k lies at registers 2k and 2k + 1: value 3 is in registers 6 and 7.
  SetUInt32(line, address, static_cast<std::uint16_t>(2 * k), value);
}

void SetOldFloat(ModbusProtocol& line, int address, int k, float value) {
  // The float's bit pattern is stored unchanged.
  SetOldValue(line, address, k, std::bit_cast<std::uint32_t>(value));
}

std::optional<std::uint32_t> OldValue(const ModbusProtocol& line, int address, int k) {
  return UInt32(line, address, static_cast<std::uint16_t>(2 * k));
}

}  // namespace instsim
