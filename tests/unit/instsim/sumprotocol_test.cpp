/*
 * Tests the additive-sum meter protocol over the MeterLine fixture. Each command must be answered
 * with its reply length, the 0xAA header, the echoed address and command, and a trailing byte sum.
 * Frame builders are checked against fixed bytes. Tests also cover how readings are encoded
 * (little-endian floats, big-endian signed samples), how waveforms are built from harmonics, and
 * payload overrides. Writes and commands that change meter state are read back both through
 * replies and through GetReadings, and requests that get no reply are shown by the probe and by
 * log notes.
 */
#include "tests/unit/instsim/host.h"

namespace instsim::testing {
namespace {

// The address picks the SetUp profile: 1 is full, 2 and 3 are short forms, and 4 is the sampler.
// Because of this the same command can have several lengths.
struct CommandCase {
  int address;
  std::uint8_t command;
  std::size_t replyLength;
};

// Every command of the additive-sum table, in each reply form a meter uses.
const CommandCase kCommands[] = {
    {1, 0x10, 24}, {2, 0x10, 20}, {1, 0x16, 517},  {1, 0x17, 517}, {1, 0x34, 72}, {3, 0x34, 52}, {1, 0x35, 4},
    {1, 0x36, 4},  {1, 0x37, 4},  {1, 0x38, 4},    {1, 0x3A, 4},   {1, 0x3B, 4},  {1, 0x3C, 4},  {1, 0x3D, 4},
    {1, 0x3E, 4},  {1, 0x40, 4},  {1, 0x41, 4},    {1, 0x42, 4},   {1, 0x43, 12}, {1, 0x44, 5},  {1, 0x4A, 8},
    {1, 0x4B, 8},  {1, 0x4C, 8},  {1, 0x71, 1029}, {4, 0x71, 517},
};

Bytes FrameFor(int address, std::uint8_t command) {
  // Write commands carry 00 00 80 3F, which is 1.0f least significant byte first.
  return SumProtocol::IsWrite(command) ? SumProtocol::Write(address, command, {0x00, 0x00, 0x80, 0x3F})
                                       : SumProtocol::Request(address, command);
}

TEST_F(MeterLine, EveryCommandIsAnsweredWithItsLengthHeaderAndSum) {
  for (const auto& c : kCommands) {
    SCOPED_TRACE(::testing::Message() << "address " << c.address << " command 0x" << std::hex << int{c.command});
    Bytes reply = host.Exchange(FrameFor(c.address, c.command), c.replyLength);
    ASSERT_EQ(reply.size(), c.replyLength);
    EXPECT_EQ(reply[0], 0xAA);
    EXPECT_EQ(reply[1], c.address);
    EXPECT_EQ(reply[2], c.command);
    EXPECT_TRUE(SumMatches(reply)) << Simulator::Hex(reply);
  }
  // Nothing beyond the expected lengths was sent.
  ExpectNoReplyBeforeProbe();
}

TEST_F(MeterLine, FrameBuildersMatchTheWire) {
  // The last byte is the low byte of the sum of all the bytes before it. For example 0x55 + 0x01 +
  // 0x10 = 0x66, and with address 255, 0x55 + 0xFF + 0x34 = 0x188 keeps 0x88.
  EXPECT_EQ(SumProtocol::Request(1, 0x10), (Bytes{0x55, 0x01, 0x10, 0x66}));
  EXPECT_EQ(SumProtocol::Request(255, 0x34)[3], 0x88);
  EXPECT_EQ(SumProtocol::Write(1, 0x3A, {0x00, 0x00, 0x80, 0x3F}),
            (Bytes{0x55, 0x01, 0x3A, 0x00, 0x00, 0x80, 0x3F, 0x4F}));
  EXPECT_EQ(SumProtocol::Write(1, 0x3C, {0x00, 0x00, 0x00, 0x5A}),
            (Bytes{0x55, 0x01, 0x3C, 0x00, 0x00, 0x00, 0x5A, 0xEC}));
}

TEST_F(MeterLine, ReadingsArriveAsLittleEndianFloatsInEachReplyForm) {
  Readings r;
  r.u = 230.5f;
  r.pf = 0.8f;
  for (int k = 0; k < 17; ++k) r.threePhase[k] = 100.0f + k;
  sum.SetReadings(1, r);
  sum.SetReadings(3, r);

  // 24 bytes are the 3 header bytes, five floats and the sum. pf is the fifth float, at byte 19.
  Bytes basic = host.Exchange(SumProtocol::Request(1, 0x10), 24);
  EXPECT_FLOAT_EQ(FloatAt(basic, 3), 230.5f);
  EXPECT_FLOAT_EQ(FloatAt(basic, 19), 0.8f);

  Bytes full = host.Exchange(SumProtocol::Request(1, 0x34), 72);
  for (int k = 0; k < 17; ++k) EXPECT_FLOAT_EQ(FloatAt(full, 3 + 4 * k), 100.0f + k) << "float " << k;

  // The short form carries U, I, P of each group and no power factor.
  Bytes brief = host.Exchange(SumProtocol::Request(3, 0x34), 52);
  // The brief form's float k is threePhase[k + k / 3]. So k = 3 reads index 4, k = 11 reads 14,
  // and indices 15 and 16 are never sent.
  const float expected[12] = {100, 101, 102, 104, 105, 106, 108, 109, 110, 112, 113, 114};
  for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(FloatAt(brief, 3 + 4 * k), expected[k]) << "float " << k;
}

TEST_F(MeterLine, WaveformRepliesCarrySignedBigEndianSamplesAndHarmonics) {
  Readings r;
  r.currentWave[0] = -32768;
  r.currentWave[1] = 32767;
  r.currentHarmonics[2] = 12.345f;
  r.harmonicMode = 1;
  sum.SetReadings(1, r);
  Bytes current = host.Exchange(SumProtocol::Request(1, 0x17), 517);
  ASSERT_EQ(current.size(), 517u);
  // Mode byte, then the first two samples, most significant byte first.
  EXPECT_EQ(Bytes(current.begin() + 3, current.begin() + 8), (Bytes{0x01, 0x80, 0x00, 0x7F, 0xFF}));
  // 128 two-byte samples fill bytes 4 to 259. The fifty harmonic floats follow from byte 260, so
  // order 3 is at 260 + 4 × 2.
  EXPECT_FLOAT_EQ(FloatAt(current, 260 + 4 * 2), 12.345f);
  // The total follows the last of the fifty harmonics, at 260 + 200.
  EXPECT_FLOAT_EQ(FloatAt(current, 460), r.currentThd);

  Bytes startup = host.Exchange(SumProtocol::Request(1, 0x71), 1029);
  ASSERT_EQ(startup.size(), 1029u);
  // Voltage block: maximum 500 (50.0 V) and start-up time 250 (2.50 s).
  EXPECT_EQ(Bytes(startup.begin() + 254, startup.begin() + 258), (Bytes{0x01, 0xF4, 0x00, 0xFA}));
}

// A waveform stated as its harmonics: the samples are their sum, the
// harmonics and the total are what a meter would compute from them.
struct SpectrumCase {
  const char* name;
  Spectrum parts;
  bool percent;
  std::vector<std::pair<int, std::int16_t>> samples;  // (n, sample)
  std::vector<std::pair<int, float>> harmonics;       // (order, reported value); the others read 0
  float total;
};

class Synthesis : public ::testing::TestWithParam<SpectrumCase> {};

TEST_P(Synthesis, SamplesHarmonicsAndTotalFollowTheSpectrum) {
  const SpectrumCase& c = GetParam();
  // With 128 samples a period, sample 32 is the fundamental's peak and 96 its trough. The third
  // harmonic at 90 degrees gives 500 at sample 0 and 0 at sample 32. A percent harmonic is its
  // share of the fundamental: 500 of 10000 is 5. In absolute mode 1234.5 counts read 12.345.
  const Waveform w = Synthesise(c.parts, c.percent, 100.0);
  for (auto [n, sample] : c.samples) EXPECT_EQ(w.samples[n], sample) << "sample " << n;
  for (int k = 1; k <= 50; ++k) {
    float expected = 0.0f;
    for (auto [order, value] : c.harmonics)
      if (order == k) expected = value;
    // All fifty orders are checked, and any order not listed must read 0.
    EXPECT_NEAR(w.harmonics[k - 1], expected, 1e-4f) << "harmonic " << k;
  }
  EXPECT_NEAR(w.total, c.total, 1e-3f);
}

// Beyond its sixteen-bit limits, a fundamental of 40000 is held at 32767 and -32768. With no
// fundamental, nothing is reported even though a fifth harmonic is present.
INSTANTIATE_TEST_SUITE_P(
    Spectra, Synthesis,
    ::testing::Values(
        SpectrumCase{
            "ThirdInPercent", {{1, 10000}, {3, 500, 90}}, true, {{0, 500}, {32, 10000}}, {{1, 100}, {3, 5}}, 5},
        SpectrumCase{"AbsoluteInUnits", {{1, 10000}, {3, 1234.5}}, false, {{0, 0}}, {{1, 100}, {3, 12.345f}}, 12.345f},
        SpectrumCase{"HeldAtTheSixteenBitLimits", {{1, 40000}}, true, {{32, 32767}, {96, -32768}}, {{1, 100}}, 0},
        SpectrumCase{"NoFundamentalReportsNothing", {{5, 300}}, true, {{0, 0}}, {}, 0},
        SpectrumCase{"Silence", {}, false, {{0, 0}, {64, 0}}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeterLine, SynthesisedWaveformsReachTheWaveAndSampleReplies) {
  Readings r;
  r.SetVoltage({{1, 10000}, {3, 500, 90}});
  r.harmonicMode = 1;
  r.SetCurrent({{1, 2000, 90}, {5, 300}});
  sum.SetReadings(1, r);
  sum.SetReadings(4, r);
  const Bytes voltage = host.Exchange(SumProtocol::Request(1, 0x16), 517);
  ASSERT_EQ(voltage.size(), 517u);
  // Sample 0 is 500 (0x01F4), the third harmonic at 90 degrees.
  EXPECT_EQ(Bytes(voltage.begin() + 4, voltage.begin() + 6), (Bytes{0x01, 0xF4}));
  EXPECT_FLOAT_EQ(FloatAt(voltage, 260 + 4 * 2), 5.0f);
  const Bytes current = host.Exchange(SumProtocol::Request(1, 0x17), 517);
  ASSERT_EQ(current.size(), 517u);
  EXPECT_EQ(current[3], 0x01);
  // The fifth harmonic is float index 4.
  EXPECT_FLOAT_EQ(FloatAt(current, 260 + 4 * 4), 3.0f) << "300 counts are 3 A";
  // The 6503's block: voltage samples from byte 4, current samples from byte 260.
  const Bytes block = host.Exchange(SumProtocol::Request(4, 0x71), 517);
  ASSERT_EQ(block.size(), 517u);
  EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 6), (Bytes{0x01, 0xF4}));
  // The current fundamental at 90 degrees peaks at sample 0, where the fifth harmonic at phase 0
  // is zero, so the sample is 2000.
  EXPECT_EQ(Bytes(block.begin() + 260, block.begin() + 262), (Bytes{0x07, 0xD0})) << "2000 at 90 degrees";
}

TEST_F(MeterLine, PayloadOverrideIsSentVerbatim) {
  sum.SetPayload(1, 0x4A, {0x01, 0x02, 0x03, 0x04, 0x05});
  Bytes reply = host.Exchange(SumProtocol::Request(1, 0x4A), 8);
  // Only four payload bytes fit the eight-byte form, so 0x05 is not sent. The sum is recomputed:
  // 0xAA + 0x01 + 0x4A + 1 + 2 + 3 + 4 = 0xFF.
  EXPECT_EQ(reply, (Bytes{0xAA, 0x01, 0x4A, 0x01, 0x02, 0x03, 0x04, 0xFF}));
  sum.SetPayload(1, 0x4A, {});
  // An empty payload restores the computed reply, whose default ratio is 1.0.
  EXPECT_FLOAT_EQ(FloatAt(host.Exchange(SumProtocol::Request(1, 0x4A), 8), 3), 1.0f);
}

TEST_F(MeterLine, RatiosWrittenAreReadBack) {
  // PT 5.0 and CT 2.5, least significant byte first.
  ASSERT_EQ(host.Exchange(SumProtocol::Write(1, 0x3A, {0x00, 0x00, 0xA0, 0x40}), 4).size(), 4u);
  ASSERT_EQ(host.Exchange(SumProtocol::Write(1, 0x3B, {0x00, 0x00, 0x20, 0x40}), 4).size(), 4u);
  // A write is answered with four bytes, and 0x4A and 0x4B then read back the PT and CT ratios as
  // stored.
  EXPECT_FLOAT_EQ(FloatAt(host.Exchange(SumProtocol::Request(1, 0x4A), 8), 3), 5.0f);
  EXPECT_FLOAT_EQ(FloatAt(host.Exchange(SumProtocol::Request(1, 0x4B), 8), 3), 2.5f);
  EXPECT_FLOAT_EQ(sum.GetReadings(1).ptRatio, 5.0f);
}

TEST_F(MeterLine, AccumulationTimeWrittenIsReadBackMostSignificantByteFirst) {
  // Unlike the ratio floats, these bytes are taken most significant first, giving 0x00010096.
  ASSERT_EQ(host.Exchange(SumProtocol::Write(1, 0x3C, {0x00, 0x01, 0x00, 0x96}), 4).size(), 4u);
  Bytes reply = host.Exchange(SumProtocol::Request(1, 0x4C), 8);
  EXPECT_EQ(Bytes(reply.begin() + 3, reply.begin() + 7), (Bytes{0x00, 0x01, 0x00, 0x96}));
  EXPECT_EQ(sum.GetReadings(1).setMinutes, 0x10096u);
}

TEST_F(MeterLine, LineSystemAndSwitchShowInTheStatusByte) {
  Readings r;
  r.switchClosed = true;
  sum.SetReadings(1, r);
  // Commands 0x35 to 0x38 pick the line system in this order. The closed switch adds 0x02 to each
  // status byte.
  const std::uint8_t bits[] = {0x08, 0x04, 0x10, 0x00};  // 3Φ3, 3Φ4, 3V3A, 1Φ3
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(host.Exchange(SumProtocol::Request(1, static_cast<std::uint8_t>(0x35 + i)), 4).size(), 4u);
    Bytes status = host.Exchange(SumProtocol::Request(1, 0x44), 5);
    ASSERT_EQ(status.size(), 5u);
    EXPECT_EQ(status[3], bits[i] | 0x02);
  }
}

TEST_F(MeterLine, EnergyStopsStartsAndResets) {
  Readings r;
  r.energy = 1234.5678f;
  r.accumulatedMinutes = 125.5f;
  r.energyRunning = false;
  sum.SetReadings(1, r);
  Bytes held = host.Exchange(SumProtocol::Request(1, 0x43), 12);
  EXPECT_FLOAT_EQ(FloatAt(held, 3), 1234.5678f);
  EXPECT_FLOAT_EQ(FloatAt(held, 7), 125.5f);

  // Command 0x42 zeroes both the energy and the accumulation time.
  host.Exchange(SumProtocol::Request(1, 0x42), 4);
  Bytes reset = host.Exchange(SumProtocol::Request(1, 0x43), 12);
  EXPECT_EQ(FloatAt(reset, 3), 0.0f);
  EXPECT_EQ(FloatAt(reset, 7), 0.0f);

  host.Exchange(SumProtocol::Request(1, 0x41), 4);
  ASSERT_TRUE(sum.GetReadings(1).energyRunning);
  Bytes counting = host.Exchange(SumProtocol::Request(1, 0x43), 12);
  // Command 0x40 stops the count, so two reads in a row must be identical.
  EXPECT_GT(FloatAt(counting, 7), 0.0f) << "the accumulation time did not run after start";

  host.Exchange(SumProtocol::Request(1, 0x40), 4);
  Bytes stopped = host.Exchange(SumProtocol::Request(1, 0x43), 12);
  Bytes again = host.Exchange(SumProtocol::Request(1, 0x43), 12);
  EXPECT_EQ(stopped, again) << "energy still counts after stop";
}

TEST_F(MeterLine, StateLockFollowsLockAndUnlock) {
  host.Exchange(SumProtocol::Request(1, 0x3D), 4);
  EXPECT_TRUE(sum.GetReadings(1).locked);
  host.Exchange(SumProtocol::Request(1, 0x3E), 4);
  EXPECT_FALSE(sum.GetReadings(1).locked);
}

TEST_F(MeterLine, MissingMeterAndUnservedCommandStaySilent) {
  host.Send(SumProtocol::Request(9, 0x10));  // no meter at 9
  host.Send(SumProtocol::Request(2, 0x4A));  // the short single-phase meter has no ratios
  ExpectNoReplyBeforeProbe();
  auto log = sim.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].note, "no meter at this address");
  EXPECT_EQ(log[1].note, "command not served by this meter");
}

