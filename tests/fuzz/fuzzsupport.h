#pragma once
// What the fuzz targets share: a headless Qt application for the targets that
// need one, and inputs handed over as files, since the readers under test open
// paths.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzzsupport {

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// One QApplication for the whole run, offscreen; quiet, since damaged input
// makes the readers warn on every run.
inline void StartQt() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  // Never destroyed: the pages and readers some targets keep for the whole
  // run must not outlive it, and nothing is torn down at exit.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// A file in memory, opened by path as "/proc/self/fd/<n>".
class MemFile {
 public:
  MemFile() : fd_(memfd_create("fuzz", 0)) {
    if (fd_ < 0) std::abort();
  }
  ~MemFile() { ::close(fd_); }
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;

  // Replaces the contents; returns the path to open.
  QString Hold(const QByteArray& bytes) {
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, bytes.constData(), std::size_t(bytes.size()), 0) != bytes.size())
      std::abort();
    return Path();
  }
  QString Path() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

 private:
  int fd_;
};

// A folder for the whole run, for readers that take a folder and for saves,
// which write a temporary file beside their target.
inline const QDir& Folder() {
  static QTemporaryDir dir;
  static QDir d(dir.path());
  return d;
}

// The bytes placed so that they end where an inaccessible page begins and
// start right after another: a reader that strays outside them faults at once,
// even in code the sanitizers do not see (Qt's own).
class Fenced {
 public:
  explicit Fenced(const QByteArray& bytes) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t body = (std::size_t(bytes.size()) + page - 1) / page * page;
    total_ = body + 2 * page;
    base_ = static_cast<char*>(mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (base_ == MAP_FAILED || mprotect(base_ + page, body, PROT_READ | PROT_WRITE) != 0) std::abort();
    data_ = base_ + page + body - std::size_t(bytes.size());
    std::memcpy(data_, bytes.constData(), std::size_t(bytes.size()));
  }
  ~Fenced() { munmap(base_, total_); }
  Fenced(const Fenced&) = delete;
  Fenced& operator=(const Fenced&) = delete;
  const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(data_); }

 private:
  char* base_ = nullptr;
  char* data_ = nullptr;
  std::size_t total_ = 0;
};

}  // namespace fuzzsupport
