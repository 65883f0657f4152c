// The panel meters' frames byte for byte, and which replies the pages take
// as an answer to the request they sent.

#include "link/modbusframe.h"

#include "link/appstate.h"
#include "link/commport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies a builder's fixed-size frame into a vector so it compares with the expected bytes the
// same way as the vector-returning builders.
template <std::size_t N>
Bytes ToBytes(const std::array<std::uint8_t, N>& a) {
  return Bytes(a.begin(), a.end());
}

// Appends modbus::Crc of the body low byte first, as Modbus RTU sends it: a CRC of 0x0A84 goes out
// as 84 0A. Frames sealed here are only as right as Crc, which the next test pins.
Bytes Sealed(Bytes body) {
  const std::uint16_t crc = modbus::Crc(body);
  body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  body.push_back(static_cast<std::uint8_t>(crc >> 8));
  return body;
}

TEST(ModbusCrc, IsTheStandardsReflectedCrc) {
  const Bytes read{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(modbus::Crc(read), 0x0A84) << "sent as 84 0A";
  EXPECT_TRUE(modbus::CrcMatches(Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
  EXPECT_FALSE(modbus::CrcMatches(Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x84})) << "high byte first";
  EXPECT_FALSE(modbus::CrcMatches(Bytes{0x01, 0x02})) << "too short to carry a CRC and a byte";
}

// The frames the meters are sent, byte for byte.
struct FrameCase {
  const char* what;
  Bytes frame;
  Bytes want;
  friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.what; }
};

class ModbusFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ModbusFrames, AreSentByteForByte) { EXPECT_EQ(GetParam().frame, GetParam().want); }

const std::array<std::uint8_t, 4> kTen{0x41, 0x20, 0x00, 0x00};        // 10.0f, most significant first
const std::array<std::uint8_t, 4> kStart{0x01, 0x00, 0x00, 0x00};      // a one-register value in its first byte
const std::array<std::uint8_t, 4> kLimitCode{0x00, 0x00, 0x00, 0x20};  // unsigned 32, var
const std::array<std::uint8_t, 4> kScaledTen{0x00, 0x03, 0x00, 0x0A};  // 10 in units

// Reads go out as address, function 3, register and quantity, most significant byte first, then
// the CRC; a float at 0x1000 is quantity 2. Writes use function 0x16 with a byte count and the
// data before the CRC. The block read asks for 0x12 registers from 0, an address above 255 keeps
// only its low byte, and the old protocol's write sends quantity 1 with four data bytes.
INSTANTIATE_TEST_SUITE_P(
    Frames, ModbusFrames,
    ::testing::Values(
        FrameCase{
            "ReadOfAFloat", ToBytes(modbus::BuildRead(1, 0x1000)), {0x01, 0x03, 0x10, 0x00, 0x00, 0x02, 0xC0, 0xCB}},
        FrameCase{"ReadOfTheBaudCode",
                  ToBytes(modbus::BuildRead(1, 0x1F52)),
                  {0x01, 0x03, 0x1F, 0x52, 0x00, 0x01, 0x22, 0x0F}},
        FrameCase{"BlockRead", ToBytes(modbus::BuildBlockRead(1)), {0x01, 0x03, 0x00, 0x00, 0x00, 0x12, 0xC5, 0xC7}},
        FrameCase{"WriteOfTenToThePtRatio",
                  modbus::BuildWrite(1, 0x1F00, kTen),
                  {0x01, 0x16, 0x1F, 0x00, 0x00, 0x02, 0x04, 0x41, 0x20, 0x00, 0x00, 0x8A, 0x76}},
        FrameCase{"WriteOfTheEnergyStart",
                  modbus::BuildWrite(1, 0x1F55, kStart),
                  {0x01, 0x16, 0x1F, 0x55, 0x00, 0x01, 0x02, 0x00, 0x01, 0x05, 0x7E}},
        FrameCase{"AddressAbove255KeepsItsLowByte", ToBytes(modbus::BuildRead(256, 0x1000)),
                  Sealed({0x00, 0x03, 0x10, 0x00, 0x00, 0x02})},
        FrameCase{"LimitObjectGoesAsTwoRegisters", modbus::BuildWrite(7, 0x1F80, kLimitCode),
                  Sealed({0x07, 0x16, 0x1F, 0x80, 0x00, 0x02, 0x04, 0x00, 0x00, 0x00, 0x20})},
        // The old protocol: quantity 1 is one 32-bit value.
        FrameCase{"OldReadOfValueZero",
                  ToBytes(modbus::BuildOldRead(1, 0)),
                  {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}},
        FrameCase{"OldReadOfTheBaudCode", ToBytes(modbus::BuildOldRead(1, 7)),
                  Sealed({0x01, 0x03, 0x00, 0x07, 0x00, 0x01})},
        FrameCase{"OldWriteOfAScaledTen", ToBytes(modbus::BuildOldWrite(1, 10, kScaledTen)),
                  Sealed({0x01, 0x16, 0x00, 0x0A, 0x00, 0x01, 0x04, 0x00, 0x03, 0x00, 0x0A})}),
    [](const auto& info) { return std::string(info.param.what); });

