#pragma once
// The settings page of the three-phase family (template 190, models 6501 to
// R401): writes the line system, the PT and CT ratios, an energy command, the
// state lock and the set accumulation time to the meter at one address, each
// ticked item in that order. The model's type code decides which wirings are
// offered and which items can be set at all.

#include "link/sumframe.h"
#include "pages/common/setpage.h"
#include "platform/dialog/runtimeclass.h"

#include <cstdint>

class tk65S : public CSetPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(tk65S)

 public:
  tk65S();
  ~tk65S() override;

 protected:
  bool OnInitDialog() override;
  bool CheckValues() override;
  bool SendFrame(int step, int addr) override;

 private:
  CSumRules m_frames;
  float m_fRatio[2] = {1.0f, 1.0f};  // PT and CT as checked at Set
  std::uint32_t m_nMinutes = 0;      // the set accumulation time as checked at Set
};
