/*
 * Tests CRegistry through the frame's language setting, which SaveLanguage and LoadLanguage store
 * and read as one string under the machine root. The cases cover a fresh store, a second save, a
 * root the user cannot write and a 200-byte read limit.
 */
#include "app/registry.h"

#include "tests/unit/platform/registry/scope.h"

namespace {

using plat::reg::Root;

using CRegistryTest = TempRegistry;

// What the frame does at exit: open the key, or open Software and create the
// key below it, then write the value.
bool SaveLanguage(const QString& value) {
  CRegistry reg(Root::kLocalMachine);
  if (!reg.Open("Software\\tavik")) {
    // Open fails while the key is missing, so the first save creates the key under Software.
    if (!reg.Open("Software") || !reg.Create("tavik")) return false;
  }
  const bool ok = reg.WriteString("language", value);
  reg.Close();
  return ok;
}

bool LoadLanguage(QString* value) {
  CRegistry reg(Root::kLocalMachine);
  // Fails when either the key or the value is missing.
  return reg.Open("Software\\tavik") && reg.ReadString("language", *value);
}

TEST_F(CRegistryTest, LanguageSavedAtExitIsReadAtTheNextStart) {
  QString value;
  EXPECT_FALSE(LoadLanguage(&value)) << "a fresh machine has no language value";
  ASSERT_TRUE(SaveLanguage("1"));
  ASSERT_TRUE(LoadLanguage(&value));
  EXPECT_EQ(value, "1");
  ASSERT_TRUE(SaveLanguage("0")) << "the second save opens the existing key";
  ASSERT_TRUE(LoadLanguage(&value));
  EXPECT_EQ(value, "0");
}

TEST_F(CRegistryTest, UserWithoutRightsNeitherReadsNorWritesTheMachineKey) {
  ASSERT_TRUE(SaveLanguage("1"));
  MakeMachineRootUnwritable();
  QString value;
  EXPECT_FALSE(LoadLanguage(&value)) << "the open asks for full access";
  EXPECT_FALSE(SaveLanguage("0"));
}

TEST_F(CRegistryTest, ReadsAtMost200Bytes) {
  CRegistry reg(Root::kCurrentUser);
  ASSERT_TRUE(reg.Create("Software\\tavik"));
  QString value;
  // 199 characters read back; 200 do not.
  ASSERT_TRUE(reg.WriteString("long", QString(199, QLatin1Char('x'))));
  EXPECT_TRUE(reg.ReadString("long", value));
  ASSERT_TRUE(reg.WriteString("long", QString(200, QLatin1Char('x'))));
  EXPECT_FALSE(reg.ReadString("long", value));
}

}  // namespace
