#pragma once
// The poll page of the three-phase meter 6503 (template 193): Call reads the
// basic values of phases A, B, C and the total with the frequency, and the
// energy with its accumulated time when the energy box is ticked; Harmonics
// reads one sampled period of voltage and current, draws both waveforms and
// shows harmonics 1 to 40 and the total harmonic distortion of each. The page
// polls one address, never cycles and keeps no records.

#include "controls/curvechart.h"
#include "link/sumframe.h"
#include "pages/common/pollpage.h"
#include "platform/dialog/runtimeclass.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class tk6503 : public CPollPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(tk6503)

 public:
  // The value labels in the order of the basic reply's floats (U, I, P, PF of
  // phases A, B, C and the total, the frequency), then energy and time; and
  // the captions of the 17 basic values. The 6393's template has them too.
  static constexpr std::array<int, 19> kValueIds{1006, 1007, 1008, 1009, 1010, 1018, 1017, 1019, 1020, 1021,
                                                 1023, 1024, 1025, 1035, 1036, 1042, 1046, 1047, 1048};
  static constexpr std::array<int, 17> kCaptionIds{1131, 1130, 1132, 1133, 1134, 1135, 1136, 1137, 1138,
                                                   1139, 1140, 1141, 1142, 1143, 1144, 1145, 1146};
  static constexpr int kHarmonics = 40;

  tk6503();
  ~tk6503() override;

  void OnCallHarmonics();
  void OnEnergyCheck();

  CCurveChart m_chartVolt;
  CCurveChart m_chartCurr;
  // [0..39] voltage harmonics 1 to 40, [40..79] current harmonics.
  std::vector<std::unique_ptr<CBannerLabel>> m_lblHarmonics;
  // The last block: [0..127] voltage, [128..255] current.
  std::array<std::int32_t, 256> m_samples{};

  // The label ids of voltage (false) or current (true) harmonic k, 1 to 40.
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
  void ReportRejected(int step) override;

 private:
  void DecodeBasic();
  void DecodeSamples();

  CSumRules m_frames;
};
