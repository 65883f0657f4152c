#pragma once
// The settings page behind the single-phase panel meters' poll page (template
// 1212): writes the PT and CT ratios, an energy command, the shunt, the upper
// and lower limits, the limit object and the permit flag to the meter at one
// address, each ticked item in that order.

#include "pages/modbus/modbussetpage.h"
#include "platform/dialog/runtimeclass.h"

class km2102s : public CModbusSetPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(km2102s)

 public:
  km2102s();
  ~km2102s() override;

 protected:
  bool OnInitDialog() override;
  std::optional<Data> ItemValue(int item) const override;
};
