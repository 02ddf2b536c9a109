// The hatch-pattern picker of the tool bars (menu 120): a white swatch,
// six black hatch swatches and the texts of "N" and "M".
#pragma once

#include "app/controls/COwnerDrawMenu.h"

class CSwatchMenu : public COwnerDrawMenu {
  DECLARE_DYNAMIC(CSwatchMenu)

 public:
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
};
