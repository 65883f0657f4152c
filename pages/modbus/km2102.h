#pragma once
// The poll page of the panel meters that measure one quantity or one phase:
// the single-function meters, the KM31, KM41 and KM61 series, the KMD714 in
// its Modbus form and the plug-in meters of phase 1 and 2. One class serves
// the templates 1210, 1211, 1213-1216, 165, 171, 173, 177-187, 220 and 227;
// they differ only in which of the 17 items they show.

#include "pages/modbus/modbuspollpage.h"
#include "platform/dialog/runtimeclass.h"

class km2102 : public CModbusPollPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(km2102)

 public:
  km2102();
  ~km2102() override;

 protected:
  bool OnInitDialog() override;
  void Decode(int step) override;
  // Each reply is shown from its own bytes and step alone.
  bool ShowsRepliesOnTheLine() const override { return true; }
  void PrintItems(CTextPrinter& tp) override;
};
