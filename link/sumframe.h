#pragma once
// Frames of the meters that close every frame with an 8-bit additive sum:
// the 4-byte request 55 addr cmd sum, the 8-byte write 55 addr cmd d0..d3 sum,
// and replies AA h1 h2 payload sum. Every page of these families builds and
// checks its frames here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::uint8_t kSumRequestHead = 0x55;
inline constexpr std::uint8_t kSumReplyHead = 0xAA;

// Low 8 bits of the sum of the bytes.
std::uint8_t FrameSum(std::span<const std::uint8_t> bytes);

std::array<std::uint8_t, 4> BuildRequest(int addr, int cmd);
std::array<std::uint8_t, 8> BuildWrite(int addr, int cmd, const std::uint8_t data[4]);

// Each sends through g_commPort and records the frame in g_appState.m_strTxHex.
// The caller has set m_nWaitMs and m_hNotifyWnd and arms its reply timer after.
void SendRequest(int addr, int cmd, int replyLen);
// A setting command: answered by the 4-byte acknowledgement.
void SendCommand(int addr, int cmd);
// data is usually g_appState.m_outBytes; answered by the 4-byte acknowledgement.
void SendWrite(int addr, int cmd, const std::uint8_t data[4]);

// A reply of count bytes read (all that was queued, which may be more than
// expected) is good when at least expected and at least 4 bytes came, it
// starts with AA and its last byte is the sum of the others. Bytes 1 and 2 are
// not looked at.
bool IsReplyAccepted(const std::uint8_t* reply, std::size_t count, std::size_t expected);
