/*
 * Supplies the single-phase multi-address patrol layout: six columns 13.5 characters wide.
 */
#include "pages/sum/mxj1.h"

MH_IMPLEMENT_DYNCREATE(mxj1)

namespace {

const CMultiPatrolPage::Layout& PageLayout() {
  // Template cells (11, 1)-(11, 6) give the captions, for cleared sheets too.
  static const CMultiPatrolPage::Layout layout{
      .family = patrol::SinglePhase(),
      .columns = 6,
      .columnWidth = 13.5,
      .captionRow = 0,
      .cleared = {},
  };
  return layout;
}

}  // namespace

mxj1::mxj1() : CMultiPatrolPage(PageLayout()) {}

mxj1::~mxj1() = default;
