#pragma once
// The poll page of the three-phase 6501 (template 189), 6502 and R401
// (template 6502): one request, 0x34, brings U, I, P and PF of phases A, B, C
// and the total and the frequency; the 6501 sends the short form without PF
// and frequency.

#include "link/sumframe.h"
#include "pages/common/pollpage.h"
#include "platform/dialog/runtimeclass.h"

class tk6502 : public CPollPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(tk6502)

 public:
  tk6502();
  ~tk6502() override;

 protected:
  StepInfo Step(int step) const override;
  bool SendFrame(int step, int addr) override;
  void Decode(int step) override;
  void OnStepFailed(int step) override;
  bool FillReportCells() override;

 private:
  CSumRules m_frames;
};
