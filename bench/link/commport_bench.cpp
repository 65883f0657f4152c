// How many request/reply exchanges the serial-port object completes per
// second, and what each costs the GUI thread in processor time.
//
// Paced at a real rate the meter answers as a line would carry it: the
// request's bytes first, then the reply's, 10 bits each. The bound is the
// wire, (request + reply) x 10 / baud seconds an exchange
// (wire_bound_per_s, ratio_of_wire). Goals for the 24-byte reply: at least
// 90% of it at 9600 baud, at least 80% at 115200.
//
// Unpaced the meter answers at once: the goal is at least 2000 exchanges a
// second. bound_per_s and ratio_of_bound compare with the wait of earlier
// builds, which looked at the queue only every 5 ms (200 a second at best).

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

constexpr double kStepBoundPerSecond = 200.0;  // one 5 ms step per exchange
constexpr int kMeter = 1;
constexpr int kRequestLen = 4;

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
  const auto baud = static_cast<int>(state.range(2));

  instsim::SumProtocol proto;
  proto.SetProfile(kMeter, instsim::Profile::Full());
  instsim::Simulator sim(proto);
  if (!sim.Start()) {
    state.SkipWithError("simulator did not start");
    return;
  }
  sim.SetPacingBaud(baud);
  setenv("COM8", sim.DevicePath().c_str(), 1);
  Page page;
  g_commPort.Close();
  if (!g_commPort.Open(8, baud > 0 ? static_cast<std::uint32_t>(baud) : 115200, 0)) {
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
  state.counters["bound_per_s"] = kStepBoundPerSecond;
  state.counters["ratio_of_bound"] = perSecond / kStepBoundPerSecond;
  if (baud > 0) {
    const double wirePerSecond = baud / (10.0 * (kRequestLen + replyLen));
    state.counters["wire_bound_per_s"] = wirePerSecond;
    state.counters["ratio_of_wire"] = perSecond / wirePerSecond;
  }
  state.counters["cpu_us_per_exchange"] = exchanges > 0 ? cpu / exchanges * 1e6 : 0;
  state.counters["missed_notices"] = exchanges - static_cast<double>(page.notices);
  state.counters["rejected"] = static_cast<double>(rejected);

  g_commPort.Close();
  sim.Stop();
  unsetenv("COM8");
}

// Unpaced: the basic values of a single-phase meter (24 bytes), a setting's
// acknowledgement (4), the three-phase values (72) and a sample block (517).
// Paced: the basic values at 9600 and 115200 baud.
BENCHMARK(BM_RequestReply)
    ->ArgNames({"cmd", "reply", "baud"})
    ->Args({0x10, 24, 0})
    ->Args({0x41, 4, 0})
    ->Args({0x34, 72, 0})
    ->Args({0x16, 517, 0})
    ->Args({0x10, 24, 9600})
    ->Args({0x10, 24, 115200})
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
