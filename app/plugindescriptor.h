#pragma once
// Meter descriptors: the ".plg" files under "plugins" that add models to the
// tree, and where the model switch finds the one behind a plug-in model.

#include <QString>

#include <optional>

namespace plugins {

inline constexpr char kFolder[] = "plugins";
// The category folder the add dialog files descriptors under; plug-in models
// opened from the tree are looked up here.
inline constexpr char kNewProducts[] = "新产品";

// The elements of a descriptor the frame reads; missing ones are empty.
struct Descriptor {
  QString type;   // phase: 1 or 2 single-phase Modbus, 3 three-phase, else an alias
  QString title;  // tree text and model title
  QString lei;    // family node number, 1 to 12
  QString yb;     // for aliases: the built-in model whose pages open
};

// Reads and parses a descriptor; nullopt when it cannot be opened or read.
std::optional<Descriptor> ReadDescriptorFile(const QString& path);

// A name that stays inside the folder it is joined to: not empty, no path
// separator of either kind and no "..".
bool IsPlainFileName(const QString& name);

// The descriptor of plug-in model number n: "tk<n>.plg" in the new-products
// folder, else "<name>.plg" there when name is a plain file name. Empty when
// neither exists.
QString FindDescriptor(const QString& appDir, int n, const QString& name);

}  // namespace plugins
