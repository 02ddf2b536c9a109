// The line-width picker of the tool bars (menu 113): each width drawn at
// its real size beside its number, and the texts of "N" and "M".
#pragma once

#include "app/controls/COwnerDrawMenu.h"

class CLineWidthMenu : public COwnerDrawMenu {
  DECLARE_DYNAMIC(CLineWidthMenu)

 public:
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  // 120 pixels wide, the item height less 4 high.
  void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;
};
