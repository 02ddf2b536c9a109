// The Format Map dialog behind the map view's Format Map command: the
// application registers it at start-up.
#pragma once

#include "view/commands/FormatMapDialog.h"

class CFormatMapRunner : public IFormatMapDialog {
 public:
  void Run(const CFormatMapRequest& request) override;
};
