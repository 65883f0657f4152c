// One data row handed to the DDE window: 21 cells into the grid, 22 advises
// on the session bus, a client listening to them. Goal: under 1 ms per row.

#include "app/ddedatadlg.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "platform/window/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Counts the Advise signals the client side receives, so the total can be set next to the number
// sent.
class Listener : public QObject {
  Q_OBJECT
 public:
  long long received = 0;
 public Q_SLOTS:
  void OnAdvise(const QString&, const QString&) { ++received; }
};

QString Address() { return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"); }

// Runs the event loop in 20 ms slices until the expected count arrives or a minute passes, so lost
// advises show as a shortfall in the counter instead of a hang.
void Drain(const Listener& l, long long expected) {
  QDeadlineTimer deadline(60000);
  while (l.received < expected && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Both benchmarks share this body; `shown` only decides whether the dialog is also put on screen
// while rows are handed off.
void HandOffRow(benchmark::State& state, bool shown) {
  g_appState.m_szAppDir = QDir::currentPath();
  g_appState.m_bRecord = true;
  g_ddeGrid.Book().Clear();
  auto dlg = std::make_unique<CDdeDataDlg>();
  // Skipped when the dialog fails to build or leaves no window handle in the port object for the
  // record message to reach.
  if (!dlg->Create(CDdeDataDlg::IDD, nullptr) || !g_commPort.m_hDdeWnd) {
    state.SkipWithError("the DDE server did not start");
    return;
  }
  dlg->DlgItem<QAbstractButton>(CDdeDataDlg::kIdAutoUpdate)->click();
  if (shown) dlg->show();

  Listener listener;
  // A second, named connection to the same bus acts as the client, subscribing to Advise on /para1
  // from any sender.
  QDBusConnection client = QDBusConnection::connectToBus(Address(), QStringLiteral("bench-client"));
  client.connect(QString(), QStringLiteral("/para1"), QStringLiteral("dde.Topic"), QStringLiteral("Advise"), &listener,
                 SLOT(OnAdvise(QString, QString)));

  // One value per record field, a timestamp first; the loop indexes this list directly, so
  // CAppState::kRecordFields must not exceed its 21 entries.
  const QStringList values = {"2024_05_06 07:08:09",
                              "12",
                              "220.12",
                              "220.31",
                              "219.87",
                              "5.002",
                              "5.013",
                              "4.998",
                              "1.102K",
                              "1.105K",
                              "1.099K",
                              "3.306K",
                              "0.998",
                              "0.997",
                              "0.999",
                              "50.0",
                              "12345.678",
                              "2345.678",
                              "0.12",
                              "0.13",
                              "0.11"};
  g_appState.m_nDdeRow = 2;
  long long rows = 0;
  for (auto _ : state) {
    for (int i = 0; i < CAppState::kRecordFields; ++i) g_appState.m_strRecord[i] = values[i];
    // The same timer message with the record-ready id that announces a new record; this call is
    // what the clock measures.
    plat::win::SendMessage(g_commPort.m_hDdeWnd, plat::win::kWmTimer, IDT_RECORD_READY);
    ++rows;
    // The client's queue is emptied outside the measurement now and then.
    if (rows % 1000 == 0) {
      state.PauseTiming();
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
  }
  // Each row should bring kItems advises; waiting for them after the loop keeps delivery out of
  // the timing while still checking none were lost.
  Drain(listener, rows * CDdeDataDlg::kItems);
  state.counters["advises_received"] = double(listener.received);
  state.counters["advises_sent"] = double(rows * CDdeDataDlg::kItems);
  state.counters["goal_us"] = 1000;
  // The handle is replaced by an empty connection before the named one is closed, so a later run
  // can connect under "bench-client" again.
  client = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(QStringLiteral("bench-client"));
}

void BM_HandOffRowHidden(benchmark::State& state) { HandOffRow(state, false); }
void BM_HandOffRowShown(benchmark::State& state) { HandOffRow(state, true); }
BENCHMARK(BM_HandOffRowHidden)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HandOffRowShown)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Without a session bus address neither the server nor the client can connect, so the run ends
  // with exit code 2.
  if (Address().isEmpty()) {
    std::fprintf(stderr, "no D-Bus session bus: run inside dbus-run-session\n");
    return 2;
  }
  // Any message box is printed and answered OK at once, so no dialog halts the run.
  plat::win::SetBoxResponder([](const plat::win::BoxCall& c) {
    std::fprintf(stderr, "message box: %s\n", qPrintable(c.text));
    return plat::win::kIdOk;
  });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "dde_bench.moc"
