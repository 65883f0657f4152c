#pragma once
// The rules of one wire protocol as a page sees them: how the frames of its
// requests are sent and how a reply to the request sent last is judged. A
// page holds one object of its protocol's rules and sends every request
// through it, so the page base can judge replies and time-outs alike for
// every family. The additive-sum rules are CSumRules (link/sumframe.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class CFrameRules {
 public:
  CFrameRules() = default;
  virtual ~CFrameRules() = default;
  CFrameRules(const CFrameRules&) = delete;
  CFrameRules& operator=(const CFrameRules&) = delete;

  // A reply of reply.size() bytes (all that was queued) that completed the
  // wait for `expected` bytes, to the request sent last.
  [[nodiscard]] virtual bool IsReplyGood(std::span<const std::uint8_t> reply, std::size_t expected) const = 0;
  // What the bytes queued when the wait ran out say beyond "a wrong reply":
  // the code of a refusal when the protocol has one and the bytes are it.
  [[nodiscard]] virtual std::optional<int> RefusalCode(std::span<const std::uint8_t> queued) const {
    (void)queued;
    return std::nullopt;
  }
};
