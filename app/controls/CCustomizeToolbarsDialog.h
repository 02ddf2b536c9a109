// The Toolbars dialog of the Customize command: one check box per tool bar
// of the main frame, applied on OK.
#pragma once

#include "platform/ui/dialogs/CDialog.h"

class CCustomizeToolbarsDialog : public CDialog {
 public:
  CCustomizeToolbarsDialog();

  // Ticks each box whose tool bar is visible.
  BOOL OnInitDialog() override;
  // Shows each tool bar whose box is ticked and hides the others.
  void OnOK() override;
};
