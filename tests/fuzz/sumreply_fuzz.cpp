// The reply check of the additive-sum meters: any bytes as what was queued
// when the reply was read, the first byte choosing the length the page
// expected.

#include "link/sumframe.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t expected = data[0] % 40;
  const std::uint8_t* reply = data + 1;
  const std::size_t count = size - 1;
  const bool accepted = IsReplyAccepted(reply, count, expected);
  // Accepted means: long enough, 0xAA first, the last byte the sum of the others.
  if (accepted && (count < 4 || count < expected || reply[0] != kSumReplyHead ||
                   FrameSum(std::span(reply, count - 1)) != reply[count - 1]))
    std::abort();
  return 0;
}
