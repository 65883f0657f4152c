#pragma once
// One registry key held open at a time under a fixed root; the frame keeps
// the language value with it.

#include "platform/registry/registry.h"

#include <QString>

class CRegistry {
 public:
  explicit CRegistry(plat::reg::Root root) : m_root(root) {}
  ~CRegistry() { Close(); }
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;

  // Opens a key below the root, with full access unless asked for less; on
  // success it is the key held. Only an administrator gets write access to
  // the machine root.
  bool Open(const QString& subKey, plat::reg::Access access = plat::reg::Access::kAll);
  // Creates (or opens) a key below the one held, or below the root when none
  // is held; on success it is the key held.
  bool Create(const QString& name);
  // A value of at most 200 bytes with its terminating zero.
  bool ReadString(const QString& name, QString& text);
  bool WriteString(const QString& name, const QString& text);
  void Close();

 private:
  plat::reg::Root m_root;
  plat::reg::Key m_key;
};
