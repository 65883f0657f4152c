/*
 * Polls the three-phase readings with one request whose form follows the shared model type. Step,
 * SendFrame, Decode and FillReportCells each re-read that type, so the request, the decoding and
 * the report stay in one form while the type is unchanged. A failed step writes 0.0 into every
 * value label.
 */
#include "pages/sum/tk6502.h"

#include "link/appstate.h"
#include "pages/sum/sumids.h"
#include "pages/sum/sumtexts.h"
#include "pages/sum/threephase.h"

#include <iterator>

MH_IMPLEMENT_DYNCREATE(tk6502)

using namespace sumid::poll3;

namespace {

// The 6501 answers with the short form.
constexpr int kTypeShort = 1;

// Example: m_nModelType 1 gives kShort; 0, 2 or any other value gives kFullTenths.
threephase::Form Form() {
  return g_appState.m_nModelType == kTypeShort ? threephase::Form::kShort : threephase::Form::kFullTenths;
}

const SumCommand& Request() {
  return Form() == threephase::Form::kShort ? sumcmd::kThreePhaseShort : sumcmd::kThreePhase;
}

const CPollPage::Layout& PageLayout() {
  static const CPollPage::Layout layout{
      .values = {std::begin(kValues), std::end(kValues)},
      .captions = {std::begin(kCaptions), std::end(kCaptions)},
      .items = {},
      .columns = threephase::Columns(),
      .report = {},  // by the model type: FillReportCells
      .titleSize = 28,
      .startCaption = CPollPage::IDC_START_CAPTION,
      .saveFilter = "TB7(*.tb7)|*.tb7||",
      .basicStep = true,
      .postHeader = true,
  };
  return layout;
}

}  // namespace

// m_frames is only bound here; the base uses it once the page exists.
tk6502::tk6502() : CPollPage(PageLayout(), m_frames) {}

tk6502::~tk6502() = default;

CMeterPage::StepInfo tk6502::Step(int) const {
  return {Text(sumtext::kThreePhaseItem), Request().replyLen, Request().waitMs};
}

bool tk6502::SendFrame(int, int addr) { return m_frames.Request(addr, Request()); }

// A reading whose text is empty is not shown, so its label keeps what it had. Reading k goes to
// column 2 + k, so the first goes to column 2.
void tk6502::Decode(int) {
  const auto texts = threephase::Texts(Form());
  for (int k = 0; k < threephase::kReadings; ++k)
    if (!texts[static_cast<std::size_t>(k)].isEmpty()) Show(kValues[k], 2 + k, texts[static_cast<std::size_t>(k)]);
}

void tk6502::OnStepFailed(int) {
  // Nothing read is shown as if it had been.
  for (int id : kValues) SetDlgItemText(id, QStringLiteral("0.0"));
}

bool tk6502::FillReportCells() {
  // Both cell lists are built once, on the first report; the model type at each call only picks
  // between them.
  static const std::vector<ReportCell> shortCells = threephase::ReportCells(threephase::Form::kShort);
  static const std::vector<ReportCell> fullCells = threephase::ReportCells(threephase::Form::kFullTenths);
  return WriteReportCells(Form() == threephase::Form::kShort ? shortCells : fullCells);
}
