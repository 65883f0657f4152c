#pragma once
// The calibrator source on the bench's second line: it takes ASCII commands,
// one a line, and answers nothing. "OPER" switches its output on, "STBY" off.
// Line ends may be LF, CR or both, in either order, with a trailing zero byte.

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "instsim/protocol.h"

namespace instsim {

class CalibratorProtocol : public Protocol {
 public:
  // Every command line received, without its line end, in order.
  std::vector<std::string> Lines() const;
  void ClearLines();
  // Output on since the last "OPER", off since the last "STBY" (off at start).
  bool Operating() const;

  Verdict Examine(std::span<const std::uint8_t> pending) override;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  bool operating_ = false;
};

}  // namespace instsim
