// Damaged language packs: a pack whose structure is unsound is refused as a
// pack that cannot be loaded, and a pack that is accepted, however damaged its
// contents, can be read through without a crash.

#include "platform/resources/packcheck.h"
#include "platform/resources/resources.h"
#include "tests/support/paths/buildpath.h"

#include <QDir>
#include <QFile>
#include <QHashFunctions>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace plat::res;

namespace {

const QString kEn = testsupport::InBuild(MH_PROGRAM_DIR "/en.dll");

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where things lie in a pack, read the way the check reads them.
struct Layout {
  explicit Layout(const QByteArray& b) : bytes(b) {
    tree = U32(8);
    data = U32(12);
    names = U32(16);
  }
  quint32 U32(qsizetype at) const {
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 |
           quint32(quint8(bytes[at + 2])) << 8 | quint8(bytes[at + 3]);
  }
  qsizetype Node(int i) const { return tree + 22 * i; }
  // The first node that is a file, and its data.
  int FirstFile() const {
    for (int i = 1;; ++i)
      if (quint8(bytes[Node(i) + 5]) == 0) return i;
  }
  qsizetype DataOf(int node) const { return data + U32(Node(node) + 10); }
  qsizetype NameOf(int node) const { return names + U32(Node(node)); }

  const QByteArray& bytes;
  qsizetype tree, data, names;
};

void PutU32(QByteArray& b, qsizetype at, quint32 v) {
  for (int k = 0; k < 4; ++k) b[at + k] = char(v >> (24 - 8 * k));
}
void PutU16(QByteArray& b, qsizetype at, quint16 v) {
  b[at] = char(v >> 8);
  b[at + 1] = char(v);
}

// The ids of one kind of file in the Chinese pack sources: "dialogs" gives
// every dialog template id.
std::vector<int> SourceIds(const char* folder) {
  std::vector<int> ids;
  const QDir dir(testsupport::InBuild(MH_SOURCE_DIR "/resources/chn/") + QLatin1String(folder));
  for (const QString& f : dir.entryList({QStringLiteral("*.xml"), QStringLiteral("*.png")}, QDir::Files))
    ids.push_back(f.section(u'.', 0, 0).toInt());
  return ids;
}

// Loads the bytes as a pack file and, when that works, reads everything the
// program reads from a pack.
Module LoadAndReadThrough(const QByteArray& bytes) {
  static const std::vector<int> dialogs = SourceIds("dialogs"), menus = SourceIds("menus"),
                                toolbars = SourceIds("toolbars"), bitmaps = SourceIds("bitmaps");
  QFile f(QDir::current().filePath(QStringLiteral("damaged.dll")));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  f.close();
  Module m = LoadPack(f.fileName());
  if (!m) return m;
  (void)LoadString(57344, m);
  for (int id : menus) (void)LoadMenu(id, m);
  for (int id : toolbars) (void)LoadToolBar(id, m);
  for (int id : dialogs) (void)LoadDialogTemplate(id, m);
  for (int id : {115, 130, 132, 147, 202}) (void)LoadIcon(id, m);
  for (int id : bitmaps) (void)LoadBitmap(id, m);
  for (int id : {140, 231}) (void)LoadBitmap(id, m);
  return m;
}

TEST(PackCheck, ThePacksWeBuildAreSound) {
  for (const QString& path :
       {kEn, testsupport::InBuild(MH_PROGRAM_DIR "/chn.dll"), testsupport::InBuild(MH_TEST_PACK_DIR "/alpha.dll"),
        testsupport::InBuild(MH_TEST_PACK_DIR "/beta.dll")}) {
    const QByteArray bytes = ReadAll(path);
    ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();
    EXPECT_EQ(CheckPackStructure(bytes), QString()) << path.toStdString();
  }
}

struct Damage {
  const char* name;
  std::function<void(QByteArray&, const Layout&)> apply;
  friend void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }
};

class DamagedPack : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedPack, IsRefusedAndTheBuiltInSetStaysCurrent) {
  const QByteArray original = ReadAll(kEn);
  ASSERT_FALSE(original.isEmpty());
  QByteArray bytes = original;
  GetParam().apply(bytes, Layout(original));
  ASSERT_NE(bytes, original);
  EXPECT_NE(CheckPackStructure(bytes), QString());
  SetResourceModule(LoadAndReadThrough(bytes));
  EXPECT_EQ(ResourceModule(), BuiltinModule());
  EXPECT_EQ(LoadString(57344), QStringLiteral("仪表数据管理软件"));
  SetResourceModule(Module());
}

