// The line-style picker of the tool bars (menu 114): each dash pattern
// drawn as a sample band, and the texts of "N" and "M".
#pragma once

#include "app/controls/COwnerDrawMenu.h"

class CLineStyleMenu : public COwnerDrawMenu {
  DECLARE_DYNAMIC(CLineStyleMenu)

 public:
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
};
