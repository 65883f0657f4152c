// Record files as the viewer imports them, and the code page 936 text layer
// under every file the programs read: any bytes as a record file, and the
// same bytes through the decoder, the encoder and the line reader.

#include "platform/sheet/workbook.h"
#include "platform/text/text.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = fuzzsupport::Bytes(data, size);

  const QString text = plat::text::FromCp936(bytes);
  // Text read from a file and written again reads back the same.
  const QString again = plat::text::FromCp936(plat::text::ToCp936(text));
  if (plat::text::FromCp936(plat::text::ToCp936(again)) != again) std::abort();
  (void)plat::text::ToCp936CrLf(text);
  plat::text::LineReader lines(bytes);
  QString line;
  while (lines.Next(&line)) {
  }

  static fuzzsupport::MemFile file;
  plat::sheet::Workbook wb;
  (void)wb.LoadText(file.Hold(bytes));
  return 0;
}
