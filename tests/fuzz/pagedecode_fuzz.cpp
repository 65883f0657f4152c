// The decoders of every poll page the model table names, driven without a
// meter through the page base: any bytes as the reply of one step. The first
// byte picks the model table's row (its page, template and model type), the
// second the step among the page's steps; the rest is what was read. Rows
// whose page is not built are passed over, so a seed keeps its meaning as
// pages are added.

#include "app/modeltable.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "pages/common/meterpage.h"
#include "pages/modbus/modbuspages.h"
#include "pages/sum/sumpages.h"
#include "platform/dialog/runtimeclass.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QString>

#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace {

// One page per class and template, made when a row first asks for it; null
// when the class is not built or is no meter page.
CMeterPage* PageOf(const models::ModelRow& row) {
  // Kept for the whole run, as the application object is: nothing is torn
  // down at exit.
  static auto& pages = *new std::map<std::pair<QString, int>, std::unique_ptr<plat::dlg::Dialog>>;
  const auto key = std::make_pair(QString::fromLatin1(row.pageClass), row.pageTemplate);
  auto it = pages.find(key);
  if (it == pages.end()) {
    std::unique_ptr<plat::dlg::Dialog> page;
    if (const auto* cls = plat::dlg::FindRuntimeClass(key.first)) page = cls->CreateObject();
    if (page && !(dynamic_cast<CMeterPage*>(page.get()) && page->Create(row.pageTemplate, nullptr))) page.reset();
    it = pages.emplace(key, std::move(page)).first;
  }
  return dynamic_cast<CMeterPage*>(it->second.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartQt();
  RegisterSumPages();
  RegisterModbusPages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto rows = models::Rows();
  const models::ModelRow& row = rows[data[0] % rows.size()];
  CMeterPage* page = PageOf(row);
  if (!page) return 0;
  const std::vector<int> steps = page->AllSteps();
  if (steps.empty()) return 0;
  g_appState.m_nModelType = row.type;
  // What an earlier reply left in the buffer would make a run depend on the one before.
  std::memset(g_appState.m_rxBuf, 0, sizeof g_appState.m_rxBuf);
  // A Call starts the names of failed items afresh; here every run is one.
  g_commPort.m_strError.clear();
  page->TakeReplyOffline(steps[data[1] % steps.size()], std::span(data + 2, size - 2));
  return 0;
}
