/*
 * Tests Module1's helpers for framing and reading exchanges: the CRC that seals a request and
 * checks a reply, readers that take numbers from the shared reply buffer rx_data, put_float's byte
 * image in float_bytes, Val, ToByte, NumberText, and delay with its cut. The readers and put_float
 * work on module-level state, so each test sets that state just before the call that reads it.
 */
#include "calbench/module1.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using namespace Module1;

QByteArray Bytes(std::initializer_list<int> b) {
  QByteArray a;
  for (int v : b) a.append(static_cast<char>(v));
  return a;
}

TEST(CrcByte, SealsTheBenchRequestsAsTheMetersExpect) {
  struct Case {
    QByteArray request;  // with two bytes for the CRC
    QByteArray sealed;
  };
  // Each request ends in two zero bytes that seal_crc overwrites, and every sealed frame must then
  // also pass crc_matches.
  const Case cases[] = {
      {Bytes({0x01, 0x03, 0x10, 0x00, 0x00, 0x12, 0, 0}), Bytes({0x01, 0x03, 0x10, 0x00, 0x00, 0x12, 0xC1, 0x07})},
      {Bytes({0x01, 0x03, 0x10, 0x30, 0x00, 0x0C, 0, 0}), Bytes({0x01, 0x03, 0x10, 0x30, 0x00, 0x0C, 0x41, 0x00})},
      {Bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0, 0}), Bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A})},
      {Bytes({0x01, 0x03, 0x22, 0x00, 0x00, 0x80, 0, 0}), Bytes({0x01, 0x03, 0x22, 0x00, 0x00, 0x80, 0x4E, 0x12})},
  };
  for (const auto& c : cases) {
    QByteArray f = c.request;
    seal_crc(f);
    EXPECT_EQ(f.toHex(' '), c.sealed.toHex(' '));
    EXPECT_TRUE(crc_matches(f));
  }
  // 0x807E appears as 7E 80 in the next test's one-byte frame: the CRC rides low byte first.
  EXPECT_EQ(crc_byte(0x01, 40961, 65535), 0x807E);
}

TEST(CrcByte, RepliesTooShortToHoldACrcNeverMatch) {
  for (const QByteArray& r : {QByteArray(), Bytes({0xFF}), Bytes({0xFF, 0xFF}), Bytes({0x00, 0x00})})
    EXPECT_FALSE(crc_matches(r)) << r.toHex(' ').toStdString();
  EXPECT_TRUE(crc_matches(Bytes({0x01, 0x7E, 0x80})));  // one byte and its CRC
}

class Readers : public ::testing::Test {
 protected:
  void TearDown() override { rx_data.clear(); }
};

