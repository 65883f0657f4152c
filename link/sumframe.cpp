/*
 * Builds the additive-sum frames and sends them through g_commPort, after recording their hex in
 * g_appState.m_strTxHex and setting the expected reply length. Replies are checked by their head
 * byte and closing sum. SendCommand and SendWrite always wait for the 4-byte acknowledgement.
 */
#include "sumframe.h"

#include "link/appstate.h"
#include "link/commport.h"
#include "platform/text/text.h"

// Sums into an unsigned and keeps the low byte. For example, 55 01 10 gives 0x66.
std::uint8_t FrameSum(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return static_cast<std::uint8_t>(sum & 0xFF);
}

std::array<std::uint8_t, 4> BuildRequest(int addr, int cmd) {
  std::array<std::uint8_t, 4> f{kSumRequestHead, static_cast<std::uint8_t>(addr), static_cast<std::uint8_t>(cmd), 0};
  // The sum covers the head, address and command. addr and cmd keep only their low byte.
  f[3] = FrameSum(std::span(f).first(3));
  return f;
}

std::array<std::uint8_t, 8> BuildWrite(int addr, int cmd, const std::uint8_t data[4]) {
  std::array<std::uint8_t, 8> f{kSumRequestHead,
                                static_cast<std::uint8_t>(addr),
                                static_cast<std::uint8_t>(cmd),
                                data[0],
                                data[1],
                                data[2],
                                data[3],
                                0};
  f[7] = FrameSum(std::span(f).first(7));
  return f;
}

bool SendRequest(int addr, int cmd, int replyLen) {
  const auto f = BuildRequest(addr, cmd);
  g_appState.m_strTxHex = plat::text::HexText(f);
  g_commPort.m_nExpectLen = replyLen;
  return g_commPort.SendAndWait(f.data(), static_cast<unsigned>(f.size())) != 0;
}

bool SendCommand(int addr, int cmd) { return SendRequest(addr, cmd, 4); }

bool SendWrite(int addr, int cmd, const std::uint8_t data[4]) {
  const auto f = BuildWrite(addr, cmd, data);
  g_appState.m_strTxHex = plat::text::HexText(f, plat::text::LastBlank::kDrop);
  g_commPort.m_nExpectLen = 4;
  return g_commPort.SendAndWait(f.data(), static_cast<unsigned>(f.size())) != 0;
}

bool IsReplyAccepted(const std::uint8_t* reply, std::size_t count, std::size_t expected) {
  if (count < 4 || count < expected) return false;
  // The sum is taken over all queued bytes but the last one. A reply followed by extra bytes
  // passes only when the final queued byte is the sum of everything before it.
  return reply[0] == kSumReplyHead && FrameSum(std::span(reply, count - 1)) == reply[count - 1];
}
