#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace instsim {

using Bytes = std::vector<std::uint8_t>;

// What a protocol makes of the bytes received and not yet consumed. The
// simulator consumes `length` bytes from the front of its input and acts on
// the kind.
struct Verdict {
  enum class Kind {
    NeedMore,  // the front of the input may still become a frame: wait for more bytes
    Skip,      // `length` bytes that cannot start a frame: drop them and look again
    Ignore,    // a complete frame that is not answered (a wrong check, a command nobody serves)
    Answer,    // a complete request; `reply` says what goes back
  };
  Kind kind = Kind::NeedMore;
  std::size_t length = 0;
  // Key under which faults are looked up: the addressed unit and its command
  // or function code. -1 when the frame has none.
  int unit = -1;
  int function = -1;
  // Nothing: the addressed unit stays silent (no such unit, command not served).
  std::optional<Bytes> reply;
  int delayMs = 0;   // how long the unit takes before it starts to answer
  std::string note;  // for the log: why a frame was skipped or ignored
};

// A wire protocol spoken by the simulated instruments. The simulator owns the
// byte stream, pacing, faults and the log; a protocol only frames requests and
// decides on answers. Examine runs on the simulator's thread; anything a test
// may change meanwhile must be guarded by the protocol itself.
class Protocol {
 public:
  virtual ~Protocol() = default;

  virtual Verdict Examine(std::span<const std::uint8_t> pending) = 0;

  // Recomputes the check bytes of a reply after a fault edited its header,
  // so that the header is the only thing wrong with it.
  virtual void Reseal(Bytes& reply) const { (void)reply; }
};

}  // namespace instsim
