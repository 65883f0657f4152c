/*
 * Backs Key with one QSettings INI store per root, made afresh for each call, so every operation
 * sees the file as it now stands. Backslash key paths become slash-separated groups. A key exists
 * once it holds any value or sub-group, and Create plants a marker value in each level it adds.
 * Each write is synced at once and taken back in memory when the file refuses it.
 */
#include "platform/registry/registry.h"

#include "platform/text/text.h"

#include <QSettings>
#include <QStringList>

#include <functional>
#include <memory>

namespace plat::reg {

namespace {

// Marks a key that holds no values and no sub-keys, which QSettings would not
// keep otherwise.
const QString kKeyMarker = QStringLiteral(".key");

// A new QSettings object on the same file each time; Key keeps only the root and path, never a
// store.
std::unique_ptr<QSettings> Store(Root root) {
  const bool machine = root == Root::kLocalMachine;
  auto s = std::make_unique<QSettings>(
      QSettings::IniFormat, machine ? QSettings::SystemScope : QSettings::UserScope, QStringLiteral("winreg"),
      machine ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER"));
  // A user key must not show what lies under the machine root.
  s->setFallbacksEnabled(false);
  return s;
}

// Empty parts are dropped, so "Software\\\\A\\" and "Software\\A" name the same key.
QStringList Parts(const QString& path) { return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

QString Group(const QStringList& parts) { return parts.join(QLatin1Char('/')); }

bool Exists(QSettings& s, const QStringList& parts) {
  if (parts.isEmpty()) return true;
  // A lone "Software", in any letter case, counts as existing under either root whatever the file
  // holds.
  if (parts.size() == 1 && parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0) return true;
  s.beginGroup(Group(parts));
  const bool found = !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
  s.endGroup();
  return found;
}

// Stores what was set; on a refusal takes the changes back, so that later
// reads in this process do not see what never reached the file.
bool Commit(QSettings& s, const std::function<void()>& undo) {
  s.sync();
  if (s.status() == QSettings::NoError) return true;
  undo();
  return false;
}

}  // namespace

bool Key::Open(Root root, const QString& path, Access access) {
  auto s = Store(root);
  const QStringList parts = Parts(path);
  // The stored path is the normalised one, with empty parts gone.
  if (!Exists(*s, parts)) return false;
  if (access != Access::kRead && !s->isWritable()) return false;
  open_ = true;
  root_ = root;
  access_ = access;
  path_ = parts.join(QLatin1Char('\\'));
  return true;
}

bool Key::Create(Root root, const QString& path) {
  auto s = Store(root);
  if (!s->isWritable()) return false;
  const QStringList parts = Parts(path);
  QStringList added;
  // Walks down from the top. For Software\A\B it checks Software, Software\A and Software\A\B, and
  // it marks only the missing ones, so each parent exists before its child.
  for (qsizetype n = 1; n <= parts.size(); ++n) {
    const QStringList level = parts.mid(0, n);
    if (Exists(*s, level)) continue;
    const QString marker = Group(level) + QLatin1Char('/') + kKeyMarker;
    s->setValue(marker, true);
    added.append(marker);
  }
  // A failed sync removes only the markers added by this call; keys that existed before are left
  // as they were.
  if (!Commit(*s, [&] {
        for (const QString& m : added) s->remove(m);
      }))
    return false;
  open_ = true;
  root_ = root;
  access_ = Access::kAll;
  path_ = parts.join(QLatin1Char('\\'));
  return true;
}

bool Key::ReadString(const QString& name, QString* text, int bufferBytes) const {
  if (!open_) return false;
  auto s = Store(root_);
  const QString key = Group(Parts(path_)) + QLatin1Char('/') + name;
  // An empty name reads as missing.
  if (name.isEmpty() || !s->contains(key)) return false;
  const QString value = s->value(key).toString();
  // Counts the value's bytes plus one for the terminator: a value of 10 bytes needs bufferBytes of
  // at least 11.
  if (text::Cp936Size(value) + 1 > bufferBytes) return false;
  *text = value;
  return true;
}

bool Key::WriteString(const QString& name, const QString& text) {
  if (!open_ || access_ == Access::kRead || name.isEmpty()) return false;
  auto s = Store(root_);
  if (!s->isWritable()) return false;
  const QString key = Group(Parts(path_)) + QLatin1Char('/') + name;
  // The prior state is captured so that a failed sync restores the old value, or removes a key
  // that was new.
  const bool had = s->contains(key);
  const QVariant old = s->value(key);
  s->setValue(key, text);
  return Commit(*s, [&] {
    if (had)
      s->setValue(key, old);
    else
      s->remove(key);
  });
}

}  // namespace plat::reg
