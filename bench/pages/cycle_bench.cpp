// How many exchanges a poll page completes per second while it cycles over
// ten meters with no delay, the whole page path counted: open, frame, wait,
// notice, decode, labels, record row, DDE hand-off, close.
//
// Paced at a real rate the meters answer as a line would carry it; the bound
// is the wire, (4 + 24) x 10 / baud seconds an exchange of the 63xx page
// (wire_bound_per_s, ratio_of_wire). Goal: at least 85% of it at 9600 baud
// with recording on. Unpaced the meters answer at once. bound_per_s and
// ratio_of_bound compare with the wait of earlier builds, which looked at the
// queue only every 5 ms (200 a second at best).
//
// The 63xx page asks one thing per meter; the 6505 page with every item ticked
// asks seven, opening the port afresh before each item; the panel meters' page
// with five items ticked asks five, the same way.
//
// BM_PagePath is the page path as the operator runs it: the pages with the
// items their templates tick, the meters paced at a real rate, recording on
// and the real DDE window taking every row (run inside dbus-run-session).
// wire_share is the part of the elapsed time the wire needs, the request and
// reply bytes x 10 / baud; page_ms_per_address is what the page adds to each
// address. Goals: tk63 (basic values, PT, CT, energy) and km2102 (U and both
// limits) at least 0.90 at 9600 baud; km2102 at least 0.70 at 115200.

#include "app/ddedatadlg.h"
#include "controls/editex.h"
#include "controls/statusbarex.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "instsim/panelmeter.h"
#include "pages/common/pollpage.h"
#include "pages/modbus/km2102.h"
#include "pages/modbus/modbusids.h"
#include "pages/sum/sumids.h"
#include "pages/sum/tk63.h"
#include "pages/sum/tk6505.h"
#include "platform/window/msgbox.h"
#include "instsim/simulator.h"
#include "instsim/sumprotocol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr double kStepBoundPerSecond = 200.0;  // one 5 ms step per exchange
constexpr int kMeters = 10;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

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

// Call with "循环召测" ticked, from address 1 and without delay, as the
// operator starts a cycle; false when it did not start.
bool StartCycle(CPollPage& page) {
  page.CheckDlgButton(CPollPage::IDC_CYCLE, 1);
  page.OnCycleCheck();
  page.SetDlgItemText(CPollPage::IDC_START, QStringLiteral("1"));
  page.SetDlgItemText(CPollPage::IDC_DELAY, QStringLiteral("0"));
  plat::win::SendCommand(page.GetSafeHwnd(), plat::dlg::kIdOk);
  return page.IsCycling();
}

