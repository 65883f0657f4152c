/*
 * Keeps one plat::reg::Key under the root given at construction. Open and Create each build a
 * fresh key and replace the held one only on success, so a failed call leaves the earlier key
 * held. Reads and writes go to whichever key is held.
 */
#include "app/registry.h"

namespace {
// The buffer the value is read into, terminating zero included.
constexpr int kValueBytes = 200;
}  // namespace

bool CRegistry::Open(const QString& subKey, plat::reg::Access access) {
  plat::reg::Key key;
  if (!key.Open(m_root, subKey, access)) return false;
  m_key = key;
  return true;
}

bool CRegistry::Create(const QString& name) {
  // A held key's path becomes the base, so Create("b") after Open("a") asks for "a\b" under the
  // root.
  const QString path = m_key.IsOpen() ? m_key.path() + QLatin1Char('\\') + name : name;
  plat::reg::Key key;
  if (!key.Create(m_root, path)) return false;
  m_key = key;
  return true;
}

bool CRegistry::ReadString(const QString& name, QString& text) { return m_key.ReadString(name, &text, kValueBytes); }

bool CRegistry::WriteString(const QString& name, const QString& text) { return m_key.WriteString(name, text); }

void CRegistry::Close() { m_key.Close(); }