// Registers 0x1F50 to 0x1F54 are read one register at a time and 0x1F50 to
// 0x1F55 written so; the neighbours take two.
struct QuantityCase {
  int reg;
  int readQuantity;
  // 3 header bytes, 2 per register and 2 CRC bytes: 7 for one register, 9 for two.
  int replyLen;
  // 7 header bytes, the data and 2 CRC bytes: 11 when two of kTen's bytes go out, 13 when all four
  // do.
  std::size_t writeLen;
  int writeCount;
};

// 0x1F55 is read as two registers but written as one, so its row differs from both neighbours;
// 0x1F4F and 0x1F56 check the edges of the one-register range.
TEST(ModbusFrames, QuantityFollowsTheRegister) {
  const QuantityCase cases[] = {{0x1F4F, 2, 9, 13, 4}, {0x1F50, 1, 7, 11, 2}, {0x1F54, 1, 7, 11, 2},
                                {0x1F55, 2, 9, 11, 2}, {0x1F56, 2, 9, 13, 4}, {0x1000, 2, 9, 13, 4}};
  for (const QuantityCase& c : cases) {
    SCOPED_TRACE(c.reg);
    EXPECT_EQ(modbus::BuildRead(1, c.reg)[5], c.readQuantity);
    EXPECT_EQ(modbus::ReadReplyLen(c.reg), c.replyLen);
    const Bytes write = modbus::BuildWrite(1, c.reg, kTen);
    EXPECT_EQ(write.size(), c.writeLen);
    EXPECT_EQ(write[6], c.writeCount) << "byte count";
    EXPECT_TRUE(modbus::CrcMatches(write));
  }
}

