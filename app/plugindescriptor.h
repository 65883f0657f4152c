#pragma once
// Meter descriptors: the ".plg" files under "plugins" that add models to the
// tree, and where the model switch finds the one behind a plug-in model.

#include "controls/pluginfolder.h"

#include <QString>

#include <optional>

namespace plugins {

// The elements of a descriptor the frame reads; missing ones are empty.
struct Descriptor {
  QString type;   // phase: 1 or 2 single-phase Modbus, 3 three-phase, else an alias
  QString title;  // tree text and model title
  QString lei;    // family node number, 1 to 12
  QString yb;     // for aliases: the built-in model whose pages open
};

// Reads and parses a descriptor; nullopt when it cannot be opened or read.
// One that does not parse, or is too large to be read (kMaxDescriptorBytes),
// gives every element empty.
std::optional<Descriptor> ReadDescriptorFile(const QString& path);

// A descriptor's title becomes the model title, and with it part of record
// file names and of the name its descriptor is looked up by: a title with a
// path in it would reach outside the program folder. An empty title is
// allowed (the model then goes by its key).
bool HasUsableTitle(const Descriptor& d);

// The descriptor, when it can be read and its title is usable; the scan skips
// the others without giving them a running number.
std::optional<Descriptor> ReadUsableDescriptor(const QString& path);

// The part of a path after its last separator ("/" or "\\"), the whole path
// when it has none. A path ending in a separator gives the path without it.
QString FileNameOfPath(const QString& path);

}  // namespace plugins
