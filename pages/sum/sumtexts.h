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

// The three-phase pages name their basic request with a trailing blank in English.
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

}  // namespace sumtext
