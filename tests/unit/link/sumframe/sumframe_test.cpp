/*
 * Tests the sum-checked frames: a request is 0x55, address, command and the low byte of their sum,
 * and a write puts the four bytes of g_appState.m_outBytes before the sum. The send helpers record
 * the frame's hex text in g_appState.m_strTxHex and the reply length in g_commPort.m_nExpectLen
 * even when the closed port sends nothing. IsReplyAccepted judges a reply by its first byte 0xAA,
 * its length against the one expected, and a trailing sum byte.
 */
#include "link/sumframe.h"

#include "link/appstate.h"
#include "link/commport.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

template <std::size_t N>
Bytes ToBytes(const std::array<std::uint8_t, N>& a) {
  return Bytes(a.begin(), a.end());
}

TEST(SumFrameBuild, RequestIsHeadAddressCommandAndSum) {
  // 0x55 + 0x01 + 0x10 = 0x66.
  EXPECT_EQ(ToBytes(BuildRequest(1, 0x10)), (Bytes{0x55, 0x01, 0x10, 0x66}));
  EXPECT_EQ(BuildRequest(255, 0x34)[3], 0x88) << "0x55 + 0xFF + 0x34 = 0x188 keeps its low byte";
}

TEST(SumFrameBuild, WritesCarryTheOutputBytesInTheirOrder) {
  g_appState.PutFloatLE(1.0f);
  // 55 + 01 + 3A + 00 + 00 + 80 + 3F = 0x14F, of which 0x4F is sent; the four data bytes keep the
  // order PutFloatLE gave them.
  EXPECT_EQ(ToBytes(BuildWrite(1, 0x3A, g_appState.m_outBytes)),
            (Bytes{0x55, 0x01, 0x3A, 0x00, 0x00, 0x80, 0x3F, 0x4F}));
  g_appState.PutUIntBE(90);
  EXPECT_EQ(ToBytes(BuildWrite(1, 0x3C, g_appState.m_outBytes)),
            (Bytes{0x55, 0x01, 0x3C, 0x00, 0x00, 0x00, 0x5A, 0xEC}));
}

// With the port closed nothing goes out, but the frame text and the expected
// length are what the page and the status bar see.
TEST(SumFrameSend, SendersRecordTheFrameTextAndTheReplyLength) {
  ASSERT_FALSE(g_commPort.m_bOpened);
  g_appState.m_strTxHex = "stale";
  EXPECT_FALSE(SendRequest(1, 0x10, 24)) << "a closed port sends nothing";
  // Request and command texts end with a blank after the sum; the length 24 is the caller's.
  EXPECT_EQ(g_appState.m_strTxHex, "55 1 10 66 ");
  EXPECT_EQ(g_commPort.m_nExpectLen, 24);

  EXPECT_FALSE(SendCommand(1, 0x41));
  EXPECT_EQ(g_appState.m_strTxHex, "55 1 41 97 ");
  EXPECT_EQ(g_commPort.m_nExpectLen, 4) << "a setting command is answered by the 4-byte acknowledgement";

  g_appState.PutFloatLE(1.0f);
  EXPECT_FALSE(SendWrite(1, 0x3A, g_appState.m_outBytes));
  EXPECT_EQ(g_appState.m_strTxHex, "55 1 3a 0 0 80 3f 4f") << "a write's text ends with its sum, no blank";
  EXPECT_EQ(g_commPort.m_nExpectLen, 4);
}

struct AcceptCase {
  const char* what;
  friend void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.what; }
  Bytes reply;
  std::size_t expected;
  bool accepted;
};

class SumFrameAccept : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(SumFrameAccept, Decides) {
  const AcceptCase& c = GetParam();
  EXPECT_EQ(IsReplyAccepted(c.reply.data(), c.reply.size(), c.expected), c.accepted) << c.what;
}

// Appends the sum of the body modulo 256.
Bytes Sealed(Bytes body) {
  std::uint8_t sum = 0;
  for (auto b : body) sum = static_cast<std::uint8_t>(sum + b);
  body.push_back(sum);
  return body;
}

// A 12-byte reply: 11 bytes and their sum.
Bytes Twelve() { return Sealed({0xAA, 1, 0x43, 0, 0, 0x48, 0x41, 0, 0, 0xB4, 0x42}); }

Bytes TwelvePlus(std::uint8_t extra) {
  Bytes b = Twelve();
  b.push_back(extra);
  return b;
}

// 0xAA + 0x01 + 0x44 + 0x08 = 0xF7, so F8 fails. Only the first header byte is checked, and a
// reply shorter than expected fails even with its sum right. A 13th byte is taken on a 12-byte
// reply only when it is the sum of the first 12.
INSTANTIATE_TEST_SUITE_P(
    Replies, SumFrameAccept,
    ::testing::Values(
        AcceptCase{"status reply with a good sum", {0xAA, 0x01, 0x44, 0x08, 0xF7}, 5, true},
        AcceptCase{"status reply with a wrong sum", {0xAA, 0x01, 0x44, 0x08, 0xF8}, 5, false},
        AcceptCase{"header bytes are not checked", Sealed({0xAA, 0x7E, 0x00, 0x08}), 5, true},
        AcceptCase{"first byte other than AA, sum matching", Sealed({0xAB, 0x01, 0x44, 0x08}), 5, false},
        AcceptCase{"acknowledgement", Sealed({0xAA, 0x01, 0x3A}), 4, true},
        AcceptCase{"fewer bytes than expected, sum matching", Sealed({0xAA, 0x01, 0x10, 1, 2, 3}), 24, false},
        AcceptCase{"13 for 12: the 13th byte is the sum of the first 12", TwelvePlus(FrameSum(Twelve())), 12, true},
        AcceptCase{"13 for 12: a good 12-byte reply plus a stray byte", TwelvePlus(0x00), 12, false},
        AcceptCase{"three bytes are never a reply", Sealed({0xAA, 0x01}), 0, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A reply of 0 or 1 bytes has no sum byte; the check must not look before the
// buffer for one. The reply sits right behind an inaccessible page.
TEST(SumFrameAcceptGuard, EmptyOrOneByteRepliesAreRejectedWithoutTouchingMemoryBeforeThem) {
  // Maps two pages and makes the first inaccessible, so reply[0] is the first readable byte and
  // any read before it crashes the test; lengths 0 and 1 must be rejected without looking for a
  // sum byte at reply[-1] or earlier.
  const long page = sysconf(_SC_PAGESIZE);
  void* mem = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  auto* base = static_cast<std::uint8_t*>(mem);
  ASSERT_EQ(mprotect(base, page, PROT_NONE), 0);
  std::uint8_t* reply = base + page;
  reply[0] = 0xAA;
  EXPECT_FALSE(IsReplyAccepted(reply, 0, 0));
  EXPECT_FALSE(IsReplyAccepted(reply, 1, 0));
  EXPECT_FALSE(IsReplyAccepted(reply, 1, 1));
  munmap(mem, 2 * page);
}

}  // namespace
