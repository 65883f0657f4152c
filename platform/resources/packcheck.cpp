/*
 * Validates an rcc binary pack by walking its tree breadth-first from the root. A small big-endian
 * reader is used, and every offset is bounded before it is followed. Each folder's children are
 * checked for range, single reachability, name bounds, plain names, matching hashes and hash
 * order. A file node must point at an uncompressed blob inside the file. The first fault found is
 * returned as text.
 */
#include "platform/resources/packcheck.h"

#include <QHashFunctions>

#include <cstdint>
#include <deque>
#include <vector>

namespace plat::res {

namespace {

constexpr std::uint16_t kNodeCompressed = 0x01;
constexpr std::uint16_t kNodeDirectory = 0x02;

class PackReader {
 public:
  explicit PackReader(QByteArrayView bytes) : b_(bytes) {}

  qint64 Size() const { return b_.size(); }
  // Written as length <= size - offset so that offset + length cannot overflow; with a size of
  // 100, (96, 4) fits and (97, 4) does not.
  bool Fits(qint64 offset, qint64 length) const {
    return offset >= 0 && length >= 0 && offset <= b_.size() && length <= b_.size() - offset;
  }
  // Big-endian: bytes 0x12 0x34 give 0x1234. Byte does no bounds check, so the caller must know
  // both bytes lie in the view.
  std::uint16_t U16(qint64 at) const { return std::uint16_t(Byte(at) << 8 | Byte(at + 1)); }
  std::uint32_t U32(qint64 at) const { return std::uint32_t(U16(at)) << 16 | U16(at + 2); }

 private:
  std::uint32_t Byte(qint64 at) const { return static_cast<unsigned char>(b_[at]); }
  QByteArrayView b_;
};

}  // namespace

QString CheckPackStructure(QByteArrayView pack) {
  const PackReader r(pack);
  // The size cap also bounds the reached vector and keeps every offset sum far from overflowing
  // qint64.
  if (r.Size() > kMaxPackBytes) return QStringLiteral("larger than a pack may be");
  // 20 bytes: the magic followed by four 32-bit words.
  if (!r.Fits(0, 20) || pack.first(4) != QByteArrayView("qres")) return QStringLiteral("not a resource pack");
  const std::uint32_t version = r.U32(4);
  if (version < 1 || version > 3) return QStringLiteral("format version %1 unknown").arg(version);
  const qint64 tree = r.U32(8), data = r.U32(12), names = r.U32(16);
  if (version >= 3) {
    if (!r.Fits(20, 4)) return QStringLiteral("header cut short");
    // From version 3 the flags word at offset 20 must be zero.
    if (r.U32(20) != 0) return QStringLiteral("compressed packs are not accepted");
  }
  // The tree must start inside the file. Data and names may start at its very end, because a later
  // Fits guards each read from them.
  if (tree >= r.Size() || data > r.Size() || names > r.Size()) return QStringLiteral("section offset beyond the file");

  const qint64 nodeSize = version >= 2 ? 22 : 14;
  // Counts the whole nodes that fit after the tree offset: 100 bytes left at version 2 give 4. Any
  // index below maxNodes can therefore be read with no further bounds check.
  const qint64 maxNodes = (r.Size() - tree) / nodeSize;
  if (maxNodes < 1) return QStringLiteral("no root in the tree");
  auto nodeAt = [&](qint64 index) { return tree + index * nodeSize; };
  // The flags at node offset 4 must be exactly the directory value, not merely include it.
  if (r.U16(nodeAt(0) + 4) != kNodeDirectory) return QStringLiteral("the root is not a folder");

  // Every node is reached once from the root, so the tree has no loops and no
  // shared branches, and its size is bounded by the file.
  std::vector<bool> reached(std::size_t(maxNodes), false);
  reached[0] = true;
  std::deque<qint64> folders{0};
  while (!folders.empty()) {
    const qint64 folder = nodeAt(folders.front());
    folders.pop_front();
    // For a folder, the child count is at offset 6 and the first child's index at offset 10.
    const qint64 count = r.U32(folder + 6), first = r.U32(folder + 10);
    if (count == 0) continue;
    // Node 0 is the root, so children start at index 1. Writing count <= maxNodes - first keeps
    // every child index in the table without overflow: with maxNodes 5 and first 3, count may be
    // at most 2.
    if (first < 1 || first > maxNodes || count > maxNodes - first)
      return QStringLiteral("children of a folder lie outside the tree");
    std::uint32_t lastHash = 0;
    for (qint64 child = first; child < first + count; ++child) {
      // A second visit would mean a loop or a shared branch. Refusing it bounds the whole walk at
      // maxNodes nodes.
      if (reached[std::size_t(child)]) return QStringLiteral("tree node %1 is reached twice").arg(child);
      reached[std::size_t(child)] = true;
      const qint64 node = nodeAt(child);

      // The name offset is relative to the names section; a sum pointing past the file is caught
      // by the Fits that follows.
      const qint64 name = names + r.U32(node);
      if (!r.Fits(name, 6)) return QStringLiteral("name of node %1 outside the file").arg(child);
      const qint64 units = r.U16(name);
      const std::uint32_t hash = r.U32(name + 2);
      // Six header bytes, then 2 bytes per unit: a name of 3 units needs 12 bytes from its offset.
      if (units == 0 || !r.Fits(name + 6, 2 * units)) return QStringLiteral("name of node %1 cut short").arg(child);
      QString text(units, Qt::Uninitialized);
      for (qint64 i = 0; i < units; ++i) text[i] = QChar(r.U16(name + 6 + 2 * i));
      if (text.contains(u'/') || text == u"." || text == u"..")
        return QStringLiteral("name of node %1 is no plain name").arg(child);
      // The reader finds a child by a binary search on these hashes.
      if (qt_hash(text) != hash) return QStringLiteral("hash of \"%1\" does not match its name").arg(text);
      // Equal hashes pass; only a decrease is out of order.
      if (hash < lastHash) return QStringLiteral("\"%1\" is out of order in its folder").arg(text);
      lastHash = hash;

      const std::uint16_t flags = r.U16(node + 4);
      if (flags == kNodeDirectory) {
        folders.push_back(child);
      } else if (flags == 0) {
        // A file's data offset, at node offset 10, is relative to the data section. The 4-byte
        // length is read only after it is known to fit, and then the blob of that length must fit
        // too.
        const qint64 at = data + r.U32(node + 10);
        if (!r.Fits(at, 4) || !r.Fits(at + 4, r.U32(at)))
          return QStringLiteral("data of \"%1\" outside the file").arg(text);
      } else {
        // Any other flags value is refused, the compressed kinds included.
        return QStringLiteral("\"%1\" is compressed or of an unknown kind").arg(text);
      }
    }
  }
  // An empty string means the pack is sound.
  return {};
}

}  // namespace plat::res