// With the port closed nothing goes out, but the frame text and the expected
// length are what the page and the status bar see.
TEST(ModbusRulesSend, BuildersRecordTheFrameTextAndTheReplyLength) {
  // The checks rely on no port being open, so nothing reaches a device.
  ASSERT_FALSE(g_commPort.m_bOpened);
  CModbusRules rules;
  // Seeded so the check below proves the text is rewritten even when the send fails.
  g_appState.m_strTxHex = "stale";
  EXPECT_FALSE(rules.Request(1, 0x1000)) << "a closed port sends nothing";
  EXPECT_EQ(g_appState.m_strTxHex, "1 3 10 0 0 2 c0 cb") << "no blank behind the last byte";
  // 9 = 3 header bytes + 4 data bytes + 2 CRC bytes for the two-register read.
  EXPECT_EQ(g_commPort.m_nExpectLen, 9);

  EXPECT_FALSE(rules.Request(1, 0x1F54));
  EXPECT_EQ(g_commPort.m_nExpectLen, 7);
  EXPECT_FALSE(rules.Request(1, 0x1F55));
  EXPECT_EQ(g_commPort.m_nExpectLen, 9);

  EXPECT_FALSE(rules.BlockRequest(1));
  EXPECT_EQ(g_appState.m_strTxHex, "1 3 0 0 0 12 c5 c7");
  // 77 = 3 header bytes + 72 data bytes + 2 CRC bytes: four bytes for each of the 18 registers
  // asked for, not two.
  EXPECT_EQ(g_commPort.m_nExpectLen, 77);

  EXPECT_FALSE(rules.Write(1, 0x1F55, kStart));
  // kStart's first byte 0x01 goes out as the one register 00 01.
  EXPECT_EQ(g_appState.m_strTxHex, "1 16 1f 55 0 1 2 0 1 5 7e");
  // A write is answered by an echo of address, function, register and quantity, 6 bytes, plus 2
  // CRC bytes.
  EXPECT_EQ(g_commPort.m_nExpectLen, 8);
}

// Which replies answer the request sent last. Anything else is taken like a
// reply with a wrong CRC: never shown as a reading.
struct ReplyCase {
  const char* what;
  // Picks the request sent before the reply is judged.
  enum { kRead1000, kRead1F52, kReadAt0, kWrite, kBlock, kOldRead } sent;
  Bytes reply;
  bool good;
  friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.what; }
};

class ModbusReplies : public ::testing::TestWithParam<ReplyCase> {};

// Each case sends with a fresh CModbusRules on the closed port, then judges the reply against the
// length that send left in g_commPort.m_nExpectLen, so a reply counts as good only for the request
// just made.
TEST_P(ModbusReplies, AreJudgedAgainstTheRequest) {
  const ReplyCase& c = GetParam();
  CModbusRules rules;
  std::size_t expected = 0;
  switch (c.sent) {
    case ReplyCase::kRead1000:
      (void)rules.Request(1, 0x1000);
      break;
    case ReplyCase::kRead1F52:
      (void)rules.Request(1, 0x1F52);
      break;
    case ReplyCase::kReadAt0:
      (void)rules.Request(0, 0x1000);
      break;
    case ReplyCase::kWrite:
      (void)rules.Write(1, 0x1F00, kTen);
      break;
    case ReplyCase::kBlock:
      (void)rules.BlockRequest(1);
      break;
    case ReplyCase::kOldRead:
      (void)rules.OldRequest(1, 3);
      break;
  }
  expected = static_cast<std::size_t>(g_commPort.m_nExpectLen);
  EXPECT_EQ(rules.IsReplyGood(c.reply, expected), c.good);
}

// Builds a 77-byte block reply: address 1, function 3, the given byte count, zeros up to 75 bytes,
// then the CRC. The default 72 is the real data length.
Bytes Block(std::uint8_t byteCount = 72) {
  Bytes b{0x01, 0x03, byteCount};
  b.resize(75, 0);
  return Sealed(b);
}