// Stop, and the request on the line answered.
void StopCycle(CPollPage& page) {
  plat::win::SendCommand(page.GetSafeHwnd(), plat::dlg::kIdOk);
  while (page.IsRequestInFlight()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// What differs between the pages measured.
struct CycleSetup {
  int templ;
  int type;
  const char* title;
  instsim::Profile profile;
  int exchangesPerMeter;
  std::vector<int> ticked;  // item check boxes, ticked before Call
  std::vector<int> unticked = {};
  const char* model = "";     // the model key, where the page asks for it
  int wireBytesPerMeter = 0;  // request and reply bytes a meter, where the wire bound is reported
};

// The cycle against the meters the protocol serves at addresses 1 to 10.
template <class Page>
void RunCycleOn(benchmark::State& state, const CycleSetup& setup, instsim::Protocol& proto) {
  const bool record = state.range(0) != 0;
  const auto baud = static_cast<int>(state.range(1));
  QTemporaryDir dir;
  instsim::Simulator sim(proto);
  if (!dir.isValid() || !sim.Start()) {
    state.SkipWithError("no folder or no simulator");
    return;
  }
  sim.SetPacingBaud(baud);
  setenv("COM8", sim.DevicePath().c_str(), 1);
  g_commPort.m_nPort = 8;
  g_commPort.m_strBaud = QString::number(baud > 0 ? baud : 115200);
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
    if (!StartCycle(page)) {
      state.SkipWithError("the cycle did not start");
      return;
    }

    long rows = 0;
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      // One round over the ten meters.
      const long until = dde.rows + kMeters;
      while (dde.rows < until) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      rows += kMeters;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ThreadCpuSeconds() - cpuStart;
    StopCycle(page);

    const long exchanges = rows * setup.exchangesPerMeter;
    const double perSecond = seconds > 0 ? static_cast<double>(exchanges) / seconds : 0;
    state.counters["exchanges_per_s"] = perSecond;
    state.counters["bound_per_s"] = kStepBoundPerSecond;
    state.counters["ratio_of_bound"] = perSecond / kStepBoundPerSecond;
    state.counters["cpu_us_per_exchange"] = exchanges > 0 ? cpu / static_cast<double>(exchanges) * 1e6 : 0;
    if (baud > 0 && setup.wireBytesPerMeter > 0) {
      const double wirePerSecond =
          baud / (10.0 * setup.wireBytesPerMeter) * static_cast<double>(setup.exchangesPerMeter);
      state.counters["wire_bound_per_s"] = wirePerSecond;
      state.counters["ratio_of_wire"] = perSecond / wirePerSecond;
    }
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

// Arguments: 0 without, 1 with the record file; the line's rate, 0 for a
// meter that answers at once.
void BM_PollCycle(benchmark::State& state) {
  RunCycle<tk63>(state, {157, 3, "6315_16B", instsim::Profile::SinglePhase(), 1, {}, {}, "", 4 + 24});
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

BENCHMARK(BM_PollCycle)
    ->ArgNames({"record", "baud"})
    ->ArgsProduct({{0, 1}, {0, 9600, 115200}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tk6505Cycle)
    ->ArgNames({"record", "baud"})
    ->ArgsProduct({{0, 1}, {0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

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

BENCHMARK(BM_ModbusPollCycle)
    ->ArgNames({"record", "baud"})
    ->ArgsProduct({{0, 1}, {0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The page path at wire speed, a cycle over five meters with no delay; the
// argument is the line's rate. Each iteration is one address, counted when
// its row reaches the DDE window.
struct PathSetup {
  int templ;
  int type;
  const char* model;
};

constexpr int kPathMeters = 5;

template <class Page>
void RunPagePath(benchmark::State& state, const PathSetup& setup, instsim::Protocol& proto) {
  const auto baud = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  instsim::Simulator sim(proto);
  if (!dir.isValid() || !sim.Start()) {
    state.SkipWithError("no folder or no simulator");
    return;
  }
  sim.SetPacingBaud(baud);
  // Every byte either way, counted as the simulator logs it.
  std::atomic<long> wireBytes{0};
  std::atomic<long> faults{0};
  sim.SetLogListener([&](const instsim::LogEntry& e) {
    wireBytes += static_cast<long>(e.bytes.size());
    if (!e.note.empty()) ++faults;
  });
  setenv("COM8", sim.DevicePath().c_str(), 1);
  g_commPort.m_nPort = 8;
  g_commPort.m_strBaud = QString::number(baud);
  g_appState.m_szAppDir = dir.path();
  g_appState.m_strModelTitle = g_appState.m_strModel = QString::fromUtf8(setup.model);
  g_appState.m_nModelType = setup.type;
  g_appState.m_bRecord = true;
  g_appState.m_bDdeContinue = false;
  g_appState.m_nAddress = kPathMeters;

  Frame frame;
  frame.resize(1024, 700);
  auto dde = std::make_unique<CDdeDataDlg>();
  if (!dde->Create(CDdeDataDlg::IDD, nullptr) || !g_commPort.m_hDdeWnd) {
    state.SkipWithError("the DDE window did not start: run inside dbus-run-session");
    return;
  }
  dde->DlgItem<QAbstractButton>(CDdeDataDlg::kIdAutoUpdate)->click();
  dde->show();
  CEditEx::SetBeep([] {});
  {
    Page page;
    if (!page.Create(setup.templ, frame.centralWidget())) {
      state.SkipWithError("template missing");
      return;
    }
    page.setGeometry(frame.centralWidget()->rect());
    page.show();
    if (!StartCycle(page)) {
      state.SkipWithError("the cycle did not start");
      return;
    }
    // Rows stop coming only when the page hangs: a row takes well under a
    // second. The timer only wakes the wait of a page that has hung.
    QTimer wake;
    wake.start(500);
    const auto rowsReach = [](int count) {
      QDeadlineTimer deadline(10000);
      while (g_appState.m_nDdeRow < count && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      return g_appState.m_nDdeRow >= count;
    };
    // The first round settles the windows; it is not counted.
    if (!rowsReach(2 + kPathMeters)) {
      state.SkipWithError("no rows from the page");
      return;
    }

    long rows = 0;
    const long bytesStart = wireBytes;
    const long faultsStart = faults;
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    bool hung = false;
    for (auto _ : state) {
      // One address: its row reaches the DDE window.
      if (!hung && !rowsReach(g_appState.m_nDdeRow + 1)) hung = true;
      ++rows;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const long bytes = wireBytes - bytesStart;
    const long spoilt = faults - faultsStart;
    StopCycle(page);

    const double wire = static_cast<double>(bytes) * 10.0 / baud;
    state.counters["wire_share"] = seconds > 0 ? wire / seconds : 0;
    state.counters["wire_ms_per_address"] = rows > 0 ? wire / static_cast<double>(rows) * 1e3 : 0;
    state.counters["page_ms_per_address"] = rows > 0 ? (seconds - wire) / static_cast<double>(rows) * 1e3 : 0;
    state.counters["cpu_ms_per_address"] = rows > 0 ? cpu / static_cast<double>(rows) * 1e3 : 0;
    if (hung) state.SkipWithError("the page stopped giving rows");
    if (spoilt > 0) state.SkipWithError("the simulator logged frames it did not answer as asked");
  }
  CEditEx::SetBeep({});
  dde->DestroyWindow();
  dde.reset();
  g_commPort.Close();
  sim.Stop();
  unsetenv("COM8");
}

// tk63 on template 125, the KMD714: the basic values, PT, CT and energy.
void BM_Tk63Path(benchmark::State& state) {
  instsim::SumProtocol proto;
  for (int a = 1; a <= kPathMeters; ++a) proto.SetProfile(a, instsim::Profile::SinglePhase());
  RunPagePath<tk63>(state, {125, 1, "KMD714"}, proto);
}

// km2102 on template 1210, the voltage meter: U and both limits.
void BM_Km2102Path(benchmark::State& state) {
  instsim::ModbusProtocol proto(instsim::PanelMeterFunctions());
  for (int a = 1; a <= kPathMeters; ++a) instsim::AddSinglePhasePanel(proto, a);
  RunPagePath<km2102>(state, {1210, 1, "电压表"}, proto);
}

BENCHMARK(BM_Tk63Path)
    ->ArgName("baud")
    ->Arg(9600)
    ->Arg(115200)
    ->MinTime(3.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Km2102Path)
    ->ArgName("baud")
    ->Arg(9600)
    ->Arg(115200)
    ->MinTime(3.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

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
