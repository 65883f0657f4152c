#pragma once
// The transducer on the verification bench: a Modbus RTU slave whose
// measurements lie as big-endian floats in two register blocks, and the
// communication board that the bench may put in front of it, which answers
// its own 10-byte request (0x68, address, 0x12, six zero bytes, 8-bit sum)
// with 45 bytes: 0x68, address, 0x12, ten floats and a CRC.

#include <array>
#include <cstdint>
#include <span>

#include "instsim/modbusprotocol.h"
#include "instsim/protocol.h"

namespace instsim {

struct TransducerReadings {
  // Register 0x1000 on: U, I, P, PF, F, Q, (unused), energy in Wh, minutes counted.
  std::array<float, 9> block{220.0f, 5.0f, 1100.0f, 1.0f, 50.0f, 0.0f, 0.0f, 1234.5f, 60.0f};
  // Register 0x1030 on: Uac, Udc, Urms, Iac, Idc, Irms.
  std::array<float, 6> components{220.0f, 0.5f, 220.0f, 5.0f, 0.01f, 5.0f};
};

// What the harmonics window reads: one period in 128 signed samples per
// waveform (voltage in tenths of a volt, current in mA) and four tables of 51
// floats: the total distortion, then orders 2 ... 51, so that element e (from
// 1) holds order e, as the window labels its bars and cells.
struct TransducerSpectrum {
  static constexpr int kSamples = 128;
  static constexpr int kTable = 51;
  std::array<std::int16_t, kSamples> voltageWave{};
  std::array<std::int16_t, kSamples> currentWave{};
  std::array<float, kTable> voltagePercent{};
  std::array<float, kTable> voltageAbsolute{};
  std::array<float, kTable> currentPercent{};
  std::array<float, kTable> currentAbsolute{};

  // 220 V and 5 A with a few odd harmonics, as a bench supply gives them.
  static TransducerSpectrum Typical();
};

// The configuration registers, as a new transducer holds them.
struct TransducerParameters {
  std::int16_t energyControl = 1;  // 1 counting, 2 stopped, 3 cleared
  std::int32_t alarmObject = 0;    // 0, 1, 2, 4, 8, 16
  float alarmHigh = 100.0f;
  float alarmLow = 0.0f;
  float voltageRatio = 1.0f;
  float currentRatio = 1.0f;
  std::int16_t mode = 0;   // AC, DC, RMS
  std::int16_t range = 0;  // fixed low, fixed high, automatic
  std::int16_t crest = 0;  // CF3, CF6
};

class TransducerProtocol : public Protocol {
 public:
  static constexpr std::uint16_t kBlock = 0x1000;       // 18 registers, 41-byte reply
  static constexpr std::uint16_t kComponents = 0x1030;  // 12 registers, 29-byte reply
  static constexpr std::uint8_t kBoardStart = 0x68;
  static constexpr std::uint8_t kBoardCommand = 0x12;
  static constexpr std::size_t kBoardRequestLength = 10;
  static constexpr std::size_t kBoardReplyLength = 45;
  // The waveforms (128 registers, 261-byte reply) and the harmonic tables
  // (102 registers, 209-byte reply).
  static constexpr std::uint16_t kVoltageWave = 0x2200;
  static constexpr std::uint16_t kCurrentWave = 0x2500;
  static constexpr std::uint16_t kVoltagePercent = 0x2000;
  static constexpr std::uint16_t kVoltageAbsolute = 0x2100;
  static constexpr std::uint16_t kCurrentPercent = 0x2300;
  static constexpr std::uint16_t kCurrentAbsolute = 0x2400;
  // Parameters, read with 0x03 and written with 0x10.
  static constexpr std::uint16_t kEnergyControl = 0x1F55;  // 16-bit
  static constexpr std::uint16_t kAlarmObject = 0x1F80;    // 32-bit, high word first
  static constexpr std::uint16_t kAlarmHigh = 0x1900;      // floats
  static constexpr std::uint16_t kAlarmLow = 0x1902;
  static constexpr std::uint16_t kVoltageRatio = 0x1F00;
  static constexpr std::uint16_t kCurrentRatio = 0x1F02;
  static constexpr std::uint16_t kMode = 0x1F60;  // 16-bit
  static constexpr std::uint16_t kRange = 0x1F70;
  static constexpr std::uint16_t kCrest = 0x1F71;

  TransducerProtocol();

  // A transducer at the address answers both the Modbus reads and the
  // board's request; it starts with the typical spectrum and the parameters
  // of a new meter.
  void AddMeter(int address, const TransducerReadings& readings = {});
  void RemoveMeter(int address);
  void SetReadings(int address, const TransducerReadings& readings);
  void SetSpectrum(int address, const TransducerSpectrum& spectrum);
  // Writes the parameters as a host would; what the host writes later reads back.
  void SetParameters(int address, const TransducerParameters& parameters);
  TransducerParameters Parameters(int address) const;
  // The Modbus side, for registers beyond the two blocks.
  ModbusProtocol& Modbus() { return modbus_; }

  Verdict Examine(std::span<const std::uint8_t> pending) override;
  void Reseal(Bytes& reply) const override;

  static Bytes BoardRequest(int address);

 private:
  Bytes BoardReply(int address) const;

  ModbusProtocol modbus_;
};

}  // namespace instsim
