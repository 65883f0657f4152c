#pragma once
// The poll page of the single-phase 63xx family and its relatives: voltage,
// current, power, frequency and power factor, and where the model has them
// the PT and CT ratios and the energy with its accumulation time. One class
// serves the templates 125, 154, 157, 159, 161 and 163; the model's type code
// says how the basic reply is read.

#include "pages/common/pollpage.h"
#include "platform/dialog/runtimeclass.h"

class tk63 : public CPollPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(tk63)

 public:
  // Value labels.
  static constexpr int IDC_U = 1006;
  static constexpr int IDC_I = 1007;
  static constexpr int IDC_P = 1008;
  static constexpr int IDC_F = 1009;
  static constexpr int IDC_PF = 1010;
  static constexpr int IDC_PT = 1018;
  static constexpr int IDC_CT = 1017;
  static constexpr int IDC_ENERGY = 1019;
  static constexpr int IDC_TIME = 1020;
  // Caption labels beside U, I, P, F and PF.
  static constexpr int IDC_U_CAPTION = 1131;
  static constexpr int IDC_I_CAPTION = 1130;
  static constexpr int IDC_P_CAPTION = 1132;
  static constexpr int IDC_F_CAPTION = 1133;
  static constexpr int IDC_PF_CAPTION = 1134;
  // Items, in sending order.
  static constexpr int IDC_PT_ITEM = 1026;
  static constexpr int IDC_CT_ITEM = 1056;
  static constexpr int IDC_ENERGY_ITEM = 1057;

  tk63();
  ~tk63() override;

 protected:
  StepInfo Step(int step) const override;
  void SendFrame(int step, int addr) override;
  bool IsReplyGood(const std::uint8_t* reply, std::size_t count, std::size_t expected) const override;
  void Decode(int step) override;
  void FillReportCells() override;

 private:
  void DecodeBasic();
};
