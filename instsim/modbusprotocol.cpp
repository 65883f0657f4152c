/*
 * Simulates Modbus RTU slaves on one line. Examine cuts a frame from the received bytes, checks
 * its CRC and lets Answer build the reply from the addressed unit's register table. The frame
 * length comes from the function code: configured read codes, and codes 0x01 to 0x06 not
 * configured as writes, are eight bytes; write codes carry a byte count; any other code is
 * measured by searching for a valid CRC. One mutex guards the function sets and the register
 * tables, which the setters and getters also take, and Answer runs with it held.
 */
#include "instsim/modbusprotocol.h"

#include <bit>

namespace instsim {

namespace {

// The most registers one standard request may write.
constexpr int kMaxWriteCount = 123;
// A frame of an unknown layout is looked for this far before its first byte
// is given up.
constexpr std::size_t kLongestFrame = 256;

// Big-endian: the high byte comes first, so 0x12 0x34 gives 0x1234.
std::uint16_t Word(std::span<const std::uint8_t> f, std::size_t at) {
  return static_cast<std::uint16_t>((f[at] << 8) | f[at + 1]);
}

void PutWord(Bytes& f, std::uint16_t v) {
  f.push_back(static_cast<std::uint8_t>(v >> 8));
  f.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Codes whose requests are taken as eight bytes: address, function, two words and the CRC.
bool IsFixedEight(std::uint8_t function) { return function >= 0x01 && function <= 0x06; }

}  // namespace

ModbusProtocol::ModbusProtocol(ModbusFunctions functions) : functions_(std::move(functions)) {}

void ModbusProtocol::AddUnit(int address) {
  std::lock_guard lock(mutex_);
  // operator[] creates an empty table and leaves an existing one as it is.
  units_[address];
}

void ModbusProtocol::RemoveUnit(int address) {
  std::lock_guard lock(mutex_);
  units_.erase(address);
}

bool ModbusProtocol::HasUnit(int address) const {
  std::lock_guard lock(mutex_);
  return units_.count(address) != 0;
}

void ModbusProtocol::SetRegisters(int address, std::uint16_t start, std::span<const std::uint16_t> values) {
  std::lock_guard lock(mutex_);
  Table& table = units_[address];
  // Register numbers wrap at 0xFFFF: start 0xFFFF with two values writes 0xFFFF and 0x0000. A
  // missing unit is created.
  for (std::size_t k = 0; k < values.size(); ++k) table[static_cast<std::uint16_t>(start + k)] = values[k];
}

void ModbusProtocol::SetRegister(int address, std::uint16_t reg, std::uint16_t value) {
  SetRegisters(address, reg, std::span(&value, 1));
}

void ModbusProtocol::SetFloat(int address, std::uint16_t reg, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  // High word first: 1.0f, bits 0x3F800000, puts 0x3F80 at reg and 0x0000 at reg + 1.
  const std::uint16_t words[2] = {static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xFFFF)};
  SetRegisters(address, reg, words);
}

std::optional<std::uint16_t> ModbusProtocol::Register(int address, std::uint16_t reg) const {
  std::lock_guard lock(mutex_);
  auto unit = units_.find(address);
  if (unit == units_.end()) return std::nullopt;
  auto it = unit->second.find(reg);
  if (it == unit->second.end()) return std::nullopt;
  return it->second;
}

std::optional<float> ModbusProtocol::Float(int address, std::uint16_t reg) const {
  auto high = Register(address, reg);
  auto low = Register(address, static_cast<std::uint16_t>(reg + 1));
  if (!high || !low) return std::nullopt;
  // Both halves must be set; they are joined in the order SetFloat splits them.
  return std::bit_cast<float>((std::uint32_t{*high} << 16) | *low);
}

void ModbusProtocol::SetFunctions(ModbusFunctions functions) {
  std::lock_guard lock(mutex_);
  functions_ = std::move(functions);
}

Verdict ModbusProtocol::Examine(std::span<const std::uint8_t> pending) {
  Verdict v;
  // The function code is the second byte, so fewer than two bytes give the default verdict.
  if (pending.size() < 2) return v;
  const std::uint8_t function = pending[1];

  // The sets are read into flags under the lock, then the lock is released while the frame is
  // sized.
  std::unique_lock lock(mutex_);
  const bool reads = functions_.reads.count(function) != 0;
  const bool writes = functions_.writes.count(function) != 0;
  lock.unlock();

  std::size_t length = 0;
  // Configured read codes take precedence over writes; a read frame is eight bytes.
  if (reads || (!writes && IsFixedEight(function))) {
    length = 8;
  } else if (writes || function == 0x0F || function == 0x10) {
    if (pending.size() < 7) return v;
    // Seven header bytes, pending[6] data bytes and two CRC bytes: a write of two registers has
    // byte count 4 and is 13 bytes long.
    length = 9 + std::size_t{pending[6]};
  } else {
    // A layout we do not know: the shortest run of bytes that ends in its CRC.
    for (std::size_t n = 4; n <= pending.size() && n <= kLongestFrame; ++n) {
      if (CrcMatches(pending.first(n))) {
        length = n;
        break;
      }
    }
    if (length == 0) {
      // Waits while fewer than kLongestFrame bytes are held. With that many and no CRC match, one
      // byte is dropped so the search restarts one byte on.
      if (pending.size() < kLongestFrame) return v;
      v.kind = Verdict::Kind::Skip;
      v.length = 1;
      v.note = "no frame starts here, skipped";
      return v;
    }
  }
  if (pending.size() < length) return v;

  auto frame = pending.first(length);
  v.length = length;
  v.unit = frame[0];
  v.function = function;
  // A frame with a wrong CRC is consumed but not answered.
  if (!CrcMatches(frame)) {
    v.kind = Verdict::Kind::Ignore;
    v.note = "wrong CRC, not answered";
    return v;
  }
  v.kind = Verdict::Kind::Answer;
  // Held until return, so Answer reads functions_ and writes the table under the lock.
  lock.lock();
  auto unit = units_.find(frame[0]);
  // Address 0 is a broadcast: the frame is taken as answered, with no reply bytes.
  if (frame[0] == 0) {
    v.note = "broadcast, not answered";
  } else if (unit == units_.end()) {
    v.note = "no unit at this address";
  } else {
    v.reply = Answer(unit->second, frame);
  }
  return v;
}

Bytes ModbusProtocol::Answer(Table& table, std::span<const std::uint8_t> frame) const {
  const int address = frame[0];
  const std::uint8_t function = frame[1];
  const bool reads = functions_.reads.count(function) != 0;
  const bool writes = functions_.writes.count(function) != 0;
  if (!reads && !writes) return Exception(address, function, kIllegalFunction);

  const int words = functions_.wordsPerQuantity;
  // Start and count are scaled by wordsPerQuantity: with 2, a read at start 9 with quantity 18
  // covers registers 18 to 53.
  const int first = Word(frame, 2) * words;
  const int count = Word(frame, 4) * words;
  // The limit applies to the scaled count. A write's byte count must be twice that count, so with
  // wordsPerQuantity 2 a quantity of 2 needs byte count 8.
  if (count == 0 || count > (reads ? functions_.maxReadCount : kMaxWriteCount) || (writes && frame[6] != 2 * count))
    return Exception(address, function, kIllegalDataValue);
  // Checked in int before the start is cut to 16 bits: start 0xFFFF with count 2 gives 0x10001 and
  // exception 2.
  if (first + count > 0x10000) return Exception(address, function, kIllegalDataAddress);
  const auto start = static_cast<std::uint16_t>(first);
  // Every register touched must exist, so one gap in the table fails the whole request.
  for (int k = 0; k < count; ++k)
    if (!table.count(static_cast<std::uint16_t>(start + k))) return Exception(address, function, kIllegalDataAddress);

  Bytes reply{static_cast<std::uint8_t>(address), function};
  if (reads) {
    // The byte count is cut to eight bits, so a read of more than 127 registers keeps only the low
    // byte.
    reply.push_back(static_cast<std::uint8_t>(2 * count));
    for (int k = 0; k < count; ++k) PutWord(reply, table.at(static_cast<std::uint16_t>(start + k)));
  } else {
    for (int k = 0; k < count; ++k) table[static_cast<std::uint16_t>(start + k)] = Word(frame, 7 + 2 * k);
    // The write reply echoes the address, function, start and count.
    reply.assign(frame.begin(), frame.begin() + 6);
  }
  AppendCrc(reply);
  return reply;
}

void ModbusProtocol::Reseal(Bytes& reply) const {
  // A reply of at least three bytes has its last two bytes replaced by a CRC computed over the
  // rest.
  if (reply.size() < 3) return;
  reply.resize(reply.size() - 2);
  AppendCrc(reply);
}

std::uint16_t ModbusProtocol::Crc(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0xFFFF;
  for (auto b : bytes) {
    crc ^= b;
    // The reflected CRC-16 polynomial with start value 0xFFFF, as used by Modbus RTU.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

void ModbusProtocol::AppendCrc(Bytes& frame) {
  const std::uint16_t crc = Crc(frame);
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

bool ModbusProtocol::CrcMatches(std::span<const std::uint8_t> frame) {
  // A frame needs at least one byte before its two CRC bytes.
  if (frame.size() < 3) return false;
  const std::uint16_t crc = Crc(frame.first(frame.size() - 2));
  return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

Bytes ModbusProtocol::Read(int address, std::uint16_t start, std::uint16_t count, std::uint8_t function) {
  Bytes f{static_cast<std::uint8_t>(address), function};
  PutWord(f, start);
  PutWord(f, count);
  AppendCrc(f);
  return f;
}

Bytes ModbusProtocol::Write(int address, std::uint16_t start, std::span<const std::uint16_t> values,
                            std::uint8_t function) {
  Bytes f{static_cast<std::uint8_t>(address), function};
  PutWord(f, start);
  PutWord(f, static_cast<std::uint16_t>(values.size()));
  // The byte count is twice the number of values, cut to eight bits.
  f.push_back(static_cast<std::uint8_t>(2 * values.size()));
  for (auto v : values) PutWord(f, v);
  AppendCrc(f);
  return f;
}

Bytes ModbusProtocol::Exception(int address, std::uint8_t function, std::uint8_t code) {
  // The function with its top bit set, then the exception code: five bytes with the CRC.
  Bytes f{static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(function | 0x80), code};
  AppendCrc(f);
  return f;
}

}  // namespace instsim
