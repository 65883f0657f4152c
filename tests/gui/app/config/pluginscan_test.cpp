// Listing the plug-in folder, and finding the plug-in model a saved line names.

#include "app/plugindescriptor.h"
#include "app/pluginscan.h"

#include "platform/text/text.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The working directory serves as the program folder for every test here, so the plugins folder
// the scans read is the one that Put and Descriptor write.
QString Dir() { return QDir::currentPath(); }

// The execute bits for owner and user are added only after the file has been written and closed.
void Put(const QString& relative, const QByteArray& bytes, bool executable = false) {
  const QString path = Dir() + u'/' + relative;
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  f.close();
  if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// Writes a CP936 descriptor with the given type and title and lei 0; the title goes into the XML
// exactly as passed.
void Descriptor(const QString& relative, const char* type, const QString& title) {
  Put(relative,
      plat::text::ToCp936(
          QStringLiteral("<plg><type>%1</type><title>%2</title><lei>0</lei></plg>").arg(QLatin1String(type), title)));
}

class PluginScanTest : public ::testing::Test {
 protected:
  // Removing the plugins folder before and after each test makes every test start with no
  // categories and leave none behind.
  void SetUp() override { QDir(Dir() + QStringLiteral("/plugins")).removeRecursively(); }
  void TearDown() override { QDir(Dir() + QStringLiteral("/plugins")).removeRecursively(); }
};

TEST(FileNameOfPath, TakesThePartAfterTheLastSeparatorOfEitherKind) {
  struct {
    const char* path;
    const char* name;
  } cases[] = {{"/home/op/new.plg", "new.plg"},
               {"C:\\tools\\view.exe", "view.exe"},
               {"a/b\\c.plg", "c.plg"},
               {"plain.plg", "plain.plg"},
               {"C:\\tools\\", "C:\\tools"},
               {"/home/op/", "/home/op"},
               {"", ""}};
  // The name is what follows the later of the last '/' and the last '\'. A path ending in a
  // separator gives the path without that final separator, and an empty path gives an empty name.
  for (const auto& c : cases)
    EXPECT_EQ(plugins::FileNameOfPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST_F(PluginScanTest, CategoriesAndFilesComeInNameOrder) {
  for (const char* name : {"c.plg", "a.plg", "b.plg"}) Descriptor(QStringLiteral("plugins/z/") + name, "1", "t");
  Descriptor(QStringLiteral("plugins/a/m.plg"), "1", QStringLiteral("t"));
  Put(QStringLiteral("plugins/a/tool"), "#!/bin/sh\n", true);
  Put(QStringLiteral("plugins/a/old.exe"), "#!/bin/sh\n", true);
  Put(QStringLiteral("plugins/a/readme.exe"), "not a program");  // not executable
  Put(QStringLiteral("plugins/a/loose.plg"), "<plg/>", true);    // a descriptor stays a descriptor
  Put(QStringLiteral("plugins/stray.plg"), "<plg/>");            // outside every category

  // Only subfolders of plugins are categories, listed in name order, so stray.plg is not listed.
  // In "a" the programs are the executable files that are not descriptors: readme.exe is left out
  // and loose.plg stays a descriptor. Both lists come sorted by name.
  const QStringList folders = plugins::CategoryFolders(Dir());
  ASSERT_EQ(folders.size(), 2);
  EXPECT_TRUE(folders[0].endsWith(QStringLiteral("/plugins/a")));
  const plugins::CategoryFiles z = plugins::ListCategory(folders[1]);
  QStringList names;
  for (const QString& p : z.descriptors) names << QFileInfo(p).fileName();
  EXPECT_EQ(names, QStringList({"a.plg", "b.plg", "c.plg"}));
  const plugins::CategoryFiles a = plugins::ListCategory(folders[0]);
  names.clear();
  for (const QString& p : a.programs) names << QFileInfo(p).fileName();
  EXPECT_EQ(names, QStringList({"old.exe", "tool"}));
  EXPECT_EQ(a.descriptors.size(), 2);
}

// An operator may keep a category or a file hidden; the scan still takes it,
// in name order with the others.
TEST_F(PluginScanTest, HiddenCategoriesAndFilesAreScannedToo) {
  Descriptor(QStringLiteral("plugins/.local/.first.plg"), "1", QStringLiteral("t"));
  Descriptor(QStringLiteral("plugins/.local/second.plg"), "1", QStringLiteral("t"));
  Put(QStringLiteral("plugins/.local/.tool"), "#!/bin/sh\n", true);
  Descriptor(QStringLiteral("plugins/open/m.plg"), "1", QStringLiteral("t"));

  const QStringList folders = plugins::CategoryFolders(Dir());
  ASSERT_EQ(folders.size(), 2);
  // Name order puts a leading dot first, so .local comes before open and .first.plg before
  // second.plg.
  EXPECT_TRUE(folders[0].endsWith(QStringLiteral("/plugins/.local")));
  EXPECT_TRUE(folders[1].endsWith(QStringLiteral("/plugins/open")));
  const plugins::CategoryFiles local = plugins::ListCategory(folders[0]);
  QStringList names;
  for (const QString& p : local.descriptors) names << QFileInfo(p).fileName();
  EXPECT_EQ(names, QStringList({".first.plg", "second.plg"}));
  ASSERT_EQ(local.programs.size(), 1);
  EXPECT_EQ(QFileInfo(local.programs[0]).fileName(), QStringLiteral(".tool"));
}

// A missing plugins folder gives an empty list, not a failure.
TEST_F(PluginScanTest, NoPluginFolderMeansNoCategories) { EXPECT_TRUE(plugins::CategoryFolders(Dir()).isEmpty()); }

TEST_F(PluginScanTest, SavedKeyIsMatchedWithItsTitleWhateverTheDigits) {
  // Ten descriptors of type 3: the tenth gets running number 10.
  for (int i = 0; i < 10; ++i)
    Descriptor(QStringLiteral("plugins/新产品/d%1.plg").arg(i), "3", QStringLiteral("表%1").arg(i));
  // A title with a path is skipped and gets no number.
  Descriptor(QStringLiteral("plugins/新产品/d05x.plg"), "3", QStringLiteral("../up"));

  struct {
    const char* saved;
    const char* key;
    int n;
    const char* title;
  } cases[] = {{"tk310表9", "tk310", 10, "表9"}, {"tk31表0", "tk31", 1, "表0"}, {"tk36d5", "tk36", 6, "d5"}};
  for (const auto& c : cases) {
    const auto found = plugins::ResolveSaved(Dir(), QString::fromUtf8(c.saved));
    ASSERT_TRUE(found) << c.saved;
    EXPECT_EQ(found->key, QString::fromUtf8(c.key));
    EXPECT_EQ(found->phase, 3);
    EXPECT_EQ(found->n, c.n);
    EXPECT_EQ(found->title, QString::fromUtf8(c.title));
  }
  // No model has number 11, and no other split of the digits leaves a model titled 1表9 or 表9, so
  // nothing matches.
  EXPECT_FALSE(plugins::ResolveSaved(Dir(), QStringLiteral("tk311表9"))) << "no such model";
  // The title "../up" was given no number, so no saved line can reach it.
  EXPECT_FALSE(plugins::ResolveSaved(Dir(), QStringLiteral("tk31../up")));
}

}  // namespace
