#pragma once
// The settings page: Set writes, to the meter at one address, every item whose
// check box is ticked, in order, one frame at a time. It has no cycle, no
// record file and no report sheet; the address, the LED and the status pane
// are those of every meter page. m_nStep is the index of the item in flight.

#include "link/langtext.h"
#include "pages/common/meterpage.h"

#include <vector>

class CSetPage : public CMeterPage {
  Q_OBJECT
 public:
  struct Layout {
    std::vector<int> items;   // check boxes in sending order
    std::vector<int> values;  // the value control of each item; combo boxes start at their first entry
    int replyLen = 0;         // the protocol's answer to a write
    int waitMs = 1000;
    int titleSize = 28;
    bool groupShowsModelKey = false;  // else the model title
    bool keepGroupText = false;       // the group box keeps the template's text
  };

  ~CSetPage() override;

 protected:
  CSetPage(const Layout& layout, CFrameRules& rules);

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
  void ReportTimedOut(int step, const Silence& silence) override;
  void OnSequenceEnd(const Outcome& outcome) override;
  // The summary of a write sequence that got every reply: rejected counts
  // the replies that were rejected, failed names their items (empty when
  // none was, or when the rejected items have no caption).
  virtual void ReportSequenceEnd(int rejected, const QString& failed);

  int ValueId(int index) const { return m_layout.values[static_cast<std::size_t>(index)]; }
  // A settings text about m_nCurAddr and item (or items) in the pane; the
  // tip is tip when given, else the pane's text, in English with a small
  // "info:" in front.
  void ReportSet(const LangPair& pane, const QString& item = QString(), const LangPair* tip = nullptr);

  const Layout& m_layout;
};
