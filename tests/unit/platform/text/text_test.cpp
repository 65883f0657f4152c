/*
 * Tests the text helpers. These are conversion to and from code page 936, a writer that turns line
 * feeds into CR LF, a line reader over bytes or a device that decodes each line from code page
 * 936, hex rendering of byte frames, and decimal parsing that ignores the desktop locale. Each
 * test runs table cases through the helpers and compares bytes or strings.
 */
#include "platform/text/text.h"

#include "tests/support/locale/decimalcomma.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using plat::text::FromCp936;
using plat::text::LineReader;
using plat::text::ToCp936;

// Builds bytes from numbers, for sequences that are not readable text.
QByteArray Bytes(std::initializer_list<unsigned> b) {
  QByteArray out;
  for (unsigned v : b) out.append(static_cast<char>(v));
  return out;
}

struct CodePageCase {
  const char* utf8;
  QByteArray cp936;
};

TEST(Cp936, TextsRoundTripThroughTheWindowsBytes) {
  const CodePageCase cases[] = {
      {"电压表", Bytes({0xB5, 0xE7, 0xD1, 0xB9, 0xB1, 0xED})},
      {"通讯超时！", Bytes({0xCD, 0xA8, 0xD1, 0xB6, 0xB3, 0xAC, 0xCA, 0xB1, 0xA3, 0xA1})},
      {"KM6133", QByteArray("KM6133")},
      {"", QByteArray()},
      // The Windows code page keeps the euro sign in one byte.
      {"€", Bytes({0x80})},
  };
  // Each case checks both directions, and checks that Cp936Size matches the length of the encoded
  // bytes.
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.utf8);
    EXPECT_EQ(ToCp936(text).toHex(' '), c.cp936.toHex(' ')) << c.utf8;
    EXPECT_EQ(FromCp936(c.cp936), text) << c.utf8;
    EXPECT_EQ(plat::text::Cp936Size(text), c.cp936.size()) << c.utf8;
  }
}

TEST(Cp936, FourByteGb18030SequencesAreRead) {
  // U+00A5 has no GBK code; GB18030 writes it as 81 30 84 36.
  EXPECT_EQ(FromCp936(Bytes({0x81, 0x30, 0x84, 0x36})), QString(QChar(0x00A5)));
}

TEST(Cp936, CharactersTheCodePageLacksBecomeQuestionMarks) {
  // The emoji is two UTF-16 units here but is expected to become a single question mark.
  EXPECT_EQ(ToCp936(QString::fromUtf8("a😀b")), QByteArray("a?b"));
}

TEST(Cp936, LineFeedsAreWrittenAsCrLf) {
  EXPECT_EQ(plat::text::ToCp936CrLf(QString::fromUtf8("标题\n0101\n")),
            Bytes({0xB1, 0xEA, 0xCC, 0xE2, '\r', '\n', '0', '1', '0', '1', '\r', '\n'}));
  EXPECT_EQ(plat::text::ToCp936CrLf(u"a\r\nb"), QByteArray("a\r\nb")) << "an existing CR LF must not gain a CR";
  EXPECT_EQ(plat::text::ToCp936CrLf(u"\n"), QByteArray("\r\n"));
}

// Collects lines until Next returns false; Next gives each line without its ending.
std::vector<QByteArray> AllLines(LineReader& r) {
  std::vector<QByteArray> lines;
  QByteArray l;
  while (r.Next(&l)) lines.push_back(l);
  return lines;
}

struct LinesCase {
  QByteArray file;
  std::vector<QByteArray> lines;
};

