// Soak: a poll page (the additive-sum tk63 or the panel meters' Modbus
// km2102) cycles over simulated meters for a million exchanges while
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
//     --page P          tk63 (default), the additive-sum page, or km2102, the
//                       panel meters' Modbus page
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
#include "pages/modbus/km2102.h"
#include "pages/modbus/modbusformat.h"
#include "pages/modbus/modbusids.h"
#include "pages/modbus/modbuspages.h"
#include "pages/sum/sumformat.h"
#include "pages/sum/sumpages.h"
#include "pages/sum/sumtexts.h"
#include "pages/sum/tk63.h"
#include "instsim/panelmeter.h"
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
#include <memory>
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
  std::string page = "tk63";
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
    else if (k == "--page")
      o.page = v;
    else
      std::fprintf(stderr, "soak: unknown option %s\n", k.c_str());
  }
  return o;
}

// What a reply's fault makes of it, as the page must see it.
enum class Outcome { kGood, kFailed, kEither };

constexpr int kPort = 7;

// One address sequence as the simulator served it: the values of each good
// reply, in the page's row order, and whether every reply was good.
struct Sequence {
  static constexpr int kValues = 8;
  std::uint8_t addr = 0;
  Outcome outcome = Outcome::kGood;
  std::uint16_t asked = 0;    // one bit per item asked for
  long servedBefore = 0;      // requests served before the sequence began
  std::uint16_t replied = 0;  // one bit per item with a good reply
  std::array<float, kValues> values{};

  bool Has(int item) const { return (replied >> item & 1) != 0; }
};

// A request as the meters saw it: the address, the page's item it asks for,
// and whether it begins an address sequence.
struct Request {
  std::uint8_t addr = 0;
  int item = 0;
  bool first = false;
};

// What the soak must know of the page it drives and the meters it talks to.
class Target {
 public:
  virtual ~Target() = default;
  virtual instsim::Protocol& Line() = 0;
  // The meters at 1..count, and new readings for them now and then, so that
  // each row's values tell which reply they came from.
  virtual void SetReadings(int addr, std::mt19937& rng) = 0;
  virtual std::optional<Request> Parse(const instsim::Bytes& request) const = 0;
  virtual void Take(Sequence& s, int item, const instsim::Bytes& reply) const = 0;
  virtual int WaitMs(int function) const = 0;
  // Columns 1 to Columns() of the row a good sequence must have produced.
  virtual QStringList ExpectedRow(const Sequence& s) const = 0;
  virtual int Columns() const = 0;
  // The items a sequence must ask for to give a row: a page that reopens the
  // port before each item ends the address when it cannot, and gives no row.
  virtual std::uint16_t ItemsNeeded() const { return 0; }
  // The model as the frame sets it before it opens the page.
  virtual void SetModel() const = 0;
  // The page made and its items ticked; null when it failed.
  virtual std::unique_ptr<CPollPage> MakePage(QWidget* parent) const = 0;

 protected:
  static float Jitter(std::mt19937& rng, float v) { return v * std::uniform_real_distribution<float>(0.9f, 1.1f)(rng); }
};

