#pragma once
// A stretch of a test run as an operator without administrator rights, and
// machine settings that only an administrator may write. Run by root, the
// process takes the effective user and group "nobody" for the stretch, since
// root would pass every permission check; run by anyone else it stays that
// user, who owns the settings but has taken their write permission away.

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

class OrdinaryUser {
 public:
  static constexpr uid_t kNobody = 65534;

  OrdinaryUser() {
    if (::geteuid() != 0) return;
    // The group first: without root the group can no longer be changed.
    switched_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
  }
  ~OrdinaryUser() {
    if (!switched_) return;
    [[maybe_unused]] const int u = ::seteuid(0);
    [[maybe_unused]] const int g = ::setegid(0);
  }
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;

  // False when root could not become nobody; the stretch would then prove
  // nothing.
  bool Active() const { return ::geteuid() != 0; }

 private:
  bool switched_ = false;
};

// The machine scope of the settings in a folder of its own that every user
// may read, for as long as it lives. Lock() takes the write permission away
// from everyone but root, as an installation leaves the machine's settings.
class MachineSettings {
 public:
  MachineSettings() {
    EXPECT_TRUE(dir_.isValid());
    QFile::setPermissions(dir_.path(), kReadable | QFile::WriteOwner | QFile::ExeOwner);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir_.filePath(QStringLiteral("system")));
  }
  ~MachineSettings() {
    Unlock();
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                       QDir::current().filePath(QStringLiteral("settings/system")));
  }
  MachineSettings(const MachineSettings&) = delete;
  MachineSettings& operator=(const MachineSettings&) = delete;

  void Lock() { SetWritable(false); }
  void Unlock() { SetWritable(true); }

  // The store's one file.
  QString File() const { return dir_.filePath(QStringLiteral("system/winreg/HKEY_LOCAL_MACHINE.ini")); }

 private:
  static constexpr QFile::Permissions kReadable =
      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

  void SetWritable(bool writable) {
    const QFile::Permissions owner = writable ? QFile::WriteOwner | QFile::ReadOwner : QFile::ReadOwner;
    QDirIterator it(dir_.filePath(QStringLiteral("system")), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList paths{dir_.filePath(QStringLiteral("system"))};
    while (it.hasNext()) paths << it.next();
    for (const QString& path : paths) {
      const bool folder = QFileInfo(path).isDir();
      QFile::Permissions p = owner | QFile::ReadGroup | QFile::ReadOther;
      if (folder) p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
      QFile::setPermissions(path, p);
    }
    // The settings of this process read the file again, as another process
    // would, instead of what they remember of it.
    QFile file(File());
    if (file.open(QIODevice::ReadOnly))
      file.setFileTime(QDateTime::currentDateTime().addSecs(writable ? 120 : 60), QFileDevice::FileModificationTime);
  }

  QTemporaryDir dir_;
};

}  // namespace testsupport
