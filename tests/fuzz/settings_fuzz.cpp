// The settings files of the program folder ("io.65", "lang.txt", "tk.txt"):
// any bytes as each of them, read as the main window reads them at start.

#include "app/config.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QFile>

#include <cstdlib>

namespace {

void Put(const char* name, const QByteArray& bytes) {
  QFile f(config::PathOf(fuzzsupport::Folder().path(), name));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = fuzzsupport::Bytes(data, size);
  const QString dir = fuzzsupport::Folder().path();
  for (const char* name : {config::kIoFile, config::kLangFile, config::kTreeFile}) Put(name, bytes);

  const config::IoFile io = config::ReadIoFile(dir);
  if (io.state == config::IoState::kRead) {
    const config::IoSettings& s = io.settings;
    if (s.address > 255) std::abort();
    // What was read is written back at exit in the same form.
    const QByteArray line = config::FormatIoLine(s.portIndex, s.baudIndex, s.address, s.key + s.title);
    (void)config::ParseIoLine(line);
  }
  (void)config::ReadLangFile(dir);
  const config::TreeSettings tree = config::ReadTreeFile(dir);
  if (tree.read && !tree.empty) (void)config::WriteTreeFile(dir, tree.title, tree.flags);
  return 0;
}
