#include "platform/sheet/workbook.h"

namespace plat::sheet {

bool Workbook::ExportExcel(const QString& path) const {
  (void)path;
  return false;
}

}  // namespace plat::sheet
