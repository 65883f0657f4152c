#pragma once
// The settings page of the panel meters that speak the old protocol: writes
// the address, the baud code, four scaled numbers and the limit object as
// values 6 to 12, on an even-parity line, each ticked item in that order.
// No model opens it yet; its template is 151. It speaks Chinese in both
// languages.

#include "pages/modbus/modbussetpage.h"
#include "platform/dialog/runtimeclass.h"

class km2101s : public CModbusSetPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(km2101s)

 public:
  km2101s();
  ~km2101s() override;

 protected:
  bool OnInitDialog() override;
  int LineParity() const override { return 2; }
  bool ReopenBeforeEachStep() const override { return false; }
  std::optional<Data> ItemValue(int item) const override;
  int Register(int item) const override;
  bool SendFrame(int step, int addr) override;
  void ReportRejected(int step) override;
  void ReportTimedOut(int step, const Silence& silence) override;
  void ReportSequenceEnd(int rejected, const QString& failed) override;
};
