/*
 * Calls the Class() function of each of the thirteen additive-sum page types in turn; a new page
 * type of these families needs its header included and a call added here.
 */
#include "pages/sum/sumpages.h"

#include "pages/sum/tk1617.h"
#include "pages/sum/mxj.h"
#include "pages/sum/mxj1.h"
#include "pages/sum/tk63.h"
#include "pages/sum/tk6502.h"
#include "pages/sum/tk6505.h"
#include "pages/sum/tk63s.h"
#include "pages/sum/tk65s.h"
#include "pages/sum/tk6393.h"
#include "pages/sum/tk6396.h"
#include "pages/sum/tk6503.h"
#include "pages/sum/xj.h"
#include "pages/sum/xj1.h"

void RegisterSumPages() {
  tk63::Class();
  tk63s::Class();
  tk6502::Class();
  tk6505::Class();
  tk65S::Class();
  tk6503::Class();
  tk6393::Class();
  tk6396::Class();
  tk1617::Class();
  xj::Class();
  xj1::Class();
  mxj::Class();
  mxj1::Class();
}
