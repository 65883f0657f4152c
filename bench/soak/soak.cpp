// Soak: a poll page cycles over simulated meters for a million exchanges while
// faults are injected at random (silence, short and garbled replies, an extra
// byte, replies late within and beyond the wait, the port gone for a while),
// with recording on and the real DDE window taking every row. Independently
// of the page, the simulator's own log says which address sequences were
// answered correctly and with which values; at the end every one of them must
// be in the record file and in the DDE grid exactly once, with those values,
// and no row may exist for a sequence with a fault.
//
//   dbus-run-session -- env QT_QPA_PLATFORM=offscreen bench_soak [options]
//     --exchanges N     requests to serve (default 1000000)
//     --baud B          pace the line at B baud (default 0: unpaced)
//     --fault-rate F    chance of a fault per reply (default 0.002)
//     --meters K        addresses 1..K (default 5)
//     --outage-every S  the port disappears every S seconds (default 120; 0: never)
//     --outage-ms M     for M milliseconds (default 3000)
//     --seed S
//
// Prints the figures and exits with 1 when a row is missing, extra or wrong,
// or the page hung. Ctrl-C (or SIGTERM) ends the run early, checked as ever.

#include "app/ddedatadlg.h"
#include "controls/editex.h"
#include "controls/statusbarex.h"
#include "link/appstate.h"
#include "link/commport.h"
#include "link/ids.h"
#include "link/langtext.h"
#include "pages/sum/sumformat.h"
#include "pages/sum/sumpages.h"
#include "pages/sum/sumtexts.h"
#include "pages/sum/tk63.h"
#include "instsim/simulator.h"
#include "instsim/sumprotocol.h"
#include "platform/text/text.h"
#include "platform/window/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

struct Options {
  long exchanges = 1000000;
  int baud = 0;
  double faultRate = 0.002;
  int meters = 5;
  int outageEverySec = 120;
  int outageMs = 3000;
  unsigned seed = 1;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    const char* v = argv[i + 1];
    if (k == "--exchanges")
      o.exchanges = std::atol(v);
    else if (k == "--baud")
      o.baud = std::atoi(v);
    else if (k == "--fault-rate")
      o.faultRate = std::atof(v);
    else if (k == "--meters")
      o.meters = std::max(1, std::atoi(v));
    else if (k == "--outage-every")
      o.outageEverySec = std::atoi(v);
    else if (k == "--outage-ms")
      o.outageMs = std::atoi(v);
    else if (k == "--seed")
      o.seed = static_cast<unsigned>(std::atol(v));
    else
      std::fprintf(stderr, "soak: unknown option %s\n", k.c_str());
  }
  return o;
}

// What a reply's fault makes of it, as the page must see it.
enum class Outcome { kGood, kFailed, kEither };

constexpr int kPort = 7;
constexpr std::uint8_t kBasic = 0x10;
constexpr std::uint8_t kEnergy = 0x43;

// One address sequence as the simulator served it: the basic reply's floats,
// the energy reply's floats, and whether every reply was good.
struct Sequence {
  std::uint8_t addr = 0;
  Outcome outcome = Outcome::kGood;
  std::array<float, 5> basic{};
  std::array<float, 2> energy{};
  bool hasBasic = false;
  bool hasEnergy = false;
};

