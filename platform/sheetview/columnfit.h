#pragma once
// Column widths that show every text of a sheet whole, as an operator would
// drag them wide enough: on the screen and on paper alike.

#include "platform/sheet/sheet.h"

namespace plat::sheetview {

// Each column that holds texts becomes as wide as its widest text in its
// cells' fonts; columns without texts keep their widths. Widths are measured
// at the paper's reference, so the printout shows the texts whole too.
void FitColumnsToTexts(plat::sheet::Sheet& sheet);

}  // namespace plat::sheetview
