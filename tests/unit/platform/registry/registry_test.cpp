/*
 * Tests Key, the registry store kept in settings files, with a separate file for each root. A key
 * opens only once it exists, and Create makes missing parents and reopens existing keys. A read
 * fails when the value does not fit its buffer or the access mode forbids it. A write the store
 * refuses leaves nothing behind. TempRegistry gives each test an empty store in a temporary
 * folder.
 */
#include "platform/registry/registry.h"

#include "tests/unit/platform/registry/scope.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

using plat::reg::Access;
using plat::reg::Key;
using plat::reg::Root;

using Registry = TempRegistry;

TEST_F(Registry, WrittenStringsReadBackUnderTheirOwnRoot) {
  struct Case {
    Root root;
    const char* path;
    const char* name;
    const char* value;
  };
  // The third value has blanks at both ends, a comma, an equals sign and Chinese text, and must
  // come back exactly.
  const Case cases[] = {
      {Root::kLocalMachine, "Software\\tavik", "language", "1"},
      {Root::kCurrentUser, "Software\\hl\\7700jd", "dt", "10"},
      {Root::kCurrentUser, "Software\\hl\\7700jd", "p1", "  电压 1,2 = x  "},
  };
  for (const auto& c : cases) {
    Key w;
    ASSERT_TRUE(w.Create(c.root, c.path)) << c.path;
    EXPECT_TRUE(w.WriteString(c.name, QString::fromUtf8(c.value)));
    Key r;
    ASSERT_TRUE(r.Open(c.root, c.path, Access::kRead));
    QString text;
    EXPECT_TRUE(r.ReadString(c.name, &text, 255));
    EXPECT_EQ(text, QString::fromUtf8(c.value));
  }
  // The machine-root path written above is not visible from the user root.
  Key other;
  EXPECT_FALSE(other.Open(Root::kCurrentUser, "Software\\tavik", Access::kRead))
      << "a key of the machine root must not show under the user root";
  // Each root writes its own file.
  EXPECT_TRUE(QFile::exists(MachineFile()));
  EXPECT_TRUE(QFile::exists(UserFile()));
}

TEST_F(Registry, OnlyExistingKeysOpen) {
  Key k;
  EXPECT_TRUE(k.Open(Root::kLocalMachine, "Software", Access::kAll)) << "Software exists on every machine";
  // Software\hl does not exist until the Create below makes it.
  EXPECT_FALSE(k.Open(Root::kCurrentUser, "Software\\hl", Access::kRead));
  ASSERT_TRUE(k.Create(Root::kCurrentUser, "Software\\hl\\7700jd"));
  EXPECT_EQ(k.path(), "Software\\hl\\7700jd");
  Key parent;
  EXPECT_TRUE(parent.Open(Root::kCurrentUser, "Software\\hl", Access::kRead)) << "Create makes the parents too";
  Key empty;
  EXPECT_TRUE(empty.Open(Root::kCurrentUser, "Software\\hl\\7700jd", Access::kWrite))
      << "a created key exists while it holds no value";
  QString text;
  EXPECT_FALSE(empty.ReadString("yio", &text, 255)) << "a missing value reads as a failure";
  EXPECT_TRUE(text.isEmpty());
  EXPECT_TRUE(k.Create(Root::kCurrentUser, "Software\\hl\\7700jd")) << "creating an existing key opens it";
}

TEST_F(Registry, ValuesLongerThanTheBufferAreNotRead) {
  Key k;
  ASSERT_TRUE(k.Create(Root::kCurrentUser, "Software\\hl\\7700jd"));
  struct Case {
    QString value;
    bool fits;
  };
  // With a 200-byte buffer a value fits only below 200 bytes: 199 one-byte characters or 99
  // two-byte ones fit, while 200 bytes in either form do not.
  const Case cases[] = {
      {QString(199, QLatin1Char('a')), true},
      {QString(200, QLatin1Char('a')), false},
      {QString(99, QChar(0x7535)), true},  // 电: two bytes each
      {QString(100, QChar(0x7535)), false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(k.WriteString("v", c.value));
    // A failed read must leave this sentinel text in place.
    QString text = "untouched";
    EXPECT_EQ(k.ReadString("v", &text, 200), c.fits) << c.value.size() << " characters";
    EXPECT_EQ(text, c.fits ? c.value : QString("untouched"));
  }
}

TEST_F(Registry, KeyOpenedForReadingRefusesWrites) {
  Key w;
  ASSERT_TRUE(w.Create(Root::kCurrentUser, "Software\\hl\\7700jd"));
  ASSERT_TRUE(w.WriteString("baud", "3"));
  Key r;
  ASSERT_TRUE(r.Open(Root::kCurrentUser, "Software\\hl\\7700jd", Access::kRead));
  // Read access refuses writes but still reads the stored value.
  EXPECT_FALSE(r.WriteString("baud", "5"));
  QString text;
  ASSERT_TRUE(r.ReadString("baud", &text, 255));
  EXPECT_EQ(text, "3");
  r.Close();
  EXPECT_FALSE(r.ReadString("baud", &text, 255)) << "a closed key reads nothing";
}

TEST_F(Registry, UnwritableMachineRootRefusesQuietly) {
  MakeMachineRootUnwritable();
  Key k;
  // Full access and Create are both refused, leaving the key closed.
  EXPECT_FALSE(k.Open(Root::kLocalMachine, "Software", Access::kAll));
  EXPECT_FALSE(k.Create(Root::kLocalMachine, "Software\\tavik"));
  EXPECT_FALSE(k.IsOpen());
  ASSERT_TRUE(k.Open(Root::kLocalMachine, "Software", Access::kRead)) << "reading needs no rights";
  EXPECT_FALSE(k.WriteString("language", "1"));
  Key user;
  EXPECT_TRUE(user.Create(Root::kCurrentUser, "Software\\hl")) << "the user root stays writable";
}

TEST_F(Registry, WriteTheStoreRefusesLeavesNoTrace) {
  Key k;
  // Create on the machine root works while its file can still be written.
  ASSERT_TRUE(k.Create(Root::kLocalMachine, "Software\\tavik"));
  ASSERT_TRUE(k.WriteString("language", "1"));
  // For a moment the store's file is something no one can write over.
  const QString aside = MachineFile() + ".aside";
  ASSERT_TRUE(QFile::rename(MachineFile(), aside));
  // A folder with the file's name now stands where the file was, so the store cannot write it.
  ASSERT_TRUE(QDir().mkpath(MachineFile()));
  EXPECT_FALSE(k.WriteString("language", "0"));
  EXPECT_FALSE(k.WriteString("other", "x"));
  ASSERT_TRUE(QDir().rmdir(MachineFile()));
  ASSERT_TRUE(QFile::rename(aside, MachineFile()));
  // The rename kept the old time stamp; a new one makes the store read it again.
  QFile restored(MachineFile());
  ASSERT_TRUE(restored.open(QIODevice::ReadWrite));
  // A minute in the future, so the stamp differs from any the store saw earlier.
  ASSERT_TRUE(restored.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
  restored.close();

  QString text;
  ASSERT_TRUE(k.ReadString("language", &text, 255));
  EXPECT_EQ(text, "1") << "a refused write must not show later";
  // Neither the file nor memory may keep a value whose write failed.
  EXPECT_FALSE(k.ReadString("other", &text, 255)) << "a refused value must not be read back from memory";
}

}  // namespace
