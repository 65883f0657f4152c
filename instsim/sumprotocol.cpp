/*
 * Simulates meters on a checksummed protocol. A request is 0x55, address, command, four data bytes
 * for write commands only, then the byte sum; a reply is 0xAA, address, command, payload, then the
 * sum. Meters are kept by address under mutex_, each with a Profile giving the reply length per
 * command, Readings that replies are built from, and optional fixed payloads that override those
 * readings. Examine frames and checks a request, then Reply applies any setting the command
 * changes and fills and seals the reply. Energy is integrated lazily by Count whenever a meter's
 * readings are read or answered, and Synthesise turns a harmonic spectrum into the waveforms and
 * tables that the harmonic commands return.
 */
#include "instsim/sumprotocol.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace instsim {

namespace {

constexpr std::uint8_t kRequestStart = 0x55;
constexpr std::uint8_t kReplyStart = 0xAA;

// Commands that change a setting and are answered by a bare 4-byte reply.
constexpr std::uint8_t kSettings[] = {0x35, 0x36, 0x37, 0x38, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x40, 0x41, 0x42};

// Each pair gives a command and the length in bytes of the reply it gets.
Profile With(std::initializer_list<std::pair<const std::uint8_t, int>> replies) { return Profile{replies}; }

// The float's bit pattern, least significant byte first: 1.0f, whose bits are 0x3F800000, becomes
// 00 00 80 3F.
void PutFloatLE(Bytes& r, std::size_t at, float value) {
  auto bits = std::bit_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) r[at + k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

// The low size bytes, most significant first: 0x1234 with size 2 becomes 12 34, and an int16 of -1
// cast to uint16 becomes FF FF.
void PutUIntBE(Bytes& r, std::size_t at, std::uint32_t value, int size) {
  for (int k = 0; k < size; ++k) r[at + k] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - k)));
}

float GetFloatLE(std::span<const std::uint8_t> f, std::size_t at) {
  std::uint32_t bits = 0;
  for (int k = 0; k < 4; ++k) bits |= std::uint32_t{f[at + k]} << (8 * k);
  return std::bit_cast<float>(bits);
}

std::uint32_t GetUIntBE(std::span<const std::uint8_t> f, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v = (v << 8) | f[at + k];
  return v;
}

// Floats from byte 3 on, as many as the reply has room for before its sum.
template <typename Range>
void PutFloats(Bytes& r, const Range& values) {
  // Stops before a float would reach the sum byte. A 24-byte reply takes five floats at bytes 3,
  // 7, 11, 15 and 19; a 20-byte reply takes only four.
  std::size_t at = 3;
  for (float v : values) {
    if (at + 4 > r.size() - 1) return;
    PutFloatLE(r, at, v);
    at += 4;
  }
}

}  // namespace

// Answers every listed command with the reply length given, plus every setting command with a bare
// 4-byte reply.
Profile Profile::Full() {
  Profile p = With({{0x10, 24},
                    {0x16, 517},
                    {0x17, 517},
                    {0x34, 72},
                    {0x43, 12},
                    {0x44, 5},
                    {0x4A, 8},
                    {0x4B, 8},
                    {0x4C, 8},
                    {0x71, 1029}});
  for (auto c : kSettings) p.replyLength[c] = 4;
  return p;
}

Profile Profile::SinglePhase() {
  return With({{0x10, 24}, {0x3A, 4}, {0x3B, 4}, {0x40, 4}, {0x41, 4}, {0x42, 4}, {0x43, 12}, {0x4A, 8}, {0x4B, 8}});
}

// The 20-byte reply to 0x10 holds only four floats, so the power factor is not sent.
Profile Profile::SinglePhaseShort() { return With({{0x10, 20}}); }

Profile Profile::ThreePhase() {
  Profile p = With({{0x34, 72}, {0x43, 12}, {0x44, 5}, {0x4A, 8}, {0x4B, 8}, {0x4C, 8}});
  for (auto c : kSettings) p.replyLength[c] = 4;
  return p;
}

// A 52-byte reply to 0x34 makes Reply use the shortened twelve-float layout.
Profile Profile::ThreePhaseShort() {
  return With({{0x34, 52}, {0x35, 4}, {0x36, 4}, {0x37, 4}, {0x3A, 4}, {0x3B, 4}, {0x3D, 4}, {0x3E, 4}});
}

