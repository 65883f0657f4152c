#pragma once
// The poll page of the KMD733 (template 200) and the 6505, 6510, 6567 and 6504
// (template 199): the 17 three-phase readings of 0x34, then each ticked item:
// the energy with its accumulation time, the line system, the PT and CT
// ratios, the set accumulation time and the switch state. The meters want
// the port opened afresh before every item that follows a reply.

#include "link/sumframe.h"
#include "pages/common/pollpage.h"
#include "platform/dialog/runtimeclass.h"

class tk6505 : public CPollPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(tk6505)

 public:
  tk6505();
  ~tk6505() override;

  // The energy's labels and captions show while its item is ticked.
  void OnEnergyCheck();
  // The start address's spin: the shared address follows the address field.
  void OnDeltaposStartSpin(plat::dlg::Notification& n);

 protected:
  const plat::dlg::MessageMap& GetMessageMap() const override;
  StepInfo Step(int step) const override;
  bool SendFrame(int step, int addr) override;
  void Decode(int step) override;
  void OnStepFailed(int step) override;
  bool ReopenBeforeEachStep() const override { return true; }

 private:
  CSumRules m_frames;
};
