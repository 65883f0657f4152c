/*
 * Describes the single-phase patrol for CSinglePatrolPage with four series. Each series pairs
 * reply float i with a label column, a colour and a thin line, and all four are shown from the
 * start. The layout is built once and shared by every page.
 */
#include "pages/sum/xj1.h"

MH_IMPLEMENT_DYNCREATE(xj1)

namespace {

using namespace plat::chart;

const CSinglePatrolPage::Layout& PageLayout() {
  static const CSinglePatrolPage::Layout layout{
      .family = patrol::SinglePhase(),
      .templateFile = "xj1.mod",
      .columns = 6,
      // U, I, P and the frequency.
      .shortFloats = {0, 1, 2, 3},
      .floats = {0, 1, 2, 3},
      .labelColumns = {1, 2, 3, 5},
      .colours = {0x0000FF, 0x00FF00, 0x00FFFF, 0x0000C6},
      .styles = {kStyleThinLine, kStyleThinLine, kStyleThinLine, kStyleThinLine},
      .initiallyShown = 4,
      .slider = 1158,
      .valueFontSize = 14,
  };
  return layout;
}

}  // namespace

xj1::xj1() : CSinglePatrolPage(PageLayout()) {}

xj1::~xj1() = default;
