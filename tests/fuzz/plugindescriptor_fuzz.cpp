// Plug-in descriptors (".plg" files in the plugins folder): any bytes as a
// descriptor, read as the tree and the model switch read them.

#include "app/plugindescriptor.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzsupport::MemFile file;
  const auto d = plugins::ReadDescriptorFile(file.Hold(fuzzsupport::Bytes(data, size)));
  if (!d) std::abort();  // the file is there and readable
  (void)plugins::IsPlainFileName(d->title);
  return 0;
}
