/*
 * Checks CAppState's byte helpers: the CRC-16 step that builds a Modbus RTU checksum one byte at a
 * time, the readers that take floats, unsigned words and exponent-scaled values out of m_rxBuf
 * from its byte 3 on, and the writers that fill the four bytes of m_outBytes. The last test copies
 * m_outBytes to that byte 3, so put and get must agree on byte order.
 */
#include "link/appstate.h"
#include "link/ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// The longest reply a page waits for is 1029 bytes.
static_assert(sizeof(CAppState::m_rxBuf) >= 1029);
// The frame and the pages exchange these as Windows message numbers.
static_assert(WM_SHOW_FRAMES == 1124 && WM_MODEL_SELECTED == 1125);
// Pins the record-string array at exactly 21 entries, so a change in its length stops the build
// here.
static_assert(std::extent_v<decltype(CAppState::m_strRecord)> == 21);

// Folds each byte in from the initial 0xFFFF with the reflected polynomial 0xA001, the Modbus RTU
// settings; an empty frame gives 0xFFFF.
std::uint16_t ModbusCrc(const CAppState& s, const std::vector<std::uint8_t>& frame) {
  std::uint16_t crc = 0xFFFF;
  for (std::uint8_t b : frame) crc = s.Crc16Step(b, 0xA001, crc);
  return crc;
}

struct CrcCase {
  std::vector<std::uint8_t> frame;
  std::uint16_t crc;
};

TEST(Crc16Step, MatchesModbusRtu) {
  CAppState s;
  const CrcCase cases[] = {
      {{0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 0x0A84},  // sent as 84 0A
      {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0x4B37},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0xB001},
      {{0x01, 0x10, 0x00, 0x00, 0x00, 0x02, 0x04, 0x3F, 0x80, 0x00, 0x00}, 0x53FE},
  };
  for (const auto& c : cases) EXPECT_EQ(ModbusCrc(s, c.frame), c.crc) << "frame of " << c.frame.size() << " bytes";
}

// Zero in and zero CRC give zero out, so the step adds no constant of its own and the initial
// value comes only from the caller.
TEST(Crc16Step, ZeroByteOnZeroCrcStaysZero) {
  CAppState s;
  EXPECT_EQ(s.Crc16Step(0, 0xA001, 0), 0);
}

class ReplyBuffer : public ::testing::Test {
 protected:
  void Load(int at, std::vector<std::uint8_t> bytes) {
    for (std::size_t k = 0; k < bytes.size(); ++k) s.m_rxBuf[at + static_cast<int>(k)] = bytes[k];
  }
  CAppState s;
};

TEST_F(ReplyBuffer, FloatsInBothByteOrders) {
  Load(3, {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0});
  EXPECT_EQ(s.GetFloat(0), 1.0f);
  EXPECT_EQ(s.GetFloat(1), -2.5f);
  // GetFloatAt takes a byte offset, not an index: -1 + 4 = 3 reads the first value, 3 + 4 = 7 the
  // second.
  EXPECT_EQ(s.GetFloatAt(-1), 1.0f);
  EXPECT_EQ(s.GetFloatAt(3), -2.5f) << "GetFloatAt reads the four bytes from off+4";

  Load(3, {0x3F, 0x80, 0x00, 0x00, 0x44, 0x9A, 0x50, 0x00});
  EXPECT_EQ(s.GetFloatBE(0), 1.0f);
  EXPECT_EQ(s.GetFloatBE(1), 1234.5f);
}

TEST_F(ReplyBuffer, UnsignedBigEndian) {
  Load(3, {0x00, 0x00, 0x00, 0x5A, 0xFF, 0xFF, 0xFF, 0xFE});
  // With base 3, value 0 is bytes 3 to 6 (00 00 00 5A = 90) and value 1 is bytes 7 to 10.
  EXPECT_EQ(s.GetUIntBE(3, 0), 90u);
  EXPECT_EQ(s.GetUIntBE(3, 1), 0xFFFFFFFEu) << "the top byte must not turn the value negative";
}

