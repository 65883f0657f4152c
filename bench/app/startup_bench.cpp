// Start-up time of meterhost: a fresh process runs the application object's
// start-up in a copy of the program folder and says when the main window is
// shown; the clock runs from launching the process to that word. The splash
// pause is left out, the splash itself is not. Goal: under 300 ms.

#include "app/meterhostapp.h"
#include "app/mainframe.h"
#include "tests/support/paths/buildpath.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr char kChildFlag[] = "--start-once";
constexpr char kShown[] = "shown";

// The measured process: the program's own start, without the pause.
int StartOnce(int argc, char** argv) {
  QApplication qapp(argc, argv);
  CMeterHostApp::TakeNameFromResources();
  CMeterHostApp app;
  app.m_pause = [](int) {};
  if (!app.InitInstance()) return 1;
  QApplication::processEvents();
  std::fputs(kShown, stdout);
  std::fflush(stdout);
  // Only the start counts; leave without the shut-down.
  _exit(0);
}

QString g_self;

void BM_StartUpToMainWindow(benchmark::State& state) {
  QTemporaryDir dir;
  for (const char* f : {"chn.dll", "en.dll", "tk.jpg"})
    QFile::copy(testsupport::InBuild(MH_PROGRAM_DIR "/") + QLatin1String(f), dir.filePath(QLatin1String(f)));
  QFile io(dir.filePath(QStringLiteral("io.65")));
  if (io.open(QIODevice::WriteOnly)) io.write("00  16501");
  io.close();
  QFile lang(dir.filePath(QStringLiteral("lang.txt")));
  if (lang.open(QIODevice::WriteOnly)) lang.write("0");
  lang.close();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  for (auto _ : state) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(dir.path());
    const auto start = std::chrono::steady_clock::now();
    child.start(g_self, {QString::fromLatin1(kChildFlag)});
    QByteArray out;
    while (!out.contains(kShown) && child.waitForReadyRead(30000)) out += child.readAllStandardOutput();
    const auto end = std::chrono::steady_clock::now();
    child.waitForFinished(30000);
    if (!out.contains(kShown)) {
      state.SkipWithError("the main window never came up");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["goal_ms"] = 300;
}
BENCHMARK(BM_StartUpToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) return StartOnce(argc, argv);
  QCoreApplication app(argc, argv);
  g_self = QCoreApplication::applicationFilePath();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