TEST_F(MeterLine, WrongSumIsLoggedAndNotAnswered) {
  // The correct sum would be 0x66.
  host.Send({0x55, 0x01, 0x10, 0x67});
  ASSERT_TRUE(sim.WaitForRequests(1, kPatience));
  ExpectNoReplyBeforeProbe();
  auto log = sim.Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].direction, Direction::In);
  EXPECT_EQ(log[0].bytes, (Bytes{0x55, 0x01, 0x10, 0x67}));
  EXPECT_EQ(log[0].note, "wrong sum, not answered");
}

TEST_F(MeterLine, StrayBytesAreSkippedAndTheNextRequestAnswered) {
  // None of the noise bytes is 0x55, the first byte of every request built here. The three bytes
  // are logged as one entry and are not counted as a request.
  Bytes noise{0x00, 0xFF, 0x13};
  Bytes request = SumProtocol::Request(1, 0x44);
  noise.insert(noise.end(), request.begin(), request.end());
  Bytes reply = host.Exchange(noise, 5);
  ASSERT_EQ(reply.size(), 5u);
  EXPECT_EQ(reply[2], 0x44);
  auto log = sim.Log();
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log[0].bytes, (Bytes{0x00, 0xFF, 0x13}));
  EXPECT_EQ(sim.RequestCount(), 1u) << "stray bytes counted as a request";
}

}  // namespace
}  // namespace instsim::testing
