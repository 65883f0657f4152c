// The workbook loader: any bytes as a workbook file. A file that loads must
// save, and what was saved must load again and save to the same bytes: the
// file holds everything a workbook is, and load and save agree on it.

#include "platform/sheet/workbook.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QFile>

#include <cstdlib>

namespace {

QByteArray SavedBytes(const plat::sheet::Workbook& wb, const QString& path) {
  if (!wb.Save(path)) std::abort();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) std::abort();
  return f.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzsupport::MemFile input;
  plat::sheet::Workbook wb;
  if (!wb.Load(input.Hold(fuzzsupport::Bytes(data, size)))) return 0;
  const QString path = fuzzsupport::Folder().filePath(QStringLiteral("round.tb7"));
  const QByteArray first = SavedBytes(wb, path);
  plat::sheet::Workbook back;
  if (!back.Load(path)) std::abort();
  if (SavedBytes(back, path) != first) std::abort();
  return 0;
}
