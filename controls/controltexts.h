#pragma once
// What the shared controls show the operator.

#include "link/langtext.h"

namespace controltext {

// Status bar.
inline constexpr LangPair kInfoCaption{"信息：", "Info:"};
inline constexpr LangPair kStateCaption{"通讯状态：", "State:"};
inline constexpr LangPair kInfoTip{"信息提示:", "信息提示:"};  // the pane's first tip, before any language is chosen
// %1 the last frame sent, %2 the last reply, as hex text.
inline constexpr LangPair kLastFrames{"信息: 发送：%1  接收：%2", "Info: Send:%1  Recieve:%2"};

// The status bar as screen readers describe it.
inline constexpr LangPair kLedName{"通讯指示灯", "Link LED"};
inline constexpr LangPair kLedDescription{"单击显示最后的发送和接收帧", "Click to show the last frames sent and received"};
inline constexpr LangPair kLedIdle{"未通讯", "Idle"};
inline constexpr LangPair kLedBusy{"通讯中", "Busy"};
inline constexpr LangPair kLedOk{"正常", "OK"};
inline constexpr LangPair kLedError{"错误", "Error"};

}  // namespace controltext
