#pragma once
// The structure check a pack passes before it is registered. Qt's resource
// reader trusts every offset and length in a binary resource file, so a pack
// damaged on disk could make it read outside the file, allocate without bound
// or walk a tree that loops. A pack is registered only when everything the
// reader will ever follow lies inside the file and forms a proper tree.
//
// The binary layout (all numbers big-endian), as rcc --binary writes it:
//   header   "qres", version (1 to 3), tree offset, data offset, names offset,
//            and from version 3 a word of flags
//   tree     nodes of 14 bytes (version 1) or 22 bytes (a last-modified time
//            added): name offset, flags (2 directory, 1 and 4 compressed),
//            then for a directory its child count and the index of its first
//            child, for a file territory, language and its data offset; node
//            0 is the root, a directory's children are consecutive and sorted
//            by the hash of their names
//   names    length in UTF-16 units, hash, the UTF-16 units
//   data     length, the bytes

#include <QByteArrayView>
#include <QString>

namespace plat::res {

// Packs are small; a larger file is not read at all.
inline constexpr qint64 kMaxPackBytes = qint64(64) << 20;

// Empty when the pack is sound; otherwise what is wrong with it, for the
// console. Compressed entries are refused: our packs are built without
// compression, and a compressed entry's stated size is what the reader would
// allocate.
QString CheckPackStructure(QByteArrayView pack);

}  // namespace plat::res
