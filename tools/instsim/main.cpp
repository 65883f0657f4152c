// instsim: serves simulated meters on a pseudo-terminal until Ctrl-C,
// printing every frame. Point a port at it with COM1=<path>. Additive-sum
// meters by default; the bench's transducers or its calibrator on request.

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "instsim/calibrator.h"
#include "instsim/panelmeter.h"
#include "instsim/simulator.h"
#include "instsim/sumprotocol.h"
#include "instsim/transducer.h"

namespace {

using namespace instsim;

// One --meter model, given as two factories: one builds the meter's profile and one builds its
// readings.
struct Model {
  Profile (*profile)();
  Readings (*readings)();
};

// Default readings, used by every model that has no special values.
Readings Plain() { return Readings{}; }

// The keys must match the MODEL names listed in Usage.
const std::map<std::string, Model> kModels = {
    {"full", {&Profile::Full, &Plain}},
    {"single", {&Profile::SinglePhase, &Plain}},
    {"single-short", {&Profile::SinglePhaseShort, &Plain}},
    {"three", {&Profile::ThreePhase, &Plain}},
    {"three-short", {&Profile::ThreePhaseShort, &Plain}},
    {"sampler", {&Profile::ThreePhaseSampler, &Plain}},
    {"harmonic", {&Profile::Harmonic, &Readings::Harmonic6393}},
    {"ballast", {&Profile::BallastTester, &Readings::BallastTester}},
};

const std::map<std::string, FaultKind> kFaultKinds = {
    {"silence", FaultKind::Silence},     {"short", FaultKind::Short},     {"badsum", FaultKind::BadCheck},
    {"badheader", FaultKind::BadHeader}, {"extra", FaultKind::ExtraByte}, {"late", FaultKind::Late},
    {"split", FaultKind::Split},
};

// Prints the reason only when one is given, which --help does not do; the 2 it returns becomes
// main's exit status.
int Usage(const char* why) {
  if (why) std::fprintf(stderr, "instsim: %s\n", why);
  std::fprintf(stderr,
               "usage: instsim [--meter ADDR=MODEL]... [--baud BAUD] [--fault ADDR:CMD:KIND[:N[:M]][:sticky]]...\n"
               "       instsim --transducer ADDR [--transducer ADDR]... [--baud BAUD] [--fault ...]...\n"
               "       instsim --calibrator\n"
               "       instsim --panel ADDR | --panel3 ADDR [...]... [--baud BAUD] [--fault ...]...\n"
               "  MODEL: full single single-short three three-short sampler harmonic ballast\n"
               "         (default: --meter 1=full)\n"
               "  --transducer: the verification bench's transducer (Modbus, and its board's 0x68 request)\n"
               "  --calibrator: the bench's calibrator source, which takes command lines\n"
               "  --panel: a single-phase Modbus panel meter (reads 0x03, writes 0x16)\n"
               "  --panel3: a three-phase Modbus panel meter on the same line\n"
               "  --baud: model the line at this speed both ways (default: answer at once)\n"
               "  KIND:  silence short(N bytes) badsum badheader extra(byte N[:M ms later])\n"
               "         late(N ms) split(N bytes, the rest M ms later)\n"
               "  CMD and ADDR take decimal or 0x hex, e.g. --fault 1:0x34:late:1500\n");
  return 2;
}

// ADDR:CMD:KIND[:N[:M]][:sticky]
bool ParseFault(const std::string& text, Simulator& sim) {
  std::vector<std::string> parts;
  // Splits at every colon and keeps empty parts, e.g. "1:0x34:late:1500:sticky" gives five parts;
  // on the last part, find returns npos and substr takes the rest.
  for (std::size_t from = 0;;) {
    auto colon = text.find(':', from);
    parts.push_back(text.substr(from, colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  Fault fault;
  // "sticky" counts only as the last part, and it is removed before the 3 to 5 part check.
  fault.sticky = parts.back() == "sticky";
  if (fault.sticky) parts.pop_back();
  if (parts.size() < 3 || parts.size() > 5 || !kFaultKinds.count(parts[2])) return false;
  fault.kind = kFaultKinds.at(parts[2]);
  // N is 0 when it is absent, and atoi also gives 0 for text that is not a number.
  const int n = parts.size() >= 4 ? std::atoi(parts[3].c_str()) : 0;
  // For late, N is the delay in ms; for every other kind it is the count k, such as the bytes for
  // short and split or the byte index for extra.
  if (fault.kind == FaultKind::Late)
    fault.delayMs = n;
  else
    fault.k = n;
  // M is the delay, e.g. how long split waits before sending the rest.
  if (parts.size() == 5) fault.delayMs = std::atoi(parts[4].c_str());
  // Base 0 takes decimal or 0x hex, so "0x34" becomes 52.
  sim.SetFault(static_cast<int>(std::strtol(parts[0].c_str(), nullptr, 0)),
               static_cast<int>(std::strtol(parts[1].c_str(), nullptr, 0)), fault);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The protocol is chosen before the simulator exists; the options that
  // set up the simulator are applied afterwards, in order.
  SumProtocol sum;
  TransducerProtocol transducer;
  CalibratorProtocol calibrator;
  ModbusProtocol panels(PanelMeterFunctions());
  Protocol* protocol = &sum;
  // First pass: the last option that picks a protocol decides it, and the simulator is built on
  // that protocol.
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--transducer") protocol = &transducer;
    if (arg == "--calibrator") protocol = &calibrator;
    if (arg == "--panel" || arg == "--panel3") protocol = &panels;
  }
  Simulator sim(*protocol);
  bool anyMeter = false;
  // Second pass: an option that belongs to a protocol that was not chosen, e.g. --meter after
  // --transducer, matches no branch and ends in Usage.
  for (int a = 1; a < argc; ++a) {
    std::string arg = argv[a];
    // The value is empty when the option is last; each branch that takes a value also checks a + 1
    // < argc, so it never reads it.
    std::string value = a + 1 < argc ? argv[a + 1] : "";
    if (arg == "--meter" && a + 1 < argc && protocol == &sum) {
      auto eq = value.find('=');
      // Both a missing '=' and an unknown model name lead to Usage.
      auto model = eq == std::string::npos ? kModels.end() : kModels.find(value.substr(eq + 1));
      if (model == kModels.end()) return Usage("unknown --meter");
      int address = static_cast<int>(std::strtol(value.substr(0, eq).c_str(), nullptr, 0));
      sum.SetProfile(address, model->second.profile());
      sum.SetReadings(address, model->second.readings());
      anyMeter = true;
      // Skips the value just used.
      ++a;
    } else if (arg == "--transducer" && a + 1 < argc && protocol == &transducer) {
      transducer.AddMeter(static_cast<int>(std::strtol(value.c_str(), nullptr, 0)));
      anyMeter = true;
      ++a;
    } else if (arg == "--panel" && a + 1 < argc && protocol == &panels) {
      AddSinglePhasePanel(panels, static_cast<int>(std::strtol(value.c_str(), nullptr, 0)));
      anyMeter = true;
      ++a;
    } else if (arg == "--panel3" && a + 1 < argc && protocol == &panels) {
      AddThreePhasePanel(panels, static_cast<int>(std::strtol(value.c_str(), nullptr, 0)));
      anyMeter = true;
      ++a;
    } else if (arg == "--calibrator" && protocol == &calibrator) {
      anyMeter = true;
    } else if (arg == "--baud" && a + 1 < argc) {
      sim.SetPacingBaud(std::atoi(value.c_str()));
      ++a;
    } else if (arg == "--fault" && a + 1 < argc) {
      if (!ParseFault(value, sim)) return Usage("bad --fault");
      ++a;
    } else {
      return Usage(arg == "--help" || arg == "-h" ? nullptr : "unknown or mixed option");
    }
  }
  // Only the sum protocol can get here with no meter, because every other protocol needs one of
  // its own options to be accepted.
  if (!anyMeter) sum.SetProfile(1, Profile::Full());

  // Block the stop signals before the simulator's thread starts, so only
  // sigwait below sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // Threads started later inherit this mask, so no thread runs a default handler for these
  // signals.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // Log times are seconds since this point, printed as %9.3f with an arrow for the direction and
  // any note after "  ; ".
  const auto start = Clock::now();
  sim.SetLogListener([start](const LogEntry& e) {
    double t = std::chrono::duration<double>(e.time - start).count();
    std::printf("%9.3f %s %s%s%s\n", t, e.direction == Direction::In ? "<-" : "->", Simulator::Hex(e.bytes).c_str(),
                e.note.empty() ? "" : "  ; ", e.note.c_str());
    // Flushed on every frame so a reader on a pipe sees each line at once.
    std::fflush(stdout);
  });
  if (!sim.Start()) {
    std::fprintf(stderr, "instsim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  // The path is flushed on its own line so a script reading stdout can take it right away.
  std::printf("%s\n", sim.DevicePath().c_str());
  std::fflush(stdout);
  int signal = 0;
  // Blocks until SIGINT or SIGTERM arrives; which of the two it was is not used.
  sigwait(&stop, &signal);
  sim.Stop();
  return 0;
}
