#include "platform/serial/serialport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using plat::serial::DeviceForPort;
using plat::serial::IsSupportedBaud;
using plat::serial::Parity;
using plat::serial::Port;

TEST(SerialPortDevice, EnvironmentNamesTheDeviceElseTheNthTerminal) {
  unsetenv("COM3");
  EXPECT_EQ(DeviceForPort(3), "/dev/ttyS2");
  setenv("COM3", "/dev/ttyUSB0", 1);
  EXPECT_EQ(DeviceForPort(3), "/dev/ttyUSB0");
  setenv("COM3", "", 1);
  EXPECT_EQ(DeviceForPort(3), "/dev/ttyS2") << "an empty COM3 must not name the current directory";
  unsetenv("COM3");
  EXPECT_EQ(DeviceForPort(1), "/dev/ttyS0");
  EXPECT_EQ(DeviceForPort(9), "/dev/ttyS8");
}

TEST(SerialPortDevice, PortNumbersOutsideOneToNineNameNoDevice) {
  for (int n : {-1, 0, 10}) EXPECT_EQ(DeviceForPort(n), "") << "port " << n;
}

TEST(SerialPortBaud, OnlyTheOfferedRatesAreAccepted) {
  for (unsigned b : {300u, 600u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u, 115200u})
    EXPECT_TRUE(IsSupportedBaud(b)) << b;
  for (unsigned b : {0u, 110u, 299u, 14400u, 56000u, 128000u, 230400u}) EXPECT_FALSE(IsSupportedBaud(b)) << b;
}

TEST(SerialPortOpen, MissingDeviceOrUnofferedRateLeavesThePortClosed) {
  Port p;
  EXPECT_FALSE(p.Open("/nonexistent/tty", 9600, Parity::kNone));
  EXPECT_FALSE(p.IsOpen());
  EXPECT_FALSE(p.Open("", 9600, Parity::kNone));
  EXPECT_FALSE(p.IsOpen());
  EXPECT_EQ(p.BytesQueued(), 0u);
  EXPECT_FALSE(p.WriteByte(0x55));
}

// A pseudo-terminal stands in for a line: the rate check must refuse before the
// device is touched, and a terminal accepts both parities.
TEST(SerialPortOpen, UnofferedRateIsRefusedOnARealTerminal) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  Port p;
  EXPECT_FALSE(p.Open(slave, 14400, Parity::kNone));
  EXPECT_FALSE(p.IsOpen());
  EXPECT_TRUE(p.Open(slave, 9600, Parity::kEven));
  EXPECT_TRUE(p.Open(slave, 300, Parity::kNone)) << "reopening an open port closes it first";
  p.Close();
  EXPECT_FALSE(p.IsOpen());
  close(master);
}

TEST(SerialPortOpen, ANonTerminalIsRefused) {
  Port p;
  EXPECT_FALSE(p.Open("/dev/null", 9600, Parity::kNone)) << "settings cannot be applied to /dev/null";
  EXPECT_FALSE(p.IsOpen());
}

}  // namespace
