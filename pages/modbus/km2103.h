#pragma once
// The poll page of the three-phase panel meters: the KM41, KM61 and KM71
// three-phase models, the KMD733 and 6567B transducers in their Modbus form
// and the plug-in meters of phase 3. One class serves the templates 174, 191,
// 217, 218, 219, 226 and 1217-1219; they differ only in which of the 24 items
// they show. In the old-protocol mode one block read brings the first 18
// values of an address at once.

#include "pages/modbus/modbuspollpage.h"
#include "platform/dialog/runtimeclass.h"

class km2103 : public CModbusPollPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(km2103)

 public:
  km2103();
  ~km2103() override;

  bool m_bOldProtocol = false;

 protected:
  static constexpr int kBlockStep = -2;

  bool OnInitDialog() override;
  void DoDataExchange(plat::dlg::DataExchange& dx) override;
  const plat::dlg::MessageMap& GetMessageMap() const override;

  int FirstStep() const override;
  int NextStep(int after) const override;
  StepInfo Step(int step) const override;
  bool SendFrame(int step, int addr) override;
  void Decode(int step) override;
  void ReportTimedOut(int step, const Silence& silence) override;
  void OnSequenceEnd(const Outcome& outcome) override;
  // The block's values go to the labels only: no record row, no DDE hand-off.
  bool RowAtSequenceEnd() const override { return !m_bOldProtocol; }
  void PrintItems(CTextPrinter& tp) override;

 private:
  void DecodeBlock();

  // The item being read, by which a block that fails is named: the item a
  // request went out for last, the one that could not be sent when the
  // port was lost, back to the first after a sequence ended on a reply.
  int m_nItem = 0;
  bool m_bItemSent = false;      // the request of m_nStep went out
  bool m_bLastTimedOut = false;  // the last request went unanswered
};