float FloatAt(const instsim::Bytes& b, int i) {
  std::uint32_t w = 0;
  for (int k = 0; k < 4; ++k) w |= static_cast<std::uint32_t>(b[static_cast<std::size_t>(3 + 4 * i + k)]) << (8 * k);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// The simulator's side of the tally. Runs on the simulator's thread; the GUI
// thread takes finished sequences under the mutex.
class Tally {
 public:
  Tally(const Options& o) : rng_(o.seed), rate_(o.faultRate) {}

  std::optional<instsim::Fault> Choose(int /*unit*/, int function) {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(rng_) >= rate_) {
      pending_ = Outcome::kGood;
      return std::nullopt;
    }
    const int waitMs = function == kBasic ? 2000 : 1000;
    instsim::Fault f;
    switch (std::uniform_int_distribution<int>(0, 6)(rng_)) {
      case 0:
        f.kind = instsim::FaultKind::Silence;
        pending_ = Outcome::kFailed;
        break;
      case 1:
        f.kind = instsim::FaultKind::Short;
        f.k = std::uniform_int_distribution<int>(1, 3)(rng_);
        pending_ = Outcome::kFailed;
        break;
      case 2:
        f.kind = instsim::FaultKind::BadCheck;
        pending_ = Outcome::kFailed;
        break;
      case 3:
        f.kind = instsim::FaultKind::BadHeader;
        pending_ = Outcome::kFailed;
        break;
      case 4:
        // Read with the reply or dropped before the next request: either
        // way the values stand, so a row may or may not follow.
        f.kind = instsim::FaultKind::ExtraByte;
        f.k = 0x5A;
        pending_ = Outcome::kEither;
        break;
      case 5:
        // A slow meter, well within the wait.
        f.kind = instsim::FaultKind::Late;
        f.delayMs = waitMs / 3;
        pending_ = Outcome::kGood;
        break;
      default:
        // Past the wait, in before the page's own time-out looks: a wrong reply.
        f.kind = instsim::FaultKind::Late;
        f.delayMs = waitMs + waitMs / 2;
        pending_ = Outcome::kFailed;
        break;
    }
    ++faults;
    return f;
  }

  void OnLog(const instsim::LogEntry& e) {
    if (e.direction == instsim::Direction::In) {
      if (!e.note.empty() || e.bytes.size() != 4) return;
      ++served;
      command_ = e.bytes[2];
      if (command_ == kBasic) {
        Finish();
        current_ = Sequence{};
        current_->addr = e.bytes[1];
      }
      pending_ = Outcome::kGood;
      return;
    }
    if (!current_) return;
    Sequence& s = *current_;
    const Outcome o = pending_;
    if (o == Outcome::kFailed) s.outcome = Outcome::kFailed;
    if (o == Outcome::kEither && s.outcome == Outcome::kGood) s.outcome = Outcome::kEither;
    if (o == Outcome::kFailed) return;
    if (command_ == kBasic && e.bytes.size() >= 24) {
      for (int i = 0; i < 5; ++i) s.basic[static_cast<std::size_t>(i)] = FloatAt(e.bytes, i);
      s.hasBasic = true;
    } else if (command_ == kEnergy && e.bytes.size() >= 12) {
      for (int i = 0; i < 2; ++i) s.energy[static_cast<std::size_t>(i)] = FloatAt(e.bytes, i);
      s.hasEnergy = true;
    }
  }

  // Closes the sequence in flight (at the end of the run).
  void Finish() {
    if (!current_) return;
    std::lock_guard lock(mutex_);
    done_.push_back(*current_);
    current_.reset();
  }

  std::vector<Sequence> Take() {
    std::lock_guard lock(mutex_);
    std::vector<Sequence> out(done_.begin(), done_.end());
    done_.clear();
    return out;
  }

  std::atomic<long> served{0};
  std::atomic<long> faults{0};

 private:
  std::mt19937 rng_;
  double rate_;
  Outcome pending_ = Outcome::kGood;
  std::uint8_t command_ = 0;
  std::optional<Sequence> current_;
  std::mutex mutex_;
  std::deque<Sequence> done_;
};

// The row texts a good sequence must have produced (columns 1 to 8).
QStringList ExpectedRow(const Sequence& s) {
  QStringList row;
  row << QString::number(s.addr);
  if (s.hasBasic) {
    row << sumformat::Voltage(s.basic[0]) << sumformat::Current(s.basic[1]) << sumformat::Power(s.basic[2])
        << sumformat::Frequency(s.basic[3]) << sumformat::PowerFactor(s.basic[4]);
  } else {
    row << QString() << QString() << QString() << QString() << QString();
  }
  if (s.hasEnergy) {
    const sumformat::TimeParts t = sumformat::SplitMinutes(s.energy[1]);
    row << sumformat::Energy(s.energy[0]) << Text(sumtext::kHoursMinutesSeconds, {t.hours, t.minutes, t.seconds});
  } else {
    row << QString() << QString();
  }
  return row;
}

// Compares the rows found with the sequences served, in order.
struct Check {
  long expected = 0;  // good sequences
  long either = 0;    // sequences that may or may not have a row
  long eitherFound = 0;
  long found = 0;
  long missing = 0;
  long extra = 0;  // rows for failed sequences, or rows matching nothing
};

