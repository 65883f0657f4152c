// How many request/reply exchanges the serial-port object completes per
// second against a meter that answers at once. The wait polls the queue in
// 5 ms steps, so one exchange takes at least one step: 200 per second is the
// bound, and the goal is at least 90% of it.

#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "link/sumframe.h"
#include "platform/window/msgwindow.h"
#include "instsim/simulator.h"
#include "instsim/sumprotocol.h"

#include <time.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr double kBoundPerSecond = 200.0;  // one 5 ms step per exchange
constexpr int kMeter = 1;

struct Page : plat::win::MsgWindow {
  long notices = 0;
  void OnTimer(int id) override {
    if (id == IDT_REPLY_READY) ++notices;
  }
};

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One exchange as a poll page makes it: send, wait, take the notice, read the
// reply into the state's buffer and check it.
void BM_RequestReply(benchmark::State& state) {
  const auto command = static_cast<int>(state.range(0));
  const auto replyLen = static_cast<int>(state.range(1));

  instsim::SumProtocol proto;
  proto.SetProfile(kMeter, instsim::Profile::Full());
  instsim::Simulator sim(proto);
  if (!sim.Start()) {
    state.SkipWithError("simulator did not start");
    return;
  }
  setenv("COM8", sim.DevicePath().c_str(), 1);
  Page page;
  g_commPort.Close();
  if (!g_commPort.Open(8, 115200, 0)) {
    state.SkipWithError("port did not open");
    return;
  }
  g_commPort.m_hNotifyWnd = page.GetSafeHwnd();
  g_commPort.m_nWaitMs = 3000;

  long rejected = 0;
  const double cpuStart = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!SendRequest(kMeter, command, replyLen)) {
      state.SkipWithError("the port closed");
      break;
    }
    QCoreApplication::processEvents();
    const unsigned n = g_commPort.Read(g_appState.m_rxBuf, CAppState::kRxBufSize);
    if (!IsReplyAccepted(g_appState.m_rxBuf, n, static_cast<std::size_t>(replyLen))) ++rejected;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ThreadCpuSeconds() - cpuStart;

  const auto exchanges = static_cast<double>(state.iterations());
  const double perSecond = seconds > 0 ? exchanges / seconds : 0;
  state.counters["exchanges_per_s"] = perSecond;
  state.counters["bound_per_s"] = kBoundPerSecond;
  state.counters["ratio_of_bound"] = perSecond / kBoundPerSecond;
  state.counters["cpu_us_per_exchange"] = exchanges > 0 ? cpu / exchanges * 1e6 : 0;
  state.counters["missed_notices"] = exchanges - static_cast<double>(page.notices);
  state.counters["rejected"] = static_cast<double>(rejected);

  g_commPort.Close();
  sim.Stop();
  unsetenv("COM8");
}

// The basic values of a single-phase meter (24 bytes), a setting's
// acknowledgement (4), the three-phase values (72) and a sample block (517).
BENCHMARK(BM_RequestReply)
    ->ArgNames({"cmd", "reply"})
    ->Args({0x10, 24})
    ->Args({0x41, 4})
    ->Args({0x34, 72})
    ->Args({0x16, 517})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
