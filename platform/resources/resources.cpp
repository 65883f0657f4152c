/*
 * Keeps a process-wide table of resource modules. Pack files are checked, held in memory and
 * registered with QResource under a numbered root; the program's built-in set lives under a fixed
 * root. A module is a small id into that table, and PathOf turns a module plus a relative name
 * into a resource path. The loaders read strings, menus, toolbars, dialog templates, icons and
 * bitmaps from fixed file names inside a module. Faulty XML is reported on the console and yields
 * nothing, so callers see only present or absent.
 */
#include "platform/resources/resources.h"

#include "platform/resources/packcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QResource>
#include <QXmlStreamReader>
#include <QtDebug>

#include <algorithm>
#include <map>

namespace plat::res {

namespace {

// Must match the root the resources room compiles the program's own set under.
constexpr auto kBuiltinRoot = ":/mh/builtin";
// Id 1 is reserved for the built-in set, and loaded packs count up from 2, so the two never
// collide.
constexpr int kBuiltinId = 1;

// The built-in set's entry is a default Pack: no file, no map root and no bytes.
struct Pack {
  QString file;  // absolute path, as registered
  QString mapRoot;
  QByteArray bytes;  // the checked pack, registered from memory, so the file changing later changes nothing
  std::optional<std::map<int, QString>> strings;  // parsed on first use
};

}  // namespace

class Registry {
 public:
  static Registry& Get() {
    static Registry r;
    return r;
  }

  Module Load(const QString& fileName) {
    QString path = Resolve(fileName);
    if (path.isEmpty()) return {};
    QFile file(path);
    // The size is checked before readAll, so an oversize file is never read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPackBytes) {
      qWarning().noquote() << "resource pack" << path << ": cannot be read";
      return {};
    }
    QByteArray bytes = file.readAll();
    if (const QString fault = CheckPackStructure(bytes); !fault.isEmpty()) {
      qWarning().noquote() << "resource pack" << path << ":" << fault;
      return {};
    }
    // Ids are never reused, even after a failed registration, so a freed module's id never comes
    // to name another pack.
    int id = next_++;
    QString mapRoot = QStringLiteral("/mhpack/%1").arg(id);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    // QResource reads from this buffer for as long as the pack is registered, which is why the
    // bytes are moved into the Pack and kept.
    if (!QResource::registerResource(data, mapRoot)) return {};
    packs_[id] = Pack{path, mapRoot, std::move(bytes), std::nullopt};
    return Module(id);
  }

  bool Free(Module m) {
    auto it = packs_.find(m.id_);
    // The built-in set cannot be freed, and an unknown or already freed id returns false.
    if (m.id_ == kBuiltinId || it == packs_.end()) return false;
    // Unregisters before the erase, because the erase frees the bytes that QResource was reading.
    QResource::unregisterResource(reinterpret_cast<const uchar*>(it->second.bytes.constData()), it->second.mapRoot);
    packs_.erase(it);
    // A freed current module falls back to none, so Current then gives the built-in set.
    if (current_ == m) current_ = Module();
    return true;
  }

  Module Builtin() {
    // Checked once only: the built-in entry exists only if its root was a resource directory at
    // the first call.
    if (!builtinChecked_) {
      builtinChecked_ = true;
      if (QFileInfo(QString::fromLatin1(kBuiltinRoot)).isDir()) packs_[kBuiltinId] = Pack{};
    }
    return packs_.count(kBuiltinId) ? Module(kBuiltinId) : Module();
  }

  // An id with no entry resets the current module to none instead of keeping a stale id.
  void SetCurrent(Module m) { current_ = packs_.count(m.id_) ? m : Module(); }
  // With no current module the built-in set is used, or an empty module when there is no built-in
  // set.
  Module Current() { return current_ ? current_ : Builtin(); }

  Pack* Find(Module m) {
    // Asking for the built-in id runs its one-time check first.
    if (m.id_ == kBuiltinId) Builtin();
    auto it = packs_.find(m.id_);
    return it == packs_.end() ? nullptr : &it->second;
  }

