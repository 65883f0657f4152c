// The DDE grid fills a 60000 x 21 sheet row by row; the patrol and report
// workbooks are saved, loaded and exported whole. Goals: under 20 us per
// 21-cell row and under 48 bytes per filled cell; save and load of 100,000
// rows x 10 columns under 1 s each; Excel export of a full DDE sheet under
// 3 s; picture cells loaded in time linear in their number, under 10 us a
// cell; no hostile file taking more than 384 MiB while it loads (a load may
// build 256 MiB).

#include "platform/sheet/workbook.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using plat::sheet::Sheet;
using plat::sheet::Workbook;

constexpr int kDdeRows = 60000;
constexpr int kDdeCols = 21;

// Distinct 10-character texts, made before the clock runs.
const std::vector<QString>& Texts() {
  static const std::vector<QString> texts = [] {
    std::vector<QString> t;
    for (int i = 0; i < 4096; ++i) t.push_back(QStringLiteral("%1").arg(i * 7919 % 10000000, 10, 10, QChar('0')));
    return t;
  }();
  return texts;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void FillDde(Sheet& s) {
  const auto& texts = Texts();
  std::size_t i = 0;
  for (int r = 1; r <= kDdeRows; ++r)
    for (int c = 1; c <= kDdeCols; ++c) s.SetText(c, r, texts[i++ % texts.size()]);
}

void BM_FillDdeSheet(benchmark::State& state) {
  Texts();
  double seconds = 0, bytes = 0;
  for (auto _ : state) {
    Workbook wb;
    Sheet& s = wb.Addressed();
    s.SetColumns(kDdeCols);
    s.SetRows(kDdeRows);
    const std::size_t before = HeapInUse();
    const auto start = std::chrono::steady_clock::now();
    FillDde(s);
    seconds += Seconds(start);
    bytes += double(HeapInUse() - before);
    benchmark::DoNotOptimize(s.StoredCells());
  }
  const double n = double(state.iterations());
  state.counters["us_per_row"] = seconds / n / kDdeRows * 1e6;
  state.counters["goal_us_per_row"] = 20;
  state.counters["bytes_per_cell"] = bytes / n / (double(kDdeRows) * kDdeCols);
  state.counters["goal_bytes_per_cell"] = 48;
}
BENCHMARK(BM_FillDdeSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

void FillPatrol(Workbook& wb) {
  Sheet& s = wb.Addressed();
  s.SetColumns(10);
  s.SetRows(1000000);
  const auto& texts = Texts();
  std::size_t i = 0;
  for (int r = 1; r <= 100000; ++r)
    for (int c = 1; c <= 10; ++c) s.SetText(c, r, texts[i++ % texts.size()]);
}

void BM_SaveWorkbook100k(benchmark::State& state) {
  QTemporaryDir dir;
  Workbook wb;
  FillPatrol(wb);
  const QString path = dir.filePath("patrol.ss7");
  for (auto _ : state)
    if (!wb.Save(path)) state.SkipWithError("save failed");
  state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_SaveWorkbook100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadWorkbook100k(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("patrol.ss7");
  {
    Workbook wb;
    FillPatrol(wb);
    if (!wb.Save(path)) {
      state.SkipWithError("save failed");
      return;
    }
  }
  for (auto _ : state) {
    Workbook wb;
    if (!wb.Load(path)) state.SkipWithError("load failed");
  }
  state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_LoadWorkbook100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportExcelDde(benchmark::State& state) {
  QTemporaryDir dir;
  Workbook wb;
  Sheet& s = wb.Addressed();
  s.SetColumns(kDdeCols);
  s.SetRows(kDdeRows);
  for (int c = 1; c <= kDdeCols; ++c) s.SetText(c, 0, QStringLiteral("p%1:").arg(c));
  FillDde(s);
  const QString path = dir.filePath("dde.xlsx");
  for (auto _ : state)
    if (!wb.ExportExcel(path)) state.SkipWithError("export failed");
  state.counters["goal_ms"] = 3000;
}
BENCHMARK(BM_ExportExcelDde)->Unit(benchmark::kMillisecond)->UseRealTime();

// Picture cells without a picture, as a report template may hold many: the
// load must take the same time per cell whatever their number.
void BM_LoadPictureCells(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("pictures.tb7");
  const int cells = int(state.range(0));
  {
    Workbook wb;
    Sheet& s = wb.Addressed();
    s.SetColumns(100);
    s.SetRows(cells / 100 + 1);
    for (int i = 0; i < cells; ++i) s.SetType(i % 100 + 1, i / 100 + 1, plat::sheet::PictureType{});
    if (!wb.Save(path)) state.SkipWithError("save failed");
  }
  double seconds = 0;
  for (auto _ : state) {
    Workbook wb;
    const auto start = std::chrono::steady_clock::now();
    if (!wb.Load(path)) state.SkipWithError("load failed");
    seconds += Seconds(start);
  }
  state.counters["us_per_cell"] = seconds / double(state.iterations()) / cells * 1e6;
  state.counters["goal_us_per_cell"] = 10;
}
BENCHMARK(BM_LoadPictureCells)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- hostile files: what one load may take in memory ----

QByteArray Png(const QImage& img) {
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  QImageWriter(&buf, "png").write(img);
  return png.toBase64();
}

const QByteArray kHead = "<?xml version=\"1.0\"?><workbook xmlns=\"urn:x-meterhost:workbook\" version=\"1\">";

// Small files that ask for much: each built to get past every limit of a
// sheet and to spend as much memory as the file format lets it.
QByteArray Hostile(int kind, bool* record) {
  *record = false;
  QByteArray doc = kHead;
  switch (kind) {
    case 0: {  // pictures of one colour, 64 MiB each, three a sheet
      QImage flat(4096, 4096, QImage::Format_ARGB32);
      flat.fill(Qt::white);
      const QByteArray png = Png(flat);
      for (int sheet = 0; sheet < 16; ++sheet) {
        doc += "<sheet>";
        for (int c = 1; c <= 3; ++c)
          doc += "<picture col=\"" + QByteArray::number(c) + "\" row=\"1\" style=\"32\">" + png + "</picture>";
        doc += "</sheet>";
      }
      break;
    }
    case 1:  // a far row in every sheet: a table of row pages each
      for (int sheet = 0; sheet < 4096; ++sheet) doc += "<sheet><r n=\"9999999\" first=\"16383\">a</r></sheet>";
      break;
    case 2:  // 17 MB of rows asking for a hundred cells each
      doc += "<sheet cols=\"100\" rows=\"10000000\">";
      for (int r = 1; r <= 600000; ++r) doc += "<r n=\"" + QByteArray::number(r) + "\" first=\"94\">a</r>";
      doc += "</sheet>";
      break;
    case 3:  // a height for every row
      doc += "<sheet>";
      for (int r = 1; r <= 600000; ++r) doc += "<height row=\"" + QByteArray::number(r) + "\" value=\"1\"/>";
      doc += "</sheet>";
      break;
    case 4:  // every look a sheet may hold, in many sheets
      for (int sheet = 0; sheet < 64; ++sheet) {
        doc += "<sheet>";
        for (int l = 0; l < 65535; ++l) doc += "<look face=\"" + QByteArray(l % 7 + 1, 'f') + "\"/>";
        doc += "</sheet>";
      }
      break;
    default: {  // a 32 MB record file of empty fields
      *record = true;
      QByteArray line = QByteArray(16000, ',') + "x\r\n";
      doc = line.repeated(2000);
      break;
    }
  }
  if (!*record) doc += "</workbook>";
  return doc;
}

long ResidentKiB() {
  QFile statm("/proc/self/statm");
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The load runs in a child process, whose peak resident size the kernel
// keeps; the figure is that peak less what the child held before the load.
void BM_HostileLoadPeak(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("hostile");
  bool record = false;
  {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(Hostile(int(state.range(0)), &record));
  }
  const double fileMiB = double(QFileInfo(path).size()) / (1 << 20);
  double peakMiB = 0;
  bool loaded = false;
  for (auto _ : state) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) state.SkipWithError("no pipe");
    const pid_t child = fork();
    if (child == 0) {
      const long before = ResidentKiB();
      Workbook wb;
      const char ok = record ? wb.LoadText(path) : wb.Load(path);
      (void)!write(pipeFd[1], &before, sizeof before);
      (void)!write(pipeFd[1], &ok, 1);
      _exit(0);
    }
    long before = 0;
    char ok = 0;
    (void)!read(pipeFd[0], &before, sizeof before);
    (void)!read(pipeFd[0], &ok, 1);
    close(pipeFd[0]);
    close(pipeFd[1]);
    rusage usage{};
    int status = 0;
    wait4(child, &status, 0, &usage);
    peakMiB = std::max(peakMiB, double(usage.ru_maxrss - before) / 1024);
    loaded = ok != 0;
  }
  state.counters["file_MiB"] = fileMiB;
  state.counters["peak_MiB"] = peakMiB;
  state.counters["loaded"] = loaded;
  state.counters["goal_peak_MiB"] = 384;
}
BENCHMARK(BM_HostileLoadPeak)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
