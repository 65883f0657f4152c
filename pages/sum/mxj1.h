#pragma once
// The multi-address patrol of the single-phase family (settings page tk63s):
// request 0x10, six grid columns.

#include "pages/sum/multipatrolpage.h"
#include "platform/dialog/runtimeclass.h"

class mxj1 : public CMultiPatrolPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(mxj1)

 public:
  mxj1();
  ~mxj1() override;
};
