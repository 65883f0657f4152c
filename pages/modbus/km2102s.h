#pragma once
// The settings page behind the single-phase panel meters' poll page (template
// 1212): writes the PT and CT ratios, an energy command, the shunt, the upper
// and lower limits, the limit object and the permit flag to the meter at one
// address, each ticked item in that order.

#include "link/modbusframe.h"
#include "pages/common/setpage.h"
#include "platform/dialog/runtimeclass.h"

#include <array>
#include <cstdint>
#include <vector>

class km2102s : public CSetPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(km2102s)

 public:
  km2102s();
  ~km2102s() override;

 protected:
  bool OnInitDialog() override;
  bool ReopenAtStart() const override { return false; }
  bool CheckValues() override;
  bool SendFrame(int step, int addr) override;
  void ReportTimedOut(int step, const Silence& silence) override;

 private:
  // The four data bytes of each item as checked at Set.
  std::vector<std::array<std::uint8_t, 4>> m_data;
  CModbusRules m_frames;
};
