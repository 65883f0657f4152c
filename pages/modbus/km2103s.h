#pragma once
// The settings page behind the three-phase panel meters' poll page (template
// 1220): writes the line system, the PT and CT ratios, the upper and lower
// limits, the limit object and an energy command to the meter at one
// address, each ticked item in that order. Which items a model may write
// goes by its key.

#include "pages/modbus/modbussetpage.h"
#include "platform/dialog/runtimeclass.h"

class km2103s : public CModbusSetPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(km2103s)

 public:
  km2103s();
  ~km2103s() override;

 protected:
  bool OnInitDialog() override;
  std::optional<Data> ItemValue(int item) const override;
};
