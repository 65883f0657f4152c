#pragma once
// Makes sure every page class of the Modbus panel-meter families is linked in
// and registered by its runtime class, so that the model switch finds it by
// name. Safe to call more than once.

void RegisterModbusPages();
