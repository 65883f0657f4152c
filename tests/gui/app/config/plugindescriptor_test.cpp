// Reading meter descriptors.

#include "app/plugindescriptor.h"

#include "platform/text/text.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Descriptors are written to the working directory's plugins folder, in the subfolder that
// kNewProducts names.
QString NewProducts() {
  return QDir::currentPath() + QStringLiteral("/plugins/") + QString::fromUtf8(plugins::kNewProducts);
}

// Missing parent folders are made first, and Truncate replaces whatever an earlier case or run
// left at the same path.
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
  // A file that does not exist gives no descriptor at all, unlike an oversized one.
  EXPECT_FALSE(plugins::ReadDescriptorFile(NewProducts() + "/none.plg"));
}

// An oversized descriptor is not read at all, and reads as one that does not
// parse: every element empty.
TEST(PluginDescriptor, OneOverTheSizeLimitReadsAsMalformed) {
  const QByteArray head = plat::text::ToCp936(QStringLiteral("<plg><type>3</type><title>大表</title><lei>6</lei>"));
  const QByteArray tail = "</plg>";
  struct {
    qint64 size;
    const char* title;
  } cases[] = {{plugins::kMaxDescriptorBytes, "大表"}, {plugins::kMaxDescriptorBytes + 1, ""}};
  for (const auto& c : cases) {
    const QString path = NewProducts() + "/big.plg";
    // Spaces pad the file to exactly c.size bytes. At kMaxDescriptorBytes every element reads
    // back; one byte more still gives a descriptor, but its type, title and lei are all empty.
    Put(path, head + QByteArray(c.size - head.size() - tail.size(), ' ') + tail);
    const auto d = plugins::ReadDescriptorFile(path);
    ASSERT_TRUE(d) << c.size;
    EXPECT_EQ(d->title, QString::fromUtf8(c.title)) << c.size;
    EXPECT_EQ(d->type.isEmpty(), *c.title == 0) << c.size;
    EXPECT_EQ(d->lei.isEmpty(), *c.title == 0) << c.size;
  }
}

}  // namespace