// The additive-sum page of the single-phase meter: a basic request (five
// floats) and the energy request (energy and time) per address.
class SumTarget final : public Target {
 public:
  explicit SumTarget(int meters) {
    for (int a = 1; a <= meters; ++a) proto_.SetProfile(a, instsim::Profile::SinglePhase());
  }
  instsim::Protocol& Line() override { return proto_; }
  void SetReadings(int addr, std::mt19937& rng) override {
    instsim::Readings r = proto_.GetReadings(addr);
    r.u = Jitter(rng, 220.0f) + static_cast<float>(addr);
    r.i = Jitter(rng, 5.0f);
    r.p = Jitter(rng, 1000.0f);
    r.f = Jitter(rng, 50.0f);
    r.pf = Jitter(rng, 0.9f);
    proto_.SetReadings(addr, r);
  }
  std::optional<Request> Parse(const instsim::Bytes& b) const override {
    if (b.size() != 4) return std::nullopt;
    return Request{b[1], b[2] == kBasic ? kBasicItem : kEnergyItem, b[2] == kBasic};
  }
  void Take(Sequence& s, int item, const instsim::Bytes& reply) const override {
    const int count = item == kBasicItem ? 5 : 2;
    if (reply.size() < static_cast<std::size_t>(3 + 4 * count + 1)) return;
    const int first = item == kBasicItem ? 0 : 5;
    for (int i = 0; i < count; ++i) s.values[static_cast<std::size_t>(first + i)] = FloatAt(reply, i);
    s.replied |= static_cast<std::uint16_t>(1 << item);
  }
  int WaitMs(int function) const override { return function == kBasic ? 2000 : 1000; }
  QStringList ExpectedRow(const Sequence& s) const override {
    QStringList row;
    row << QString::number(s.addr);
    const auto& v = s.values;
    if (s.Has(kBasicItem))
      row << sumformat::Voltage(v[0]) << sumformat::Current(v[1]) << sumformat::Power(v[2])
          << sumformat::Frequency(v[3]) << sumformat::PowerFactor(v[4]);
    else
      row << QString() << QString() << QString() << QString() << QString();
    if (s.Has(kEnergyItem)) {
      const sumformat::TimeParts t = sumformat::SplitMinutes(v[6]);
      row << sumformat::Energy(v[5]) << Text(sumtext::kHoursMinutesSeconds, {t.hours, t.minutes, t.seconds});
    } else {
      row << QString() << QString();
    }
    return row;
  }
  int Columns() const override { return 8; }
  void SetModel() const override {
    RegisterSumPages();
    g_appState.m_strModel = g_appState.m_strModelTitle = QStringLiteral("KMD714");
    g_appState.m_nModelType = 1;
  }
  std::unique_ptr<CPollPage> MakePage(QWidget* parent) const override {
    auto page = std::make_unique<tk63>();
    if (!page->Create(125, parent)) return nullptr;
    return page;
  }

 private:
  static constexpr std::uint8_t kBasic = 0x10;
  static constexpr int kBasicItem = 0;
  static constexpr int kEnergyItem = 1;
  // Little-endian floats behind the three header bytes.
  static float FloatAt(const instsim::Bytes& b, int i) {
    std::uint32_t w = 0;
    for (int k = 0; k < 4; ++k) w |= static_cast<std::uint32_t>(b[static_cast<std::size_t>(3 + 4 * i + k)]) << (8 * k);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }
  instsim::SumProtocol proto_;
};

