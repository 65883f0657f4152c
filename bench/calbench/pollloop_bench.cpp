// How many readings rows the verification window's poll loop writes per
// second over three addresses with no delay, the whole path counted: port
// set-up, request, wait for the receive event, decode, row, port closed.
// Against transducers answering at once it shows the program's own cost;
// with the simulator writing the reply at the line's rate it is set next to
// the wire bound of one exchange: (8 + 41) bytes x 10 bits / baud. The CPU
// time per exchange shows that the wait does not spin.

#include "calbench/frm_jd.h"
#include "calbench/module1.h"
#include "instsim/simulator.h"
#include "instsim/transducer.h"
#include "platform/window/msgbox.h"
#include "tests/support/paths/buildpath.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int kAddresses = 3;
constexpr int kPasses = 20;
constexpr double kExchangeBytes = 8 + 41;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Argument: the line's rate at which the simulator writes its replies; 0
// writes them at once.
void BM_PollLoop(benchmark::State& state) {
  const auto baud = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  instsim::TransducerProtocol meter;
  for (int a = 1; a <= kAddresses; ++a) meter.AddMeter(a);
  instsim::Simulator sim(meter);
  if (!dir.isValid() || !sim.Start() ||
      !QFile::copy(testsupport::InBuild(MH_CALBENCH_DIR "/jdd.vts"), dir.filePath(QStringLiteral("jdd.vts")))) {
    state.SkipWithError("no folder, template or simulator");
    return;
  }
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
  sim.SetPacingBaud(baud);
  setenv("COM1", sim.DevicePath().c_str(), 1);

  long rows = 0;
  double seconds = 0;
  double cpu = 0;
  {
    Frm_jd window(dir.path());
    window.Combo3->setCurrentIndex(0);
    window.Combo1->setCurrentText(QString::number(baud > 0 ? baud : 115200));
    window.Text1->setText(QStringLiteral("0"));
    window.Text3[0]->setText(QStringLiteral("1"));
    window.Text3[1]->setText(QString::number(kAddresses));
    window.Command1[5]->click();

    for (auto _ : state) {
      const int from = window.row_pos(kAddresses);
      const int until = from + kPasses;
      // Looked at after each row is written, so nothing but the loop wakes the program.
      auto check = [&] {
        if (window.row_pos(kAddresses) >= until && window.Polling() && Module1::polling) window.Command2[0]->click();
      };
      const auto watch = QObject::connect(&window.Book2, &plat::sheet::Workbook::CellsChanged, &window,
                                          [&] { QTimer::singleShot(0, &window, check); });
      const double cpu0 = ThreadCpuSeconds();
      const auto t0 = std::chrono::steady_clock::now();
      window.Command2[0]->click();  // the loop, until the watch stops it
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      cpu += ThreadCpuSeconds() - cpu0;
      QObject::disconnect(watch);
      for (int s = 1; s <= kAddresses; ++s) rows += window.row_pos(s) - from;
    }
  }
  const double perSecond = seconds > 0 ? static_cast<double>(rows) / seconds : 0;
  state.counters["rows_per_s"] = perSecond;
  state.counters["cpu_ms_per_exchange"] = rows > 0 ? 1e3 * cpu / static_cast<double>(rows) : 0;
  if (baud > 0) {
    const double bound = baud / (kExchangeBytes * 10.0);
    state.counters["wire_bound_rows_per_s"] = bound;
    state.counters["ratio_of_bound"] = perSecond / bound;
  }
  sim.Stop();
  unsetenv("COM1");
}

BENCHMARK(BM_PollLoop)->ArgName("baud")->Arg(0)->Arg(115200)->Arg(9600)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Nothing may stop the run to ask.
  plat::win::SetBoxResponder([](const plat::win::BoxCall&) { return plat::win::kIdOk; });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
