// Settings files and the start-up language decision.

#include "app/config.h"

#include "platform/text/text.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Every test reads and writes its files in the working directory, so they share them; each test
// first removes or rewrites the file it checks, so nothing depends on what an earlier test left.
QString Dir() { return QDir::currentPath(); }

// The write truncates, so a shorter content never keeps the tail of a longer earlier one. A failed
// open ends only this helper, not the calling test.
void WriteFile(const char* name, const QByteArray& bytes) {
  QFile f(config::PathOf(Dir(), name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// An absent file reads as "<missing>", not as empty bytes, so a comparison with an expected empty
// content still fails when the file was never written.
QByteArray ReadFile(const char* name) {
  QFile f(config::PathOf(Dir(), name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Turns a UTF-8 literal into the code page 936 bytes the settings files hold, to build file
// contents and expected bytes.
QByteArray Gbk(const char* utf8) { return plat::text::ToCp936(QString::fromUtf8(utf8)); }

// One row of the language decision. An empty optional means nothing is saved in that place;
// english is the expected result of DecideLanguage, 1 for English and 0 for Chinese.
struct LanguageCase {
  const char* what;
  bool systemChinese;
  std::optional<QString> registry;
  std::optional<QString> langFile;
  bool chnLoaded;
  int english;
};

// The sources are weighed in order: system language, then registry, then lang.txt, and a missing
// chn.dll overrides them all. For "lang.txt 0 beats registry 1": the system gives 1, the registry
// "1" keeps 1, and lang.txt "0" turns it to 0.
TEST(StartupLanguage, LaterSourcesOverrideEarlierOnes) {
  const LanguageCase cases[] = {
      {"Chinese system, nothing saved", true, {}, {}, true, 0},
      {"other system, nothing saved", false, {}, {}, true, 1},
      {"registry 0 on an English system", false, "0", {}, true, 0},
      {"registry 1 on a Chinese system", true, "1", {}, true, 1},
      {"any registry text but 0 is English", true, "yes", {}, true, 1},
      {"lang.txt 0 beats registry 1", false, "1", "0", true, 0},
      {"lang.txt 1 beats registry 0", true, "0", "1", true, 1},
      {"lang.txt other than 0 is English", true, {}, "2", true, 1},
      {"missing chn.dll forces English over lang.txt 0", true, "0", "0", false, 1},
  };
  for (const auto& c : cases) {
    config::LanguageSources s{c.systemChinese, c.registry, c.langFile, c.chnLoaded};
    EXPECT_EQ(config::DecideLanguage(s), c.english) << c.what;
  }
}

// The removal makes the first read see a missing file. Only the first line counts, so "0\r\n1\r\n"
// reads as "0"; writing 1 leaves just "1" with no line end.
TEST(LangFile, FirstLineIsReadWithOrWithoutCrLfAndWrittenBare) {
  QFile::remove(config::PathOf(Dir(), config::kLangFile));
  EXPECT_FALSE(config::ReadLangFile(Dir())) << "missing file";
  WriteFile(config::kLangFile, "");
  EXPECT_FALSE(config::ReadLangFile(Dir())) << "empty file decides nothing";
  WriteFile(config::kLangFile, "0\r\n1\r\n");
  EXPECT_EQ(config::ReadLangFile(Dir()), QStringLiteral("0"));
  ASSERT_TRUE(config::WriteLangFile(Dir(), 1));
  EXPECT_EQ(ReadFile(config::kLangFile), QByteArray("1"));
}

// The second write must replace the first value, so the last read shows "0", not a stale "1".
TEST(Registry, LanguageValueRoundTrips) {
  config::WriteRegistryLanguage(1);
  EXPECT_EQ(config::ReadRegistryLanguage(), QStringLiteral("1"));
  config::WriteRegistryLanguage(0);
  EXPECT_EQ(config::ReadRegistryLanguage(), QStringLiteral("0"));
}

// The fields of one row: the expected port, baud and address, then the key and title the line
// splits into.
struct IoCase {
  QByteArray line;
  int port, baud, address;
  const char* key;
  const char* title;
};

// The line is read by position: port digit, baud digit, a three-character address, then the text.
// For "00300KM6133" the port is 0, the baud 0, and the address "300" is above 255, so it reads as
// 1.
TEST(IoLine, FieldsAreReadByPosition) {
  const IoCase cases[] = {
      {"42 12KM6133", 4, 2, 12, "KM6133", ""},
      {"00300KM6133", 0, 0, 1, "KM6133", ""},  // above 255 becomes 1
      {"09255X", 0, 9, 255, "X", ""},
      {"000", 0, 0, 0, "", ""},
      {"4", 4, 0, 0, "", ""},  // a short line reads as empty fields
      {"51  1tk31" + Gbk("三相表"), 5, 1, 1, "tk31", "三相表"},
      {"51  1tk3", 5, 1, 1, "tk3", ""},
      {"01  7" + Gbk("电压表"), 0, 1, 7, "电压表", ""},
      {"x1  7A", 0, 1, 7, "A", ""},  // a non-digit index reads as 0
      {"01 -5A", 0, 1, 0, "A", ""},  // a negative address reads as written back: 0
      {"01-99A", 0, 1, 0, "A", ""},
  };
  for (const auto& c : cases) {
    const config::IoSettings io = config::ParseIoLine(c.line);
    EXPECT_EQ(io.portIndex, c.port) << c.line.constData();
    EXPECT_EQ(io.baudIndex, c.baud) << c.line.constData();
    EXPECT_EQ(io.address, c.address) << c.line.constData();
    EXPECT_EQ(io.key, QString::fromUtf8(c.key)) << c.line.constData();
    EXPECT_EQ(io.title, QString::fromUtf8(c.title)) << c.line.constData();
  }
}

// Every field keeps its width when written. A port of -1 is written as 0, an address of 300 as 255
// and one of -4 as "  0", right-aligned in three characters.
TEST(IoLine, WritingNeverShiftsFields) {
  EXPECT_EQ(config::FormatIoLine(4, 2, 12, "KM6133"), QByteArray("42 12KM6133"));
  EXPECT_EQ(config::FormatIoLine(-1, 3, 7, "6501"), QByteArray("03  76501")) << "no selection is never -1";
  EXPECT_EQ(config::FormatIoLine(0, -1, 300, "6501"), QByteArray("002556501")) << "address clamped";
  EXPECT_EQ(config::FormatIoLine(0, 0, -4, "6501"), QByteArray("00  06501"));
  EXPECT_EQ(config::FormatIoLine(1, 5, 1, QStringLiteral("tk31三相表")), "15  1tk31" + Gbk("三相表"));
}

// A missing file is created holding "000", which reads as all fields 0. An empty file gives
// kEmpty, not kMissing. A trailing CR LF does not end up in the key.
TEST(IoFile, MissingIsCreatedEmptyIsEmptyCrLfIsTolerated) {
  QFile::remove(config::PathOf(Dir(), config::kIoFile));
  EXPECT_EQ(config::ReadIoFile(Dir()).state, config::IoState::kMissing);
  EXPECT_EQ(ReadFile(config::kIoFile), QByteArray("000"));

  WriteFile(config::kIoFile, "");
  EXPECT_EQ(config::ReadIoFile(Dir()).state, config::IoState::kEmpty);

  WriteFile(config::kIoFile, "42 12KM6133\r\n");
  const config::IoFile f = config::ReadIoFile(Dir());
  EXPECT_EQ(f.state, config::IoState::kRead);
  EXPECT_EQ(f.settings.key, QStringLiteral("KM6133"));
}

// The tree file is written as the GBK title, CR LF, the flags and CR LF. A single line ending in a
// bare LF gives the title and empty flags.
TEST(TreeFile, ReadStatesAndGbkRoundTrip) {
  QFile::remove(config::PathOf(Dir(), config::kTreeFile));
  EXPECT_FALSE(config::ReadTreeFile(Dir()).read);

  WriteFile(config::kTreeFile, "");
  config::TreeSettings t = config::ReadTreeFile(Dir());
  EXPECT_TRUE(t.read);
  EXPECT_TRUE(t.empty);

  ASSERT_TRUE(config::WriteTreeFile(Dir(), QStringLiteral("[测试仪器]"), QStringLiteral("0101")));
  EXPECT_EQ(ReadFile(config::kTreeFile), Gbk("[测试仪器]") + "\r\n0101\r\n");
  t = config::ReadTreeFile(Dir());
  EXPECT_FALSE(t.empty);
  EXPECT_EQ(t.title, QStringLiteral("[测试仪器]"));
  EXPECT_EQ(t.flags, QStringLiteral("0101"));

  WriteFile(config::kTreeFile, "Title only\n");
  t = config::ReadTreeFile(Dir());
  EXPECT_EQ(t.title, QStringLiteral("Title only"));
  EXPECT_TRUE(t.flags.isEmpty());
}

}  // namespace