// The panel meters' Modbus poll page on the power meter that counts energy
// (its template shows all six measurements, energy and time): one read per
// ticked item, each a float over two registers and a row column.
class ModbusTarget final : public Target {
 public:
  explicit ModbusTarget(int meters) : proto_(instsim::PanelMeterFunctions()) {
    for (int a = 1; a <= meters; ++a) instsim::AddSinglePhasePanel(proto_, a);
  }
  instsim::Protocol& Line() override { return proto_; }
  void SetReadings(int addr, std::mt19937& rng) override {
    instsim::PanelReadings r;
    r.u = Jitter(rng, 220.0f) + static_cast<float>(addr);
    r.i = Jitter(rng, 5.0f);
    r.p = Jitter(rng, 1000.0f);
    r.pf = Jitter(rng, 0.9f);
    r.f = Jitter(rng, 50.0f);
    r.q = Jitter(rng, 300.0f);
    r.energy = Jitter(rng, 12.5f);
    r.minutes = Jitter(rng, 90.0f);
    instsim::AddSinglePhasePanel(proto_, addr, r);
  }
  std::optional<Request> Parse(const instsim::Bytes& b) const override {
    if (b.size() != 8 || b[1] != 0x03) return std::nullopt;
    const int reg = b[2] << 8 | b[3];
    for (int item = 0; item < Sequence::kValues; ++item)
      if (kRegisters[static_cast<std::size_t>(item)] == reg) return Request{b[0], item, item == 0};
    return std::nullopt;
  }
  void Take(Sequence& s, int item, const instsim::Bytes& reply) const override {
    if (reply.size() < 9) return;
    const std::uint32_t w = static_cast<std::uint32_t>(reply[3]) << 24 | static_cast<std::uint32_t>(reply[4]) << 16 |
                            static_cast<std::uint32_t>(reply[5]) << 8 | reply[6];
    float f;
    std::memcpy(&f, &w, 4);
    s.values[static_cast<std::size_t>(item)] = f;
    s.replied |= static_cast<std::uint16_t>(1 << item);
  }
  int WaitMs(int) const override { return modbus::kWaitMs; }
  QStringList ExpectedRow(const Sequence& s) const override {
    QStringList row;
    row << QString::number(s.addr);
    for (int item = 0; item < Sequence::kValues; ++item) {
      const float v = s.values[static_cast<std::size_t>(item)];
      if (!s.Has(item))
        row << QString();
      else if (item == kEnergyItem)
        row << modbusformat::Energy(v);
      else if (item == kMinutesItem)
        row << modbusformat::Minutes(v);
      else
        row << modbusformat::Number(v);
    }
    return row;
  }
  int Columns() const override { return 9; }
  std::uint16_t ItemsNeeded() const override { return (1 << Sequence::kValues) - 1; }
  void SetModel() const override {
    RegisterModbusPages();
    g_appState.m_strModel = g_appState.m_strModelTitle = QStringLiteral("KMD714_Modbus");
    g_appState.m_nModelType = 2;
  }
  std::unique_ptr<CPollPage> MakePage(QWidget* parent) const override {
    auto page = std::make_unique<km2102>();
    if (!page->Create(227, parent)) return nullptr;
    // Only the items that make the row, as the operator can tick them: the
    // ratios, address and rate would not show in it.
    using namespace modbusid;
    for (int box :
         {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4, IDC_CHECK5, IDC_CHECK6, IDC_CHECK7, IDC_CHECK8,
          IDC_CHECK9, IDC_CHECK10, IDC_CHECK11, IDC_CHECK12, IDC_CHECK13, IDC_CHECK14, IDC_CHECK15, IDC_CHECK17})
      page->CheckDlgButton(box, 0);
    for (int box : {IDC_CHECK0, IDC_CHECK1, IDC_CHECK2, IDC_CHECK3, IDC_CHECK4, IDC_CHECK5, IDC_CHECK14, IDC_CHECK15}) {
      const QWidget* w = page->GetDlgItem(box);
      if (!w || w->isHidden() || !w->isEnabled()) {
        std::fprintf(stderr, "soak: item %d is not there to tick\n", box);
        return nullptr;
      }
      page->CheckDlgButton(box, 1);
    }
    return page;
  }

 private:
  static constexpr int kEnergyItem = 6;
  static constexpr int kMinutesItem = 7;
  static constexpr std::array<int, Sequence::kValues> kRegisters{
      instsim::panel::kU, instsim::panel::kI, instsim::panel::kP,      instsim::panel::kPf,
      instsim::panel::kF, instsim::panel::kQ, instsim::panel::kEnergy, instsim::panel::kMinutes};
  instsim::ModbusProtocol proto_;
};

// The simulator's side of the tally. Runs on the simulator's thread; the GUI
// thread takes finished sequences under the mutex.
class Tally {
 public:
  Tally(const Options& o, const Target& target) : target_(target), rng_(o.seed), rate_(o.faultRate) {}

