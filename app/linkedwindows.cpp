// The frame finds the optional windows by class name. Naming their classes
// here keeps the linker from dropping windows that live in other rooms'
// libraries, since nothing else refers to them.

#include "print/viewdatadlg.h"

namespace {

[[maybe_unused]] const plat::dlg::RuntimeClass* const kLinkedWindows[] = {
    CViewDataDlg::Class(),
};

}  // namespace
