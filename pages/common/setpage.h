#pragma once
// The settings page: Set writes, to the meter at one address, every item whose
// check box is ticked, in order, one frame at a time. It has no cycle, no
// record file and no report sheet; the address, the LED and the status pane
// are those of every meter page. m_nStep is the index of the item in flight.

#include "pages/common/meterpage.h"

#include <vector>

class CSetPage : public CMeterPage {
  Q_OBJECT
 public:
  struct Layout {
    std::vector<int> items;   // check boxes in sending order
    std::vector<int> values;  // the value control of each item; combo boxes start at their first entry
    int titleSize = 28;
    bool groupShowsModelKey = false;  // else the model title
  };

  explicit CSetPage(const Layout& layout);
  ~CSetPage() override;

 protected:
  bool OnInitDialog() override;
  const plat::dlg::MessageMap& GetMessageMap() const override;
  void OnOK() override;
  // Runs before anything is sent; false (after telling the operator) sends nothing.
  virtual bool CheckValues() { return true; }

  int NextStep(int after) const override;
  StepInfo Step(int step) const override;
  // An accepted write shows nothing.
  void Decode(int step) override { (void)step; }
  bool ReopenBeforeEachStep() const override { return true; }
  void ReportRejected(int step) override;
  void ReportTimedOut(int step, bool someBytes) override;
  void OnSequenceEnd(const Outcome& outcome) override;

  bool IsItemTicked(int index) const;
  int ValueId(int index) const { return m_layout.values[static_cast<std::size_t>(index)]; }

  const Layout& m_layout;

 private:
  // The pane and, for English, its tip differ in the case of their first word.
  void ReportSet(const QString& chineseTail, const QString& englishTail, const QString& chineseTip = QString());
};
