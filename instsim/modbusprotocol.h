#pragma once
// Modbus RTU slaves: a table of 16-bit registers per address, reads and
// writes of register blocks, exception replies, CRC-16 framing. Which
// function codes read and which write is a setting, so that the panel meters'
// write code 0x16 (laid out as 0x10) and the standard 0x10 both fit.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "instsim/protocol.h"

namespace instsim {

// Exception codes a slave answers with.
inline constexpr std::uint8_t kIllegalFunction = 1;
inline constexpr std::uint8_t kIllegalDataAddress = 2;
inline constexpr std::uint8_t kIllegalDataValue = 3;

struct ModbusFunctions {
  // Laid out as 0x03: address, function, start, count, CRC.
  std::set<std::uint8_t> reads{0x03};
  // Laid out as 0x10: address, function, start, count, byte count, data, CRC;
  // answered by the echo of the first six bytes.
  std::set<std::uint8_t> writes{0x10};
  // The most registers one read may ask for: the standard's 125, unless an
  // instrument reads more in one go (its byte count then keeps only the low byte).
  int maxReadCount = 125;
  // 16-bit registers that one counted unit of a request stands for, and by
  // which its start is multiplied: 2 on lines whose meters count 32-bit
  // values (value k lies in registers 2k and 2k + 1).
  int wordsPerQuantity = 1;
};

class ModbusProtocol : public Protocol {
 public:
  explicit ModbusProtocol(ModbusFunctions functions = {});

  // A unit answers; an address without one stays silent.
  void AddUnit(int address);
  void RemoveUnit(int address);
  bool HasUnit(int address) const;

  // Registers a unit holds; a read or write that touches any other register
  // is answered with exception 2.
  void SetRegisters(int address, std::uint16_t start, std::span<const std::uint16_t> values);
  void SetRegister(int address, std::uint16_t reg, std::uint16_t value);
  // A float over two registers, the high word first (bytes most significant first).
  void SetFloat(int address, std::uint16_t reg, float value);
  std::optional<std::uint16_t> Register(int address, std::uint16_t reg) const;
  std::optional<float> Float(int address, std::uint16_t reg) const;

  // Function codes the line accepts from now on; any other is answered with
  // exception 1.
  void SetFunctions(ModbusFunctions functions);

  Verdict Examine(std::span<const std::uint8_t> pending) override;
  void Reseal(Bytes& reply) const override;

  static std::uint16_t Crc(std::span<const std::uint8_t> bytes);
  // Appends the CRC, low byte first.
  static void AppendCrc(Bytes& frame);
  static bool CrcMatches(std::span<const std::uint8_t> frame);
  static Bytes Read(int address, std::uint16_t start, std::uint16_t count, std::uint8_t function = 0x03);
  static Bytes Write(int address, std::uint16_t start, std::span<const std::uint16_t> values,
                     std::uint8_t function = 0x10);
  static Bytes Exception(int address, std::uint8_t function, std::uint8_t code);

 private:
  using Table = std::map<std::uint16_t, std::uint16_t>;
  Bytes Answer(Table& table, std::span<const std::uint8_t> frame) const;

  mutable std::mutex mutex_;
  ModbusFunctions functions_;
  std::map<int, Table> units_;
};

}  // namespace instsim
