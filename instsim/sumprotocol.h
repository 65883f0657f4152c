#pragma once
// The older meter families' protocol: 4-byte requests and 8-byte writes
// (0x55, address, command, [four data bytes], additive sum) answered by
// 0xAA, address, command, payload, additive sum.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "instsim/protocol.h"
#include "instsim/simulator.h"

namespace instsim {

// Which commands a meter answers and with how many bytes. A command missing
// from the map is not answered (the meter stays silent, as real ones do).
struct Profile {
  std::map<std::uint8_t, int> replyLength;

  bool Answers(std::uint8_t command) const { return replyLength.count(command) != 0; }

  // Every command, with the longer reply where a command has two forms.
  static Profile Full();
  // Single-phase meters (KMD714 and its kin): 0x10 with 24 bytes, ratios, energy.
  static Profile SinglePhase();
  // Single-phase meters without power factor (6305_06B): 0x10 with 20 bytes only.
  static Profile SinglePhaseShort();
  // Three-phase meters (6502, 6505 family): 0x34 with 72 bytes and every setting.
  static Profile ThreePhase();
  // The 6501: 0x34 with 52 bytes (no power factor, no frequency).
  static Profile ThreePhaseShort();
  // The 6503: ThreePhase plus the 517-byte sample block 0x71.
  static Profile ThreePhaseSampler();
  // The three-phase meter of a model type code (1 the 6501 ... 9 the R401).
  static Profile ThreePhaseOfType(int type);
  // Harmonic meters (6393, RA6116, DO6117): 0x34 and the waveforms 0x16, 0x17.
  static Profile Harmonic();
  // The 6396F ballast tester: 0x34, the 1029-byte start-up block 0x71, controls.
  static Profile BallastTester();
};

// One harmonic of a synthesised waveform: its order (1 is the fundamental),
// its amplitude in sample counts and its phase in degrees.
struct HarmonicPart {
  int order = 1;
  double amplitude = 0.0;
  double phaseDeg = 0.0;
};
using Spectrum = std::vector<HarmonicPart>;

// One period of 128 samples made from its harmonics, with the harmonics 1 to
// 50 and the total as a harmonic meter reports them: in percent of the
// fundamental, or as absolute values (amplitude / countsPerUnit, the total
// the root of the squares of harmonics 2 to 50). Samples beyond 16 bits are
// held at the 16-bit limits, as a meter's converter would.
struct Waveform {
  std::array<std::int16_t, 128> samples{};
  std::array<float, 50> harmonics{};
  float total = 0.0f;
};
Waveform Synthesise(const Spectrum& parts, bool percent, double countsPerUnit);

// One start-up waveform of the ballast tester's 0x71 reply.
struct StartupBlock {
  std::array<std::int16_t, 125> samples{};
  std::uint16_t maximum = 0;
  std::uint16_t time = 0;
};

// What a meter measures and the settings it keeps. Settings change when the
// host writes them; energy and accumulated time grow while counting runs.
struct Readings {
  // 0x10: U, I, P, F, PF (the 20-byte form drops PF).
  float u = 220.0f, i = 5.0f, p = 1045.0f, f = 50.0f, pf = 0.95f;
  // 0x34: U, I, P, PF of phases A, B, C and the total, then F. The 52-byte
  // form carries U, I, P of each group. Harmonic meters and the ballast
  // tester read other quantities in these places (see the factories below).
  std::array<float, 17> threePhase{220.0f, 5.0f,    1045.0f, 0.95f,  221.0f, 4.9f,    1029.0f, 0.95f, 219.0f,
                                   5.1f,   1061.0f, 0.95f,   220.0f, 15.0f,  3135.0f, 0.95f,   50.0f};

  // 0x16 / 0x17: mode byte (0 harmonics in percent), one period of 128
  // samples, harmonics 1 to 50 and the total.
  std::uint8_t harmonicMode = 0;
  std::array<std::int16_t, 128> voltageWave{}, currentWave{};
  std::array<float, 50> voltageHarmonics{}, currentHarmonics{};
  float voltageThd = 0.0f, currentThd = 0.0f;
  // 0x71, 1029-byte form: voltage, cathode, tube and filament start-up.
  std::array<StartupBlock, 4> startup{};
  // Sample counts per volt or ampere of the absolute harmonic values.
  double countsPerUnit = 100.0;

  // The voltage or current waveform (0x16, 0x17 and the two halves of the
  // 517-byte 0x71 block) made from its harmonics, and the harmonics and
  // total the meter reports for it in the present harmonicMode.
  void SetVoltage(const Spectrum& parts);
  void SetCurrent(const Spectrum& parts);

  // Settings.
  float ptRatio = 1.0f, ctRatio = 1.0f;  // 0x3A/0x3B, read by 0x4A/0x4B
  std::uint32_t setMinutes = 0;          // 0x3C, read by 0x4C
  int lineSystem = 1;                    // 0x35 + index: 3Φ3, 3Φ4, 3V3A, 1Φ3
  bool locked = false;                   // 0x3D locks, 0x3E unlocks
  bool switchClosed = false;             // bit 0x02 of the 0x44 status byte

  // Energy register (0x43), counting from the total power while running.
  float energy = 12.5f;  // kWh
  float accumulatedMinutes = 90.0f;
  bool energyRunning = false;  // 0x40 stops, 0x41 starts, 0x42 resets

  Readings();                       // fills the waveforms and harmonics with a plausible spectrum
  static Readings Harmonic6393();   // 0x34 as U, I, P, PF, F, THD and limits
  static Readings BallastTester();  // 0x34 as peaks, RMS values and crest factors
};

class SumProtocol : public Protocol {
 public:
  // An address with a profile answers; one without stays silent.
  void SetProfile(int address, Profile profile);
  void RemoveMeter(int address);
  void SetReadings(int address, const Readings& readings);
  // The meter's values now: settings as written, energy counted so far.
  Readings GetReadings(int address) const;
  // Replaces the computed payload of one command with these bytes from byte 3
  // on (cut or zero-filled to the reply length). An empty payload removes it.
  void SetPayload(int address, std::uint8_t command, Bytes payload);

  Verdict Examine(std::span<const std::uint8_t> pending) override;
  void Reseal(Bytes& reply) const override;

  static std::uint8_t Sum(std::span<const std::uint8_t> bytes);
  static bool IsWrite(std::uint8_t command);  // takes the 8-byte frame
  static Bytes Request(int address, std::uint8_t command);
  static Bytes Write(int address, std::uint8_t command, std::array<std::uint8_t, 4> data);
  // The line-system bits of the status byte for a wiring index.
  static std::uint8_t LineBits(int lineSystem);

 private:
  struct Meter {
    bool present = false;
    Profile profile;
    Readings readings;
    std::map<std::uint8_t, Bytes> payloads;
    Clock::time_point counted = Clock::now();
  };
  static void Count(Meter& meter, Clock::time_point now);
  Bytes Reply(Meter& meter, int address, std::uint8_t command, std::span<const std::uint8_t> frame);

  mutable std::mutex mutex_;
  std::map<int, Meter> meters_;
};

}  // namespace instsim
