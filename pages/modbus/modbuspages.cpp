/*
 * Calls the class accessor of each of the six families, so their page classes are registered
 * before any lookup by name.
 */
#include "pages/modbus/modbuspages.h"

#include "pages/modbus/km2101.h"
#include "pages/modbus/km2101s.h"
#include "pages/modbus/km2102.h"
#include "pages/modbus/km2102s.h"
#include "pages/modbus/km2103.h"
#include "pages/modbus/km2103s.h"

void RegisterModbusPages() {
  km2101::Class();
  km2101s::Class();
  km2102::Class();
  km2102s::Class();
  km2103::Class();
  km2103s::Class();
}
