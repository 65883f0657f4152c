#include "instsim/transducer.h"

#include <bit>

namespace instsim {

namespace {

std::uint8_t Sum(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (auto b : bytes) sum += b;
  return static_cast<std::uint8_t>(sum);
}

}  // namespace

TransducerProtocol::TransducerProtocol() = default;

void TransducerProtocol::AddMeter(int address, const TransducerReadings& readings) {
  modbus_.AddUnit(address);
  SetReadings(address, readings);
}

void TransducerProtocol::RemoveMeter(int address) { modbus_.RemoveUnit(address); }

void TransducerProtocol::SetReadings(int address, const TransducerReadings& readings) {
  for (std::size_t k = 0; k < readings.block.size(); ++k)
    modbus_.SetFloat(address, static_cast<std::uint16_t>(kBlock + 2 * k), readings.block[k]);
  for (std::size_t k = 0; k < readings.components.size(); ++k)
    modbus_.SetFloat(address, static_cast<std::uint16_t>(kComponents + 2 * k), readings.components[k]);
}

Verdict TransducerProtocol::Examine(std::span<const std::uint8_t> pending) {
  if (pending.empty() || pending[0] != kBoardStart) return modbus_.Examine(pending);
  if (pending.size() < 3) return {};
  // Address 0x68 on Modbus starts the same way; only the command tells them apart.
  if (pending[2] != kBoardCommand) return modbus_.Examine(pending);
  if (pending.size() < kBoardRequestLength) return {};

  Verdict v;
  auto frame = pending.first(kBoardRequestLength);
  v.length = kBoardRequestLength;
  v.unit = frame[1];
  v.function = kBoardCommand;
  if (Sum(frame.first(kBoardRequestLength - 1)) != frame.back()) {
    v.kind = Verdict::Kind::Ignore;
    v.note = "wrong sum, not answered";
    return v;
  }
  v.kind = Verdict::Kind::Answer;
  if (!modbus_.HasUnit(frame[1]))
    v.note = "no meter at this address";
  else
    v.reply = BoardReply(frame[1]);
  return v;
}

void TransducerProtocol::Reseal(Bytes& reply) const { modbus_.Reseal(reply); }

Bytes TransducerProtocol::BoardRequest(int address) {
  Bytes f{kBoardStart, static_cast<std::uint8_t>(address), kBoardCommand, 0, 0, 0, 0, 0, 0};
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
    for (int b = 3; b >= 0; --b) r.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
  }
  ModbusProtocol::AppendCrc(r);
  return r;
}

}  // namespace instsim
