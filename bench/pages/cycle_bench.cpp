// How many exchanges a poll page completes per second while it cycles over
// ten meters with no delay, the whole page path counted: open, frame, wait,
// notice, decode, labels, record row, DDE hand-off, close. The send routine
// polls the queue in 5 ms steps, so 200 per second is the bound; the goal is
// at least 85% of it. The 63xx page asks one thing per meter; the 6505 page
// with every item ticked asks seven, opening the port afresh before each item;
// the panel meters' page with five items ticked asks five, the same way.

#include "controls/editex.h"
#include "controls/statusbarex.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "instsim/panelmeter.h"
#include "pages/modbus/km2102.h"
#include "pages/modbus/modbusids.h"
#include "pages/sum/sumids.h"
#include "pages/sum/tk63.h"
#include "pages/sum/tk6505.h"
#include "platform/window/msgbox.h"
#include "instsim/simulator.h"
#include "instsim/sumprotocol.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr double kBoundPerSecond = 200.0;  // one 5 ms step per exchange
constexpr int kMeters = 10;

// The main window as the pages see it: commands by id and the status bar.
class Frame : public QMainWindow, public plat::win::MsgWindow {
 public:
  Frame() {
    bar = new CStatusBarEx(this);
    setStatusBar(bar);
    setCentralWidget(new QWidget(this));
    plat::win::SetMainWindow(GetSafeHwnd());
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

// Counts the rows handed over.
class DdeWindow : public plat::win::MsgWindow {
 public:
  DdeWindow() { g_commPort.m_hDdeWnd = GetSafeHwnd(); }
  ~DdeWindow() override { g_commPort.m_hDdeWnd = {}; }
  long rows = 0;

 protected:
  void OnTimer(int id) override {
    if (id == IDT_RECORD_READY) ++rows;
  }
};

// What differs between the pages measured.
struct CycleSetup {
  int templ;
  int type;
  const char* title;
  instsim::Profile profile;
  int exchangesPerMeter;
  std::vector<int> ticked;  // item check boxes, ticked before Call
  std::vector<int> unticked = {};
  const char* model = "";  // the model key, where the page asks for it
};

// The cycle against the meters the protocol serves at addresses 1 to 10.
template <class Page>
void RunCycleOn(benchmark::State& state, const CycleSetup& setup, instsim::Protocol& proto) {
  const bool record = state.range(0) != 0;
  QTemporaryDir dir;
  instsim::Simulator sim(proto);
  if (!dir.isValid() || !sim.Start()) {
    state.SkipWithError("no folder or no simulator");
    return;
  }
  setenv("COM8", sim.DevicePath().c_str(), 1);
  g_commPort.m_nPort = 8;
  g_commPort.m_strBaud = QStringLiteral("115200");
  g_appState.m_szAppDir = dir.path();
  g_appState.m_strModelTitle = QString::fromLatin1(setup.title);
  g_appState.m_strModel = QString::fromLatin1(setup.model);
  g_appState.m_nModelType = setup.type;
  g_appState.m_bRecord = record;
  g_appState.m_nAddress = kMeters;

  Frame frame;
  DdeWindow dde;
  CEditEx::SetBeep([] {});
  {
    Page page;
    if (!page.Create(setup.templ, frame.centralWidget())) {
      state.SkipWithError("template missing");
      return;
    }
    for (int id : setup.unticked) page.CheckDlgButton(id, 0);
    for (int id : setup.ticked) page.CheckDlgButton(id, 1);
    page.CheckDlgButton(CPollPage::IDC_CYCLE, 1);
    page.OnCycleCheck();
    page.SetDlgItemText(CPollPage::IDC_START, QStringLiteral("1"));
    page.SetDlgItemText(CPollPage::IDC_DELAY, QStringLiteral("0"));
    plat::win::SendCommand(page.GetSafeHwnd(), plat::dlg::kIdOk);
    if (!page.IsCycling()) {
      state.SkipWithError("the cycle did not start");
      return;
    }

    long rows = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      // One round over the ten meters.
      const long until = dde.rows + kMeters;
      while (dde.rows < until) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      rows += kMeters;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    plat::win::SendCommand(page.GetSafeHwnd(), plat::dlg::kIdOk);
    while (page.IsRequestInFlight()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);

    const double perSecond = seconds > 0 ? static_cast<double>(rows * setup.exchangesPerMeter) / seconds : 0;
    state.counters["exchanges_per_s"] = perSecond;
    state.counters["bound_per_s"] = kBoundPerSecond;
    state.counters["ratio_of_bound"] = perSecond / kBoundPerSecond;
  }
  CEditEx::SetBeep({});
  g_commPort.Close();
  sim.Stop();
  unsetenv("COM8");
}

template <class Page>
void RunCycle(benchmark::State& state, const CycleSetup& setup) {
  instsim::SumProtocol proto;
  for (int a = 1; a <= kMeters; ++a) proto.SetProfile(a, setup.profile);
  RunCycleOn<Page>(state, setup, proto);
}

// Argument: 0 without, 1 with the record file.
void BM_PollCycle(benchmark::State& state) {
  RunCycle<tk63>(state, {157, 3, "6315_16B", instsim::Profile::SinglePhase(), 1, {}});
}

// The 6505 page with all six items: the basic values and six items a meter.
void BM_Tk6505Cycle(benchmark::State& state) {
  using namespace sumid::poll3;
  RunCycle<tk6505>(state,
                   {199,
                    5,
                    "6505",
                    instsim::Profile::ThreePhase(),
                    7,
                    {IDC_ENERGY_ITEM, IDC_LINE_ITEM, IDC_PT_ITEM, IDC_CT_ITEM, IDC_SET_TIME_ITEM, IDC_SWITCH_ITEM}});
}

BENCHMARK(BM_PollCycle)->ArgName("record")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tk6505Cycle)->ArgName("record")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The panel meters' page with five of its items ticked: five reads a meter.
void BM_ModbusPollCycle(benchmark::State& state) {
  using namespace modbusid;
  instsim::ModbusProtocol proto(instsim::PanelMeterFunctions());
  for (int a = 1; a <= kMeters; ++a) instsim::AddSinglePhasePanel(proto, a);
  RunCycleOn<km2102>(state,
                     {173,
                      2,
                      "KM4115",
                      {},
                      5,
                      {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4},
                      {IDC_CHECK10, IDC_CHECK11, IDC_CHECK12, IDC_CHECK14, IDC_CHECK15},
                      "KM4115"},
                     proto);
}

BENCHMARK(BM_ModbusPollCycle)->ArgName("record")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Nothing may stop the run to ask.
  plat::win::SetBoxResponder([](const plat::win::BoxCall&) { return plat::win::kIdOk; });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