TEST_F(Readers, NumbersComeMostSignificantByteFirstFromByteThree) {
  // Numbers start after a three-byte header: get_float(i) reads four bytes from 3+4i, most
  // significant first, so index 1 sees 3F 80 00 00, which is 1.0f as a float and 0x3F800000 as a
  // long.
  rx_data = Bytes({0x01, 0x03, 0x08, 0x43, 0x5C, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0, 0});
  EXPECT_EQ(get_float(0), 220.0f);
  EXPECT_EQ(get_float(1), 1.0f);
  EXPECT_EQ(get_long(1), 0x3F800000);
  // get_int(i) reads two signed bytes from 3+2i: FF FE is -2, and 08 9D is 8*256+157 = 2205.
  rx_data = Bytes({0x01, 0x03, 0x04, 0xFF, 0xFE, 0x08, 0x9D, 0, 0});
  EXPECT_EQ(get_int(0), -2);
  EXPECT_EQ(get_int(1), 2205);
  rx_data = Bytes({0x01, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
  EXPECT_EQ(get_long(0), -1);
}

TEST_F(Readers, BytesTheReplyDoesNotHoldReadAsZero) {
  rx_data.clear();
  EXPECT_EQ(get_float(0), 0.0f) << "before any reply";
  EXPECT_EQ(get_long(0), 0);
  EXPECT_EQ(get_int(0), 0);
  // Seven bytes hold one float at bytes 3 to 6; get_float(1) needs bytes 7 to 10 and get_int(2)
  // bytes 7 and 8, so both read zero.
  rx_data = Bytes({0x01, 0x03, 0x04, 0x43, 0x5C, 0x00, 0x00});  // 7 bytes
  EXPECT_EQ(get_float(0), 220.0f);
  EXPECT_EQ(get_float(1), 0.0f);
  EXPECT_EQ(get_int(2), 0);
  EXPECT_EQ(get_float(-1), 0.0f);
  // Offsets of 4i or 2i too big for 16 or 32 bits must not wrap back into the reply.
  EXPECT_EQ(get_float(std::numeric_limits<std::int16_t>::max()), 0.0f) << "4i beyond 16 bits";
  EXPECT_EQ(get_int(std::numeric_limits<std::int32_t>::max()), 0) << "2i beyond 32 bits";
}

TEST(PutFloat, BytesLeastSignificantFirstAfterRoundingToSevenDigits) {
  struct Case {
    float x;
    float stored;
  };
  // Seven significant digits turn 1.2345678 into 1.234568 and 123456789 into 123456800; the
  // expected bytes are the stored float's bits, lowest byte first.
  const Case cases[] = {
      {1.0f, 1.0f}, {220.5f, 220.5f},          {1.2345678f, 1.234568f}, {123456789.0f, 123456800.0f},
      {0.1f, 0.1f}, {-3.1415927f, -3.141593f},
  };
  for (const auto& c : cases) {
    put_float(c.x);
    const auto bits = std::bit_cast<std::uint32_t>(c.stored);
    const std::array<std::uint8_t, 4> expected{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                               static_cast<std::uint8_t>(bits >> 16),
                                               static_cast<std::uint8_t>(bits >> 24)};
    EXPECT_EQ(float_bytes, expected) << c.x;
  }
  put_float(1.0f);
  EXPECT_EQ(float_bytes, (std::array<std::uint8_t, 4>{0x00, 0x00, 0x80, 0x3F}));
}

TEST(Val, TheLeadingNumberOfAText) {
  struct Case {
    const char* text;
    double value;
  };
  // Val skips leading white space, a plus sign and blanks between digits, takes an exponent only
  // when digits follow it, and stops at the first other character: "1.2.3" gives 1.2, and text led
  // by a letter gives 0.
  const Case cases[] = {
      {"1", 1},      {" 6", 6},     {"0.5", 0.5}, {".5", 0.5},    {"-2", -2},    {"1 2", 12},
      {"12abc", 12}, {"abc", 0},    {"", 0},      {"Error", 0},   {"1e3", 1000}, {"2.5E-1", 0.25},
      {"3e", 3},     {"地址12", 0}, {"+7", 7},    {"1.2.3", 1.2}, {"\t9\n", 9},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(ToByte, RoundsHalfToEvenAndRefusesWhatAByteCannotHold) {
  EXPECT_EQ(ToByte(0), 0);
  EXPECT_EQ(ToByte(255), 255);
  // Halves go to the even neighbour; 255.4 rounds to 255 and passes, while 255.6 rounds to 256
  // and, like negatives and NaN, yields no value.
  EXPECT_EQ(ToByte(2.5), 2);
  EXPECT_EQ(ToByte(3.5), 4);
  EXPECT_EQ(ToByte(255.4), 255);
  EXPECT_FALSE(ToByte(255.6));
  EXPECT_FALSE(ToByte(256));
  EXPECT_FALSE(ToByte(-1));
  EXPECT_FALSE(ToByte(std::nan("")));
}

TEST(NumberText, TheShortestTextOfANumber) {
  EXPECT_EQ(NumberText(0.5), "0.5");
  EXPECT_EQ(NumberText(10), "10");
  EXPECT_EQ(NumberText(1), "1");
}

TEST(Delay, WaitsAtLeastItsTimeAndHandlesEventsMeanwhile) {
  bool handled = false;
  QTimer::singleShot(10, [&] { handled = true; });
  QElapsedTimer t;
  t.start();
  EXPECT_TRUE(delay(0.1));
  EXPECT_GT(t.nsecsElapsed(), 100'000'000);
  EXPECT_TRUE(handled) << "the timer did not fire during the wait";
}

TEST(Delay, ZeroReturnsAtOnceAfterHandlingWhatIsPending) {
  bool handled = false;
  QTimer::singleShot(0, [&] { handled = true; });
  QElapsedTimer t;
  t.start();
  EXPECT_TRUE(delay(0));
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_TRUE(handled);
}

TEST(Delay, ACutEndsTheWaitAtOnce) {
  // The cut arrives 20 ms into a 30 s wait, which then returns false; the cut is cleared, so the
  // next wait runs out and returns true.
  QTimer::singleShot(20, [] { cut_delay(); });
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(delay(30));
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_TRUE(delay(0.01)) << "a cut must not carry over into the next wait";
}

}  // namespace
