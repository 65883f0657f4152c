#pragma once
// The multi-address patrol of the three-phase family (settings page tk65S):
// request 0x34, ten grid columns.

#include "pages/sum/multipatrolpage.h"
#include "platform/dialog/runtimeclass.h"

class mxj : public CMultiPatrolPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(mxj)

 public:
  mxj();
  ~mxj() override;
};