Check Compare(const std::vector<Sequence>& seqs, const std::vector<QStringList>& rows) {
  Check c;
  c.found = static_cast<long>(rows.size());
  std::size_t r = 0;
  for (std::size_t i = 0; i < seqs.size(); ++i) {
    const Sequence& s = seqs[i];
    const bool matches = r < rows.size() && rows[r] == ExpectedRow(s);
    switch (s.outcome) {
      case Outcome::kGood:
        ++c.expected;
        if (matches)
          ++r;
        else
          ++c.missing;
        break;
      case Outcome::kEither:
        ++c.either;
        if (matches) {
          ++r;
          ++c.eitherFound;
        }
        break;
      case Outcome::kFailed: {
        if (!matches) break;
        // The same values may come from the next sequence that had a row
        // (one meter, readings unchanged): then the row is that one's.
        std::size_t next = i + 1;
        while (next < seqs.size() && seqs[next].outcome == Outcome::kFailed) ++next;
        if (next < seqs.size() && rows[r] == ExpectedRow(seqs[next])) break;
        ++c.extra;
        ++r;
        break;
      }
    }
  }
  c.extra += static_cast<long>(rows.size() - r);
  return c;
}

// The record file's data rows: columns 1 to 8 of every line but the header.
std::vector<QStringList> FileRows(const QString& path) {
  std::vector<QStringList> rows;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return rows;
  while (!f.atEnd()) {
    QString line = plat::text::FromCp936(f.readLine());
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
    QStringList cols = line.split(u',');
    if (cols.size() < 9 || cols[0] == QStringLiteral("时间")) continue;
    rows.push_back(cols.mid(1, 8));
  }
  return rows;
}

// The DDE grid's data rows, sheet after sheet.
std::vector<QStringList> GridRows() {
  std::vector<QStringList> rows;
  const int sheets = g_ddeGrid.SheetGetSheetCount();
  for (int s = 1; s <= sheets; ++s) {
    g_ddeGrid.SheetSetSheet(s);
    for (int r = 1; r <= CDdeDataDlg::kSheetRows; ++r) {
      const QString first = g_ddeGrid.SheetGetData(1, r);
      if (first.isEmpty()) break;
      if (first == QStringLiteral("时间")) continue;
      QStringList row;
      for (int c = 2; c <= 9; ++c) row << g_ddeGrid.SheetGetData(c, r);
      rows.push_back(row);
    }
  }
  return rows;
}

long RssKb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

long OpenDescriptors() { return static_cast<long>(QDir(QStringLiteral("/proc/self/fd")).count()) - 2; }

class Frame : public QMainWindow, public plat::win::MsgWindow {
 public:
  Frame() {
    bar = new CStatusBarEx(this);
    setStatusBar(bar);
    setCentralWidget(new QWidget(this));
    plat::win::SetMainWindow(GetSafeHwnd());
  }
  ~Frame() override { plat::win::SetMainWindow({}); }
  CStatusBarEx* bar;

 protected:
  bool OnCommand(int id) override {
    if (id == IDC_LINK_LED) bar->OnLinkLed();
    return true;
  }
};

struct Sample {
  long rssKb = 0;
  long fds = 0;
  long gridRows = 0;
  int pageTimers = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const Options opt = Parse(argc, argv);
  plat::win::SetBoxResponder([](const plat::win::BoxCall&) { return plat::win::kIdOk; });
  CEditEx::SetBeep([] {});
  RegisterSumPages();

  QTemporaryDir dir;
  if (!dir.isValid() || !QDir::setCurrent(dir.path())) return 2;
  if (qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty()) {
    std::fprintf(stderr, "soak: run inside dbus-run-session: the DDE window needs a session bus\n");
    return 2;
  }

  Tally tally(opt);
  instsim::SumProtocol proto;
  for (int a = 1; a <= opt.meters; ++a) proto.SetProfile(a, instsim::Profile::SinglePhase());
  instsim::Simulator sim(proto);
  if (!sim.Start()) return 2;
  sim.SetPacingBaud(opt.baud);
  sim.SetFaultPolicy([&](int unit, int function) { return tally.Choose(unit, function); });
  // The log would grow with every exchange; the tally keeps what is needed.
  sim.SetLogListener([&](const instsim::LogEntry& e) { tally.OnLog(e); });
  const std::string device = sim.DevicePath();
  const std::string portVar = "COM" + std::to_string(kPort);
  setenv(portVar.c_str(), device.c_str(), 1);

