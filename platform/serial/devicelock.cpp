#include "devicelock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace plat::serial {

namespace {

constexpr char kDefaultDir[] = "/var/lock";
constexpr char kDirVariable[] = "MH_SERIAL_LOCK_DIR";

bool Alive(long pid) { return pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM); }

std::string Content() {
  char text[16];
  std::snprintf(text, sizeof text, "%10ld\n", long(getpid()));
  return text;
}

bool WriteAll(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

// Puts a complete lock file in place in one step, so that nobody ever reads
// a half-written one: written under a private name, then linked. Where the
// file system has no links, an exclusive create does.
enum class Placed { kDone, kExists, kFailed };

Placed Place(const std::string& lockFile) {
  std::string tmp = lockFile.substr(0, lockFile.rfind('/')) + "/LTMP.XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return Placed::kFailed;
  const bool written = fchmod(fd, 0644) == 0 && WriteAll(fd, Content());
  ::close(fd);
  const int rc = written ? ::link(tmp.c_str(), lockFile.c_str()) : -1;
  const int err = errno;
  ::unlink(tmp.c_str());
  if (!written) return Placed::kFailed;
  if (rc == 0) return Placed::kDone;
  if (err == EEXIST) return Placed::kExists;
  if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP) return Placed::kFailed;
  const int lfd = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (lfd < 0) return errno == EEXIST ? Placed::kExists : Placed::kFailed;
  const bool ok = WriteAll(lfd, Content());
  ::close(lfd);
  if (!ok) ::unlink(lockFile.c_str());
  return ok ? Placed::kDone : Placed::kFailed;
}

}  // namespace

std::string LockDirectory() {
  if (const char* v = std::getenv(kDirVariable); v && *v) return v;
  return kDefaultDir;
}

std::string LockFileFor(const std::string& device) {
  std::string path = device;
  if (char* real = ::realpath(device.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  std::string name;
  if (path.rfind("/dev/", 0) == 0) {
    name = path.substr(5);
    for (char& c : name)
      if (c == '/') c = '_';
  } else {
    name = path.substr(path.rfind('/') + 1);
  }
  return LockDirectory() + "/LCK.." + name;
}

long LockOwner(const std::string& lockFile) {
  const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  char buf[64];
  ssize_t n;
  do {
    n = ::read(fd, buf, sizeof buf - 1);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  // Blanks, then the decimal number: the ten-column form and the plain one
  // ("1234\nprogram\nhost") alike.
  char* end = nullptr;
  const long pid = std::strtol(buf, &end, 10);
  if (end != buf && pid > 0 && pid < INT_MAX) return pid;
  return 0;
}

LockResult TakeDeviceLock(const std::string& lockFile) {
  const std::string dir = lockFile.substr(0, lockFile.rfind('/'));
  struct stat st {};
  const bool usable = ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir.c_str(), W_OK) == 0;
  // Twice at most: the second time after a stale lock was cleared away.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const long owner = LockOwner(lockFile);
    if (owner != getpid() && Alive(owner)) return LockResult::kHeld;
    if (!usable) return LockResult::kNoLock;
    // What lies there names nobody alive, or nothing readable: it goes.
    struct stat there {};
    if (::lstat(lockFile.c_str(), &there) == 0) ::unlink(lockFile.c_str());
    switch (Place(lockFile)) {
      case Placed::kDone:
        return LockResult::kTaken;
      case Placed::kFailed:
        return LockResult::kNoLock;
      case Placed::kExists:
        break;  // someone was quicker: look at theirs
    }
  }
  return Alive(LockOwner(lockFile)) ? LockResult::kHeld : LockResult::kNoLock;
}

void ReleaseDeviceLock(const std::string& lockFile) {
  if (!lockFile.empty() && LockOwner(lockFile) == getpid()) ::unlink(lockFile.c_str());
}

}  // namespace plat::serial
