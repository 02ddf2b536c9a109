// The line-end picker of the tool bars (menu 116): lines with arrowheads
// and dots at their begin, end or both, and the texts of "N" and "M".
#pragma once

#include "app/controls/COwnerDrawMenu.h"

class CLineEndMenu : public COwnerDrawMenu {
  DECLARE_DYNAMIC(CLineEndMenu)

 public:
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  // 100 pixels wide, the item height less 4 high.
  void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;
};