// A reply is taken only with a good CRC, the expected length, the request's address (any address
// when the request went to 0) and its function; a new read's byte count must match its data, an
// old read's may be 2 or 4, and a block's is not looked at. A write is answered by its echo.
INSTANTIATE_TEST_SUITE_P(
    Replies, ModbusReplies,
    ::testing::Values(
        ReplyCase{"Float", ReplyCase::kRead1000, Sealed({1, 3, 4, 0x43, 0x5C, 0, 0}), true},
        ReplyCase{"BaudCode", ReplyCase::kRead1F52, Sealed({1, 3, 2, 0, 5}), true},
        ReplyCase{"WrongCrc", ReplyCase::kRead1F52, {1, 3, 2, 0, 5, 0, 0}, false},
        ReplyCase{"TrailingByte", ReplyCase::kRead1000,
                  [] {
                    Bytes b = Sealed({1, 3, 4, 0x43, 0x5C, 0, 0});
                    // One byte past the expected 9 is enough to reject an otherwise sound reply.
                    b.push_back(0);
                    return b;
                  }(),
                  false},
        ReplyCase{"AnotherMeter", ReplyCase::kRead1000, Sealed({2, 3, 4, 0x43, 0x5C, 0, 0}), false},
        ReplyCase{"AnyMeterToAddress0", ReplyCase::kReadAt0, Sealed({7, 3, 4, 0x43, 0x5C, 0, 0}), true},
        ReplyCase{"AnotherFunction", ReplyCase::kRead1000, Sealed({1, 4, 4, 0x43, 0x5C, 0, 0}), false},
        ReplyCase{"ByteCountOfAnotherSize", ReplyCase::kRead1000, Sealed({1, 3, 2, 0x43, 0x5C, 0, 0}), false},
        ReplyCase{"WriteEcho", ReplyCase::kWrite, Sealed({1, 0x16, 0x1F, 0x00, 0, 2}), true},
        ReplyCase{"ReadReplyToAWrite", ReplyCase::kWrite, Sealed({1, 3, 2, 0, 5, 0}), false},
        ReplyCase{"WriteEchoFromAnotherMeter", ReplyCase::kWrite, Sealed({3, 0x16, 0x1F, 0x00, 0, 2}), false},
        ReplyCase{"Block", ReplyCase::kBlock, Block(), true},
        // The old protocol's replies do not follow the standard's count: the
        // meters' own count is not held against them.
        ReplyCase{"BlockCountedInRegisters", ReplyCase::kBlock, Block(36), true},
        ReplyCase{"BlockWithAnyByteCount", ReplyCase::kBlock, Block(0), true},
        ReplyCase{"BlockWithAWrongCrc", ReplyCase::kBlock, [] { Bytes b = Block(); b[40] ^= 1; return b; }(), false},
        ReplyCase{"BlockFromAnotherMeter", ReplyCase::kBlock, [] { Bytes b = Block(); b[0] = 2; b.resize(75); return Sealed(b); }(), false},
        ReplyCase{"OldValue", ReplyCase::kOldRead, Sealed({1, 3, 4, 0x43, 0x5C, 0, 0}), true},
        ReplyCase{"OldValueCountedInRegisters", ReplyCase::kOldRead, Sealed({1, 3, 2, 0x43, 0x5C, 0, 0}), true},
        ReplyCase{"OldValueWithAnotherFunction", ReplyCase::kOldRead, Sealed({1, 4, 4, 0x43, 0x5C, 0, 0}), false},
        ReplyCase{"OldValueOfAnotherLength", ReplyCase::kOldRead, Sealed({1, 3, 2, 0x43, 0x5C}), false}),
    [](const auto& info) { return std::string(info.param.what); });

// At the time-out exactly five bytes are a refusal, whatever their CRC.
TEST(ModbusRefusal, FiveBytesCarryTheExceptionCode) {
  CModbusRules rules;
  // Only the length decides in these cases: five bytes give their third byte, while 4 and 6 bytes
  // and an empty reply give nullopt. 0x83 and 0x96 are functions 3 and 0x16 with the high bit set.
  EXPECT_EQ(rules.RefusalCode(Sealed({1, 0x83, 2})), 2);
  EXPECT_EQ(rules.RefusalCode(Bytes{1, 0x83, 2, 0, 0}), 2) << "its CRC is not looked at";
  EXPECT_EQ(rules.RefusalCode(Sealed({1, 0x96, 1})), 1);
  EXPECT_EQ(rules.RefusalCode(Bytes{1, 0x83, 2, 0}), std::nullopt);
  EXPECT_EQ(rules.RefusalCode(Bytes{1, 3, 2, 0, 5, 0}), std::nullopt);
  EXPECT_EQ(rules.RefusalCode(Bytes{}), std::nullopt);
}

}  // namespace
