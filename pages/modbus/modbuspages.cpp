#include "pages/modbus/modbuspages.h"

#include "pages/modbus/km2102.h"
#include "pages/modbus/km2102s.h"

void RegisterModbusPages() {
  km2102::Class();
  km2102s::Class();
}
