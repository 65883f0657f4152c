#pragma once
// What the Modbus panel-meter pages show beyond the page base's texts. %1 is
// the meter address and %2 the item unless an entry says otherwise.

#include "link/langtext.h"

#include <cstdint>

namespace modbustext {

// The poll page's title of the three-phase meters and of a plug-in meter; %1
// the model's title or the descriptor's prompt.
inline constexpr LangPair kCallDataTitle{"%1召测数据", "%1 call data"};
// Chinese in both languages, as the frame says it of a missing descriptor.
inline constexpr LangPair kPluginMissing{"没有找到插件模版", "没有找到插件模版"};

// A meter that refuses a request, by its exception code: 1, 2, anything else.
inline constexpr LangPair kCallRefused[3] = {
    {"信息: 召测%1号表--%2非法命令！", "Info:call %1:command error!"},
    {"信息: 召测%1号表--%2非法数据位置！", "Info:call %1:command error!"},
    {"信息: 召测%1号表--%2非法数据值！", "Info:call %1:invalid data!"},
};
// The entry of a refusal's text by the meter's exception code.
inline constexpr int RefusalEntry(int code) { return code == 1 ? 0 : code == 2 ? 1 : 2; }
// The settings pages name a refusal in Chinese only; in English every reply
// that did not complete is a response error.
inline constexpr LangPair kSetRefused[3] = {
    {"信息: 设置%1号表--%2非法命令！", "Info: set %1--%2 response error!"},
    {"信息: 设置%1号表--%2非法数据位置！", "Info: set %1--%2 response error!"},
    {"信息: 设置%1号表--%2非法数据值！", "Info: set %1--%2 response error!"},
};
inline constexpr LangPair kSetWrongReply{"信息: 设置%1号表--%2响应错误！", "Info: set %1--%2 response error!"};

// The old-protocol pages speak Chinese in both languages, except that the
// poll page's time-out (%1 the address in hexadecimal) and wrong-reply texts
// are those of every poll page.
inline constexpr LangPair kOldCallRefused[3] = {
    {"信息: 召测%1号表--%2非法命令！", "信息: 召测%1号表--%2非法命令！"},
    {"信息: 召测%1号表--%2非法数据位置！", "信息: 召测%1号表--%2非法数据位置！"},
    {"信息: 召测%1号表--%2非法数据值！", "信息: 召测%1号表--%2非法数据值！"},
};
inline constexpr LangPair kOldSetRejected{"信息: 设置%1号表--%2CRC校验错！", "信息: 设置%1号表--%2CRC校验错！"};
inline constexpr LangPair kOldSetFailedItems{"信息: 设置%1号表：%2CRC校验错!", "信息: 设置%1号表：%2CRC校验错!"};
inline constexpr LangPair kOldSetSuccess{"信息: 设置%1号表：成功!", "信息: 设置%1号表：成功!"};
inline constexpr LangPair kOldSetTimeout{"信息: 设置%1号表--%2通讯超时！", "信息: 设置%1号表--%2通讯超时！"};
inline constexpr LangPair kOldSetWrongReply{"信息: 设置%1号表--%2响应错误！", "信息: 设置%1号表--%2响应错误！"};
inline constexpr LangPair kOldSetRefused[3] = {
    {"信息: 设置%1号表--%2非法命令！", "信息: 设置%1号表--%2非法命令！"},
    {"信息: 设置%1号表--%2非法数据位置！", "信息: 设置%1号表--%2非法数据位置！"},
    {"信息: 设置%1号表--%2非法数据值！", "信息: 设置%1号表--%2非法数据值！"},
};
// The old-protocol poll page's address caption as it opens, and its Call
// button's texts while a cycle runs and after Stop.
inline constexpr LangPair kOldAddrCaption{"地址:", "地址:"};
inline constexpr LangPair kOldStop{"停止", "停止"};
inline constexpr LangPair kOldCall{"召测", "召测"};
// The old protocol's limit object (value 12), by its code 0 to 6.
inline constexpr LangPair kOldLimitObjects[7] = {
    {"电压", "电压"}, {"电流", "电流"}, {"有功", "有功"}, {"无功", "无功"},
    {"PF", "PF"},     {"频率", "频率"}, {"无效", "无效"},
};

// Register 0x1F53.
inline constexpr LangPair kPermit{"允许", "permit"};
inline constexpr LangPair kRefuse{"不允许", "refuse"};

// A value typed into the settings page that cannot be written; %1 the item.
inline constexpr LangPair kInvalidValue{"%1数值无效！", "%1 invalid value!"};

// The limit object (register 0x1F80): one bit per quantity. The settings
// pages list the entries in this order, so entry i of their list is code i here.
struct LimitObject {
  std::uint32_t code;
  LangPair text;
};

inline constexpr LimitObject kSinglePhaseLimits[] = {
    {0, {"无", "none"}}, {1, {"电压", "U"}},  {2, {"电流", "I"}},    {4, {"有功", "P"}},
    {8, {"PF", "PF"}},   {16, {"频率", "F"}}, {32, {"无功", "Var"}},
};

inline constexpr LimitObject kThreePhaseLimits[] = {
    {0, {"无", "none"}},
    {0x1, {"A相电压", "Ua"}},
    {0x2, {"A相电流", "Ia"}},
    {0x4, {"A相有功", "Pa"}},
    {0x8, {"A相功率因数", "Pf_a"}},
    {0x10, {"A相频率", "F_a"}},
    {0x20, {"A相无功", "Qa"}},
    {0x100, {"B相电压", "Ub"}},
    {0x200, {"B相电流", "Ib"}},
    {0x400, {"B相有功", "Pb"}},
    {0x800, {"B相功率因数", "Pf_b"}},
    {0x1000, {"B相频率", "F_b"}},
    {0x2000, {"B相无功", "Qb"}},
    {0x10000, {"C相电压", "Uc"}},
    {0x20000, {"C相电流", "Ic"}},
    {0x40000, {"C相有功", "Pc"}},
    {0x80000, {"C相功率因数", "Pf_c"}},
    {0x100000, {"C相频率", "F_c"}},
    {0x200000, {"C相无功", "Qc"}},
    {0x1000000, {"总电压", "ΣU"}},
    {0x2000000, {"总电流", "ΣI"}},
    {0x4000000, {"总有功", "ΣP"}},
    {0x8000000, {"总功率因数", "ΣPf"}},
    {0x10000000, {"总频率", "ΣF"}},
    {0x20000000, {"总无功", "ΣQ"}},
    {0x40000000, {"3U", "3U"}},
    {0x80000000, {"3I", "3I"}},
};

}  // namespace modbustext
