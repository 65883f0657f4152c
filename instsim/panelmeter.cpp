#include "instsim/panelmeter.h"

namespace instsim {

ModbusFunctions PanelMeterFunctions() { return ModbusFunctions{{0x03}, {panel::kWrite}}; }

void SetUInt32(ModbusProtocol& line, int address, std::uint16_t reg, std::uint32_t value) {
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
  const std::uint16_t single[] = {static_cast<std::uint16_t>(r.shunt),
                                  static_cast<std::uint16_t>(r.meterAddr < 0 ? address : r.meterAddr),
                                  static_cast<std::uint16_t>(r.baudCode),
                                  static_cast<std::uint16_t>(r.permit),
                                  0,
                                  0};
  line.SetRegisters(address, panel::kShunt, single);
}

}  // namespace instsim