TEST(LineReader, AcceptsLfAndCrLfAndDropsTheEnds) {
  // Only LF ends a line, and a CR is dropped only right before it. A last line without an ending
  // still counts, while an empty input gives no lines at all, not one empty line.
  const LinesCase cases[] = {
      {"", {}},
      {"000", {"000"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\r\n\r\nx", {"", "", "x"}},
      {"a\rb\r\n", {"a\rb"}},
  };
  // Each case runs over the bytes and again through a QBuffer, so both constructors must split the
  // same way.
  for (const auto& c : cases) {
    LineReader fromBytes(c.file);
    EXPECT_EQ(AllLines(fromBytes), c.lines) << c.file.toStdString();
    QBuffer dev;
    dev.setData(c.file);
    ASSERT_TRUE(dev.open(QIODevice::ReadOnly));
    LineReader fromDevice(&dev);
    EXPECT_EQ(AllLines(fromDevice), c.lines) << c.file.toStdString();
  }
}

TEST(LineReader, DecodesEachLineFromCp936) {
  // Next into a QString decodes the line; the last line "10" has no ending and is still returned.
  LineReader r(Bytes({0xB5, 0xE7, 0xD1, 0xB9, 0xB1, 0xED, '\r', '\n', '1', '0'}));
  QString line;
  ASSERT_TRUE(r.Next(&line));
  EXPECT_EQ(line, QString::fromUtf8("电压表"));
  ASSERT_TRUE(r.Next(&line));
  EXPECT_EQ(line, u"10");
  EXPECT_FALSE(r.Next(&line));
}

struct HexCase {
  std::vector<std::uint8_t> frame;
  plat::text::LastBlank last;
  const char* text;
};

TEST(HexText, EachByteLowerCaseWithoutLeadingZero) {
  using plat::text::LastBlank;
  // LastBlank decides whether the blank after the last byte stays; an empty frame gives an empty
  // text either way.
  const HexCase cases[] = {
      {{0x55, 0x01, 0x10, 0x66}, LastBlank::kKeep, "55 1 10 66 "},
      {{0x00, 0x0A, 0xFF}, LastBlank::kKeep, "0 a ff "},
      {{0x55, 0x01, 0x3A, 0x00, 0x00, 0x80, 0x3F, 0x4F}, LastBlank::kDrop, "55 1 3a 0 0 80 3f 4f"},
      {{}, LastBlank::kKeep, ""},
      {{}, LastBlank::kDrop, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::text::HexText(c.frame, c.last), QString(c.text));
}

// Numbers from operator text and files, on a desktop whose own numbers have
// a decimal comma: the point still decides.
struct DecimalCase {
  const char* text;
  double leading;               // ReadLeadingDecimal
  std::optional<double> whole;  // ParseDecimal
};

TEST(Decimal, PointIsTheSeparatorWhateverTheDesktopSays) {
  testsupport::DecimalCommaLocale german;
  // The cases mean something only while a decimal-comma locale is active, so the test skips where
  // none is available.
  if (!german.Active()) GTEST_SKIP() << "no German locale on this machine";
  // ReadLeadingDecimal reads the longest leading number and gives 0 when there is none, so
  // "1.25in" gives 1.25 and "1,5" gives 1. ParseDecimal needs the whole text to be a number,
  // allowing surrounding blanks, so both give nothing. Overflow and nan give 0 and nothing.
  const DecimalCase cases[] = {
      {"0.5", 0.5, 0.5},
      {" 0.75 ", 0.75, 0.75},
      {"1.25in", 1.25, std::nullopt},
      {"+2.5", 2.5, 2.5},
      {"-0.75", -0.75, -0.75},
      {".5", 0.5, 0.5},
      {"3.", 3, 3},
      {"1e2", 100, 100},
      {"0,5", 0, std::nullopt},
      {"1,5", 1, std::nullopt},
      {"abc", 0, std::nullopt},
      {"", 0, std::nullopt},
      {"-", 0, std::nullopt},
      {"+-1", 0, std::nullopt},
      {"1e999", 0, std::nullopt},
      {"nan", 0, std::nullopt},
      {"０.5", 0, std::nullopt},  // a full-width digit is no digit here
  };
  for (const DecimalCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_DOUBLE_EQ(plat::text::ReadLeadingDecimal(text), c.leading) << c.text;
    EXPECT_EQ(plat::text::ParseDecimal(text), c.whole) << c.text;
  }
}

}  // namespace
