#pragma once
// Control ids that the additive-sum family's templates share.

namespace sumid {

// Value labels.
inline constexpr int IDC_U = 1006;
inline constexpr int IDC_I = 1007;
inline constexpr int IDC_P = 1008;
inline constexpr int IDC_F = 1009;
inline constexpr int IDC_PF = 1010;
inline constexpr int IDC_CT = 1017;
inline constexpr int IDC_PT = 1018;
inline constexpr int IDC_ENERGY = 1019;
inline constexpr int IDC_TIME = 1020;
// Caption labels beside U, I, P, F and PF.
inline constexpr int IDC_I_CAPTION = 1130;
inline constexpr int IDC_U_CAPTION = 1131;
inline constexpr int IDC_P_CAPTION = 1132;
inline constexpr int IDC_F_CAPTION = 1133;
inline constexpr int IDC_PF_CAPTION = 1134;
// The first item check boxes: PT, CT and energy on the single-phase pages.
inline constexpr int IDC_PT_ITEM = 1026;
inline constexpr int IDC_CT_ITEM = 1056;
inline constexpr int IDC_ENERGY_ITEM = 1057;
// The settings pages' value boxes of those items.
inline constexpr int IDC_PT_VALUE = 1003;
inline constexpr int IDC_CT_VALUE = 1004;
inline constexpr int IDC_ENERGY_VALUE = 1005;

// The harmonic and waveform pages.
inline constexpr int IDC_CALL_WAVES = 2;  // reads the waveforms (harmonics, start-up)
inline constexpr int IDC_PRINT_REPORT = 3;
inline constexpr int IDC_ENERGY_CHECK = 1026;  // the 6503's energy item (the PT item elsewhere)
inline constexpr int IDC_VOLTAGE_CHART = 1043;
inline constexpr int IDC_CURRENT_CHART = 1044;
inline constexpr int IDC_VOLTAGE_TOTAL = 1128;
inline constexpr int IDC_CURRENT_TOTAL = 1129;

}  // namespace sumid

// The three-phase poll pages (templates 189, 6502, 199 and 200), where the
// ids above mean other controls.
namespace sumid::poll3 {

// Value and caption labels in the order of the readings: U, I, P and PF of
// phase A, B, C and the total, then the frequency.
inline constexpr int kValues[] = {1006, 1007, 1008, 1009, 1010, 1018, 1017, 1019, 1020,
                                  1021, 1023, 1024, 1025, 1035, 1036, 1042, 1046};
inline constexpr int kCaptions[] = {1131, 1130, 1132, 1133, 1134, 1135, 1136, 1137, 1138,
                                    1139, 1140, 1141, 1142, 1143, 1144, 1145, 1146};

// The 6505 page's items: check boxes, and the labels their replies go to.
inline constexpr int IDC_ENERGY_ITEM = 1026;
inline constexpr int IDC_LINE_ITEM = 1056;
inline constexpr int IDC_PT_ITEM = 1057;
inline constexpr int IDC_CT_ITEM = 1058;
inline constexpr int IDC_SET_TIME_ITEM = 1059;
inline constexpr int IDC_SWITCH_ITEM = 1060;
inline constexpr int IDC_ENERGY = 1047;
inline constexpr int IDC_TIME = 1048;
inline constexpr int IDC_LINE = 1040;
inline constexpr int IDC_PT = 1054;
inline constexpr int IDC_CT = 1033;
inline constexpr int IDC_SET_TIME = 1037;
inline constexpr int IDC_SWITCH = 1055;
// Captions beside the energy and its time, shown with them.
inline constexpr int IDC_ENERGY_CAPTION = 1027;
inline constexpr int IDC_TIME_CAPTION = 1028;
// The start address's caption (1027 is the energy's here).
inline constexpr int IDC_START_CAPTION = 1029;

}  // namespace sumid::poll3

// The three-phase settings page (template 190).
namespace sumid::set3 {

inline constexpr int IDC_LINE_ITEM = 1033;
inline constexpr int IDC_PT_ITEM = 1032;
inline constexpr int IDC_CT_ITEM = 1034;
inline constexpr int IDC_ENERGY_ITEM = 1035;
inline constexpr int IDC_STATE_ITEM = 1036;
inline constexpr int IDC_SET_TIME_ITEM = 1037;
inline constexpr int IDC_LINE_VALUE = 1003;
inline constexpr int IDC_PT_VALUE = 1004;
inline constexpr int IDC_CT_VALUE = 1005;
inline constexpr int IDC_ENERGY_VALUE = 1006;
inline constexpr int IDC_STATE_VALUE = 1007;
inline constexpr int IDC_HOURS = 1013;
inline constexpr int IDC_HOURS_SPIN = 1014;
inline constexpr int IDC_MINUTES = 1038;
inline constexpr int IDC_MINUTES_SPIN = 1039;

}  // namespace sumid::set3
