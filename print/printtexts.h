#pragma once
// What the print path and the data viewer show the operator.

#include "link/langtext.h"

namespace printtext {

inline constexpr LangPair kNextPage{"下页", "Next"};
inline constexpr LangPair kPrevPage{"上页", "Prev"};
inline constexpr LangPair kPageOf{"页 %1 / %2", "Page %1 / %2"};  // the page shown, the pages
inline constexpr LangPair kPrintFailed{"打印失败！", "Print failed!"};
inline constexpr LangPair kPrintNotReady{"打印数据准备失败！", "Print data not ready!"};
inline constexpr LangPair kExportDone{"保存数据完成！", "Save data,Success!"};
inline constexpr LangPair kExportFailed{"保存数据失败！", "Save data failed!"};
inline constexpr LangPair kOpenFailed{"打开文件失败！", "Open file failed!"};
inline constexpr LangPair kViewerFilter{"巡检文挡(*.ss7)|*.ss7|召测文挡(*.tb7)|*.tb7|记录文挡(*.txt)|*.txt|所有文件(*.*)|*.*||",
                                        "Cycle(*.ss7)|*.ss7|Call(*.tb7)|*.tb7|Rec(*.txt)|*.txt|All(*.*)|*.*||"};

}  // namespace printtext
