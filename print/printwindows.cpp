/*
 * Touching CViewDataDlg::Class() links the data viewer's class registration in.
 */
#include "print/printwindows.h"

#include "print/viewdatadlg.h"

void RegisterPrintWindows() { CViewDataDlg::Class(); }