  // The resource path of a file inside a module.
  QString PathOf(Module m, const QString& rel) {
    Pack* p = Find(m);
    if (!p) return {};
    // Built-in files lie under the fixed root, and a pack's files under ':' plus its map root, for
    // example ":/mhpack/2/strings.xml".
    if (m.id_ == kBuiltinId) return QString::fromLatin1(kBuiltinRoot) + u'/' + rel;
    return u':' + p->mapRoot + u'/' + rel;
  }

 private:
  // A relative name not found from the working directory is tried next to the executable. Anything
  // that is not a regular file resolves to empty, and Load then returns an empty module.
  static QString Resolve(const QString& fileName) {
    QFileInfo fi(fileName);
    if (fi.isRelative() && !fi.exists() && QCoreApplication::instance())
      fi = QFileInfo(QDir(QCoreApplication::applicationDirPath()).filePath(fileName));
    return fi.isFile() ? fi.absoluteFilePath() : QString();
  }

  std::map<int, Pack> packs_;
  int next_ = kBuiltinId + 1;
  Module current_;
  bool builtinChecked_ = false;
};

namespace {

// nullopt when the module is unknown or the file is missing or unreadable.
std::optional<QByteArray> ReadFile(Module m, const QString& rel) {
  QString path = Registry::Get().PathOf(m, rel);
  if (path.isEmpty()) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

void Complain(Module m, const QString& rel, const QString& error) {
  Pack* p = Registry::Get().Find(m);
  // The built-in set has no file name, so it is printed as "(built in)".
  qWarning().noquote() << "resource pack" << (p && !p->file.isEmpty() ? p->file : QStringLiteral("(built in)")) << rel
                       << ":" << error;
}

// nullopt when the id attribute is absent or is not an integer.
std::optional<int> IdAttr(const QXmlStreamReader& r) {
  bool ok = false;
  int v = r.attributes().value(QLatin1String("id")).toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

// Expects a <strings> root with <s id=N> children, and a later duplicate id overwrites the earlier
// one. A wrong child discards everything. An XML error after good entries keeps those entries and
// sets the error.
std::map<int, QString> ParseStrings(const QByteArray& xml, QString* error) {
  std::map<int, QString> out;
  QXmlStreamReader r(xml);
  if (!r.readNextStartElement() || r.name() != u"strings") {
    *error = QStringLiteral("no <strings> element");
    return out;
  }
  while (r.readNextStartElement()) {
    auto id = IdAttr(r);
    if (r.name() != u"s" || !id) {
      *error = QStringLiteral("line %1: expected <s id=...>").arg(r.lineNumber());
      return {};
    }
    out[*id] = r.readElementText();
  }
  if (r.hasError()) *error = r.errorString();
  return out;
}

// Recursive: a popup's children are read by the same loop, which returns at the parent's end tag.
// Flags are space-separated words, and only "checked" and "grayed" are known.
bool ReadMenuItems(QXmlStreamReader& r, std::vector<MenuItem>& items, QString* error) {
  while (r.readNextStartElement()) {
    MenuItem it;
    it.text = r.attributes().value(QLatin1String("text")).toString();
    for (auto f : r.attributes().value(QLatin1String("flags")).split(u' ', Qt::SkipEmptyParts)) {
      if (f == u"checked")
        it.checked = true;
      else if (f == u"grayed")
        it.grayed = true;
      else {
        *error = QStringLiteral("line %1: unknown menu flag").arg(r.lineNumber());
        return false;
      }
    }
    if (r.name() == u"popup") {
      if (!ReadMenuItems(r, it.items, error)) return false;
      // A popup must hold at least one entry.
      if (it.items.empty()) {
        *error = QStringLiteral("line %1: empty popup").arg(r.lineNumber());
        return false;
      }
    } else if (r.name() == u"item") {
      auto id = IdAttr(r);
      if (!id) {
        *error = QStringLiteral("line %1: item without id").arg(r.lineNumber());
        return false;
      }
      it.id = *id;
      // An item carries nothing inside it, so any content it has is skipped.
      r.skipCurrentElement();
    } else if (r.name() == u"separator") {
      it.separator = true;
      r.skipCurrentElement();
    } else {
      *error = QStringLiteral("line %1: unexpected <%2>").arg(r.lineNumber()).arg(r.name());
      return false;
    }
    items.push_back(std::move(it));
  }
  // The loop ends at the parent's end tag or at a reader error; only the error gives false.
  return !r.hasError();
}

// Reads a pack file and parses it; a file that is there but wrong is
// reported once on the console and counts as missing.
template <class T, class Parse>
std::optional<T> LoadXml(Module m, const QString& rel, Parse parse) {
  auto xml = ReadFile(m, rel);
  if (!xml) return std::nullopt;
  QXmlStreamReader r(*xml);
  QString error;
  std::optional<T> out = parse(r, error);
  // A reader error still fails the load when the parse callback set no error of its own, and it is
  // reported with its line.
  if (error.isEmpty() && r.hasError()) error = QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(r.errorString());
  if (!error.isEmpty()) {
    Complain(m, rel, error);
    return std::nullopt;
  }
  return out;
}

}  // namespace

// Every public entry point goes through the one Registry instance.
Module LoadPack(const QString& fileName) { return Registry::Get().Load(fileName); }
bool FreePack(Module m) { return Registry::Get().Free(m); }
Module BuiltinModule() { return Registry::Get().Builtin(); }
void SetResourceModule(Module m) { Registry::Get().SetCurrent(m); }
Module ResourceModule() { return Registry::Get().Current(); }

QString PackFile(Module m) {
  Pack* p = Registry::Get().Find(m);
  return p ? p->file : QString();
}

QImage ToolBar::ButtonImage(int index) const {
  // Separators (id 0) have no image, so a button's image is found by counting the earlier
  // non-separators. For buttons {5, 0, 7}, index 2 takes image 1, starting at x equal to one image
  // width.
  if (index < 0 || index >= static_cast<int>(buttons.size()) || buttons[index] == 0) return {};
  int n = 0;
  for (int i = 0; i < index; ++i)
    if (buttons[i] != 0) ++n;
  return strip.copy(n * imageSize.width(), 0, imageSize.width(), imageSize.height());
}

std::optional<QString> LoadString(int id, Module m) {
  Pack* p = Registry::Get().Find(m);
  if (!p) return std::nullopt;
  // Parsed once per pack. A missing or faulty file leaves an empty or partial map cached, so the
  // complaint appears only on the first lookup.
  if (!p->strings) {
    QString error;
    auto xml = ReadFile(m, QStringLiteral("strings.xml"));
    p->strings = xml ? ParseStrings(*xml, &error) : std::map<int, QString>{};
    if (!error.isEmpty()) Complain(m, QStringLiteral("strings.xml"), error);
  }
  auto it = p->strings->find(id);
  if (it == p->strings->end()) return std::nullopt;
  return it->second;
}

std::optional<Menu> LoadMenu(int id, Module m) {
  return LoadXml<Menu>(m, QStringLiteral("menus/%1.xml").arg(id), [id](QXmlStreamReader& r, QString& error) {
    Menu menu;
    menu.id = id;
    // IdAttr(r) != id compares an optional with an int, so a missing id fails as well.
    if (!r.readNextStartElement() || r.name() != u"menu" || IdAttr(r) != id)
      error = QStringLiteral("no <menu> of this id");
    else
      ReadMenuItems(r, menu.items, &error);
    // Checked only when parsing succeeded: every top-level entry of a menu bar must be a popup.
    for (const auto& top : menu.items)
      if (error.isEmpty() && !top.IsPopup()) error = QStringLiteral("menu bar entries must be popups");
    return menu;
  });
}

std::optional<ToolBar> LoadToolBar(int id, Module m) {
  return LoadXml<ToolBar>(m, QStringLiteral("toolbars/%1.xml").arg(id), [id, m](QXmlStreamReader& r, QString& error) {
    ToolBar tb;
    tb.id = id;
    if (!r.readNextStartElement() || r.name() != u"toolbar" || IdAttr(r) != id) {
      error = QStringLiteral("no <toolbar> of this id");
      return tb;
    }
    // image="16,15" gives a 16x15 cell. A missing or malformed size leaves an empty QSize, which
    // fails.
    auto size = r.attributes().value(QLatin1String("image")).split(u',');
    if (size.size() == 2) tb.imageSize = QSize(size[0].toInt(), size[1].toInt());
    if (tb.imageSize.isEmpty()) error = QStringLiteral("toolbar needs image=w,h");
    while (error.isEmpty() && r.readNextStartElement()) {
      // Separators are stored as 0 and buttons need a positive id, so 0 in buttons always marks a
      // separator.
      if (r.name() == u"separator")
        tb.buttons.push_back(0);
      else if (r.name() == u"button" && IdAttr(r).value_or(0) > 0)
        tb.buttons.push_back(*IdAttr(r));
      else
        error = QStringLiteral("line %1: expected <button id=...> or <separator/>").arg(r.lineNumber());
      // Skips the content of the element just read, so the next read moves to its sibling.
      r.skipCurrentElement();
    }
    if (!error.isEmpty() || r.hasError()) return tb;
    // The image strip is the PNG of the same id, placed next to the XML file.
    tb.strip.load(Registry::Get().PathOf(m, QStringLiteral("toolbars/%1.png").arg(id)));
    qsizetype images = std::count_if(tb.buttons.begin(), tb.buttons.end(), [](int b) { return b != 0; });
    // The strip must hold every non-separator image side by side: three buttons 16 pixels wide
    // need a strip at least 48 pixels wide.
    if (tb.strip.isNull() || tb.strip.width() < images * tb.imageSize.width() ||
        tb.strip.height() < tb.imageSize.height())
      error = QStringLiteral("image strip missing or too small");
    return tb;
  });
}

std::optional<DialogTemplate> LoadDialogTemplate(int id, Module m) {
  QString rel = QStringLiteral("dialogs/%1.xml").arg(id);
  auto xml = ReadFile(m, rel);
  if (!xml) return std::nullopt;
  QString error;
  auto t = ParseDialogTemplate(*xml, &error);
  // A template whose id differs from the file name's id is refused.
  if (t && t->id != id) error = QStringLiteral("file holds template %1").arg(t->id);
  if (t && error.isEmpty()) {
    QString overlayRel = QStringLiteral("dialogs/%1.texts.xml").arg(id);
    // The texts overlay is optional. When ApplyTextOverlay returns false, the complaint names the
    // overlay file instead of the template.
    if (auto overlay = ReadFile(m, overlayRel); overlay && !ApplyTextOverlay(*t, *overlay, &error)) rel = overlayRel;
  }
  if (!t || !error.isEmpty()) {
    Complain(m, rel, error);
    return std::nullopt;
  }
  return t;
}

std::optional<QIcon> LoadIcon(int id, Module m) {
  QIcon icon;
  // Adds whichever of the 16 and 32 pixel PNGs exist; with neither, the icon is absent.
  for (int size : {16, 32}) {
    QString path = Registry::Get().PathOf(m, QStringLiteral("icons/%1-%2.png").arg(id).arg(size));
    if (!path.isEmpty() && QFileInfo::exists(path)) icon.addFile(path, QSize(size, size));
  }
  if (icon.isNull()) return std::nullopt;
  return icon;
}

std::optional<QImage> LoadBitmap(int id, Module m) {
  QString path = Registry::Get().PathOf(m, QStringLiteral("bitmaps/%1.png").arg(id));
  // An unknown module gives an empty path; a missing or undecodable image gives a null QImage, and
  // both give nullopt.
  if (path.isEmpty()) return std::nullopt;
  QImage img(path);
  if (img.isNull()) return std::nullopt;
  return img;
}

}  // namespace plat::res
