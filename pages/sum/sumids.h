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

}  // namespace sumid
