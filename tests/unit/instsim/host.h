#pragma once
// The host end of the simulator's line, driven with plain POSIX calls so the
// simulator is tested on its own.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "instsim/simulator.h"
#include "instsim/sumprotocol.h"

namespace instsim::testing {

inline constexpr auto kPatience = std::chrono::seconds(10);

class Host {
 public:
  Host() = default;
  explicit Host(const std::string& path) { Open(path); }
  ~Host() { Close(); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  void Open(const std::string& path) { fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool IsOpen() const { return fd_ >= 0; }

  void Send(const Bytes& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads until n bytes have come or the patience runs out.
  Bytes Receive(std::size_t n) {
    Bytes got;
    const auto until = Clock::now() + kPatience;
    while (got.size() < n && Clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      std::uint8_t buffer[2048];
      ssize_t k = ::read(fd_, buffer, std::min(sizeof buffer, n - got.size()));
      if (k > 0) got.insert(got.end(), buffer, buffer + k);
    }
    return got;
  }

  Bytes Exchange(const Bytes& request, std::size_t replyLength) {
    Send(request);
    return Receive(replyLength);
  }

 private:
  int fd_ = -1;
};

// A meter line with addresses 1 (every command, long replies), 2 (short 0x10
// reply), 3 (short 0x34 reply) and 4 (517-byte 0x71 reply); other addresses
// are silent.
class MeterLine : public ::testing::Test {
 protected:
  void SetUp() override {
    sum.SetProfile(1, Profile::Full());
    sum.SetProfile(2, Profile::SinglePhaseShort());
    sum.SetProfile(3, Profile::ThreePhaseShort());
    sum.SetProfile(4, Profile::ThreePhaseSampler());
    ASSERT_TRUE(sim.Start());
    host.Open(sim.DevicePath());
    ASSERT_TRUE(host.IsOpen()) << sim.DevicePath();
  }

  // A reply that did not come shows as the next reply being the probe's.
  void ExpectNoReplyBeforeProbe() {
    const Bytes probe = SumProtocol::Request(1, 0x4A);
    host.Send(probe);
    Bytes got = host.Receive(8);
    ASSERT_EQ(got.size(), 8u) << "the probe request got no reply";
    EXPECT_EQ(got[2], 0x4A) << "a reply came that should not have: " << Simulator::Hex(got);
  }

  SumProtocol sum;
  Simulator sim{sum};
  Host host;
};

inline bool SumMatches(const Bytes& r) {
  return r.size() >= 2 && SumProtocol::Sum(std::span(r).first(r.size() - 1)) == r.back();
}

inline float FloatAt(const Bytes& r, std::size_t at) {
  std::uint32_t bits = 0;
  for (int k = 0; k < 4; ++k) bits |= std::uint32_t{r.at(at + k)} << (8 * k);
  return std::bit_cast<float>(bits);
}

}  // namespace instsim::testing
