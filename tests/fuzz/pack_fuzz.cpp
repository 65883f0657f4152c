// The language-pack check: any bytes as a pack. A pack the check accepts is
// registered with Qt's resource reader and read through, every file of it,
// from a buffer fenced by inaccessible pages: a read the check failed to
// foresee faults at once, inside Qt's code too. Accepted packs are then
// loaded the way the program loads them.

#include "platform/resources/packcheck.h"
#include "platform/resources/resources.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QResource>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = fuzzsupport::Bytes(data, size);
  if (!plat::res::CheckPackStructure(bytes).isEmpty()) return 0;
  {
    const fuzzsupport::Fenced fenced(bytes);
    const QString root = QStringLiteral("/fuzzpack");
    if (!QResource::registerResource(fenced.Data(), root)) return 0;
    QDirIterator it(u':' + root, QDir::AllEntries | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly)) (void)f.readAll();
    }
    QResource::unregisterResource(fenced.Data(), root);
  }
  static fuzzsupport::MemFile file;
  const plat::res::Module m = plat::res::LoadPack(file.Hold(bytes));
  if (!m) std::abort();  // the same check passed a moment ago
  (void)plat::res::LoadString(57344, m);
  for (int id : {132, 209}) (void)plat::res::LoadMenu(id, m);
  for (int id : {132, 210, 223}) (void)plat::res::LoadToolBar(id, m);
  for (int id : {100, 125, 155, 225}) (void)plat::res::LoadDialogTemplate(id, m);
  for (int id : {130, 132}) (void)plat::res::LoadIcon(id, m);
  (void)plat::res::LoadBitmap(140, m);
  plat::res::FreePack(m);
  return 0;
}
