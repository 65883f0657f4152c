#pragma once
// Modbus RTU frames of the panel meters: the read of one or two registers,
// the block read of the old protocol, and the write, each closed by the
// CRC-16 of the standard (sent low byte first). Every page of these families
// builds and checks its frames here.
//
// The meters take their writes with function code 0x16 laid out as the
// standard's write-multiple-registers request (0x10); that code and layout is
// what they are sent.

#include "link/framerules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace modbus {

inline constexpr std::uint8_t kRead = 0x03;
inline constexpr std::uint8_t kWrite = 0x16;
// A refusal: address, function + 0x80, exception code, CRC.
inline constexpr std::uint8_t kExceptionFlag = 0x80;
inline constexpr std::size_t kExceptionLen = 5;
// The echo of a write: address, function, register, quantity, CRC.
inline constexpr int kWriteReplyLen = 8;
// The old protocol's block: 18 floats behind the 3 header bytes.
inline constexpr int kBlockValues = 18;
inline constexpr int kBlockReplyLen = 3 + 4 * kBlockValues + 2;
// Every panel-meter page waits this long for each reply.
inline constexpr int kWaitMs = 1000;

// Registers 0x1F50 to 0x1F54 hold one 16-bit value and are read one register
// at a time; 0x1F55, written only, takes one register too.
bool IsSingleRead(int reg);
bool IsSingleWrite(int reg);
// 7 bytes for a one-register read, 9 for a 32-bit value.
int ReadReplyLen(int reg);

// CRC-16 over the bytes: start 0xFFFF, reflected polynomial 0xA001.
std::uint16_t Crc(std::span<const std::uint8_t> bytes);
// The last two bytes are the CRC of those before them, low byte first.
bool CrcMatches(std::span<const std::uint8_t> frame);

// Only the low byte of the address goes out.
std::array<std::uint8_t, 8> BuildRead(int addr, int reg);
std::array<std::uint8_t, 8> BuildBlockRead(int addr);
// 13 bytes carrying data[0..3] most significant first; for a one-register
// register 11 bytes carrying 0x00 and data[0], the value's one byte.
std::vector<std::uint8_t> BuildWrite(int addr, int reg, std::span<const std::uint8_t, 4> data);

// The old protocol, whose quantity 1 stands for one 32-bit value: the read of
// value `reg` (answered with 9 bytes) and its write of four data bytes, most
// significant first (13 bytes).
std::array<std::uint8_t, 8> BuildOldRead(int addr, int reg);
std::array<std::uint8_t, 13> BuildOldWrite(int addr, int reg, std::span<const std::uint8_t, 4> data);
inline constexpr int kOldReadReplyLen = 9;

}  // namespace modbus

// The panel meters' rules for the pages. Each builder records the frame in
// g_appState.m_strTxHex, sets the expected reply length and hands the frame to
// g_commPort.SendAndWait; the caller has set m_nWaitMs and m_hNotifyWnd and
// arms its reply timer after. False when nothing could be sent.
//
// The rules remember the request they sent last, so that a reply that is no
// answer to it (another meter's, another function's, a read of another size)
// is rejected like one with a wrong CRC instead of being shown as a reading.
class CModbusRules final : public CFrameRules {
 public:
  [[nodiscard]] bool Request(int addr, int reg);
  [[nodiscard]] bool BlockRequest(int addr);
  [[nodiscard]] bool Write(int addr, int reg, std::span<const std::uint8_t, 4> data);
  [[nodiscard]] bool OldRequest(int addr, int reg);
  [[nodiscard]] bool OldWrite(int addr, int reg, std::span<const std::uint8_t, 4> data);

  // The CRC over every byte, the function code of the request and, unless
  // the request went to address 0, its address; for reads the expected
  // length and, for the standard's reads, the byte count that goes with it.
  // The old protocol's replies count their bytes as each meter likes, so
  // their count is not looked at.
  [[nodiscard]] bool IsReplyGood(std::span<const std::uint8_t> reply, std::size_t expected) const override;
  // Exactly five bytes queued at the time-out are a refusal: byte 2 is its
  // code. Nothing else of them is looked at, as the meters expect.
  [[nodiscard]] std::optional<int> RefusalCode(std::span<const std::uint8_t> queued) const override;

 private:
  [[nodiscard]] bool Send(std::span<const std::uint8_t> frame, int replyLen, bool standardRead = false);

  std::uint8_t m_sentAddr = 0;
  std::uint8_t m_sentFunction = 0;
  bool m_sentStandardRead = false;  // a read whose reply's byte count is the standard's
};
