/*
 * Tests reg's text values under paths made of a root name, a backslash and a subkey.
 * reg_parse_path splits such a path into a RootKey and the subkey; a path it cannot split is shown
 * in a message box and reg_get on it returns an empty text, while a missing key or value reads as
 * kError.
 */
#include "calbench/reg.h"

#include "platform/registry/registry.h"
#include "tests/support/common/boxrecorder.h"

#include <gtest/gtest.h>

namespace {

using namespace reg;

const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\hl\\7700jd");

TEST(RegRoot, EachPredefinedRootByItsNameAndNothingElse) {
  const std::pair<const char*, RootKey> cases[] = {
      {"HKEY_CLASSES_ROOT", RootKey::kClassesRoot},
      {"HKEY_CURRENT_USER", RootKey::kCurrentUser},
      {"HKEY_LOCAL_MACHINE", RootKey::kLocalMachine},
      {"HKEY_USERS", RootKey::kUsers},
      {"HKEY_PERFORMANCE_DATA", RootKey::kPerformanceData},
      {"HKEY_CURRENT_CONFIG", RootKey::kCurrentConfig},
      {"HKEY_DYN_DATA", RootKey::kDynData},
      {"HKEY_CURRENT_USERS", RootKey::kNone},
      {"hkey_current_user", RootKey::kNone},
      {"HKCU", RootKey::kNone},
  };
  // Root names match only in full and in upper case; an extra letter, lower case or a short form
  // gives kNone.
  for (const auto& [name, root] : cases) EXPECT_EQ(reg_root(QString::fromLatin1(name)), root) << name;
}

TEST(RegParsePath, SplitsTheRootFromTheSubkey) {
  QString path = kKey;
  RootKey root = RootKey::kNone;
  // The root and its backslash come off the path; a bare root name leaves an empty subkey.
  reg_parse_path(path, root);
  EXPECT_EQ(root, RootKey::kCurrentUser);
  EXPECT_EQ(path, "Software\\hl\\7700jd");
  path = QStringLiteral("HKEY_LOCAL_MACHINE");
  reg_parse_path(path, root);
  EXPECT_EQ(root, RootKey::kLocalMachine);
  EXPECT_EQ(path, "");
}

TEST(RegParsePath, AMalformedPathIsShownAndLeftAlone) {
  // A path without a root and one with nothing after the root's backslash both count as malformed;
  // root and path stay as they were.
  for (const char* bad : {"Software\\hl\\7700jd", "HKEY_CURRENT_USER\\"}) {
    testsupport::BoxRecorder boxes;
    QString path = QString::fromLatin1(bad);
    RootKey root = RootKey::kNone;
    reg_parse_path(path, root);
    ASSERT_EQ(boxes.calls.size(), 1u) << bad;
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Incorrect Format:\n\n") + QString::fromLatin1(bad));
    // Only the low four bits of the box's type are compared with kBoxOk.
    EXPECT_EQ(boxes.calls[0].type & 0x0F, plat::win::kBoxOk);
    EXPECT_EQ(root, RootKey::kNone);
    EXPECT_EQ(path, QString::fromLatin1(bad));
    EXPECT_EQ(reg_get(QString::fromLatin1(bad), QStringLiteral("dt")), "") << "read after the format message";
  }
}

TEST(RegValues, WrittenTextsReadBackOnceTheKeyExists) {
  const QString key = kKey + QStringLiteral("RoundTrip");
  // reg_set does not create the key, so this first value is lost; after reg_create the same write
  // reads back.
  reg_set(key, QStringLiteral("dt"), QStringLiteral("10"));
  EXPECT_EQ(reg_get(key, QStringLiteral("dt")), QLatin1String(kError)) << "a write created the key";
  reg_create(key);
  reg_set(key, QStringLiteral("dt"), QStringLiteral("10"));
  EXPECT_EQ(reg_get(key, QStringLiteral("dt")), "10");
  reg_set(key, QStringLiteral("p1"), QStringLiteral("  220.5 "));
  EXPECT_EQ(reg_get(key, QStringLiteral("p1")), "220.5 ") << "leading blanks go, trailing ones stay";
  EXPECT_EQ(reg_get(key, QStringLiteral("missing")), QLatin1String(kError));
  EXPECT_EQ(reg_get(key + QStringLiteral("\\nokey"), QStringLiteral("dt")), QLatin1String(kError));
}

TEST(RegValues, AValueThatFillsTheReadBufferReadsAsError) {
  const QString key = kKey + QStringLiteral("Long");
  reg_create(key);
  // 254 characters read back; 255 fill the read buffer and read as kError, not as a cut text.
  reg_set(key, QStringLiteral("a"), QString(254, u'x'));
  reg_set(key, QStringLiteral("b"), QString(255, u'x'));
  EXPECT_EQ(reg_get(key, QStringLiteral("a")), QString(254, u'x'));
  EXPECT_EQ(reg_get(key, QStringLiteral("b")), QLatin1String(kError));
}

TEST(RegValues, RootsOutsideTheListAreNotTouchedAndOthersHoldNothing) {
  // An unknown root reads as an empty text, not kError; under HKEY_USERS, even after reg_create
  // and reg_set, the value reads as kError.
  EXPECT_EQ(reg_get(QStringLiteral("HKEY_NOWHERE\\Software"), QStringLiteral("x")), "");
  reg_create(QStringLiteral("HKEY_USERS\\Software\\hl"));
  reg_set(QStringLiteral("HKEY_USERS\\Software\\hl"), QStringLiteral("x"), QStringLiteral("1"));
  EXPECT_EQ(reg_get(QStringLiteral("HKEY_USERS\\Software\\hl"), QStringLiteral("x")), QLatin1String(kError));
}

}  // namespace
