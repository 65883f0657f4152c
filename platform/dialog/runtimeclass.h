#pragma once
// Runtime classes: dialog classes that can be made by name, so the page tab
// control can create a page from a class and a template id.
//
//   // tk63.h                        // tk63.cpp
//   class tk63 : public Dialog {      MH_IMPLEMENT_DYNCREATE(tk63)
//     MH_DECLARE_DYNCREATE(tk63)
//     ...
//   tabs.AddPage(tk63::Class(), 125, title, icon);
//
// A class registers itself when its translation unit is linked in. Code that
// finds classes only by name must make sure of that (refer to cls::Class()
// somewhere, or link the classes as an object library): a linker drops an
// unreferenced object file of a static library, and its class with it.

#include <QString>

#include <memory>

namespace plat::dlg {

class Dialog;

struct RuntimeClass {
  using Factory = std::unique_ptr<Dialog> (*)();
  const char* name = nullptr;
  Factory factory = nullptr;
  // A default-constructed object of the class, not yet created as a window.
  std::unique_ptr<Dialog> CreateObject() const { return factory ? factory() : nullptr; }
};

// The record of the name; a second registration of a name keeps the first.
const RuntimeClass* RegisterRuntimeClass(const char* name, RuntimeClass::Factory factory);
// Null for a name nobody registered.
const RuntimeClass* FindRuntimeClass(const QString& name);

}  // namespace plat::dlg

#define MH_DECLARE_DYNCREATE(cls) \
 public:                          \
  static const ::plat::dlg::RuntimeClass* Class();

#define MH_DYNCREATE_CONCAT2(a, b) a##b
#define MH_DYNCREATE_CONCAT(a, b) MH_DYNCREATE_CONCAT2(a, b)
#define MH_IMPLEMENT_DYNCREATE(cls)                                                                                    \
  const ::plat::dlg::RuntimeClass* cls::Class() {                                                                      \
    static const ::plat::dlg::RuntimeClass* rc = ::plat::dlg::RegisterRuntimeClass(                                    \
        #cls, []() -> std::unique_ptr<::plat::dlg::Dialog> { return std::make_unique<cls>(); });                       \
    return rc;                                                                                                         \
  }                                                                                                                    \
  namespace {                                                                                                          \
  [[maybe_unused]] const ::plat::dlg::RuntimeClass* const MH_DYNCREATE_CONCAT(mh_dyncreate_, __LINE__) = cls::Class(); \
  }
