#pragma once
// Control ids that the Modbus panel-meter family's templates share.

namespace modbusid {

// Item check boxes in the order of their ids. The three-phase poll page has
// them all as its items 0 to 23; the single-phase poll page leaves out
// IDC_CHECK16; the settings pages take the first eight or nine.
inline constexpr int IDC_CHECK0 = 1026;
inline constexpr int IDC_CHECK1 = 1056;
inline constexpr int IDC_CHECK2 = 1057;
inline constexpr int IDC_CHECK3 = 1058;
inline constexpr int IDC_CHECK4 = 1059;
inline constexpr int IDC_CHECK5 = 1060;
inline constexpr int IDC_CHECK6 = 1061;
inline constexpr int IDC_CHECK7 = 1062;
inline constexpr int IDC_CHECK8 = 1190;
inline constexpr int IDC_CHECK9 = 1191;
inline constexpr int IDC_CHECK10 = 1192;
inline constexpr int IDC_CHECK11 = 1193;
inline constexpr int IDC_CHECK12 = 1194;
inline constexpr int IDC_CHECK13 = 1195;
inline constexpr int IDC_CHECK14 = 1196;
inline constexpr int IDC_CHECK15 = 1197;
inline constexpr int IDC_CHECK16 = 1198;
inline constexpr int IDC_CHECK17 = 1199;
inline constexpr int IDC_CHECK18 = 1200;
inline constexpr int IDC_CHECK19 = 1201;
inline constexpr int IDC_CHECK20 = 1202;
inline constexpr int IDC_CHECK21 = 1203;
inline constexpr int IDC_CHECK22 = 1204;
inline constexpr int IDC_CHECK23 = 1205;

// Value labels of the single-phase poll page, by what they show.
inline constexpr int IDC_U = 1006;
inline constexpr int IDC_I = 1007;
inline constexpr int IDC_P = 1008;
inline constexpr int IDC_PF = 1009;
inline constexpr int IDC_F = 1010;
inline constexpr int IDC_Q = 1018;
inline constexpr int IDC_PT = 1017;
inline constexpr int IDC_CT = 1019;
inline constexpr int IDC_METER_ADDR = 1020;
inline constexpr int IDC_BAUD = 1021;
inline constexpr int IDC_UPPER = 1023;
inline constexpr int IDC_LOWER = 1024;
inline constexpr int IDC_LIMIT = 1036;
inline constexpr int IDC_PERMIT = 1035;
inline constexpr int IDC_ENERGY = 1025;
inline constexpr int IDC_TIME = 1042;
inline constexpr int IDC_SHUNT = 1206;

// The single-phase poll page's print button.
inline constexpr int IDC_PRINT_1P = 1209;

// Value boxes of the single-phase settings page, in item order.
inline constexpr int IDC_PT_VALUE = 1003;
inline constexpr int IDC_CT_VALUE = 1004;
inline constexpr int IDC_ENERGY_VALUE = 1005;
inline constexpr int IDC_SHUNT_VALUE = 1006;
inline constexpr int IDC_UPPER_VALUE = 1007;
inline constexpr int IDC_LOWER_VALUE = 1008;
inline constexpr int IDC_LIMIT_VALUE = 1010;
inline constexpr int IDC_PERMIT_VALUE = 1013;

// The three-phase poll page (km2103): value labels of items 0 to 23, by what
// they show, and the controls its templates place apart from the others.
namespace poll3 {
inline constexpr int IDC_LINE = 1006;
inline constexpr int IDC_METER_ADDR = 1007;
inline constexpr int IDC_BAUD = 1008;
inline constexpr int IDC_PT = 1009;
inline constexpr int IDC_CT = 1010;
inline constexpr int IDC_UA = 1018;
inline constexpr int IDC_IA = 1017;
inline constexpr int IDC_PA = 1019;
inline constexpr int IDC_UB = 1020;
inline constexpr int IDC_IB = 1021;
inline constexpr int IDC_PB = 1023;
inline constexpr int IDC_UC = 1024;
inline constexpr int IDC_IC = 1025;
inline constexpr int IDC_PC = 1035;
inline constexpr int IDC_SUM_P = 1036;
inline constexpr int IDC_SUM_Q = 1042;
inline constexpr int IDC_SUM_PF = 1046;
inline constexpr int IDC_FA = 1047;
inline constexpr int IDC_UPPER = 1048;
inline constexpr int IDC_LOWER = 1040;
inline constexpr int IDC_LIMIT = 1054;
inline constexpr int IDC_SUM_ENERGY = 1033;
inline constexpr int IDC_Q_ENERGY = 1037;
inline constexpr int IDC_1310 = 1049;
inline constexpr int IDC_OLD_PROTOCOL = 1005;  // "旧规约": hidden unless a template shows it
inline constexpr int IDC_START_CAPTION = 1029;
inline constexpr int IDC_START_SPIN = 1149;
inline constexpr int IDC_PRINT = 1207;
}  // namespace poll3

// The three-phase settings page (km2103s): value boxes of items 0 to 8.
namespace set3 {
inline constexpr int IDC_LINE_VALUE = 1003;
inline constexpr int IDC_HIDDEN1_VALUE = 1004;
inline constexpr int IDC_HIDDEN2_VALUE = 1005;
inline constexpr int IDC_PT_VALUE = 1006;
inline constexpr int IDC_CT_VALUE = 1007;
inline constexpr int IDC_UPPER_VALUE = 1008;
inline constexpr int IDC_LOWER_VALUE = 1010;
inline constexpr int IDC_LIMIT_VALUE = 1013;
inline constexpr int IDC_ENERGY_VALUE = 1208;
}  // namespace set3

// The old-protocol settings page (km2101s): value boxes of items 0 to 6.
namespace set1 {
inline constexpr int IDC_ADDR_VALUE = 1003;
inline constexpr int IDC_BAUD_VALUE = 1004;
inline constexpr int IDC_SCALED0_VALUE = 1005;
inline constexpr int IDC_SCALED1_VALUE = 1006;
inline constexpr int IDC_SCALED2_VALUE = 1007;
inline constexpr int IDC_SCALED3_VALUE = 1008;
inline constexpr int IDC_LIMIT_VALUE = 1010;
}  // namespace set1

}  // namespace modbusid
