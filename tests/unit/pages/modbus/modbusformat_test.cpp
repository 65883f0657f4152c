// How the panel-meter pages show what they read.

#include "pages/modbus/modbusformat.h"

#include "link/appstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One input value and the exact text expected for it, leading blanks included.
struct NumberCase {
  double v;
  const char* text;
};

// Values below 1000 fill a seven-character field: 0.5 gives "  0.500" and 10.0 gives "  10.00".
// From 1000 up a value is divided and given a suffix, so 12345.6 becomes 12.3456, shown as "
// 12.35K". 999999.0 rounds to 1000.00K and outgrows the field. Negative values are shown unscaled,
// as with -5000.0 giving "-5000.000".
TEST(ModbusFormat, NumbersKeepTheirLeadingBlanks) {
  const NumberCase cases[] = {
      {12345.6, " 12.35K"},   {0.5, "  0.500"},       {-20.0, "-20.000"},        {9.9994, "  9.999"},
      {10.0, "  10.00"},      {999.994, " 999.99"},   {1000.0, "  1.00K"},       {999999.0, "1000.00K"},
      {1000000.0, "  1.00M"}, {-5000.0, "-5000.000"}, {std::nan(""), "    nan"},
  };
  // Each failure prints the value that produced it.
  for (const NumberCase& c : cases) EXPECT_EQ(modbusformat::Number(c.v), QString::fromLatin1(c.text)) << c.v;
}

// Energy keeps the same widths but is not divided by a thousand: 123456.0 stays 123456.00.
TEST(ModbusFormat, EnergyHasNoThousands) {
  EXPECT_EQ(modbusformat::Energy(12.5), QStringLiteral("  12.50"));
  EXPECT_EQ(modbusformat::Energy(9.5), QStringLiteral("  9.500"));
  EXPECT_EQ(modbusformat::Energy(123456.0), QStringLiteral("123456.00"));
}

// 75.5 minutes splits into 1 hour, 15 minutes and 0.5 × 60 = 30 seconds. Hours and minutes carry
// no padding, while seconds are padded with a blank to two places. 1440.25 gives 24 hours rather
// than wrapping at a day.
TEST(ModbusFormat, MinutesAsHoursMinutesSeconds) {
  const NumberCase cases[] = {{75.5, "1:15:30s"},
                              {59.99, "0:59:59s"},  // 59.4 seconds rounded
                              {0.0, "0:0: 0s"},
                              {1440.25, "24:0:15s"},
                              {3e9, "3000.00M"},  // beyond whole minutes: the number
                              {std::numeric_limits<double>::infinity(), "   infM"}};
  for (const NumberCase& c : cases) EXPECT_EQ(modbusformat::Minutes(c.v), QString::fromLatin1(c.text)) << c.v;
}

// Codes 0 to 9 name rates; 10, 255 and -1 each give error.
TEST(ModbusFormat, BaudCodes) {
  const struct {
    int code;
    const char* text;
  } cases[] = {{0, "300"},    {5, "9600"},   {7, "38400"},   {8, "57600"},
               {9, "115200"}, {10, "error"}, {255, "error"}, {-1, "error"}};
  for (const auto& c : cases) EXPECT_EQ(modbusformat::BaudText(c.code), QString::fromLatin1(c.text)) << c.code;
}

TEST(ModbusFormat, OneByteCodes) {
  EXPECT_EQ(modbusformat::ShuntText(0), QStringLiteral("20A"));
  EXPECT_EQ(modbusformat::ShuntText(1), QStringLiteral("75A"));
  EXPECT_EQ(modbusformat::ShuntText(7), QStringLiteral("500A"));
  EXPECT_EQ(modbusformat::LineSystemText(0), QStringLiteral("3Ф4"));
  EXPECT_EQ(modbusformat::LineSystemText(1), QStringLiteral("3Ф3"));
  EXPECT_EQ(modbusformat::LineSystemText(2), QStringLiteral("3V3A"));
  // PermitText reads the global language flag, so each expectation sets the flag first; a non-zero
  // code such as 9 counts as permitted.
  g_appState.m_bEnglish = 0;
  EXPECT_EQ(modbusformat::PermitText(0), QStringLiteral("不允许"));
  EXPECT_EQ(modbusformat::PermitText(9), QStringLiteral("允许"));
  g_appState.m_bEnglish = 1;
  EXPECT_EQ(modbusformat::PermitText(0), QStringLiteral("refuse"));
  // Restores the Chinese default so later tests do not inherit English.
  g_appState.m_bEnglish = 0;
}

// LimitText takes a mask with one bit set and looks that bit up in the table. 16 is bit 4 of the
// single-phase table; 0x800 is bit 11 and 0x40000000 is bit 30 of the three-phase one, which reads
// 3U in both languages.
TEST(ModbusFormat, LimitObjectsByTheirTables) {
  using modbustext::kSinglePhaseLimits;
  using modbustext::kThreePhaseLimits;
  EXPECT_EQ(std::size(kThreePhaseLimits), 27u) << "the settings list has 27 entries";
  EXPECT_EQ(modbusformat::LimitText(kSinglePhaseLimits, 16), QStringLiteral("频率"));
  EXPECT_EQ(modbusformat::LimitText(kThreePhaseLimits, 0x800), QStringLiteral("B相功率因数"));
  EXPECT_EQ(modbusformat::LimitText(kThreePhaseLimits, 0x40000000), QStringLiteral("3U"));
  g_appState.m_bEnglish = 1;
  EXPECT_EQ(modbusformat::LimitText(kThreePhaseLimits, 0x800), QStringLiteral("Pf_b"));
  EXPECT_EQ(modbusformat::LimitText(kThreePhaseLimits, 0x40000000), QStringLiteral("3U"));
  EXPECT_EQ(modbusformat::LimitText(kSinglePhaseLimits, 32), QStringLiteral("Var"));
  g_appState.m_bEnglish = 0;
  // Two bits at once are no entry: the number, not an earlier text.
  EXPECT_EQ(modbusformat::LimitText(kSinglePhaseLimits, 3), QStringLiteral("3"));
  // Bits 31 and 0 together are printed unsigned, as 2147483649, not as a negative value.
  EXPECT_EQ(modbusformat::LimitText(kThreePhaseLimits, 0x80000001u), QStringLiteral("2147483649"));
}

}  // namespace
