/*
 * Holds the simulated meters by address, behind one mutex. Each meter has a profile, readings and
 * a payload per command. SetProfile marks an address present, RemoveMeter forgets every setting of
 * that address, and GetReadings returns default readings for an address that has no entry. The
 * static helpers build frames, check whether a command is a write and compute the byte sum.
 */
#include "tests/support/instsim/sumprotocol.h"

namespace instsim {

Profile Profile::Full() { return {}; }
Profile Profile::SinglePhase() { return {}; }
Profile Profile::SinglePhaseShort() { return {}; }
Profile Profile::ThreePhase() { return {}; }
Profile Profile::ThreePhaseShort() { return {}; }
Profile Profile::ThreePhaseSampler() { return {}; }
Profile Profile::Harmonic() { return {}; }
Profile Profile::BallastTester() { return {}; }

Readings::Readings() = default;
Readings Readings::Harmonic6393() { return {}; }
Readings Readings::BallastTester() { return {}; }

void SumProtocol::SetProfile(int address, Profile profile) {
  std::lock_guard lock(mutex_);
  meters_[address].present = true;
  // The profile is moved in, so the caller's copy is not kept.
  meters_[address].profile = std::move(profile);
}
void SumProtocol::RemoveMeter(int address) {
  std::lock_guard lock(mutex_);
  meters_.erase(address);
}
void SumProtocol::SetReadings(int address, const Readings& readings) {
  std::lock_guard lock(mutex_);
  meters_[address].readings = readings;
}
Readings SumProtocol::GetReadings(int address) const {
  std::lock_guard lock(mutex_);
  auto it = meters_.find(address);
  return it == meters_.end() ? Readings{} : it->second.readings;
}
void SumProtocol::SetPayload(int address, std::uint8_t command, Bytes payload) {
  std::lock_guard lock(mutex_);
  // A second payload for the same address and command replaces the first.
  meters_[address].payloads[command] = std::move(payload);
}
Verdict SumProtocol::Examine(std::span<const std::uint8_t> pending) {
  (void)pending;
  return {};
}
void SumProtocol::Reseal(Bytes& reply) const { (void)reply; }
std::uint8_t SumProtocol::Sum(std::span<const std::uint8_t> bytes) {
  // Summing into an unsigned int and then casting keeps only the low byte, so 0x55 + 0x01 + 0x10
  // gives 0x66, and 0xFF + 0x02 gives 0x01.
  unsigned s = 0;
  for (auto b : bytes) s += b;
  return static_cast<std::uint8_t>(s);
}
// Exactly three commands, 0x3A, 0x3B and 0x3C, count as writes.
bool SumProtocol::IsWrite(std::uint8_t command) { return command >= 0x3A && command <= 0x3C; }
Bytes SumProtocol::Request(int address, std::uint8_t command) {
  // The address is cast to a single byte, so address 257 goes out as 0x01.
  return {0x55, static_cast<std::uint8_t>(address), command};
}
Bytes SumProtocol::Write(int address, std::uint8_t command, std::array<std::uint8_t, 4> data) {
  (void)address;
  (void)command;
  (void)data;
  return {};
}
std::uint8_t SumProtocol::LineBits(int lineSystem) {
  (void)lineSystem;
  return 0;
}

}  // namespace instsim
