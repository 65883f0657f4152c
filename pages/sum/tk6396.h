#pragma once
// The page of the 6396F electronic-ballast tester (template 208): Call reads
// the steady-state values (voltage peak and RMS, frequency, and peak, RMS and
// crest factor of the cathode, tube and filament currents); Start-up
// waveforms reads the four waveforms of the ballast's start-up with the
// maximum and start-up time of each, one chart each; six buttons switch the
// tester's mode. One click, one exchange: the page never cycles and keeps no
// records.

#include "controls/curvechart.h"
#include "link/sumframe.h"
#include "pages/common/pollpage.h"
#include "platform/dialog/runtimeclass.h"

#include <array>
#include <cstdint>
#include <vector>

class tk6396 : public CPollPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(tk6396)

 public:
  // The mode buttons in the order of their commands: cathode, tube,
  // filament, steady state, start-up, reset.
  static constexpr std::array<int, 6> kControlButtons{4, 1185, 1186, 1187, 1188, 1189};
  static constexpr int kSaveButton = 5;

  tk6396();
  ~tk6396() override;

  void OnCallWaveforms();
  // The mode button with this id sends its command.
  void OnControl(int id);

  // Voltage, cathode, tube and filament current.
  std::array<CCurveChart, 4> m_charts;
  std::array<std::int32_t, 125> m_samples{};  // the block being stored

  // The steps of Call and of the page's other sequence buttons.
  std::vector<int> AllSteps() const override;

 protected:
  bool OnInitDialog() override;
  const plat::dlg::MessageMap& GetMessageMap() const override;
  int NextStep(int after) const override;
  StepInfo Step(int step) const override;
  bool SendFrame(int step, int addr) override;
  void Decode(int step) override;
  void OnStepFailed(int step) override;

 private:
  void DecodeBasic();
  void DecodeWaves();

  CSumRules m_frames;
};
