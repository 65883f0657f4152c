#pragma once
// The bench tool's settings under a registry key of the current user, by
// full key path ("HKEY_CURRENT_USER\Software\hl\7700jd") and value name.
// Values are texts; a missing one reads as "Error".

#include <QString>

namespace reg {

// The predefined root keys a path may start with; kNone for any other name.
enum class RootKey {
  kNone = 0,
  kClassesRoot,
  kCurrentUser,
  kLocalMachine,
  kUsers,
  kPerformanceData,
  kCurrentConfig,
  kDynData,
};

inline constexpr char kError[] = "Error";

RootKey reg_root(const QString& name);
// Splits a full path into its root and the subkey (path keeps the subkey).
// A path that does not start with "HKEY_" or ends in a backslash is shown
// to the operator as malformed and leaves both alone.
void reg_parse_path(QString& path, RootKey& root);
// The value's text ("Error" when the key or value cannot be read, a value of
// 255 bytes or more among them); empty when the root is not one of the list.
QString reg_get(const QString& path, const QString& name);
void reg_create(const QString& path);
// Writes nothing when the key does not exist.
void reg_set(const QString& path, const QString& name, const QString& text);

}  // namespace reg
