#pragma once
// The page of the single-phase harmonic meter 6393 (template 207): Call reads
// the basic values (U, I, P, PF, F, the distortion of voltage and current and
// the limits); Harmonics reads the voltage and then the current waveform with
// harmonics 1 to 50 and the total, as the meter computed them. With the cycle
// box ticked, Call repeats basic values, voltage and current for the one
// address until Stop. The page keeps no records.

#include "controls/curvechart.h"
#include "link/sumframe.h"
#include "pages/common/pollpage.h"
#include "platform/dialog/runtimeclass.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class tk6393 : public CPollPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(tk6393)

 public:
  static constexpr int kHarmonics = 50;

  tk6393();
  ~tk6393() override;

  void OnCallHarmonics();

  CCurveChart m_chartVolt;
  CCurveChart m_chartCurr;
  // [0..49] voltage harmonics 1 to 50, [50..99] current harmonics.
  std::vector<std::unique_ptr<CBannerLabel>> m_lblHarmonics;
  std::array<std::int32_t, 128> m_samples{};  // of the last waveform read

  // The label id of voltage (false) or current (true) harmonic k, 1 to 50.
  static int HarmonicId(bool current, int k);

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
  void DecodeWave(bool current);

  CSumRules m_frames;
};
