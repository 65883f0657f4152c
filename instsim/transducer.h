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

class TransducerProtocol : public Protocol {
 public:
  static constexpr std::uint16_t kBlock = 0x1000;       // 18 registers, 41-byte reply
  static constexpr std::uint16_t kComponents = 0x1030;  // 12 registers, 29-byte reply
  static constexpr std::uint8_t kBoardStart = 0x68;
  static constexpr std::uint8_t kBoardCommand = 0x12;
  static constexpr std::size_t kBoardRequestLength = 10;
  static constexpr std::size_t kBoardReplyLength = 45;

  TransducerProtocol();

  // A transducer at the address answers both the Modbus reads and the board's request.
  void AddMeter(int address, const TransducerReadings& readings = {});
  void RemoveMeter(int address);
  void SetReadings(int address, const TransducerReadings& readings);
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
