#pragma once
// What the panel meters' settings pages share: every ticked item's value is
// checked before anything goes out (a value the meter cannot take is named
// to the operator and nothing is written), then written to the register its
// check box carries as help id; an open port is taken as it is; a meter's
// refusal is named at the time-out.

#include "link/modbusframe.h"
#include "pages/common/setpage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class CModbusSetPage : public CSetPage {
  Q_OBJECT
 public:
  ~CModbusSetPage() override;

  using Data = std::array<std::uint8_t, 4>;

 protected:
  CModbusSetPage(const Layout& layout, std::span<const std::uint16_t> registers);

  // The base's set-up, then each item's register into its check box.
  bool OnInitDialog() override;
  bool ReopenAtStart() const override { return false; }
  bool CheckValues() override;
  bool SendFrame(int step, int addr) override;
  void ReportTimedOut(int step, const Silence& silence) override;

  // The four data bytes of a ticked item, or nothing when its field holds
  // no value the meter can take.
  virtual std::optional<Data> ItemValue(int item) const = 0;
  // The register an item is written to: its check box's help id.
  virtual int Register(int item) const;

  // Helpers for ItemValue.
  int Selection(int item) const;  // the entry picked in the item's list, or -1
  // The entry of the item's list its text names, typed or picked, or -1.
  int EntryNamed(int item) const;
  static Data FloatBytes(float v);
  static Data UIntBytes(std::uint32_t v);
  // A one-register value: its byte first, as the write sends it.
  static Data OneByte(int v) { return {static_cast<std::uint8_t>(v), 0, 0, 0}; }

  CModbusRules m_frames;
  std::vector<Data> m_data;  // of each item as checked at Set

 private:
  std::span<const std::uint16_t> m_registers;
};