TEST_F(ReplyBuffer, NanAndInfinityPassUnchanged) {
  Load(3, {0x01, 0x00, 0xC0, 0x7F, 0x00, 0x00, 0x80, 0xFF});
  // The NaN's payload bit survives, so the readers move bits rather than compute a value.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(s.GetFloat(0)), 0x7FC00001u);
  EXPECT_TRUE(std::isinf(s.GetFloat(1)) && s.GetFloat(1) < 0);
  Load(3, {0x7F, 0xC0, 0x00, 0x01});
  EXPECT_EQ(std::bit_cast<std::uint32_t>(s.GetFloatBE(0)), 0x7FC00001u);
}

struct ScaledCase {
  std::uint8_t exp_hi, exp_lo, val_hi, val_lo;
  float expected;
};

TEST_F(ReplyBuffer, ScaledByTheExponentWord) {
  // Each case is an exponent word then a value word, both most significant byte first; exponents
  // 0, 1 and 2 scale by 0.001, 0.01 and 0.1, any other leaves the value as is, and the value word
  // is unsigned, so FFFF is 65535.
  const ScaledCase cases[] = {
      {0x00, 0x00, 0x04, 0xD2, 1234 * 0.001f},  {0x00, 0x01, 0x04, 0xD2, 1234 * 0.01f},
      {0x00, 0x02, 0x04, 0xD2, 1234 * 0.1f},    {0x00, 0x03, 0x04, 0xD2, 1234.0f},
      {0x01, 0x00, 0x04, 0xD2, 1234.0f},        {0xFF, 0xFF, 0xFF, 0xFF, 65535.0f},
      {0x00, 0x00, 0xFF, 0xFF, 65535 * 0.001f},
  };
  for (const auto& c : cases) {
    Load(3, {c.exp_hi, c.exp_lo, c.val_hi, c.val_lo});
    EXPECT_EQ(s.GetScaled(0), c.expected) << "exponent " << (c.exp_hi * 256 + c.exp_lo);
  }
  Load(3, {0x00, 0x01, 0x04, 0xD2});
  EXPECT_NEAR(s.GetScaled(0), 12.34, 1e-5);
  // GetScaled takes a byte offset: GetScaled(4) reads from 4 + 3 = 7, where exponent 2 and value
  // 10 give 10 × 0.1 = 1.0.
  Load(7, {0x00, 0x02, 0x00, 0x0A});
  EXPECT_NEAR(s.GetScaled(4), 1.0, 1e-6) << "the words sit at off+3";
}

TEST(PutBytes, FourBytesInTheRequestedOrder) {
  CAppState s;
  auto out = [&s] { return std::vector<std::uint8_t>(s.m_outBytes, s.m_outBytes + 4); };
  s.PutFloatBE(1.0f);
  EXPECT_EQ(out(), (std::vector<std::uint8_t>{0x3F, 0x80, 0x00, 0x00}));
  s.PutFloatLE(1.0f);
  EXPECT_EQ(out(), (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x3F}));
  s.PutFloatLE(-2.5f);
  EXPECT_EQ(out(), (std::vector<std::uint8_t>{0x00, 0x00, 0x20, 0xC0}));
  s.PutUIntBE(90);
  EXPECT_EQ(out(), (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x5A}));
  s.PutUIntBE(0xA1B2C3D4u);
  EXPECT_EQ(out(), (std::vector<std::uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));
}

// Small and near-largest floats go out and back through byte 3 in both byte orders; each put
// overwrites the previous four bytes.
TEST(PutBytes, WhatIsPutReadsBack) {
  CAppState s;
  for (float f : {0.0f, 1.0f, -2.5f, 1e-30f, 3.4e38f}) {
    s.PutFloatLE(f);
    std::copy(s.m_outBytes, s.m_outBytes + 4, s.m_rxBuf + 3);
    EXPECT_EQ(s.GetFloat(0), f);
    s.PutFloatBE(f);
    std::copy(s.m_outBytes, s.m_outBytes + 4, s.m_rxBuf + 3);
    EXPECT_EQ(s.GetFloatBE(0), f);
  }
}

}  // namespace
