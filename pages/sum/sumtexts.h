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

}  // namespace sumtext
