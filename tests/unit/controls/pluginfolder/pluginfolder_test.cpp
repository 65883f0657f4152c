// Which file describes a plug-in model, and that no name leads out of the
// plug-in folder.

#include "controls/pluginfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

QString NewProducts() {
  return QDir::currentPath() + QStringLiteral("/plugins/") + QString::fromUtf8(plugins::kNewProducts);
}

void Put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

TEST(PluginFolder, OnlyPlainNamesAreJoinedToTheFolder) {
  struct {
    const char* name;
    bool plain;
  } cases[] = {{"KM9000", true}, {"新表", true}, {"KM..A", true}, {"...", true}, {".hidden", true}, {"", false},
               {"../io", false}, {"a/b", false}, {"a\\b", false}, {"..", false}, {".", false}};
  for (const auto& c : cases) EXPECT_EQ(plugins::IsPlainFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

TEST(PluginFolder, NumberFirstThenPlainTitle) {
  const QString dir = QDir::currentPath();
  Put(NewProducts() + "/tk4.plg", "<plg/>");
  Put(NewProducts() + "/Meter A.plg", "<plg/>");
  Put(dir + "/plugins/secret.plg", "<plg/>");
  EXPECT_EQ(plugins::FindDescriptor(dir, 4, "Meter A"), NewProducts() + "/tk4.plg");
  EXPECT_EQ(plugins::FindDescriptor(dir, 5, "Meter A"), NewProducts() + "/Meter A.plg");
  EXPECT_TRUE(plugins::FindDescriptor(dir, 5, "../secret").isEmpty()) << "a title must not leave the folder";
  EXPECT_TRUE(plugins::FindDescriptor(dir, 5, "").isEmpty());
  EXPECT_TRUE(plugins::FindDescriptor(dir, 5, "Meter B").isEmpty());
}

// A descriptor is a few hundred bytes; a huge one would hold the start up for
// minutes while the parser indexes it, three times over.
TEST(PluginFolder, DescriptorsOverOneMebibyteAreNotRead) {
  const QString path = NewProducts() + "/big.plg";
  struct {
    qint64 size;
    bool read;
  } cases[] = {{0, true}, {plugins::kMaxDescriptorBytes, true}, {plugins::kMaxDescriptorBytes + 1, false}};
  for (const auto& c : cases) {
    const QByteArray bytes = "<plg>" + QByteArray(c.size > 11 ? c.size - 11 : 0, ' ') + "</plg>";
    Put(path, bytes.left(c.size));
    const std::optional<QByteArray> text = plugins::ReadDescriptorText(path);
    ASSERT_TRUE(text) << c.size;
    EXPECT_EQ(text->size(), c.read ? c.size : 0) << "an oversized file reads as empty, which does not parse";
    EXPECT_TRUE(!c.read || *text == bytes.left(c.size)) << c.size;
  }
  EXPECT_FALSE(plugins::ReadDescriptorText(NewProducts() + "/none.plg")) << "a missing file cannot be opened";
}

// The poll pages take the number from the model key as it stands, which the
// settings file may have brought in.
TEST(PluginFolder, NumberTextThatWouldLeaveTheFolderIsPassedOver) {
  const QString dir = QDir::currentPath();
  Put(NewProducts() + "/tk4.plg", "<plg/>");
  Put(NewProducts() + "/Meter A.plg", "<plg/>");
  Put(dir + "/plugins/tk.plg", "<plg/>");
  // A folder through which "tk/../../tk" would reach the one above.
  QDir().mkpath(NewProducts() + "/tk");
  EXPECT_EQ(plugins::FindDescriptor(dir, QStringLiteral("4"), "Meter B"), NewProducts() + "/tk4.plg");
  EXPECT_EQ(plugins::FindDescriptor(dir, QStringLiteral("/../../tk"), "Meter A"), NewProducts() + "/Meter A.plg");
  EXPECT_TRUE(plugins::FindDescriptor(dir, QStringLiteral("/../../tk"), "").isEmpty());
}

}  // namespace
