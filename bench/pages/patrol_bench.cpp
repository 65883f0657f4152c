// The multi-address patrol over 255 meters in the per-address form (a sheet
// per address), the whole page path counted: open, frame, wait, notice,
// decode, ten cells, the sheet of the next address shown, close. The meters
// answer at once and the delay is 0. Figures: rounds per second, and the
// memory each filled cell costs, against the sheet layer's 48-byte goal.
// bound_rounds_per_s and ratio_of_bound compare with the wait of earlier
// builds, which looked at the queue only every 5 ms (a round of 255 x 5 ms).
//
// The full run (1000 rounds) takes some 25 minutes; --benchmark_filter=rounds:20/
// runs 20 rounds for a quick look.

#include "controls/editex.h"
#include "controls/statusbarex.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "pages/sum/mxj.h"
#include "platform/window/msgbox.h"
#include "instsim/simulator.h"
#include "instsim/sumprotocol.h"
#include "tests/support/paths/buildpath.h"

#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int kMeters = 255;
constexpr double kStepMs = 5.0;  // the wait of earlier builds looked at the queue this often
constexpr double kBoundRoundsPerSecond = 1000.0 / (kMeters * kStepMs);
constexpr int kColumns = 10;

class Frame : public QMainWindow, public plat::win::MsgWindow {
 public:
  Frame() {
    bar = new CStatusBarEx(this);
    setStatusBar(bar);
    setCentralWidget(new QWidget(this));
    plat::win::SetMainWindow(GetSafeHwnd());
    resize(1000, 700);
    show();
  }
  ~Frame() override { plat::win::SetMainWindow({}); }
  CStatusBarEx* bar;

 protected:
  bool OnCommand(int id) override {
    if (id == IDC_LINK_LED) bar->OnLinkLed();
    return true;
  }
};

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Argument: rounds.
void BM_PatrolOfAllAddresses(benchmark::State& state) {
  const long rounds = state.range(0);
  QTemporaryDir dir;
  instsim::SumProtocol proto;
  for (int a = 1; a <= kMeters; ++a) proto.SetProfile(a, instsim::Profile::ThreePhase());
  instsim::Simulator sim(proto);
  if (!dir.isValid() || !sim.Start() ||
      !QFile::copy(testsupport::InBuild(MH_TEMPLATE_DIR "/mxj.mod"), dir.filePath(QStringLiteral("mxj.mod")))) {
    state.SkipWithError("no folder, no simulator or no template");
    return;
  }
  setenv("COM8", sim.DevicePath().c_str(), 1);
  g_commPort.m_nPort = 8;
  g_commPort.m_strBaud = QStringLiteral("115200");
  g_appState.m_szAppDir = dir.path();
  g_appState.m_strModelTitle = QStringLiteral("6502");
  g_appState.m_nModelType = 2;
  g_appState.m_nAddress = kMeters;

  Frame frame;
  CEditEx::SetBeep([] {});
  for (auto _ : state) {
    mxj page;
    if (!page.Create(212, frame.centralWidget())) {
      state.SkipWithError("template 212 missing");
      return;
    }
    page.setGeometry(frame.centralWidget()->rect());
    page.show();
    page.SetDlgItemText(CMultiPatrolPage::IDC_START, QStringLiteral("1"));
    page.SetDlgItemText(CMeterPage::IDC_ADDR, QString::number(kMeters));
    page.SetDlgItemText(CPatrolPage::IDC_DELAY, QStringLiteral("0"));
    plat::win::SendCommand(page.GetSafeHwnd(), CMultiPatrolPage::ID_GENERATE);
    QApplication::processEvents();

    const std::size_t before = HeapInUse();
    const auto start = std::chrono::steady_clock::now();
    plat::win::SendCommand(page.GetSafeHwnd(), plat::dlg::kIdOk);
    if (!page.IsPatrolling()) {
      state.SkipWithError("the patrol did not start");
      return;
    }
    // Round r is over once the last address has its row r.
    while (page.m_nRow <= rounds) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    plat::win::SendCommand(page.GetSafeHwnd(), plat::dlg::kIdOk);
    while (page.IsRequestInFlight()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const std::size_t after = HeapInUse();

    long filled = 0;
    for (int k = 1; k <= page.m_grid.SheetGetSheetCount(); ++k) {
      const plat::sheet::Sheet& s = page.m_grid.Book().SheetAt(k);
      for (int r = 1; r <= rounds + 1; ++r) s.ForEachText(r, [&](int, QStringView) { ++filled; });
    }
    state.counters["rounds_per_s"] = static_cast<double>(rounds) / seconds;
    state.counters["bound_rounds_per_s"] = kBoundRoundsPerSecond;
    state.counters["ratio_of_bound"] = static_cast<double>(rounds) / seconds / kBoundRoundsPerSecond;
    state.counters["filled_cells"] = static_cast<double>(filled);
    state.counters["bytes_per_cell"] =
        filled > 0 ? static_cast<double>(after - before) / static_cast<double>(filled) : 0;
    state.counters["goal_bytes_per_cell"] = 48;
    state.counters["expected_cells"] = static_cast<double>(kMeters) * static_cast<double>(rounds) * kColumns;
  }
  CEditEx::SetBeep({});
  g_commPort.Close();
  sim.Stop();
  unsetenv("COM8");
}

BENCHMARK(BM_PatrolOfAllAddresses)
    ->ArgName("rounds")
    ->Arg(20)
    ->Arg(1000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  plat::win::SetBoxResponder([](const plat::win::BoxCall&) { return plat::win::kIdOk; });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
