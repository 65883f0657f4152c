#pragma once
// The single-address patrol of the three-phase family (settings page tk65S):
// request 0x34, ten grid columns, eight series.

#include "pages/sum/singlepatrolpage.h"
#include "platform/dialog/runtimeclass.h"

class xj : public CSinglePatrolPage {
  Q_OBJECT
  MH_DECLARE_DYNCREATE(xj)

 public:
  xj();
  ~xj() override;
};
