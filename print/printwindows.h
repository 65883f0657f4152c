#pragma once
// Registers the windows of this room that others find by runtime class name
// (the data viewer, which the main window opens by name). A class registers
// when its code is linked in; calling this is what keeps the linker from
// dropping it. Safe to call more than once.

void RegisterPrintWindows();