  std::optional<instsim::Fault> Choose(int /*unit*/, int function) {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(rng_) >= rate_) {
      pending_ = Outcome::kGood;
      return std::nullopt;
    }
    const int waitMs = target_.WaitMs(function);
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
        // Read with the reply (wrong then for a page that checks every
        // byte) or dropped before the next request: a row may or may not
        // follow, and when one does its values stand.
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
      if (!e.note.empty()) return;
      const std::optional<Request> r = target_.Parse(e.bytes);
      if (!r) return;
      ++served;
      item_ = r->item;
      if (r->first) {
        Finish();
        current_ = Sequence{};
        current_->addr = r->addr;
        current_->servedBefore = served - 1;
      }
      if (current_) current_->asked |= static_cast<std::uint16_t>(1 << item_);
      pending_ = Outcome::kGood;
      return;
    }
    if (!current_) return;
    Sequence& s = *current_;
    const Outcome o = pending_;
    if (o == Outcome::kFailed) s.outcome = Outcome::kFailed;
    if (o == Outcome::kEither && s.outcome == Outcome::kGood) s.outcome = Outcome::kEither;
    if (o == Outcome::kFailed) return;
    target_.Take(s, item_, e.bytes);
  }

  // Closes the sequence in flight, as the next begins and at the end of the run.
  void Finish() {
    if (!current_) return;
    const std::uint16_t needed = target_.ItemsNeeded();
    if ((current_->asked & needed) != needed) current_->outcome = Outcome::kFailed;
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
  const Target& target_;
  std::mt19937 rng_;
  double rate_;
  Outcome pending_ = Outcome::kGood;
  int item_ = 0;
  std::optional<Sequence> current_;
  std::mutex mutex_;
  std::deque<Sequence> done_;
};

// Compares the rows found with the sequences served, in order.
struct Check {
  long expected = 0;  // good sequences
  long either = 0;    // sequences that may or may not have a row
  long eitherFound = 0;
  long found = 0;
  long missing = 0;
  long extra = 0;                                               // rows for failed sequences, or rows matching nothing
  std::vector<std::size_t> firstMissing;                        // which sequences, to look into
  std::vector<std::pair<std::size_t, std::size_t>> firstExtra;  // row, and the sequence reached
};

// How far ahead a row is looked for before the sequence counts as missing.
constexpr std::size_t kLookAhead = 4;

Check Compare(const Target& target, const std::vector<Sequence>& seqs, const std::vector<QStringList>& rows) {
  Check c;
  c.found = static_cast<long>(rows.size());
  std::size_t r = 0;
  for (std::size_t i = 0; i < seqs.size(); ++i) {
    const Sequence& s = seqs[i];
    const QStringList expected = target.ExpectedRow(s);
    const bool matches = r < rows.size() && rows[r] == expected;
    const auto extraRow = [&] {
      if (c.firstExtra.size() < 5) c.firstExtra.emplace_back(r, i);
      ++c.extra;
      ++r;
    };
    switch (s.outcome) {
      case Outcome::kGood: {
        ++c.expected;
        if (matches) {
          ++r;
          break;
        }
        // Rows that match nothing before this sequence's own are extra; the
        // walk goes on from its row instead of losing step for good.
        std::size_t ahead = 1;
        while (ahead <= kLookAhead && r + ahead < rows.size() && rows[r + ahead] != expected) ++ahead;
        if (ahead <= kLookAhead && r + ahead < rows.size()) {
          while (ahead-- > 0) extraRow();
          ++r;
          break;
        }
        ++c.missing;
        if (c.firstMissing.size() < 5) c.firstMissing.push_back(i);
        break;
      }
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
        if (next < seqs.size() && rows[r] == target.ExpectedRow(seqs[next])) break;
        extraRow();
        break;
      }
    }
  }
  c.extra += static_cast<long>(rows.size() - r);
  return c;
}

