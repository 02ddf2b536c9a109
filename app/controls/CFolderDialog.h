// The folder chooser: the system's file dialog turned into a dialog that
// returns the folder being browsed when the user presses Select.
#pragma once

#include "platform/ui/dialogs/CFileDialog.h"

class CFolderDialog : public CFileDialog {
  DECLARE_DYNAMIC(CFolderDialog)

 public:
  // target receives the chosen folder; it must outlive the dialog.
  explicit CFolderDialog(CString* target);

  // IDOK with the folder written into the target; IDCANCEL leaves it.
  INT_PTR DoModal() override;

 protected:
  void OnInitDone() override;

 private:
  CString* m_target;
};
