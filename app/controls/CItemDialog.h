// The common base of the program's modal dialogs: a dialog from a template
// id, whose help id is that template id, with operations on a control
// given by its id.
#pragma once

#include "platform/ui/dialogs/CDialog.h"

class CItemDialog : public CDialog {
 public:
  CItemDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

  // Appends " *" to the control's label unless it is empty or marked.
  void MarkChanged(int controlId);
  // A missing control is ignored.
  void EnableItem(int controlId, BOOL enable);
};
