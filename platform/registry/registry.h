#pragma once
// The Windows registry the programs keep their few settings in, stood in for
// by QSettings: one INI file per root, HKEY_LOCAL_MACHINE in the system scope
// (writable only by an administrator, as on Windows) and HKEY_CURRENT_USER in
// the user scope. Key paths use backslashes, as on Windows.

#include <QString>

namespace plat::reg {

enum class Root { kLocalMachine, kCurrentUser };

// kWrite and kAll are refused where the root cannot be written.
enum class Access { kRead, kWrite, kAll };

// An open key, like an HKEY. Failures are reported as false, never shown.
class Key {
 public:
  Key() = default;

  // Opens an existing key. The root itself and its "Software" key always
  // exist, as on every Windows machine.
  [[nodiscard]] bool Open(Root root, const QString& path, Access access);
  // Opens the key with full access, creating it and any missing parents.
  [[nodiscard]] bool Create(Root root, const QString& path);
  void Close() { open_ = false; }

  bool IsOpen() const { return open_; }
  Root root() const { return root_; }
  const QString& path() const { return path_; }  // backslash-separated

  // A string value; false when it is missing or when it and its terminating
  // zero need more than bufferBytes bytes in code page 936.
  [[nodiscard]] bool ReadString(const QString& name, QString* text, int bufferBytes) const;
  // False, with nothing stored, when the key was opened for reading only or
  // the root cannot be written.
  [[nodiscard]] bool WriteString(const QString& name, const QString& text);

 private:
  bool open_ = false;
  Root root_ = Root::kCurrentUser;
  Access access_ = Access::kRead;
  QString path_;
};

}  // namespace plat::reg
