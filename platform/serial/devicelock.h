#pragma once
// The lock file that serial programs on this system share for a device, as
// terminal programs and Qt's serial port take it: "LCK..<name>" in /var/lock,
// holding the owner's process id as ten ASCII digits and a line end. A port
// whose lock names a live process is in use, whatever that program did to the
// device itself.

#include <string>

namespace plat::serial {

// The lock directory: /var/lock, or the folder in the environment variable
// MH_SERIAL_LOCK_DIR when it is set and not empty (tests, odd systems).
std::string LockDirectory();
// The lock file of a device: its name below /dev with '/' as '_'
// ("/dev/ttyS0" -> LCK..ttyS0, "/dev/pts/3" -> LCK..pts_3), after links are
// followed, so that every name of one device shares one lock.
std::string LockFileFor(const std::string& device);
// The process a lock file names; 0 when there is none or it cannot be read.
long LockOwner(const std::string& lockFile);

enum class LockResult {
  kTaken,   // the lock file is ours now
  kHeld,    // a live process other than this one holds it
  kNoLock,  // the directory cannot be used: go on without a lock
};

// Takes the lock of a device for this process. A lock left by a process that
// has gone, or by this one, is taken over.
LockResult TakeDeviceLock(const std::string& lockFile);
// Removes the lock file when it still names this process.
void ReleaseDeviceLock(const std::string& lockFile);

}  // namespace plat::serial