// A 517-byte reply to 0x71 makes Reply send the voltage and current waveforms instead of the
// start-up records.
Profile Profile::ThreePhaseSampler() {
  Profile p = ThreePhase();
  p.replyLength[0x71] = 517;
  return p;
}

// Type 1 gives the short variant, type 3 the sampler, and any other value the plain three-phase
// profile.
Profile Profile::ThreePhaseOfType(int type) {
  switch (type) {
    case 1:
      return ThreePhaseShort();
    case 3:
      return ThreePhaseSampler();
    default:
      return ThreePhase();
  }
}

Profile Profile::Harmonic() { return With({{0x34, 72}, {0x16, 517}, {0x17, 517}}); }

Profile Profile::BallastTester() {
  return With({{0x34, 72}, {0x71, 1029}, {0x35, 4}, {0x36, 4}, {0x37, 4}, {0x40, 4}, {0x41, 4}, {0x42, 4}});
}

// Builds one period of 128 samples, each the sum of amplitude × sin(2π·order·n/128 + phase),
// rounded and clamped to int16. Absolute amplitudes are summed per order; orders outside 1 to 50
// add to the waveform but not to the table. The total is the root of the squares of orders 2 to
// 50. From the constructor's current (2000, 200 at order 5, 100 at order 7), the table reads 100,
// 10 and 5 per cent and the total is √50000 / 2000 × 100 ≈ 11.18.
Waveform Synthesise(const Spectrum& parts, bool percent, double countsPerUnit) {
  Waveform w;
  for (int n = 0; n < 128; ++n) {
    double v = 0;
    for (const HarmonicPart& h : parts)
      v += h.amplitude * std::sin(2 * std::numbers::pi * h.order * n / 128 + h.phaseDeg * std::numbers::pi / 180);
    w.samples[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
  }
  std::array<double, 51> amplitude{};
  for (const HarmonicPart& h : parts)
    if (h.order >= 1 && h.order <= 50) amplitude[static_cast<std::size_t>(h.order)] += std::abs(h.amplitude);
  double squares = 0;
  for (int k = 2; k <= 50; ++k)
    squares += amplitude[static_cast<std::size_t>(k)] * amplitude[static_cast<std::size_t>(k)];
  const double fundamental = amplitude[1];
  // In percent mode a zero fundamental makes the whole table and total zero; otherwise amplitudes
  // in counts are divided by countsPerUnit.
  const double scale = percent ? (fundamental > 0 ? 100.0 / fundamental : 0.0) : 1.0 / countsPerUnit;
  for (int k = 1; k <= 50; ++k)
    w.harmonics[static_cast<std::size_t>(k - 1)] = static_cast<float>(amplitude[static_cast<std::size_t>(k)] * scale);
  w.total = static_cast<float>(std::sqrt(squares) * scale);
  return w;
}

void Readings::SetVoltage(const Spectrum& parts) {
  // A harmonicMode of 0 selects percent of the fundamental.
  const Waveform w = Synthesise(parts, harmonicMode == 0, countsPerUnit);
  voltageWave = w.samples;
  voltageHarmonics = w.harmonics;
  voltageThd = w.total;
}

void Readings::SetCurrent(const Spectrum& parts) {
  const Waveform w = Synthesise(parts, harmonicMode == 0, countsPerUnit);
  currentWave = w.samples;
  currentHarmonics = w.harmonics;
  currentThd = w.total;
}

Readings::Readings() {
  // A voltage with 5 % of the third harmonic and a current with 10 % of the
  // fifth and 5 % of the seventh.
  SetVoltage({{1, 10000.0}, {3, 500.0}});
  SetCurrent({{1, 2000.0}, {5, 200.0}, {7, 100.0}});
  // Start-up of a ballast: oscillations growing to their maximum; the
  // voltage maximum counts 0.1 V, currents 1 mA, times 10 ms.
  const int maxima[4] = {500, 5000, 4000, 3000};
  for (int b = 0; b < 4; ++b) {
    startup[b].maximum = static_cast<std::uint16_t>(maxima[b]);
    startup[b].time = 250;
    // The envelope rises linearly from maximum/125 to the maximum over 125 samples, and the sine
    // repeats every 12.5 samples.
    for (int j = 0; j < 125; ++j)
      startup[b].samples[j] = static_cast<std::int16_t>(
          std::lround(maxima[b] * (j + 1) / 125.0 * std::sin(2 * std::numbers::pi * j / 12.5)));
  }
}

Readings Readings::Harmonic6393() {
  Readings r;
  // U, I, P, PF, F, THD of U in % and in V, THD of I in % and in A, upper
  // limits of I, P, PF, lower limits of I, P, PF.
  r.threePhase = {220.0f, 5.0f,    1045.0f, 0.95f, 50.0f,  5.0f, 11.0f, 11.18f, 0.56f,
                  6.0f,   1300.0f, 1.0f,    0.5f,  100.0f, 0.5f, 0.0f,  0.0f};
  return r;
}

Readings Readings::BallastTester() {
  Readings r;
  // Voltage peak and RMS, frequency in Hz, then peak, RMS and crest factor of
  // the cathode, tube and filament currents.
  r.threePhase = {311.0f, 220.0f, 45000.0f, 0.50f, 0.35f, 1.41f, 0.60f, 0.42f, 1.41f,
                  0.30f,  0.21f,  1.41f,    0.0f,  0.0f,  0.0f,  0.0f,  0.0f};
  return r;
}

// Creates the meter if needed, keeping any readings and payloads already set for that address.
void SumProtocol::SetProfile(int address, Profile profile) {
  std::lock_guard lock(mutex_);
  Meter& meter = meters_[address];
  meter.present = true;
  meter.profile = std::move(profile);
}

// Drops the meter's readings and payloads along with it.
void SumProtocol::RemoveMeter(int address) {
  std::lock_guard lock(mutex_);
  meters_.erase(address);
}

void SumProtocol::SetReadings(int address, const Readings& readings) {
  std::lock_guard lock(mutex_);
  Meter& meter = meters_[address];
  meter.readings = readings;
  // Resetting counted stops energy from accruing for the time before the new readings were set.
  meter.counted = Clock::now();
}

// Count runs on a copy, so reading brings energy up to date for the caller without moving the
// stored meter's counting point; an unknown address gives default readings.
Readings SumProtocol::GetReadings(int address) const {
  std::lock_guard lock(mutex_);
  auto it = meters_.find(address);
  if (it == meters_.end()) return Readings{};
  Meter meter = it->second;
  Count(meter, Clock::now());
  return meter.readings;
}

void SumProtocol::SetPayload(int address, std::uint8_t command, Bytes payload) {
  std::lock_guard lock(mutex_);
  Meter& meter = meters_[address];
  // An empty payload removes the override, so the reply is built from readings again.
  if (payload.empty())
    meter.payloads.erase(command);
  else
    meter.payloads[command] = std::move(payload);
}

Verdict SumProtocol::Examine(std::span<const std::uint8_t> pending) {
  Verdict v;
  if (pending.empty()) return v;
  if (pending[0] != kRequestStart) {
    // Everything up to the next 0x55, or the whole input if there is none, is skipped. The length
    // is at least 1 because the first byte is not 0x55.
    auto next = std::find(pending.begin(), pending.end(), kRequestStart);
    v.kind = Verdict::Kind::Skip;
    v.length = static_cast<std::size_t>(next - pending.begin());
    v.note = "not a frame start, skipped";
    return v;
  }
  // The command byte, the third, decides the frame's length.
  if (pending.size() < 3) return v;
  const std::uint8_t command = pending[2];
  // Commands 0x3A to 0x3C carry four data bytes and make 8-byte frames; all others make 4-byte
  // frames. For 55 01 10 the sum byte is 0x66.
  const std::size_t length = IsWrite(command) ? 8 : 4;
  if (pending.size() < length) return v;
  auto frame = pending.first(length);
  v.length = length;
  v.unit = frame[1];
  v.function = command;
  // A frame with a wrong sum is still a complete frame with its unit and function set, so it
  // counts as a request.
  if (Sum(frame.first(length - 1)) != frame[length - 1]) {
    v.kind = Verdict::Kind::Ignore;
    v.note = "wrong sum, not answered";
    return v;
  }
  v.kind = Verdict::Kind::Answer;
  // An unknown address or an unserved command is still Answer, but without a reply: the simulator
  // logs the request and stays silent.
  std::lock_guard lock(mutex_);
  auto it = meters_.find(frame[1]);
  if (it == meters_.end() || !it->second.present) {
    v.note = "no meter at this address";
  } else if (!it->second.profile.Answers(command)) {
    v.note = "command not served by this meter";
  } else {
    v.reply = Reply(it->second, frame[1], command, frame);
  }
  return v;
}

void SumProtocol::Reseal(Bytes& reply) const {
  // The last byte becomes the sum of all the bytes before it; replies shorter than 2 bytes are
  // left alone.
  if (reply.size() >= 2) reply.back() = Sum(std::span(reply).first(reply.size() - 1));
}

std::uint8_t SumProtocol::Sum(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (auto b : bytes) sum += b;
  // The sum modulo 256: AA 01 10 gives 0xBB, and AA 01 60 gives 0x0B.
  return static_cast<std::uint8_t>(sum);
}

bool SumProtocol::IsWrite(std::uint8_t command) { return command >= 0x3A && command <= 0x3C; }

Bytes SumProtocol::Request(int address, std::uint8_t command) {
  Bytes f{kRequestStart, static_cast<std::uint8_t>(address), command, 0};
  f[3] = Sum(std::span(f).first(3));
  return f;
}

Bytes SumProtocol::Write(int address, std::uint8_t command, std::array<std::uint8_t, 4> data) {
  Bytes f{kRequestStart, static_cast<std::uint8_t>(address), command, data[0], data[1], data[2], data[3], 0};
  f[7] = Sum(std::span(f).first(7));
  return f;
}

std::uint8_t SumProtocol::LineBits(int lineSystem) {
  // 3Φ3, 3Φ4, 3V3A; the single-phase three-wire system has no bit of its own.
  static constexpr std::uint8_t bits[] = {0x08, 0x04, 0x10, 0x00};
  // Indexed by the line system that commands 0x35 to 0x38 set; values outside 0 to 3 give no bits.
  return lineSystem >= 0 && lineSystem < 4 ? bits[lineSystem] : 0;
}

// Energy grows by watts / 1000 × minutes / 60 in kWh, so 1000 W for 30 minutes adds 0.5. A meter
// that answers 0x10 uses its single-phase power, others threePhase[14]. counted moves on even
// while counting is off, so a stopped interval is never counted later.
void SumProtocol::Count(Meter& meter, Clock::time_point now) {
  Readings& r = meter.readings;
  if (r.energyRunning) {
    const double minutes = std::chrono::duration<double, std::ratio<60>>(now - meter.counted).count();
    const double watts = meter.profile.Answers(0x10) ? r.p : r.threePhase[14];
    r.accumulatedMinutes += static_cast<float>(minutes);
    r.energy += static_cast<float>(watts / 1000.0 * minutes / 60.0);
  }
  meter.counted = now;
}

Bytes SumProtocol::Reply(Meter& meter, int address, std::uint8_t command, std::span<const std::uint8_t> frame) {
  // Energy is brought up to now before a command changes anything, so 0x41 starts counting from
  // this moment and 0x42 clears an up-to-date total.
  Count(meter, Clock::now());
  Readings& r = meter.readings;
  switch (command) {
    case 0x35:
    case 0x36:
    case 0x37:
    case 0x38:
      // 0x35 to 0x38 map to line systems 0 to 3.
      r.lineSystem = command - 0x35;
      break;
    case 0x3A:
      // The data bytes 3 to 6 of the 8-byte write frame hold a little-endian float; 0x3C reads
      // them as a big-endian count instead.
      r.ptRatio = GetFloatLE(frame, 3);
      break;
    case 0x3B:
      r.ctRatio = GetFloatLE(frame, 3);
      break;
    case 0x3C:
      r.setMinutes = GetUIntBE(frame, 3);
      break;
    case 0x3D:
    case 0x3E:
      r.locked = command == 0x3D;
      break;
    case 0x40:
    case 0x41:
      r.energyRunning = command == 0x41;
      break;
    case 0x42:
      r.energy = 0.0f;
      r.accumulatedMinutes = 0.0f;
      break;
    default:
      break;
  }

  // Never below 4, so the header and the sum always fit.
  const int length = std::max(meter.profile.replyLength.at(command), 4);
  Bytes reply(static_cast<std::size_t>(length), 0);
  reply[0] = kReplyStart;
  reply[1] = static_cast<std::uint8_t>(address);
  reply[2] = command;
  const std::size_t room = reply.size() - 4;  // payload bytes between header and sum

  if (auto it = meter.payloads.find(command); it != meter.payloads.end()) {
    // A payload is copied from byte 3 on and cut to fit; a shorter one leaves the rest zero. The
    // sum is added later by Reseal.
    std::copy_n(it->second.begin(), std::min(room, it->second.size()), reply.begin() + 3);
  } else {
    switch (command) {
      case 0x10:
        PutFloats(reply, std::array{r.u, r.i, r.p, r.f, r.pf});
        break;
      case 0x34:
        // A 72-byte reply holds all 17 floats. A shorter one gets the first three of each group of
        // four (indices 0–2, 4–6, 8–10 and 12–14), which exactly fill a 52-byte reply.
        if (length >= 72) {
          PutFloats(reply, r.threePhase);
        } else {
          std::array<float, 12> short34{};
          for (int g = 0; g < 4; ++g)
            for (int q = 0; q < 3; ++q) short34[3 * g + q] = r.threePhase[4 * g + q];
          PutFloats(reply, short34);
        }
        break;
      case 0x43:
        PutFloats(reply, std::array{r.energy, r.accumulatedMinutes});
        break;
      case 0x44:
        // The line system's bits, OR 0x02 while the switch is closed.
        if (room >= 1) reply[3] = static_cast<std::uint8_t>(LineBits(r.lineSystem) | (r.switchClosed ? 0x02 : 0));
        break;
      case 0x4A:
        PutFloats(reply, std::array{r.ptRatio});
        break;
      case 0x4B:
        PutFloats(reply, std::array{r.ctRatio});
        break;
      case 0x4C:
        if (room >= 4) PutUIntBE(reply, 3, r.setMinutes, 4);
        break;
      case 0x16:
      case 0x17:
        // The layout needs 461 bytes: the mode byte at 3, 128 big-endian samples from 4 to 259, 50
        // floats from 260 to 459, and the distortion float at 460; a 517-byte reply has room for
        // it.
        if (room >= 461) {
          const bool voltage = command == 0x16;
          const auto& wave = voltage ? r.voltageWave : r.currentWave;
          const auto& harmonics = voltage ? r.voltageHarmonics : r.currentHarmonics;
          reply[3] = r.harmonicMode;
          for (int j = 0; j < 128; ++j) PutUIntBE(reply, 4 + 2 * j, static_cast<std::uint16_t>(wave[j]), 2);
          for (int k = 0; k < 50; ++k) PutFloatLE(reply, 260 + 4 * k, harmonics[k]);
          PutFloatLE(reply, 460, voltage ? r.voltageThd : r.currentThd);
        }
        break;
      case 0x71:
        // A 1029-byte reply carries four 256-byte blocks from byte 4, each with 125 samples, the
        // maximum at +250 and the time at +252, leaving its last two bytes zero. A 517-byte reply
        // instead carries the voltage wave at bytes 4 to 259 and the current wave at 260 to 515.
        if (room >= 1024) {
          for (int b = 0; b < 4; ++b) {
            const std::size_t at = 4 + 256 * b;
            for (int j = 0; j < 125; ++j)
              PutUIntBE(reply, at + 2 * j, static_cast<std::uint16_t>(r.startup[b].samples[j]), 2);
            PutUIntBE(reply, at + 250, r.startup[b].maximum, 2);
            PutUIntBE(reply, at + 252, r.startup[b].time, 2);
          }
        } else if (room >= 513) {
          for (int j = 0; j < 128; ++j) {
            PutUIntBE(reply, 4 + 2 * j, static_cast<std::uint16_t>(r.voltageWave[j]), 2);
            PutUIntBE(reply, 260 + 2 * j, static_cast<std::uint16_t>(r.currentWave[j]), 2);
          }
        }
        break;
      default:
        break;
    }
  }
  // The sum is written last, over whatever a payload copied into the final byte.
  Reseal(reply);
  return reply;
}

}  // namespace instsim
