#include "platform/sheet/workbook.h"

namespace plat::sheet {

bool Workbook::LoadText(const QString& path) {
  (void)path;
  return false;
}

bool Workbook::ExportText(const QString& path) const {
  (void)path;
  return false;
}

}  // namespace plat::sheet
