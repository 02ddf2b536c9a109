// A dialog with one help page: its Help button, and F1 without Shift, Ctrl
// or Alt, ask the main window for the dialog's help context; with one of
// those keys held F1 goes on as any other key.
#pragma once

#include "app/controls/CItemDialog.h"
#include "platform/ui/MessageMap.h"

class CContextHelpDialog : public CItemDialog {
 public:
  CContextHelpDialog(UINT templateId, CWnd* parent, DWORD helpContext)
      : CItemDialog(templateId, parent), m_helpContext(helpContext) {}

  void OnHelp();

 protected:
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  DWORD m_helpContext;
};
