// The decoders of the tk63 poll page, driven without a meter: any bytes as
// the reply buffer of one step of one model type. The first byte picks the
// type, the second the step; the rest is what was read.

#include "link/appstate.h"
#include "pages/sum/tk63.h"
#include "tests/fuzz/fuzzsupport.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The page's own steps, callable from here.
class DecodingPage : public tk63 {
 public:
  static constexpr int kFirstStep = kBasicStep;
  // As Call leaves the page: a record row with a place for every column.
  void Ready() { m_strRow.assign(m_layout.columns.size(), QString()); }
  bool Take(int step, const std::uint8_t* reply, std::size_t count) {
    if (!IsReplyGood(reply, count, std::size_t(Step(step).replyLen))) return false;
    Decode(step);
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto page = [] {
    auto p = std::make_unique<DecodingPage>();
    if (!p->Create(125, nullptr)) std::abort();
    p->Ready();
    return p;
  }();
  if (size < 2) return 0;
  g_appState.m_nModelType = data[0] % 10;
  const int step = DecodingPage::kFirstStep + data[1] % 4;  // the basic values, then the three items
  const std::size_t count = std::min(size - 2, sizeof g_appState.m_rxBuf);
  std::memset(g_appState.m_rxBuf, 0, sizeof g_appState.m_rxBuf);
  std::memcpy(g_appState.m_rxBuf, data + 2, count);
  page->Take(step, g_appState.m_rxBuf, count);
  return 0;
}
