#include "calbench/reg.h"

#include "platform/registry/registry.h"
#include "platform/window/msgbox.h"

#include <optional>
#include <utility>

namespace reg {

namespace {

// The buffer a value is read into, its terminating zero included.
constexpr int kValueBuffer = 255;

const std::pair<const char*, RootKey> kRoots[] = {
    {"HKEY_CLASSES_ROOT", RootKey::kClassesRoot},
    {"HKEY_CURRENT_USER", RootKey::kCurrentUser},
    {"HKEY_LOCAL_MACHINE", RootKey::kLocalMachine},
    {"HKEY_USERS", RootKey::kUsers},
    {"HKEY_PERFORMANCE_DATA", RootKey::kPerformanceData},
    {"HKEY_CURRENT_CONFIG", RootKey::kCurrentConfig},
    {"HKEY_DYN_DATA", RootKey::kDynData},
};

// The roots this machine keeps; the others exist by name only and hold no keys.
std::optional<plat::reg::Root> Store(RootKey root) {
  if (root == RootKey::kCurrentUser) return plat::reg::Root::kCurrentUser;
  if (root == RootKey::kLocalMachine) return plat::reg::Root::kLocalMachine;
  return std::nullopt;
}

}  // namespace

RootKey reg_root(const QString& name) {
  for (const auto& [text, root] : kRoots)
    if (name == QLatin1String(text)) return root;
  return RootKey::kNone;
}

void reg_parse_path(QString& path, RootKey& root) {
  if (!path.startsWith(QLatin1String("HKEY_")) || path.endsWith(u'\\')) {
    plat::win::MessageBox(nullptr, QStringLiteral("Incorrect Format:\n\n") + path);
    return;
  }
  const qsizetype slash = path.indexOf(u'\\');
  if (slash >= 0) {
    root = reg_root(path.left(slash));
    path = path.mid(slash + 1);
  } else {
    root = reg_root(path);
    path.clear();
  }
}

QString reg_get(const QString& fullPath, const QString& name) {
  QString path = fullPath;
  RootKey root = RootKey::kNone;
  reg_parse_path(path, root);
  if (root == RootKey::kNone) return {};
  const auto store = Store(root);
  plat::reg::Key key;
  QString text;
  if (!store || !key.Open(*store, path, plat::reg::Access::kRead) || !key.ReadString(name, &text, kValueBuffer))
    return QString::fromLatin1(kError);
  key.Close();
  // Read into a buffer of blanks and trimmed at both ends: leading blanks go,
  // those before the terminating zero stay.
  qsizetype lead = 0;
  while (lead < text.size() && text[lead] == u' ') ++lead;
  return text.mid(lead);
}

void reg_create(const QString& fullPath) {
  QString path = fullPath;
  RootKey root = RootKey::kNone;
  reg_parse_path(path, root);
  const auto store = Store(root);
  if (!store) return;
  plat::reg::Key key;
  if (key.Create(*store, path)) key.Close();
}

void reg_set(const QString& fullPath, const QString& name, const QString& text) {
  QString path = fullPath;
  RootKey root = RootKey::kNone;
  reg_parse_path(path, root);
  const auto store = Store(root);
  if (!store) return;
  plat::reg::Key key;
  if (!key.Open(*store, path, plat::reg::Access::kWrite)) return;
  // A refused write is as silent as it has always been.
  (void)key.WriteString(name, text);
  key.Close();
}

}  // namespace reg
