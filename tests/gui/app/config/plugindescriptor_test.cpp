// Reading meter descriptors.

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
