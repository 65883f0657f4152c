#pragma once
// Answers every message box during a test and remembers what it was asked.

#include "platform/window/msgbox.h"

#include <deque>
#include <vector>

namespace testsupport {

class BoxRecorder {
 public:
  // Answers queued with Answer() are used in order; after that every box gets
  // its first button (OK or Yes).
  BoxRecorder() {
    plat::win::SetBoxResponder([this](const plat::win::BoxCall& c) {
      calls.push_back(c);
      if (!answers_.empty()) {
        int a = answers_.front();
        answers_.pop_front();
        return a;
      }
      unsigned buttons = c.type & 0x0F;
      return (buttons == plat::win::kBoxYesNo || buttons == plat::win::kBoxYesNoCancel) ? plat::win::kIdYes
                                                                                         : plat::win::kIdOk;
    });
  }
  ~BoxRecorder() { plat::win::SetBoxResponder(DefaultResponder()); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  void Answer(int id) { answers_.push_back(id); }
  QString LastText() const { return calls.empty() ? QString() : calls.back().text; }

  std::vector<plat::win::BoxCall> calls;

  // What the test main installs between recorders: a box nobody expected is
  // answered so the run goes on, and the test that caused it fails.
  static plat::win::BoxResponder DefaultResponder();

 private:
  std::deque<int> answers_;
};

}  // namespace testsupport
