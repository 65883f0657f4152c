// Finding and reading meter descriptors.

#include "app/plugindescriptor.h"

#include "platform/text/text.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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

TEST(PluginDescriptor, OnlyPlainNamesAreJoinedToTheFolder) {
  struct {
    const char* name;
    bool plain;
  } cases[] = {{"KM9000", true}, {"新表", true},  {"", false},   {"../io", false},
               {"a/b", false},   {"a\\b", false}, {"..", false}, {"x..y", false}};
  for (const auto& c : cases) EXPECT_EQ(plugins::IsPlainFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

TEST(PluginDescriptor, NumberFirstThenPlainTitle) {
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

TEST(PluginDescriptor, ElementsAreReadInAnyOrderFromGbk) {
  const QString path = NewProducts() + "/d.plg";
  Put(path,
      plat::text::ToCp936(QStringLiteral("<plg><yb>6505</yb><lei>0</lei><title>新三相表</title><type>5</type></plg>")));
  const auto d = plugins::ReadDescriptorFile(path);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->type, QStringLiteral("5"));
  EXPECT_EQ(d->title, QStringLiteral("新三相表"));
  EXPECT_EQ(d->lei, QStringLiteral("0"));
  EXPECT_EQ(d->yb, QStringLiteral("6505"));
  EXPECT_FALSE(plugins::ReadDescriptorFile(NewProducts() + "/none.plg"));
}

}  // namespace
