#include "platform/sheet/workbook.h"

namespace plat::sheet {

bool Workbook::Load(const QString& path) {
  (void)path;
  return false;
}

bool Workbook::Save(const QString& path) const {
  (void)path;
  return false;
}

}  // namespace plat::sheet
