#pragma once
// Where the meter descriptors lie: the ".plg" files in the categories of the
// "plugins" folder, and which file describes a plug-in model. The frame and
// the Modbus poll pages look them up the same way.

#include <QByteArray>
#include <QString>

#include <optional>

namespace plugins {

inline constexpr char kFolder[] = "plugins";
// The category folder the add dialog files descriptors under; plug-in models
// opened from the tree are looked up here.
inline constexpr char kNewProducts[] = "新产品";

// Descriptors are a few hundred bytes. A larger one is not read: indexing
// hundreds of megabytes would hold the start up for minutes.
inline constexpr qint64 kMaxDescriptorBytes = 1024 * 1024;

// The bytes of a descriptor; nullopt when it cannot be opened. One larger
// than kMaxDescriptorBytes reads as no bytes at all, which no reader takes
// for a document: it counts as malformed.
std::optional<QByteArray> ReadDescriptorText(const QString& path);

// A name that stays inside the folder it is joined to: not empty, no path
// separator of either kind, and neither "." nor "..". Dots within a name
// ("KM..A") are part of it.
bool IsPlainFileName(const QString& name);

// The descriptor of plug-in model number n: "tk<n>.plg" in the new-products
// folder, else "<name>.plg" there when name is a plain file name. Empty when
// neither exists.
QString FindDescriptor(const QString& appDir, int n, const QString& name);
// The same with the number as the text that follows "tk" in the file name, as
// a model key carries it; a text that would leave the folder is passed over.
QString FindDescriptor(const QString& appDir, const QString& number, const QString& name);

}  // namespace plugins
