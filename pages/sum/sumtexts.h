#pragma once
// What the additive-sum pages show beyond the page base's texts.

#include "link/langtext.h"

namespace sumtext {

inline constexpr LangPair kBasicItem{"基本参数", "Parameter"};
// Accumulated time: %1 hours, %2 minutes, %3 seconds.
inline constexpr LangPair kHoursMinutesSeconds{"%1时%2分%3秒", "%1h%2m%3s"};
inline constexpr LangPair kReportTime{"时间：", "Time:"};
inline constexpr LangPair kVoltageThd{"电压谐波数据  总谐波(%)：", "UTHD uthdall(%):"};
inline constexpr LangPair kCurrentThd{"电流谐波数据  总谐波(%)：", "ATHD athdall(%):"};
inline constexpr LangPair kInvalidRatio{"变比数值无效！", "Invalid ratio!"};
inline constexpr LangPair kInvalidTime{"设定时间必须是不小于0的整数！",
                                       "The time must be a whole number of 0 or more!"};

// The three-phase pages and the 6396F name their basic request with a trailing
// blank in English.
inline constexpr LangPair kThreePhaseItem{"基本参数", "Parameter "};
// A time in minutes as hours:minutes:seconds, %1 to %3 as above.
inline constexpr LangPair kClockTime{"%1:%2:%3s", "%1:%2:%3s"};
// Line systems in the order of their commands (0x35 + index).
inline constexpr LangPair kLineSystems[] = {{"3Ф3", "3Ф3"}, {"3Ф4", "3Ф4"}, {"3V3A", "3V3A"}, {"1Ф3", "1Ф3"}};
inline constexpr LangPair kLineUnknown{"无效", "none"};
inline constexpr LangPair kSwitchClosed{"闭合", "close"};
inline constexpr LangPair kSwitchOpen{"打开", "open"};
// Report captions of the 6505 page's items.
inline constexpr LangPair kReportEnergy{"电能累积：", "Wh:"};
inline constexpr LangPair kReportEnergyTime{"累积时间：", "Time_e:"};
inline constexpr LangPair kReportLine{"线制：", "Line:"};
inline constexpr LangPair kReportPt{"PT：", "PT："};
inline constexpr LangPair kReportCt{"CT：", "CT："};
inline constexpr LangPair kReportSetTime{"设置累积时间：", "Set time:"};

// The harmonic and waveform pages. Item names as the status texts name them.
inline constexpr LangPair kEnergyItem{"电能", "Energy"};
inline constexpr LangPair kHarmonicItem{"谐波", "THD"};
inline constexpr LangPair kControlItem{"电能", "E "};
inline constexpr LangPair kStartupItem{"启动波形", "startup wave "};
inline constexpr LangPair kWaveItem{"召测谐波数据", "Call harmonic data "};
// The 6503 names no item in English. %1 the address, %2 the item.
inline constexpr LangPair kCallRejectedNoItem{"信息: 召测%1号表--%2CRC校验错！", "Info:call %1--CRC error!"};
// The 6393's totals, followed by the value and its unit.
inline constexpr LangPair kVoltageTotal{"电压谐波数据  总谐波：", "UTHD uthdall:"};
inline constexpr LangPair kCurrentTotal{"电流谐波数据  总谐波：", "ATHD athdall:"};
inline constexpr LangPair kBallastTitle{"6396F电子镇流器测试仪", "6396F ballast tester"};
inline constexpr LangPair kVoltageMeterTitle{"RA6116电压谐波", "RA6116 Voltage"};
inline constexpr LangPair kCurrentMeterTitle{"DO6117电流谐波", "DO6117 current"};
// Chart titles and the report's headings.
inline constexpr LangPair kVoltageChart{"电压谐波曲线", "Voltage harmonic chart"};
inline constexpr LangPair kCurrentChart{"电流谐波曲线", "Current harmonic chart"};
inline constexpr LangPair kVoltageChartFirst{"电压谐波曲线", "RA6116 Voltage"};
inline constexpr LangPair kCurrentChartFirst{"电流谐波曲线", "DO6117 current"};
// The 6503 writes this caption without its colon in English.
inline constexpr LangPair kReportEnergyTime6503{"累积时间：", "Time_e"};
inline constexpr LangPair kStartupVoltage{"启动电压波形", "Startup U_wave"};
inline constexpr LangPair kStartupCathode{"启动阴极电流波形", "Startup cathode I_wave"};
inline constexpr LangPair kStartupTube{"启动灯管电流波形", "Startup tube I_wave"};
inline constexpr LangPair kStartupFilament{"启动灯丝电流波形", "Startup filament I_wave"};
inline constexpr LangPair kReportTotal{"总谐波(单位%)：", "Thdall(unit%):"};
inline constexpr LangPair kReportBars{"谐波数据棒形图：", "Harmonic chart:"};

// The patrol pages. %1 is the meter address unless an entry says otherwise.
inline constexpr LangPair kPatrolTitle{"%1数据召测", "%1 data"};  // multi-address; %1 the model title
inline constexpr LangPair kPatrolMaxAddrCaption{"最大地址:", "Max addr:"};
inline constexpr LangPair kPatrol{"巡  检", "Cycle call"};
inline constexpr LangPair kPatrolStop{"停  止", "Stop"};
// The single-address patrol's button while its port will not open again.
inline constexpr LangPair kPatrolPortLost{"巡  检", "Cycle data"};
// Status pane at a time-out; a rejected reply and a good one take the poll
// pages' texts.
inline constexpr LangPair kPatrolWrongReply{"信息: 召测%1号表：--响应错误！", "Info:call %1:response error!"};
inline constexpr LangPair kPatrolTimeout{"信息: 召测%1号表：--通讯超时！", "Info:call %1:Timeout!"};
// The last column of a failed reply's row.
inline constexpr LangPair kCellRejected{"%1:校验错！", "%1:CRC error!"};
inline constexpr LangPair kCellWrongReply{"%1响应错误", "%1:response error!"};
inline constexpr LangPair kCellTimeout{"%1通讯超时", "%1:Timeout!"};
// Message boxes.
inline constexpr LangPair kRowsFull{"记录行数已满！", "Rows are full!"};
// The range now holds an address that "生成" made no sheet for.
inline constexpr LangPair kPatrolNoSheet{"%1号表没有表格，请重新生成表格！",
                                         "Address %1 has no sheet: press Build to make the sheets again!"};
inline constexpr LangPair kExportDone{"导出数据完成！", "导出数据完成！"};
inline constexpr LangPair kExportFailed{"导出数据失败！", "Export failed!"};
inline constexpr LangPair kSaveTemplateAsk{"确定保存模板吗，注意修改后不可恢复！", "Are you sure to save model?"};
inline constexpr LangPair kSaveTemplateDone{"保存模板成功！", "Save model,success!"};
inline constexpr LangPair kSaveTemplateFailed{"保存模板失败！", "Save model failed!"};

}  // namespace sumtext
