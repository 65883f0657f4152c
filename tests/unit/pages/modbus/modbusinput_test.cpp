// What the panel meters' settings pages accept from their fields, and the
// old protocol's scaled numbers byte for byte.

#include "pages/modbus/modbusformat.h"
#include "pages/modbus/modbusinput.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>

namespace {

using Data = std::array<std::uint8_t, 4>;

// Holds the field text and the four bytes it should send, or nothing when the text is refused;
// PrintTo names each case by its text.
struct ScaledCase {
  const char* text;
  std::optional<Data> want;
  friend void PrintTo(const ScaledCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class OldScaled : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(OldScaled, TextGoesOutAsExponentAndValue) {
  EXPECT_EQ(modbusinput::ParseScaled(QString::fromUtf8(GetParam().text)), GetParam().want);
}

// The second byte is 3 minus the count of decimals kept, and the last two bytes are the digits
// without the point. 220.5 keeps one decimal, giving 2 and 2205 = 0x089D; 220.50 keeps two, giving
// 1 and 22050 = 0x5622. Digits past the third decimal are cut. A value above 65535, a sign, an
// exponent or an empty text is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, OldScaled,
    ::testing::Values(ScaledCase{"10", Data{0x00, 0x03, 0x00, 0x0A}}, ScaledCase{"0.125", Data{0x00, 0x00, 0x00, 0x7D}},
                      ScaledCase{"220.5", Data{0x00, 0x02, 0x08, 0x9D}},
                      ScaledCase{"220.50", Data{0x00, 0x01, 0x56, 0x22}},
                      ScaledCase{"1.23456", Data{0x00, 0x00, 0x04, 0xD2}},  // digits beyond the third are cut
                      ScaledCase{".5", Data{0x00, 0x02, 0x00, 0x05}},       // a leading point still counts
                      ScaledCase{" 65535 ", Data{0x00, 0x03, 0xFF, 0xFF}}, ScaledCase{"65536", std::nullopt},
                      ScaledCase{"70000", std::nullopt}, ScaledCase{"-1", std::nullopt},
                      ScaledCase{"abc", std::nullopt}, ScaledCase{"", std::nullopt}, ScaledCase{"1e3", std::nullopt}));

// Blanks around the text are trimmed and a sign is taken. Trailing characters, a value beyond
// float range such as 1e39, nan and inf are refused.
TEST(ModbusInput, FloatsAreWholeFiniteNumbers) {
  EXPECT_EQ(modbusinput::ParseFloat(QStringLiteral(" 2.5 ")), 2.5f);
  EXPECT_EQ(modbusinput::ParseFloat(QStringLiteral("-1")), -1.0f);
  for (const char* bad : {"", "abc", "4x", "1e39", "nan", "inf"})
    EXPECT_FALSE(modbusinput::ParseFloat(QString::fromUtf8(bad))) << bad;
}

// Both bounds are inclusive, and a fraction is refused even inside the range.
TEST(ModbusInput, WholeNumbersWithinTheirRange) {
  EXPECT_EQ(modbusinput::ParseWhole(QStringLiteral("255"), 0, 255), 255);
  EXPECT_FALSE(modbusinput::ParseWhole(QStringLiteral("256"), 0, 255));
  EXPECT_FALSE(modbusinput::ParseWhole(QStringLiteral("-1"), 0, 255));
  EXPECT_FALSE(modbusinput::ParseWhole(QStringLiteral("1.5"), 0, 255));
}

// The block's rate code is a double: 0, 2 and 4 name rates, while 5 and the non-whole 1.5 give no
// text at all. OldBaudText gives error for 5 instead.
TEST(ModbusFormat, OldProtocolRates) {
  EXPECT_EQ(modbusformat::BlockBaudText(0.0), QStringLiteral("9600"));
  EXPECT_EQ(modbusformat::BlockBaudText(2.0), QStringLiteral("1200"));
  EXPECT_EQ(modbusformat::BlockBaudText(4.0), QStringLiteral("4800"));
  EXPECT_FALSE(modbusformat::BlockBaudText(5.0)) << "the block's rate stays as it was";
  EXPECT_FALSE(modbusformat::BlockBaudText(1.5));
  EXPECT_EQ(modbusformat::OldBaudText(4), QStringLiteral("4800"));
  EXPECT_EQ(modbusformat::OldBaudText(5), QStringLiteral("error"));
  EXPECT_EQ(modbusformat::OldBaudText(8), QStringLiteral("57600"));
  EXPECT_EQ(modbusformat::OldBaudText(9), QStringLiteral("115200"));
}

}  // namespace
