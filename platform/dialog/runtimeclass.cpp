/*
 * Keeps one process-wide table of runtime classes keyed by name. The records live in a std::map,
 * so pointers handed out stay valid as more names are added.
 */
#include "platform/dialog/runtimeclass.h"

#include "platform/dialog/dialog.h"

#include <map>
#include <string>

namespace plat::dlg {

namespace {
// A function-local static, so registrations made from other translation units' static initializers
// find the map already built.
std::map<std::string, RuntimeClass>& Classes() {
  static std::map<std::string, RuntimeClass> classes;
  return classes;
}
}  // namespace

const RuntimeClass* RegisterRuntimeClass(const char* name, RuntimeClass::Factory factory) {
  return &Classes().try_emplace(name, RuntimeClass{name, factory}).first->second;
}

const RuntimeClass* FindRuntimeClass(const QString& name) {
  auto it = Classes().find(name.toStdString());
  return it == Classes().end() ? nullptr : &it->second;
}

}  // namespace plat::dlg
