#include "pages/sum/xj.h"

MH_IMPLEMENT_DYNCREATE(xj)

namespace {

using namespace plat::chart;

const CSinglePatrolPage::Layout& PageLayout() {
  static const CSinglePatrolPage::Layout layout{
      .family = patrol::ThreePhaseOneAddress(),
      .templateFile = "xj.mod",
      .columns = 10,
      // The phase voltages, the phase currents, the total power, and the
      // frequency where the reply has one.
      .shortFloats = {0, 3, 6, 1, 4, 7, 11, -1},
      .floats = {0, 4, 8, 1, 5, 9, 14, 16},
      .labelColumns = {1, 2, 3, 4, 5, 6, 7, 9},
      .colours = {0x0000FF, 0x00FF00, 0x00FFFF, 0x0000C6, 0x00C600, 0x00C6C6, 0x000080, 0x800000},
      .styles = {kStyleThickLine, kStyleThickLine, kStyleThickLine, kStyleThinLine, kStyleThinLine, kStyleThinLine,
                 kStyleThinLine, kStyleThinLine},
      .initiallyShown = 6,  // power and frequency stay off at first
      .slider = 1163,
      .valueFontSize = 12,
      .portLostBox = true,
  };
  return layout;
}

}  // namespace

xj::xj() : CSinglePatrolPage(PageLayout()) {}

xj::~xj() = default;
