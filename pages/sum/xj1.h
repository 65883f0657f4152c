#pragma once
// The single-address patrol of the single-phase family (settings page tk63s):
// request 0x10, six grid columns, four series.

#include "pages/sum/singlepatrolpage.h"
#include "platform/dialog/runtimeclass.h"

class xj1 : public CSinglePatrolPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(xj1)

 public:
  xj1();
  ~xj1() override;
};
