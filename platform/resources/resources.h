#pragma once
// Resource packs: what the language libraries "chn.dll" and "en.dll" were.
// A pack is a Qt binary resource file holding, by id, menus, toolbars, the
// string table, dialog templates, icons and bitmaps. The program also carries
// its own Chinese set (the mh_resources object library); it is the resource
// module whenever no loaded pack has been made current, so a pack that cannot
// be loaded never leaves the program without menus, pages or texts.
//
// Every lookup names its module (the current one by default) and returns an
// empty optional when the module lacks the id.

#include "platform/resources/templates.h"

#include <QIcon>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace plat::res {

// A handle to a loaded pack or to the program's own set. A freed handle stays
// harmless: lookups through it fail.
class Module {
 public:
  Module() = default;
  bool IsNull() const { return id_ == 0; }
  explicit operator bool() const { return id_ != 0; }
  bool operator==(const Module& o) const { return id_ == o.id_; }

 private:
  friend class Registry;
  explicit Module(int id) : id_(id) {}
  int id_ = 0;
};

// Registers the pack file; a relative name is looked for in the current
// directory, then beside the executable. Null when the file is missing or no
// resource file.
Module LoadPack(const QString& fileName);
// Unregisters a loaded pack. When it was the current module, the program's
// own set becomes current. False for a handle that is not a loaded pack.
bool FreePack(Module m);
// The program's own Chinese set; null when the program was linked without it.
Module BuiltinModule();
// Null selects the program's own set.
void SetResourceModule(Module m);
Module ResourceModule();
// The file a pack was loaded from; empty for the program's own set.
QString PackFile(Module m);

struct MenuItem {
  int id = 0;  // command id; 0 for popups and separators
  QString text;
  bool separator = false;
  bool checked = false;
  bool grayed = false;
  std::vector<MenuItem> items;  // a popup when not empty
  bool IsPopup() const { return !items.empty(); }
};

struct Menu {
  int id = 0;
  std::vector<MenuItem> items;  // the bar's entries, each a popup
};

struct ToolBar {
  int id = 0;
  QSize imageSize;           // one button image
  std::vector<int> buttons;  // command ids in order, 0 for a separator
  QImage strip;              // the images of the non-separator buttons side by side
  // The image of button `index` (counting separators); null for a separator.
  QImage ButtonImage(int index) const;
};

std::optional<QString> LoadString(int id, Module m = ResourceModule());
std::optional<Menu> LoadMenu(int id, Module m = ResourceModule());
std::optional<ToolBar> LoadToolBar(int id, Module m = ResourceModule());
// English packs apply their text overlay here.
std::optional<DialogTemplate> LoadDialogTemplate(int id, Module m = ResourceModule());
std::optional<QIcon> LoadIcon(int id, Module m = ResourceModule());
std::optional<QImage> LoadBitmap(int id, Module m = ResourceModule());

}  // namespace plat::res