// The record file's data rows: columns 1 to `columns` of every line but the header.
std::vector<QStringList> FileRows(const QString& path, int columns) {
  std::vector<QStringList> rows;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return rows;
  while (!f.atEnd()) {
    QString line = plat::text::FromCp936(f.readLine());
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
    QStringList cols = line.split(u',');
    if (cols.size() < columns + 1 || cols[0] == QStringLiteral("时间")) continue;
    rows.push_back(cols.mid(1, columns));
  }
  return rows;
}

// The DDE grid's data rows, sheet after sheet.
std::vector<QStringList> GridRows(int columns) {
  std::vector<QStringList> rows;
  const int sheets = g_ddeGrid.SheetGetSheetCount();
  for (int s = 1; s <= sheets; ++s) {
    g_ddeGrid.SheetSetSheet(s);
    for (int r = 1; r <= CDdeDataDlg::kSheetRows; ++r) {
      const QString first = g_ddeGrid.SheetGetData(1, r);
      if (first.isEmpty()) break;
      if (first == QStringLiteral("时间")) continue;
      QStringList row;
      for (int c = 2; c <= columns + 1; ++c) row << g_ddeGrid.SheetGetData(c, r);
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
  long tallyKb = 0;  // the soak's own list of sequences, part of the RSS
  int pageTimers = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const Options opt = Parse(argc, argv);
  plat::win::SetBoxResponder([](const plat::win::BoxCall&) { return plat::win::kIdOk; });
  CEditEx::SetBeep([] {});
  std::unique_ptr<Target> target;
  if (opt.page == "tk63") {
    target = std::make_unique<SumTarget>(opt.meters);
  } else if (opt.page == "km2102") {
    target = std::make_unique<ModbusTarget>(opt.meters);
  } else {
    std::fprintf(stderr, "soak: no page %s: tk63 or km2102\n", opt.page.c_str());
    return 2;
  }

  QTemporaryDir dir;
  if (!dir.isValid() || !QDir::setCurrent(dir.path())) return 2;
  if (qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty()) {
    std::fprintf(stderr, "soak: run inside dbus-run-session: the DDE window needs a session bus\n");
    return 2;
  }

  Tally tally(opt, *target);
  instsim::Simulator sim(target->Line());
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
  target->SetModel();
  g_appState.m_bRecord = true;
  g_appState.m_nAddress = opt.meters;

  Frame frame;
  auto dde = std::make_unique<CDdeDataDlg>();
  if (!dde->Create(CDdeDataDlg::IDD, nullptr) || !g_commPort.m_hDdeWnd) {
    std::fprintf(stderr, "soak: the DDE window did not start\n");
    return 2;
  }
  dde->DlgItem<QAbstractButton>(CDdeDataDlg::kIdAutoUpdate)->click();

  std::unique_ptr<CPollPage> page = target->MakePage(frame.centralWidget());
  if (!page) return 2;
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
    s.gridRows = static_cast<long>(GridRows(target->Columns()).size());
    s.tallyKb = static_cast<long>(sequences.capacity() * sizeof(Sequence) / 1024);
    for (int id : {IDT_REPLY_READY, IDT_REPLY_TIMEOUT, IDT_CYCLE_DELAY}) s.pageTimers += page->IsTimerSet(id) ? 1 : 0;
    return s;
  };

  QTimer tick;
  tick.setInterval(100);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    // New readings now and then, so each row's values tell which reply they came from.
    for (int a = 1; a <= opt.meters; ++a) target->SetReadings(a, rng);
    for (Sequence& s : tally.Take()) sequences.push_back(s);

    if (nextOutage >= 0 && !inOutage && now >= nextOutage) {
      setenv(portVar.c_str(), "/nonexistent/tty", 1);
      inOutage = true;
      ++outages;
      std::fprintf(stderr, "soak: the port is gone after request %ld\n", tally.served.load());
      outageEndsAt = now + opt.outageMs;
    }
    if (inOutage && now >= outageEndsAt) {
      setenv(portVar.c_str(), device.c_str(), 1);
      inOutage = false;
      servedAtOutageEnd = tally.served;
      std::fprintf(stderr, "soak: the port is back after request %ld\n", servedAtOutageEnd);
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
  // The simulator logs a reply after its last byte is written, so the page
  // may have read the last one before it is in the tally; once the simulator
  // has stopped, everything it sent is.
  sim.Stop();
  tally.Finish();
  for (Sequence& s : tally.Take()) sequences.push_back(s);
  if (!sampled) first = last;

  std::vector<Sequence> fileSequences = sequences;
  for (std::size_t i = beforeStop; i < fileSequences.size(); ++i)
    if (fileSequences[i].outcome == Outcome::kGood) fileSequences[i].outcome = Outcome::kEither;
  const Check file = Compare(*target, fileSequences, FileRows(g_appState.m_strRecordFile, target->Columns()));
  const Check grid = Compare(*target, sequences, GridRows(target->Columns()));
  const long served = tally.served;
  std::printf("soak: %s, %s, %d meters, seed %u\n", opt.page.c_str(),
              opt.baud > 0 ? (std::to_string(opt.baud) + " baud").c_str() : "unpaced", opt.meters, opt.seed);
  std::printf("  exchanges %ld in %.0f s (%.0f/s), faults %ld (%.3f%%), outages %ld, resumed %ld\n", served, seconds,
              served / std::max(seconds, 1e-9), tally.faults.load(), 100.0 * tally.faults / std::max(served, 1L),
              outages, resumed);
  std::printf("  sequences %zu: rows expected %ld (+%ld that may or may not have one)\n", sequences.size(),
              file.expected, file.either);
  std::printf("  record file: found %ld, missing %ld, extra %ld\n", file.found, file.missing, file.extra);
  std::printf("  DDE grid:    found %ld, missing %ld, extra %ld\n", grid.found, grid.missing, grid.extra);
  // The first rows missing from the grid or extra in it, with the sequences
  // around them, to look into.
  const auto showAround = [&](std::size_t i) {
    for (std::size_t k = i > 0 ? i - 1 : i; k <= i + 1 && k < sequences.size(); ++k) {
      const Sequence& s = sequences[k];
      std::printf("    sequence %zu: from request %ld, asked %#x, good replies %#x, %s: %s\n", k, s.servedBefore + 1,
                  s.asked, s.replied,
                  s.outcome == Outcome::kGood     ? "good"
                  : s.outcome == Outcome::kFailed ? "failed"
                                                  : "either",
                  target->ExpectedRow(s).join(u'|').toUtf8().constData());
    }
  };
  for (std::size_t i : grid.firstMissing) {
    std::printf("  missing the row of sequence %zu\n", i);
    showAround(i);
  }
  const std::vector<QStringList> gridRows = GridRows(target->Columns());
  for (const auto& [row, seq] : grid.firstExtra) {
    std::printf("  extra row %zu, reached at sequence %zu: %s\n", row, seq,
                gridRows[row].join(u'|').toUtf8().constData());
    showAround(seq);
  }
  std::printf("  hangs %ld, idle after Stop: %s\n", hangs, idle ? "yes" : "no");
  std::printf(
      "  RSS %ld kB -> %ld kB, descriptors %ld -> %ld, page timers %d -> %d (after the first minute -> at the end)\n",
      first.rssKb, last.rssKb, first.fds, last.fds, first.pageTimers, last.pageTimers);
  const long moreRows = last.gridRows - first.gridRows;
  std::printf("  the soak's own tally %ld kB -> %ld kB\n", first.tallyKb, last.tallyKb);
  if (moreRows > 0)
    std::printf("  DDE grid rows %ld -> %ld: %.0f bytes of RSS per row besides the tally\n", first.gridRows,
                last.gridRows,
                1024.0 * static_cast<double>(last.rssKb - first.rssKb - (last.tallyKb - first.tallyKb)) /
                    static_cast<double>(moreRows));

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
