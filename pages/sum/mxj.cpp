/*
 * Supplies the three-phase multi-address patrol layout: ten nine-character columns, with fixed
 * captions for a cleared sheet.
 */
#include "pages/sum/mxj.h"

MH_IMPLEMENT_DYNCREATE(mxj)

namespace {

const CMultiPatrolPage::Layout& PageLayout() {
  // Generated sheets take their captions from template cells (11, 8)-(11, 17).
  static const CMultiPatrolPage::Layout layout{
      .family = patrol::ThreePhase(),
      .columns = 10,
      .columnWidth = 9.0,
      .captionRow = 7,
      .cleared = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic", "P", "Pf", "F", "Time"},
  };
  return layout;
}

}  // namespace

mxj::mxj() : CMultiPatrolPage(PageLayout()) {}

mxj::~mxj() = default;
