#pragma once
// The poll page of the single-phase 63xx family and its relatives: voltage,
// current, power, frequency and power factor, and where the model has them
// the PT and CT ratios and the energy with its accumulation time. One class
// serves the templates 125, 154, 157, 159, 161 and 163; the model's type code
// says how the basic reply is read.

#include "link/sumframe.h"
#include "pages/common/pollpage.h"
#include "platform/dialog/runtimeclass.h"

class tk63 : public CPollPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(tk63)

 public:
  tk63();
  ~tk63() override;

 protected:
  StepInfo Step(int step) const override;
  bool SendFrame(int step, int addr) override;
  void Decode(int step) override;
  // Each reply is shown from its own bytes and step alone.
  bool ShowsRepliesOnTheLine() const override { return true; }

 private:
  void DecodeBasic();

  CSumRules m_frames;
};
