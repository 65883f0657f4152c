/*
 * Gives, for each of four harmonic and waveform poll pages, the model title, template, simulator
 * profile and readings a GUI test sets up, and the label ids a good read must fill. KindOf returns
 * that data, and Make builds the matching page class. Make takes the template as its own argument
 * instead of reading it from KindOf.
 */
#pragma once
// The harmonic and waveform pages as the GUI tests make them: each page's
// class, template, meter and the labels its reads fill.

#include "pages/sum/tk1617.h"
#include "pages/sum/tk6393.h"
#include "pages/sum/tk6396.h"
#include "pages/sum/tk6503.h"
#include "tests/support/pages/pagehost.h"

#include <memory>
#include <vector>

namespace wavetest {

using pagetest::Host;

enum class Kind { k6503, k6393, k6396, k1617 };

// Inclusive on both ends: Range(1049, 1098) gives 50 ids, and first greater than last gives an
// empty list.
inline std::vector<int> Range(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

// What each page is made of and what its reads fill.
struct PageKind {
  const char* model;
  int templ;
  instsim::Profile profile;
  instsim::Readings readings;
  std::vector<int> filled;
};

// energy affects only k6503: when false, the last two of tk6503::kValueIds are left out. For
// k6503, Range(1045, 1127) without 1046 to 1048 adds 1045 and 1049 to 1127. For k6393, the first
// 15 value ids are followed by the voltage and then the current harmonics 1 to kHarmonics. A kind
// outside the switch falls through to a default-built PageKind.
inline PageKind KindOf(Kind kind, bool energy) {
  std::vector<int> filled;
  switch (kind) {
    case Kind::k6503:
      filled = {tk6503::kValueIds.begin(), tk6503::kValueIds.end() - (energy ? 0 : 2)};
      for (int id : Range(1045, 1127))
        if (id < 1046 || id > 1048) filled.push_back(id);
      return {"6503", 193, instsim::Profile::ThreePhaseSampler(), instsim::Readings(), filled};
    case Kind::k6393:
      filled = {tk6503::kValueIds.begin(), tk6503::kValueIds.begin() + 15};
      for (bool current : {false, true})
        for (int k = 1; k <= tk6393::kHarmonics; ++k) filled.push_back(tk6393::HarmonicId(current, k));
      return {"6393", 207, instsim::Profile::Harmonic(), instsim::Readings::Harmonic6393(), filled};
    case Kind::k6396:
      return {"6396",
              208,
              instsim::Profile::BallastTester(),
              instsim::Readings::BallastTester(),
              {1006, 1007, 1008, 1009, 1010, 1018, 1017, 1019, 1020, 1021,
               1023, 1024, 1025, 1035, 1036, 1042, 1046, 1047, 1048, 1040}};
    case Kind::k1617:
      filled = Range(1049, 1098);
      filled.push_back(tk1617::IDC_TOTAL);
      return {"RA6116", 206, instsim::Profile::Harmonic(), instsim::Readings(), filled};
  }
  return {};
}

// Each kind builds its own page class. A kind outside the switch returns a null pointer.
inline std::unique_ptr<CPollPage> Make(Kind kind, Host& host, int templ) {
  switch (kind) {
    case Kind::k6503:
      return pagetest::MakePage<tk6503>(host, templ);
    case Kind::k6393:
      return pagetest::MakePage<tk6393>(host, templ);
    case Kind::k6396:
      return pagetest::MakePage<tk6396>(host, templ);
    case Kind::k1617:
      return pagetest::MakePage<tk1617>(host, templ);
  }
  return {};
}

}  // namespace wavetest
