#pragma once
// Frames of the meters that close every frame with an 8-bit additive sum:
// the 4-byte request 55 addr cmd sum, the 8-byte write 55 addr cmd d0..d3 sum,
// and replies AA h1 h2 payload sum. Every page of these families builds and
// checks its frames here.

#include "link/framerules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::uint8_t kSumRequestHead = 0x55;
inline constexpr std::uint8_t kSumReplyHead = 0xAA;

// A command of these families: its code, the length of its reply and how long
// the reply is waited for. Every write and setting command is answered by the
// 4-byte acknowledgement within 1000 ms.
struct SumCommand {
  std::uint8_t code;
  int replyLen;
  int waitMs;
};

namespace sumcmd {
inline constexpr SumCommand kBasic{0x10, 24, 2000};      // U, I, P, F, PF
inline constexpr SumCommand kBasicNoPf{0x10, 20, 2000};  // model type 2: U, I, P, F
inline constexpr SumCommand kVoltageWave{0x16, 517, 3000};
inline constexpr SumCommand kCurrentWave{0x17, 517, 3000};
inline constexpr SumCommand kThreePhase{0x34, 72, 3000};  // 17 floats
inline constexpr SumCommand kThreePhaseShort{0x34, 52, 3000};
inline constexpr SumCommand kEnergy{0x43, 12, 1000};  // energy, accumulation time in minutes
inline constexpr SumCommand kStatus{0x44, 5, 1000};   // line system and switch bits
inline constexpr SumCommand kPtRatio{0x4A, 8, 1000};
inline constexpr SumCommand kCtRatio{0x4B, 8, 1000};
inline constexpr SumCommand kSetMinutes{0x4C, 8, 1000};  // u32, most significant byte first
// Writes and setting commands, each answered by the acknowledgement.
inline constexpr std::uint8_t kLineSystem = 0x35;  // + index of the wiring
inline constexpr std::uint8_t kWritePtRatio = 0x3A;
inline constexpr std::uint8_t kWriteCtRatio = 0x3B;
inline constexpr std::uint8_t kWriteMinutes = 0x3C;
inline constexpr std::uint8_t kLock = 0x3D;
inline constexpr std::uint8_t kUnlock = 0x3E;
inline constexpr std::uint8_t kEnergyStop = 0x40;  // start 0x41, reset 0x42
inline constexpr int kAckLen = 4;
inline constexpr int kAckWaitMs = 1000;
// Sampled waveforms (0x71): the 6503's block of 128 voltage and 128 current
// samples, and the 6396F's four start-up waveforms, longer than 1024 bytes.
inline constexpr SumCommand kSampleBlock{0x71, 517, 6000};
inline constexpr SumCommand kStartupWaves{0x71, 1029, 3000};
// The 6396F's mode commands, each answered by the acknowledgement.
inline constexpr std::uint8_t kCathode = 0x35;
inline constexpr std::uint8_t kTube = 0x36;
inline constexpr std::uint8_t kFilament = 0x37;
inline constexpr std::uint8_t kSteady = 0x40;
inline constexpr std::uint8_t kStartUp = 0x41;
inline constexpr std::uint8_t kReset = 0x42;
}  // namespace sumcmd

// Low 8 bits of the sum of the bytes.
std::uint8_t FrameSum(std::span<const std::uint8_t> bytes);

std::array<std::uint8_t, 4> BuildRequest(int addr, int cmd);
std::array<std::uint8_t, 8> BuildWrite(int addr, int cmd, const std::uint8_t data[4]);

// Each sends through g_commPort and records the frame in g_appState.m_strTxHex.
// The caller has set m_nWaitMs and m_hNotifyWnd and arms its reply timer after.
// False when nothing could be sent (the port is closed).
[[nodiscard]] bool SendRequest(int addr, int cmd, int replyLen);
// A setting command: answered by the 4-byte acknowledgement.
[[nodiscard]] bool SendCommand(int addr, int cmd);
// data is usually g_appState.m_outBytes; answered by the 4-byte acknowledgement.
[[nodiscard]] bool SendWrite(int addr, int cmd, const std::uint8_t data[4]);

// A reply of count bytes read (all that was queued, which may be more than
// expected) is good when at least expected and at least 4 bytes came, it
// starts with AA and its last byte is the sum of the others. Bytes 1 and 2 are
// not looked at.
bool IsReplyAccepted(const std::uint8_t* reply, std::size_t count, std::size_t expected);

// The additive-sum rules for the pages: the three frames and the reply check.
class CSumRules final : public CFrameRules {
 public:
  [[nodiscard]] bool Request(int addr, const SumCommand& cmd) { return SendRequest(addr, cmd.code, cmd.replyLen); }
  [[nodiscard]] bool Command(int addr, int cmd) { return SendCommand(addr, cmd); }
  [[nodiscard]] bool Write(int addr, int cmd, const std::uint8_t data[4]) { return SendWrite(addr, cmd, data); }

  bool IsReplyGood(std::span<const std::uint8_t> reply, std::size_t expected) const override {
    return IsReplyAccepted(reply.data(), reply.size(), expected);
  }
};
