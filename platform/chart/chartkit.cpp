#include "platform/chart/chartkit.h"

namespace plat::chart {

namespace {
bool g_attached = false;
}  // namespace

bool KitEntry(int reason) {
  switch (reason) {
    case kProcessAttach:
      g_attached = true;
      return true;
    case kProcessDetach:
      g_attached = false;
      return true;
    default:
      return false;
  }
}

bool KitAttached() { return g_attached; }

}  // namespace plat::chart