INSTANTIATE_TEST_SUITE_P(
    Structure, DamagedPack,
    ::testing::Values(
        Damage{"Empty", [](QByteArray& b, const Layout&) { b.clear(); }},
        Damage{"NotAPack", [](QByteArray& b, const Layout&) { b[0] = 'Q'; }},
        Damage{"UnknownVersion", [](QByteArray& b, const Layout&) { PutU32(b, 4, 4); }},
        Damage{"CompressedPackFlag", [](QByteArray& b, const Layout&) { PutU32(b, 20, 1); }},
        Damage{"TreeBeyondTheFile", [](QByteArray& b, const Layout&) { PutU32(b, 8, quint32(b.size())); }},
        Damage{"CutInTheTree", [](QByteArray& b, const Layout& l) { b.truncate(l.tree + 30); }},
        Damage{"RootIsAFile", [](QByteArray& b, const Layout& l) { PutU16(b, l.Node(0) + 4, 0); }},
        Damage{"MoreChildrenThanNodes", [](QByteArray& b, const Layout& l) { PutU32(b, l.Node(0) + 6, 0x7FFFFFFF); }},
        Damage{"ChildIsTheRoot", [](QByteArray& b, const Layout& l) { PutU32(b, l.Node(0) + 10, 0); }},
        Damage{"SubfolderLoopsBack",
               [](QByteArray& b, const Layout& l) {
                 for (int i = 1;; ++i)
                   if (quint8(b[l.Node(i) + 5]) == 2) {
                     PutU32(b, l.Node(i) + 10, 1);
                     return;
                   }
               }},
        Damage{"NameBeyondTheFile", [](QByteArray& b, const Layout& l) { PutU32(b, l.Node(1), 0xFFFFFFF0u); }},
        Damage{"NameLongerThanTheFile",
               [](QByteArray& b, const Layout& l) { PutU16(b, l.NameOf(1), 0xFFFF); }},
        Damage{"NameHashAltered",
               [](QByteArray& b, const Layout& l) { b[l.NameOf(1) + 5] = char(b[l.NameOf(1) + 5] ^ 1); }},
        Damage{"NameWithASlash",
               [](QByteArray& b, const Layout& l) {
                 const qsizetype at = l.NameOf(1);
                 PutU16(b, at + 6, u'/');
                 const int units = quint8(b[at]) << 8 | quint8(b[at + 1]);
                 QString name(units, Qt::Uninitialized);
                 for (int i = 0; i < units; ++i) name[i] = QChar(quint8(b[at + 6 + 2 * i]) << 8 | quint8(b[at + 7 + 2 * i]));
                 PutU32(b, at + 2, qt_hash(name));
               }},
        Damage{"DataOffsetBeyondTheFile",
               [](QByteArray& b, const Layout& l) { PutU32(b, l.Node(l.FirstFile()) + 10, 0x7FFFFFF0u); }},
        Damage{"DataLengthOfTwoGigabytes",
               [](QByteArray& b, const Layout& l) { PutU32(b, l.DataOf(l.FirstFile()), 0x80000000u); }},
        Damage{"FileMarkedCompressed",
               [](QByteArray& b, const Layout& l) { PutU16(b, l.Node(l.FirstFile()) + 4, 1); }},
        Damage{"UnknownNodeKind", [](QByteArray& b, const Layout& l) { PutU16(b, l.Node(l.FirstFile()) + 4, 8); }}),
    [](const auto& info) { return std::string(info.param.name); });

// What a damaged copy on disk does: every byte of the header, the tree (but
// the nodes' times, which nothing reads) and the names changed two ways, and a
// sample of the contents. Each copy is either refused or read through whole;
// under the address sanitizer a read outside the pack fails the test. The
// copies are dealt out into shares that run side by side, since reading a
// pack through under the sanitizers is slow.
constexpr int kShares = 8;

class OneByteDamage : public ::testing::TestWithParam<int> {};

TEST_P(OneByteDamage, IsRefusedOrHarmless) {
  const QByteArray original = ReadAll(kEn);
  ASSERT_FALSE(original.isEmpty());
  const Layout l(original);
  std::vector<std::pair<qsizetype, char>> damages;
  auto both = [&](qsizetype at) {
    damages.emplace_back(at, char(0xFF));
    damages.emplace_back(at, char(0x01));
  };
  for (qsizetype i = 0; i < 24; ++i) both(i);
  for (qsizetype i = l.names; i < l.tree; ++i) both(i);
  for (qsizetype i = l.tree; i < original.size(); ++i)
    if ((i - l.tree) % 22 < 14) both(i);
  for (qsizetype i = l.data; i < l.names; i += 61) damages.emplace_back(i, char(0xFF));
  ASSERT_LT(l.names, l.tree) << "the layout rcc writes: data, names, tree";
  int refused = 0;
  for (std::size_t k = std::size_t(GetParam()); k < damages.size(); k += kShares) {
    const auto& [at, change] = damages[k];
    QByteArray bytes = original;
    bytes[at] = char(bytes[at] ^ change);
    Module m = LoadAndReadThrough(bytes);
    if (m)
      FreePack(m);
    else
      ++refused;
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(ResourceModule(), BuiltinModule());
}

INSTANTIATE_TEST_SUITE_P(PackCheck, OneByteDamage, ::testing::Range(0, kShares));

}  // namespace
