// Dialog templates, their text overlays and the other XML files of a
// language pack (string table, menus, toolbars): the first byte says which
// file the rest is; templates and overlays are parsed directly, the others
// reach their readers inside a pack, as the program loads them.

#include "platform/resources/resources.h"
#include "platform/resources/templates.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/packbuilder.h"

#include <QBuffer>
#include <QImage>

namespace {

enum Kind { kTemplate, kOverlay, kStrings, kMenu, kToolBar, kPackTemplate, kKinds };

QByteArray ToolbarStrip() {
  QImage strip(16 * 8, 15, QImage::Format_ARGB32);
  strip.fill(Qt::gray);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  strip.save(&buf, "PNG");
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Kind kind = Kind(data[0] % kKinds);
  const QByteArray xml = fuzzsupport::Bytes(data + 1, size - 1);
  switch (kind) {
    case kTemplate: {
      QString error;
      auto t = plat::res::ParseDialogTemplate(xml, &error);
      if (t) (void)t->Find(1002);
      return 0;
    }
    case kOverlay: {
      static const auto base = plat::res::LoadDialogTemplate(125, plat::res::BuiltinModule());
      if (!base) std::abort();
      plat::res::DialogTemplate t = *base;
      QString error;
      plat::res::ApplyTextOverlay(t, xml, &error);
      return 0;
    }
    default:
      break;
  }
  static const QByteArray strip = ToolbarStrip();
  fuzzsupport::PackBuilder pack;
  pack.Add(QStringLiteral("toolbars/132.png"), strip);
  switch (kind) {
    case kStrings:
      pack.Add(QStringLiteral("strings.xml"), xml);
      break;
    case kMenu:
      pack.Add(QStringLiteral("menus/132.xml"), xml);
      break;
    case kToolBar:
      pack.Add(QStringLiteral("toolbars/132.xml"), xml);
      break;
    default:
      pack.Add(QStringLiteral("dialogs/125.xml"), xml);
      pack.Add(QStringLiteral("dialogs/125.texts.xml"), xml);
      break;
  }
  static fuzzsupport::MemFile file;
  const plat::res::Module m = plat::res::LoadPack(file.Hold(pack.Build()));
  if (!m) std::abort();  // the pack itself is sound whatever its files hold
  (void)plat::res::LoadString(57344, m);
  (void)plat::res::LoadString(1, m);
  (void)plat::res::LoadMenu(132, m);
  (void)plat::res::LoadToolBar(132, m);
  (void)plat::res::LoadDialogTemplate(125, m);
  plat::res::FreePack(m);
  return 0;
}
