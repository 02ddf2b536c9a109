// The outline's print preview: the map's own preview (middle-button
// auto-scrolling, no scrolling for the wheel with Shift or Ctrl, the
// application's colour around the pages) as a class of the outline's.
#pragma once

#include "view/mapview/CPrView.h"

class COutlinePrintPreView : public CPrView {
  DECLARE_DYNCREATE(COutlinePrintPreView)

 public:
  COutlinePrintPreView() = default;
};
