#pragma once
// The settings page of the single-phase 63xx family (template 155): writes the
// PT ratio, the CT ratio and an energy command (stop, start, reset) to the
// meter at one address, each ticked item in that order.

#include "link/sumframe.h"
#include "pages/common/setpage.h"
#include "platform/dialog/runtimeclass.h"

class tk63s : public CSetPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(tk63s)

 public:
  tk63s();
  ~tk63s() override;

 protected:
  bool OnInitDialog() override;
  bool CheckValues() override;
  bool SendFrame(int step, int addr) override;

 private:
  CSumRules m_frames;
  float m_fRatio[2] = {1.0f, 1.0f};  // PT and CT as checked at Set
};
