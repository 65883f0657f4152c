#include "pages/sum/sumpages.h"

#include "pages/sum/tk63.h"
#include "pages/sum/tk63s.h"

void RegisterSumPages() {
  tk63::Class();
  tk63s::Class();
}
