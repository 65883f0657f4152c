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
#include <span>

namespace fuzzsupport {

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The Modbus CRC-16 worked out bit by bit (start 0xFFFF, reflected 0xA001),
// apart from the program's own table, so that the targets judge the readers
// against a reading of the standard of their own.
inline std::uint16_t CrcOf(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0xFFFF;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// Whether a frame ends with the right CRC of what goes before, low byte first.
inline bool SealedRight(std::span<const std::uint8_t> f) {
  if (f.size() < 3) return false;
  const std::uint16_t crc = CrcOf(f.first(f.size() - 2));
  return f[f.size() - 2] == (crc & 0xFF) && f[f.size() - 1] == (crc >> 8);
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
