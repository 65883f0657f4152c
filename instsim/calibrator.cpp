#include "instsim/calibrator.h"

#include <algorithm>

namespace instsim {

namespace {

bool IsLineEnd(std::uint8_t b) { return b == '\n' || b == '\r' || b == 0; }

}  // namespace

std::vector<std::string> CalibratorProtocol::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void CalibratorProtocol::ClearLines() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

bool CalibratorProtocol::Operating() const {
  std::lock_guard lock(mutex_);
  return operating_;
}

Verdict CalibratorProtocol::Examine(std::span<const std::uint8_t> pending) {
  Verdict v;
  if (pending.empty()) return v;
  // The rest of a line end that came after its line was taken.
  if (IsLineEnd(pending[0])) {
    v.kind = Verdict::Kind::Skip;
    v.length = static_cast<std::size_t>(std::find_if_not(pending.begin(), pending.end(), IsLineEnd) - pending.begin());
    v.note = "line end";
    return v;
  }
  auto end = std::find_if(pending.begin(), pending.end(), IsLineEnd);
  if (end == pending.end()) return v;
  const std::string line(pending.begin(), end);
  // The line end goes with its line as far as it has come.
  end = std::find_if_not(end, pending.end(), IsLineEnd);
  v.kind = Verdict::Kind::Answer;
  v.length = static_cast<std::size_t>(end - pending.begin());
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
  if (line == "OPER") operating_ = true;
  if (line == "STBY") operating_ = false;
  if (line != "OPER" && line != "STBY") v.note = "unknown command";
  return v;
}

}  // namespace instsim
