#pragma once
// The poll page of the panel meters that speak the old protocol, where a
// quantity of 1 stands for one 32-bit value: item i is value i, read on an
// even-parity line. No model opens it yet; it is drawn on the voltage
// meter's template (1210). It keeps no record and prints nothing; a cycle
// starts at the address given and wraps to address 1. The address caption
// it opens with and the Call button's texts are Chinese in either language.

#include "pages/modbus/modbuspollpage.h"
#include "platform/dialog/runtimeclass.h"

class km2101 : public CModbusPollPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(km2101)

 public:
  km2101();
  ~km2101() override;

 protected:
  const plat::dlg::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  int LineParity() const override { return 2; }
  bool ReopenBeforeEachStep() const override { return false; }
  int CycleFirstAddress() const override { return m_nAddr; }
  int CycleWrapAddress() const override { return 1; }
  bool KeepsPortOverCycle() const override { return true; }
  StepInfo Step(int step) const override;
  bool SendFrame(int step, int addr) override;
  void Decode(int step) override;
  void ReportTimedOut(int step, const Silence& silence) override;
  void PrintItems(CTextPrinter& tp) override { (void)tp; }
};
