// The Grid Properties dialog behind the map view's Grid command: the
// application registers it at start-up.
#pragma once

#include "view/commands/GridPropertiesDialog.h"

class CGridPropertiesRunner : public IGridPropertiesDialog {
 public:
  INT_PTR Run(CWnd* parent, CGridSettings& settings) override;
};
