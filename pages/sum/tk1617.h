#pragma once
// The page of the harmonic meters RA6116 (voltage, type 1) and DO6117
// (current, type 2), template 206: one request brings one period of the
// waveform with harmonics 1 to 50 and the total as the meter computed them;
// the page draws the waveform, shows the harmonics as labels and bars, and
// polls once or cyclically the same address. It keeps no records.

#include "controls/curvechart.h"
#include "link/sumframe.h"
#include "pages/common/pollpage.h"
#include "platform/dialog/runtimeclass.h"

#include <array>
#include <cstdint>

class tk1617 : public CPollPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(tk1617)

 public:
  // This template has its spins the other way round.
  static constexpr int IDC_ADDR_SPIN_1617 = 1014;
  static constexpr int IDC_DELAY_SPIN_1617 = 1012;
  static constexpr int IDC_WAVE_CHART = 1041;
  static constexpr int IDC_BAR_CHART = 1043;
  static constexpr int IDC_TOTAL = 1045;
  static constexpr int kHarmonics = 50;

  tk1617();
  ~tk1617() override;

  // The label of harmonic k, 1 to 50.
  static int HarmonicId(int k) { return 1048 + k; }

  CCurveChart m_chartWave;
  CCurveChart m_chartBars;
  std::array<std::int32_t, 128> m_samples{};

 protected:
  bool OnInitDialog() override;
  const plat::dlg::MessageMap& GetMessageMap() const override;
  int NextStep(int after) const override;
  StepInfo Step(int step) const override;
  bool SendFrame(int step, int addr) override;
  void Decode(int step) override;

 private:
  CSumRules m_frames;
};
