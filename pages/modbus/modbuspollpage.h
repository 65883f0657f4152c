#pragma once
// What the panel meters' poll pages share: every ticked item is read with its
// own request, to the register its check box carries; the port is opened at
// Call only when closed and opened anew before each item after a reply; a
// meter's refusal is named at the time-out; a plug-in model takes the place,
// caption and visibility of its items from its descriptor; the readings are
// printed as plain text.

#include "link/modbusframe.h"
#include "pages/common/pollpage.h"

#include <cstdint>
#include <span>

class CTextPrinter;

class CModbusPollPage : public CPollPage {
  Q_OBJECT
 public:
  ~CModbusPollPage() override;

  // The readings on one page: StartDoc (named after the model key) to
  // EndPage; the caller ends the document.
  void PrintPage(CTextPrinter& tp);
  // The text printer through the printer the operator chooses.
  void OnPrint() override;

  // What the family's poll pages differ in beyond the poll page's layout.
  struct Items {
    std::span<const std::uint16_t> registers;  // of each item, in item order
    int zeroOnTimeOutBelow = 0;                // items below show "0.0" when no reply came
    int pluginGroupHeight = 380;               // the group box in a plug-in's layout
  };

 protected:
  CModbusPollPage(const Layout& layout, const Items& items);

  // The address spin only moves the edit: the address a poll page is given
  // is its own and is handed on at Call.
  const plat::dlg::MessageMap& GetMessageMap() const override;
  // Shown again, the page keeps its address: it takes none another page set.
  void OnShowWindow(bool show) override { (void)show; }
  // The poll page's set-up, then each item's register into its check box.
  bool OnInitDialog() override;
  StepInfo Step(int step) const override;
  bool SendFrame(int step, int addr) override;
  bool ReopenBeforeEachStep() const override { return true; }
  bool ReopenAtStart() const override { return false; }
  void ReportTimedOut(int step, const Silence& silence) override;

  // The register an item is read from: its check box's help id.
  int Register(int item) const;
  int ValueLabel(int item) const { return m_layout.values[static_cast<std::size_t>(item)]; }

  enum class PluginLayout { kNone, kApplied, kMissing };
  // For a plug-in model ("tk1..." or "tk3..."): the title, the group box and
  // each item as its descriptor says; an item it does not name is hidden and
  // not polled. A missing descriptor is told to the operator and keeps Call
  // disabled: the items would have nothing to read.
  PluginLayout ApplyPluginLayout();

  // Not while a plug-in model's descriptor is missing.
  bool CallAllowed() const override { return m_plugin != PluginLayout::kMissing; }

  // The lines below the title, in hundredths of an inch, font already chosen.
  virtual void PrintItems(CTextPrinter& tp) = 0;
  // Caption and value of an item as printed.
  QString PrintedItem(int item) const;

  CModbusRules m_frames;

 private:
  const Items& m_itemInfo;
  PluginLayout m_plugin = PluginLayout::kNone;
};
