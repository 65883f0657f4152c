#pragma once
// The panel meters' registers, item by item, as the pages send them. An item
// is sent by taking its check box's register (its help id), set from these
// tables when the page opens.

#include <array>
#include <cstdint>

namespace modbusreg {

// Measurements: big-endian floats over two registers.
inline constexpr std::uint16_t kU = 0x1000;
inline constexpr std::uint16_t kI = 0x1002;
inline constexpr std::uint16_t kP = 0x1004;
inline constexpr std::uint16_t kPf = 0x1006;
inline constexpr std::uint16_t kF = 0x1008;
inline constexpr std::uint16_t kQ = 0x100A;
inline constexpr std::uint16_t kEnergy = 0x100E;
inline constexpr std::uint16_t kMinutes = 0x1010;  // accumulated time in minutes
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
inline constexpr std::uint16_t kTotal1310 = 0x1310;  // an item no template shows
inline constexpr std::uint16_t kReactiveEnergy = 0x1312;
// Settings: floats, and the limit object as an unsigned 32-bit value.
inline constexpr std::uint16_t kUpper = 0x1900;
inline constexpr std::uint16_t kLower = 0x1902;
inline constexpr std::uint16_t kPtRatio = 0x1F00;
inline constexpr std::uint16_t kCtRatio = 0x1F02;
inline constexpr std::uint16_t kLimitObject = 0x1F80;
// One register each; the value is its low byte.
inline constexpr std::uint16_t kShunt = 0x1F50;       // on single-phase meters
inline constexpr std::uint16_t kLineSystem = 0x1F50;  // on three-phase meters
inline constexpr std::uint16_t kMeterAddr = 0x1F51;
inline constexpr std::uint16_t kBaudCode = 0x1F52;
inline constexpr std::uint16_t kPermit = 0x1F53;
inline constexpr std::uint16_t kEnergyCommand = 0x1F55;  // written only: 1 start, 2 stop, 3 clear
// Items that carry no register: never sent.
inline constexpr std::uint16_t kNone = 0;

// clang-format off
// The single-phase poll page, items 0 to 16.
inline constexpr std::array<std::uint16_t, 17> kSinglePhasePoll{
    kU, kI, kP, kPf, kF, kQ, kPtRatio, kCtRatio,
    kMeterAddr, kBaudCode, kUpper, kLower, kLimitObject, kPermit, kEnergy, kMinutes,
    kShunt};

// The three-phase poll page, items 0 to 23.
inline constexpr std::array<std::uint16_t, 24> kThreePhasePoll{
    kLineSystem, kMeterAddr, kBaudCode, kPtRatio, kCtRatio, kU, kI, kP,
    kUb, kIb, kPb, kUc, kIc, kPc, kSumP, kSumQ,
    kSumPf, kF, kUpper, kLower, kLimitObject, kSumEnergy, kReactiveEnergy, kTotal1310};

// The single-phase settings page, items 0 to 7.
inline constexpr std::array<std::uint16_t, 8> kSinglePhaseSet{
    kPtRatio, kCtRatio, kEnergyCommand, kShunt, kUpper, kLower, kLimitObject, kPermit};

// The three-phase settings page, items 0 to 8; items 1 and 2 are never written.
inline constexpr std::array<std::uint16_t, 9> kThreePhaseSet{
    kLineSystem, kNone, kNone, kPtRatio, kCtRatio, kUpper, kLower, kLimitObject, kEnergyCommand};
// clang-format on

}  // namespace modbusreg
