#pragma once
// The chart kit's library entry. The program attaches the kit once before any
// chart window exists and detaches it at exit; the chart windows themselves
// come with the pages that draw trends.

namespace plat::chart {

inline constexpr int kProcessDetach = 0;
inline constexpr int kProcessAttach = 1;

// Attach sets the kit up, detach tears it down; any other reason is ignored.
// Returns true when the call was understood.
bool KitEntry(int reason);

// Between an attach and the matching detach.
bool KitAttached();

}  // namespace plat::chart