  g_commPort.m_nPort = kPort;
  g_commPort.m_strBaud = QString::number(opt.baud > 0 ? opt.baud : 115200);
  g_appState.m_szAppDir = dir.path();
  g_appState.m_strModel = g_appState.m_strModelTitle = QStringLiteral("KMD714");
  g_appState.m_nModelType = 1;
  g_appState.m_bRecord = true;
  g_appState.m_nAddress = opt.meters;

  Frame frame;
  auto dde = std::make_unique<CDdeDataDlg>();
  if (!dde->Create(CDdeDataDlg::IDD, nullptr) || !g_commPort.m_hDdeWnd) {
    std::fprintf(stderr, "soak: the DDE window did not start\n");
    return 2;
  }
  dde->DlgItem<QAbstractButton>(CDdeDataDlg::kIdAutoUpdate)->click();

  auto page = std::make_unique<tk63>();
  if (!page->Create(125, frame.centralWidget())) return 2;
  page->CheckDlgButton(CPollPage::IDC_CYCLE, 1);
  page->OnCycleCheck();
  page->SetDlgItemText(CPollPage::IDC_START, QStringLiteral("1"));
  page->SetDlgItemText(CPollPage::IDC_DELAY, QStringLiteral("0"));
  plat::win::SendCommand(page->GetSafeHwnd(), plat::dlg::kIdOk);
  if (!page->IsCycling()) {
    std::fprintf(stderr, "soak: the cycle did not start\n");
    return 2;
  }

  std::vector<Sequence> sequences;
  std::mt19937 rng(opt.seed + 1);
  std::uniform_real_distribution<float> jitter(0.9f, 1.1f);
  QElapsedTimer clock;
  clock.start();
  Sample first, last;
  bool sampled = false;
  long outages = 0, resumed = 0, hangs = 0;
  bool inOutage = false;
  long servedAtOutageEnd = -1;
  qint64 outageEndsAt = 0, nextOutage = opt.outageEverySec > 0 ? opt.outageEverySec * 1000LL : -1;
  long lastServed = 0;
  qint64 lastProgress = 0;

  const auto sample = [&] {
    Sample s;
    s.rssKb = RssKb();
    s.fds = OpenDescriptors();
    s.gridRows = static_cast<long>(GridRows().size());
    for (int id : {IDT_REPLY_READY, IDT_REPLY_TIMEOUT, IDT_CYCLE_DELAY}) s.pageTimers += page->IsTimerSet(id) ? 1 : 0;
    return s;
  };

  QTimer tick;
  tick.setInterval(100);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    // New readings now and then, so each row's values tell which reply they came from.
    for (int a = 1; a <= opt.meters; ++a) {
      instsim::Readings r = proto.GetReadings(a);
      r.u = 220.0f * jitter(rng) + static_cast<float>(a);
      r.i = 5.0f * jitter(rng);
      r.p = 1000.0f * jitter(rng);
      r.f = 50.0f * jitter(rng);
      r.pf = 0.9f * jitter(rng);
      proto.SetReadings(a, r);
    }
    for (Sequence& s : tally.Take()) sequences.push_back(s);

