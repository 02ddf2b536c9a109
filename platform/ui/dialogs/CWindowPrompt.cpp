// The model's prompt shown as a message box of the main window.
#include "platform/ui/dialogs/CWindowPrompt.h"

#include "platform/ui/CWnd.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWinApp.h"

int CWindowPrompt::ShowMessage(const CString& text, const CString& caption, UINT type) {
  CWnd* main = AfxGetMainWnd();
  return ::MessageBox(main != nullptr ? main->GetSafeHwnd() : nullptr, text, caption, type);
}
