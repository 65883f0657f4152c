#pragma once
// What the page base shows the operator. %1 is the meter address, %2 the item
// (or the items that failed) unless an entry says otherwise.

#include "link/langtext.h"

namespace pagetext {

// Captions and buttons.
inline constexpr LangPair kAddrCaption{"地址:", "Addr:"};
inline constexpr LangPair kMaxAddrCaption{"最大地址:", "Max Addr:"};
inline constexpr LangPair kCall{"召测", "Call"};
inline constexpr LangPair kStop{"停止", "Stop"};
inline constexpr LangPair kPollTitle{"%1数据召测", "%1 call data"};  // %1 the model title
inline constexpr LangPair kSetTitle{"%1参数设置", "%1 parameter setup"};

// Message boxes.
inline constexpr LangPair kStartAboveLast{"起始地址必须小于最大地址！", "invalid Address!"};
inline constexpr LangPair kPortError{"打开端口错误！", "IO error!"};
inline constexpr LangPair kSaveDone{"保存数据成功！", "Save data,Success!"};
inline constexpr LangPair kSaveFailed{"保存数据失败！", "Save data failed!"};

// Status pane of the poll pages.
inline constexpr LangPair kCallRejected{"信息: 召测%1号表--%2CRC校验错！", "Info:call %1--%2CRC error!"};
inline constexpr LangPair kCallWrongReply{"信息: 召测%1号表--%2响应错误！", "Info:call %1:respond error!"};
inline constexpr LangPair kCallTimeout{"信息: 召测%1号表--%2通讯超时！", "Info:call %1:Timeout!"};
inline constexpr LangPair kCallFailedItems{"信息: 召测%1号表：%2CRC校验错!", "Info:call %1:CRC error!"};
inline constexpr LangPair kCallSuccess{"信息: 召测%1号表：成功!", "Info:call %1:success!"};
// %1 the path of the record file.
inline constexpr LangPair kRecordCannotOpen{"信息: 记录文件无法打开 %1", "Info: cannot open the record file %1"};
inline constexpr LangPair kRecordWriteFailed{"信息: 记录文件写入失败！", "Info: record file write failed!"};

// Status pane of the settings pages. In English the pane's tip begins with
// a small "info:"; kSetWrongReplyTip is the one tip worded apart.
inline constexpr LangPair kSetRejected{"信息: 设置%1号表--%2 CRC校验错！", "Info: set %1--%2 CRC error!"};
inline constexpr LangPair kSetWrongReply{"信息: 设置%1号表--%2 响应错误!", "Info: set %1--%2 response error!"};
inline constexpr LangPair kSetWrongReplyTip{"信息: 设置%1号表--%2响应错误！", "info: set %1--%2 response error!"};
inline constexpr LangPair kSetTimeout{"信息: 设置%1号表--%2 通讯超时！", "Info: set %1--%2 timeout!"};
inline constexpr LangPair kSetSuccess{"信息: 设置%1号表：成功!", "Info: set %1--success!"};

}  // namespace pagetext