    if (nextOutage >= 0 && !inOutage && now >= nextOutage) {
      setenv(portVar.c_str(), "/nonexistent/tty", 1);
      inOutage = true;
      ++outages;
      outageEndsAt = now + opt.outageMs;
    }
    if (inOutage && now >= outageEndsAt) {
      setenv(portVar.c_str(), device.c_str(), 1);
      inOutage = false;
      servedAtOutageEnd = tally.served;
      nextOutage = now + opt.outageEverySec * 1000LL;
    }
    if (servedAtOutageEnd >= 0 && tally.served > servedAtOutageEnd + 1) {
      ++resumed;
      servedAtOutageEnd = -1;
    }
    if (tally.served != lastServed) {
      lastServed = tally.served;
      lastProgress = now;
    } else if (!inOutage && now - lastProgress > 30000) {
      // Nothing asked for half a minute: the longest fault costs 5 s.
      ++hangs;
      std::fprintf(stderr, "soak: no request for 30 s; stopping\n");
      QApplication::exit(1);
    }
    if (!sampled && now >= 60000) {
      first = sample();
      sampled = true;
    }
    if (tally.served >= opt.exchanges || g_interrupted) QApplication::exit(0);
  });
  QTimer report;
  report.setInterval(10000);
  QObject::connect(&report, &QTimer::timeout, [&] {
    std::fprintf(stderr, "soak: %ld exchanges, %ld faults, %.0f s\n", tally.served.load(), tally.faults.load(),
                 clock.elapsed() / 1000.0);
  });
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  tick.start();
  report.start();
  const int rc = QApplication::exec();
  tick.stop();
  report.stop();
  const double seconds = clock.elapsed() / 1000.0;
  last = sample();
  for (Sequence& s : tally.Take()) sequences.push_back(s);
  // The sequence in flight when Stop is pressed still ends, and its row goes
  // to the DDE window; the record file takes rows only while the cycle runs.
  const std::size_t beforeStop = sequences.size();

  // Stop, and the page must come back to idle.
  plat::win::SendCommand(page->GetSafeHwnd(), plat::dlg::kIdOk);
  QElapsedTimer stopClock;
  stopClock.start();
  while ((page->IsRequestInFlight() || page->IsCycling()) && stopClock.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  const bool idle = !page->IsRequestInFlight() && !page->IsCycling();
  if (!idle) ++hangs;
  QApplication::processEvents();
  tally.Finish();
  for (Sequence& s : tally.Take()) sequences.push_back(s);
  if (!sampled) first = last;

  std::vector<Sequence> fileSequences = sequences;
  for (std::size_t i = beforeStop; i < fileSequences.size(); ++i)
    if (fileSequences[i].outcome == Outcome::kGood) fileSequences[i].outcome = Outcome::kEither;
  const Check file = Compare(fileSequences, FileRows(g_appState.m_strRecordFile));
  const Check grid = Compare(sequences, GridRows());
  const long served = tally.served;
  std::printf("soak: %s, %d meters, seed %u\n", opt.baud > 0 ? (std::to_string(opt.baud) + " baud").c_str() : "unpaced",
              opt.meters, opt.seed);
  std::printf("  exchanges %ld in %.0f s (%.0f/s), faults %ld (%.3f%%), outages %ld, resumed %ld\n", served, seconds,
              served / std::max(seconds, 1e-9), tally.faults.load(), 100.0 * tally.faults / std::max(served, 1L),
              outages, resumed);
  std::printf("  sequences %zu: rows expected %ld (+%ld that may or may not have one)\n", sequences.size(),
              file.expected, file.either);
  std::printf("  record file: found %ld, missing %ld, extra %ld\n", file.found, file.missing, file.extra);
  std::printf("  DDE grid:    found %ld, missing %ld, extra %ld\n", grid.found, grid.missing, grid.extra);
  std::printf("  hangs %ld, idle after Stop: %s\n", hangs, idle ? "yes" : "no");
  std::printf(
      "  RSS %ld kB -> %ld kB, descriptors %ld -> %ld, page timers %d -> %d (after the first minute -> at the end)\n",
      first.rssKb, last.rssKb, first.fds, last.fds, first.pageTimers, last.pageTimers);
  const long moreRows = last.gridRows - first.gridRows;
  if (moreRows > 0)
    std::printf("  DDE grid rows %ld -> %ld: %.0f bytes of RSS per row\n", first.gridRows, last.gridRows,
                1024.0 * static_cast<double>(last.rssKb - first.rssKb) / static_cast<double>(moreRows));

  page.reset();
  dde->DestroyWindow();
  dde.reset();
  g_commPort.Close();
  sim.Stop();
  const bool ok = rc == 0 && hangs == 0 && file.missing == 0 && file.extra == 0 && grid.missing == 0 &&
                  grid.extra == 0 && last.fds <= first.fds + 2;
  std::printf("soak: %s\n", ok ? "PASSED" : "FAILED");
  return ok ? 0 : 1;
}
