/*
 * Holds the Chinese and English text pairs that the main window and its dialogs show, as
 * compile-time LangPair constants passed to Text. Some pairs repeat the Chinese text in the
 * English slot, so those messages read the same in either language. In texts with %1, %2 and %3,
 * Text fills the placeholders from its arguments in that order.
 */
#pragma once
// What meterhost's main window and its dialogs show the operator.

#include "link/langtext.h"

namespace apptext {

// Main window.
inline constexpr LangPair kBusyRefusal{"通讯中，请停止通讯再选择！", "Please stop communication,try it again!"};
inline constexpr LangPair kRecord{"记录数据", "Recorder"};
inline constexpr LangPair kPort{"端口", "IO:"};
inline constexpr LangPair kBaud{"波特率", "Band:"};
inline constexpr LangPair kDefaultTitle{"[哈洛塔维克仪器]", "[Harlow TAVIK Instruments Co., Ltd.]"};
inline constexpr LangPair kTypeTab{"仪表类型", "Type"};
inline constexpr LangPair kConfirmModel{"确认改选仪表类型吗？", "Are you sure to select it? "};
inline constexpr LangPair kExitUnsaved{"记录未保存，确认退出吗？", "Are you sure to exit? "};
inline constexpr LangPair kLanguageUnsaved{"记录未保存，确认改变语言码？", "Are you sure to select the language? "};
// Management mode at exit and a folder the settings cannot be written to: Chinese in both languages.
inline constexpr LangPair kSaveModules{"保存所选模块吗？", "保存所选模块吗？"};
inline constexpr LangPair kConfigNotWritten{"记忆配置信息失败，请将所有文件拷贝到硬盘上并取消其只读属性！",
                                            "记忆配置信息失败，请将所有文件拷贝到硬盘上并取消其只读属性！"};
inline constexpr LangPair kPluginTemplateMissing{"没有找到插件模版", "没有找到插件模版"};

// Plug-ins and management. %1 the program's path.
inline constexpr LangPair kProgramCannotStart{"无法启动外部程序：%1", "The program cannot be started: %1"};
// Both texts state the limit of 128 in their own wording, so a changed limit needs both edited.
inline constexpr LangPair kProgramsFull{"外部程序已满128个，不能再增加！",
                                        "There are 128 programs already; no more can be added!"};
inline constexpr LangPair kInfoCaption{"信息", "Info"};
inline constexpr LangPair kAddMissingFields{"请输入类别和文件名!", "Please enter the category and the file name!"};
inline constexpr LangPair kAddFailed{"增加插件失败或已经存在!", "The plug-in could not be added or exists already!"};
inline constexpr LangPair kNoManagementPassword{"未设置管理密码！", "No management password is set!"};
inline constexpr LangPair kWrongPassword{"密码错误，请重新输入！", "Wrong password, please enter it again!"};
// The required form, two letters then two digits, is stated here and again in kPasswordFormat, so
// both pairs describe one rule.
inline constexpr LangPair kPasswordPrompt{"管理密码（两个字母和两个数字）：",
                                          "Management password (two letters and two digits): "};
inline constexpr LangPair kPasswordFormat{"管理密码须为两个字母后跟两个数字，未作更改。\n",
                                          "The management password must be two letters followed by two digits; nothing was changed.\n"};
// These password results end in a newline, which the other texts here do not.
inline constexpr LangPair kPasswordNotStored{"无法写入系统设置，请以管理员（root）身份运行。\n",
                                             "The system settings cannot be written; run this as the administrator (root).\n"};
inline constexpr LangPair kPasswordSet{"管理密码已设置。\n", "The management password is set.\n"};

// DDE window. %1 service, %2 topic, %3 the record file.
inline constexpr LangPair kDdeNotStarted{"DDE SERVER初始化失败!", "DDE SERVER初始化失败!"};
// The placeholders are filled in order as service, topic and record file name; the Chinese and
// English forms use the same numbers.
inline constexpr LangPair kDdeTitle{"DDE数据[服务名:%1,主题名:%2,文件名:%3]", "DDE[Server:%1,Topic:%2,Filename:%3]"};
inline constexpr LangPair kExcelExportFailed{"导出Excel文件失败！", "Export to Excel failed!"};
inline constexpr LangPair kConfirmClear{"确定要清除所有数据吗？", "Are you sure to delete all data?"};

}  // namespace apptext
