/*
 * Simulates the bench transducer on top of one ModbusProtocol: the setters lay readings, spectrum
 * and parameters into its registers, and Parameters reads them back. Examine sends every frame to
 * the Modbus side unless it begins 0x68 with command 0x12, which takes the board path. The board
 * reply is read from the same registers at kBlock, so values from SetReadings or from a host's
 * Modbus writes show up in both answers.
 */
#include "instsim/transducer.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace instsim {

namespace {

// Additive 8-bit sum, wrapping modulo 256: 0x68, 0x01, 0x12 and six zeros give 0x7B.
std::uint8_t Sum(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (auto b : bytes) sum += b;
  return static_cast<std::uint8_t>(sum);
}

// Each float fills two registers, so value k goes to start + 2k.
void SetFloats(ModbusProtocol& m, int address, std::uint16_t start, std::span<const float> values) {
  for (std::size_t k = 0; k < values.size(); ++k)
    m.SetFloat(address, static_cast<std::uint16_t>(start + 2 * k), values[k]);
}

// Converting to unsigned keeps the two's-complement bits, so a sample of -1 is stored as 0xFFFF.
void SetSamples(ModbusProtocol& m, int address, std::uint16_t start, std::span<const std::int16_t> samples) {
  std::vector<std::uint16_t> words(samples.begin(), samples.end());
  m.SetRegisters(address, start, words);
}

// High word first: 0x00010002 becomes 0x0001 at reg and 0x0002 at reg + 1, the order Parameters
// reassembles.
void SetLong(ModbusProtocol& m, int address, std::uint16_t reg, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const std::uint16_t words[] = {static_cast<std::uint16_t>(u >> 16), static_cast<std::uint16_t>(u & 0xFFFF)};
  m.SetRegisters(address, reg, words);
}

}  // namespace

TransducerSpectrum TransducerSpectrum::Typical() {
  TransducerSpectrum s;
  // Fundamental plus the 3rd and 5th order, in percent of the fundamental.
  constexpr double kThird = 3.0, kFifth = 1.5;
  for (int j = 0; j < kSamples; ++j) {
    const double w = 2 * std::numbers::pi * j / kSamples;
    const double shape = std::sin(w) + kThird / 100 * std::sin(3 * w) + kFifth / 100 * std::sin(5 * w);
    // The amplitude is 2200 times root two, so the fundamental is 220.0 V RMS in tenths of a volt.
    // The current, 5000 mA RMS, lags by 0.3 rad and has no harmonics.
    s.voltageWave[static_cast<std::size_t>(j)] =
        static_cast<std::int16_t>(std::lround(2200 * std::numbers::sqrt2 * shape));
    s.currentWave[static_cast<std::size_t>(j)] =
        static_cast<std::int16_t>(std::lround(5000 * std::numbers::sqrt2 * std::sin(w - 0.3)));
  }
  // Total distortion of the voltage: the root of 3² + 1.5², about 3.35 percent.
  const double thd = std::sqrt(kThird * kThird + kFifth * kFifth);
  // Index i is element i + 1, which holds order i + 1.
  s.voltagePercent[0] = static_cast<float>(thd);
  s.voltagePercent[2] = static_cast<float>(kThird);
  s.voltagePercent[4] = static_cast<float>(kFifth);
  for (int k = 0; k < kTable; ++k) {
    const auto i = static_cast<std::size_t>(k);
    // Element 0 keeps the total in percent. The others turn percent into volts (3 % of 220 V is
    // 6.6 V, so 3 × 2.2) or into amperes of a 5 A fundamental (× 0.05). The current tables stay
    // all zero, since no current percentage is set.
    s.voltageAbsolute[i] = k == 0 ? s.voltagePercent[0] : s.voltagePercent[i] * 2.2f;
    s.currentAbsolute[i] = k == 0 ? s.currentPercent[0] : s.currentPercent[i] * 0.05f;
  }
  return s;
}

// The waveforms are read as 128 registers in one request.
TransducerProtocol::TransducerProtocol() : modbus_(ModbusFunctions{{0x03}, {0x10}, 128}) {}

void TransducerProtocol::AddMeter(int address, const TransducerReadings& readings) {
  // The unit is added before any register is set. The empty parameters give the defaults of
  // TransducerParameters.
  modbus_.AddUnit(address);
  SetReadings(address, readings);
  SetSpectrum(address, TransducerSpectrum::Typical());
  SetParameters(address, {});
}

void TransducerProtocol::SetSpectrum(int address, const TransducerSpectrum& s) {
  SetSamples(modbus_, address, kVoltageWave, s.voltageWave);
  SetSamples(modbus_, address, kCurrentWave, s.currentWave);
  SetFloats(modbus_, address, kVoltagePercent, s.voltagePercent);
  SetFloats(modbus_, address, kVoltageAbsolute, s.voltageAbsolute);
  SetFloats(modbus_, address, kCurrentPercent, s.currentPercent);
  SetFloats(modbus_, address, kCurrentAbsolute, s.currentAbsolute);
}

