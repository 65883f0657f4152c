/*
 * Builds and checks the panel meters' Modbus RTU frames and sends them for the pages. The free
 * functions in modbus lay out each request and seal it with the CRC, which is computed byte by
 * byte through g_appState.Crc16Step. CModbusRules wraps these builders. Before a frame goes out,
 * its private Send records the frame's address, function and read kind. IsReplyGood, called later
 * with the queued bytes, judges the reply against that record.
 */
#include "link/modbusframe.h"

#include "link/appstate.h"
#include "link/commport.h"
#include "platform/text/text.h"

namespace modbus {

namespace {

constexpr std::uint16_t kPoly = 0xA001;
constexpr int kFirstSingle = 0x1F50;
constexpr int kLastSingleRead = 0x1F54;
constexpr int kLastSingleWrite = 0x1F55;
constexpr int kBlockStart = 0x0000;

std::uint8_t Low(int v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint8_t High(int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }

// Writes the CRC of every byte but the last two into those two, low byte first. The array must
// already hold its two CRC slots.
template <std::size_t N>
void SealCrc(std::array<std::uint8_t, N>& f) {
  const std::uint16_t crc = Crc(std::span(f).first(N - 2));
  f[N - 2] = Low(crc);
  f[N - 1] = High(crc);
}

// Eight bytes: address, 0x03, register high and low, quantity high and low, CRC. For example, addr
// 1, reg 0x1F50 and quantity 1 give 01 03 1F 50 00 01, then the CRC.
std::array<std::uint8_t, 8> ReadFrame(int addr, int reg, int quantity) {
  std::array<std::uint8_t, 8> f{Low(addr), kRead, High(reg), Low(reg), High(quantity), Low(quantity), 0, 0};
  SealCrc(f);
  return f;
}

}  // namespace

bool IsSingleRead(int reg) { return reg >= kFirstSingle && reg <= kLastSingleRead; }
bool IsSingleWrite(int reg) { return reg >= kFirstSingle && reg <= kLastSingleWrite; }
// A one-register reply is address, function, count 2, two data bytes and the CRC: 7 bytes. A
// 32-bit value has four data bytes: 9.
int ReadReplyLen(int reg) { return IsSingleRead(reg) ? 7 : 9; }

std::uint16_t Crc(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0xFFFF;
  for (std::uint8_t b : bytes) crc = g_appState.Crc16Step(b, kPoly, crc);
  return crc;
}

bool CrcMatches(std::span<const std::uint8_t> frame) {
  // Fewer than three bytes cannot hold a CRC and at least one byte it covers.
  if (frame.size() < 3) return false;
  const std::uint16_t crc = Crc(frame.first(frame.size() - 2));
  return frame[frame.size() - 2] == Low(crc) && frame[frame.size() - 1] == High(crc);
}

// Two registers make up one 32-bit value.
std::array<std::uint8_t, 8> BuildRead(int addr, int reg) { return ReadFrame(addr, reg, IsSingleRead(reg) ? 1 : 2); }

// The quantity counts 32-bit values here, not registers.
std::array<std::uint8_t, 8> BuildBlockRead(int addr) { return ReadFrame(addr, kBlockStart, kBlockValues); }

std::vector<std::uint8_t> BuildWrite(int addr, int reg, std::span<const std::uint8_t, 4> data) {
  const bool single = IsSingleWrite(reg);
  // Header: address, 0x16, register, quantity 0x00 and then 1 or 2, byte count 2 or 4. The
  // remaining bytes stay zero until they are filled.
  std::array<std::uint8_t, 13> f{Low(addr),
                                 kWrite,
                                 High(reg),
                                 Low(reg),
                                 0x00,
                                 static_cast<std::uint8_t>(single ? 1 : 2),
                                 static_cast<std::uint8_t>(single ? 2 : 4)};
  // n is the next free byte. A single register carries 0x00 and data[0], so its frame ends at
  // 7+2+2 = 11 bytes; otherwise it is 7+4+2 = 13.
  std::size_t n = 7;
  if (single) {
    f[n++] = 0x00;
    f[n++] = data[0];
  } else {
    for (std::uint8_t b : data) f[n++] = b;
  }
  const std::uint16_t crc = Crc(std::span(f).first(n));
  f[n++] = Low(crc);
  f[n++] = High(crc);
  // Only the n bytes in use are returned and sent.
  return std::vector<std::uint8_t>(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(n));
}

std::array<std::uint8_t, 8> BuildOldRead(int addr, int reg) { return ReadFrame(addr, reg, 1); }

std::array<std::uint8_t, 13> BuildOldWrite(int addr, int reg, std::span<const std::uint8_t, 4> data) {
  std::array<std::uint8_t, 13> f{Low(addr), kWrite,  High(reg), Low(reg), 0x00, 0x01, 0x04,
                                 data[0],   data[1], data[2],   data[3],  0,    0};
  SealCrc(f);
  return f;
}

}  // namespace modbus

// frame[0] and frame[1] are the address and function of every frame built here; IsReplyGood
// compares the reply against them. A nonzero return from SendAndWait means the frame went out.
bool CModbusRules::Send(std::span<const std::uint8_t> frame, int replyLen, bool standardRead) {
  m_sentAddr = frame[0];
  m_sentFunction = frame[1];
  m_sentStandardRead = standardRead;
  g_appState.m_strTxHex = plat::text::HexText(frame, plat::text::LastBlank::kDrop);
  g_commPort.m_nExpectLen = replyLen;
  return g_commPort.SendAndWait(frame.data(), static_cast<unsigned>(frame.size())) != 0;
}

bool CModbusRules::Request(int addr, int reg) {
  const auto f = modbus::BuildRead(addr, reg);
  return Send(f, modbus::ReadReplyLen(reg), true);
}

bool CModbusRules::BlockRequest(int addr) {
  const auto f = modbus::BuildBlockRead(addr);
  return Send(f, modbus::kBlockReplyLen);
}

bool CModbusRules::Write(int addr, int reg, std::span<const std::uint8_t, 4> data) {
  const auto f = modbus::BuildWrite(addr, reg, data);
  return Send(f, modbus::kWriteReplyLen);
}

bool CModbusRules::OldRequest(int addr, int reg) {
  const auto f = modbus::BuildOldRead(addr, reg);
  return Send(f, modbus::kOldReadReplyLen);
}

bool CModbusRules::OldWrite(int addr, int reg, std::span<const std::uint8_t, 4> data) {
  const auto f = modbus::BuildOldWrite(addr, reg, data);
  return Send(f, modbus::kWriteReplyLen);
}

bool CModbusRules::IsReplyGood(std::span<const std::uint8_t> reply, std::size_t expected) const {
  const std::size_t n = reply.size();
  // A reply is rejected first when it is shorter than expected, shorter than a refusal's five
  // bytes, or fails the CRC. Beyond that, extra bytes are let through for writes.
  if (n < expected || n < modbus::kExceptionLen || !modbus::CrcMatches(reply)) return false;
  if (reply[1] != m_sentFunction) return false;
  // Every meter on the line takes a request to address 0 and may answer it.
  if (m_sentAddr != 0 && reply[0] != m_sentAddr) return false;
  // A read must be exactly the expected length. For a standard read, the count byte must equal
  // that length less the address, function, count and two CRC bytes: 9 - 5 = 4. A write passes on
  // address, function and CRC alone.
  if (m_sentFunction == modbus::kRead) return n == expected && (!m_sentStandardRead || reply[2] == expected - 5);
  return true;
}

std::optional<int> CModbusRules::RefusalCode(std::span<const std::uint8_t> queued) const {
  if (queued.size() != modbus::kExceptionLen) return std::nullopt;
  return queued[2];
}