void TransducerProtocol::SetParameters(int address, const TransducerParameters& p) {
  modbus_.SetRegister(address, kEnergyControl, static_cast<std::uint16_t>(p.energyControl));
  SetLong(modbus_, address, kAlarmObject, p.alarmObject);
  modbus_.SetFloat(address, kAlarmHigh, p.alarmHigh);
  modbus_.SetFloat(address, kAlarmLow, p.alarmLow);
  modbus_.SetFloat(address, kVoltageRatio, p.voltageRatio);
  modbus_.SetFloat(address, kCurrentRatio, p.currentRatio);
  modbus_.SetRegister(address, kMode, static_cast<std::uint16_t>(p.mode));
  modbus_.SetRegister(address, kRange, static_cast<std::uint16_t>(p.range));
  modbus_.SetRegister(address, kCrest, static_cast<std::uint16_t>(p.crest));
}

TransducerParameters TransducerProtocol::Parameters(int address) const {
  const auto word = [&](std::uint16_t reg) {
    // A register never set reads as 0, so Parameters of an unknown address gives zeros, not the
    // defaults of TransducerParameters.
    return static_cast<std::int16_t>(modbus_.Register(address, reg).value_or(0));
  };
  TransducerParameters p;
  p.energyControl = word(kEnergyControl);
  p.alarmObject = static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(modbus_.Register(address, kAlarmObject).value_or(0)) << 16) |
      modbus_.Register(address, static_cast<std::uint16_t>(kAlarmObject + 1)).value_or(0));
  p.alarmHigh = modbus_.Float(address, kAlarmHigh).value_or(0.0f);
  p.alarmLow = modbus_.Float(address, kAlarmLow).value_or(0.0f);
  p.voltageRatio = modbus_.Float(address, kVoltageRatio).value_or(0.0f);
  p.currentRatio = modbus_.Float(address, kCurrentRatio).value_or(0.0f);
  p.mode = word(kMode);
  p.range = word(kRange);
  p.crest = word(kCrest);
  return p;
}

void TransducerProtocol::RemoveMeter(int address) { modbus_.RemoveUnit(address); }

void TransducerProtocol::SetReadings(int address, const TransducerReadings& readings) {
  // Nine floats fill 0x1000 to 0x1011, and six fill 0x1030 to 0x103B.
  for (std::size_t k = 0; k < readings.block.size(); ++k)
    modbus_.SetFloat(address, static_cast<std::uint16_t>(kBlock + 2 * k), readings.block[k]);
  for (std::size_t k = 0; k < readings.components.size(); ++k)
    modbus_.SetFloat(address, static_cast<std::uint16_t>(kComponents + 2 * k), readings.components[k]);
}

Verdict TransducerProtocol::Examine(std::span<const std::uint8_t> pending) {
  if (pending.empty() || pending[0] != kBoardStart) return modbus_.Examine(pending);
  // With fewer than three bytes the frame cannot yet be told from a Modbus one, so a default
  // Verdict is returned.
  if (pending.size() < 3) return {};
  // Address 0x68 on Modbus starts the same way; only the command tells them apart.
  if (pending[2] != kBoardCommand) return modbus_.Examine(pending);
  if (pending.size() < kBoardRequestLength) return {};

  Verdict v;
  auto frame = pending.first(kBoardRequestLength);
  v.length = kBoardRequestLength;
  v.unit = frame[1];
  v.function = kBoardCommand;
  // The sum covers the first nine bytes. A mismatch still takes all ten bytes, since length is
  // set, but gets no reply.
  if (Sum(frame.first(kBoardRequestLength - 1)) != frame.back()) {
    v.kind = Verdict::Kind::Ignore;
    v.note = "wrong sum, not answered";
    return v;
  }
  v.kind = Verdict::Kind::Answer;
  // An address without a unit is still an Answer, but with only a note and no reply bytes.
  if (!modbus_.HasUnit(frame[1]))
    v.note = "no meter at this address";
  else
    v.reply = BoardReply(frame[1]);
  return v;
}

// Board replies end in the same CRC (AppendCrc), so one reseal serves both kinds of reply.
void TransducerProtocol::Reseal(Bytes& reply) const { modbus_.Reseal(reply); }

Bytes TransducerProtocol::BoardRequest(int address) {
  Bytes f{kBoardStart, static_cast<std::uint8_t>(address), kBoardCommand, 0, 0, 0, 0, 0, 0};
  // Nine bytes plus the sum make the ten of kBoardRequestLength.
  f.push_back(Sum(f));
  return f;
}

Bytes TransducerProtocol::BoardReply(int address) const {
  Bytes r{kBoardStart, static_cast<std::uint8_t>(address), kBoardCommand};
  // The nine values of the block as the meter holds them now, and a tenth the
  // board adds (always 0 here).
  for (int k = 0; k < 10; ++k) {
    const float v = k < 9 ? modbus_.Float(address, static_cast<std::uint16_t>(kBlock + 2 * k)).value_or(0.0f) : 0.0f;
    const auto bits = std::bit_cast<std::uint32_t>(v);
    // Most significant byte first: 220.0f goes out as 43 5C 00 00. Three header bytes, forty float
    // bytes and two CRC bytes make kBoardReplyLength, 45.
    for (int b = 3; b >= 0; --b) r.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
  }
  ModbusProtocol::AppendCrc(r);
  return r;
}

}  // namespace instsim
