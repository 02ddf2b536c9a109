// The base of the system's common dialogs (file, colour, font): each runs
// as a toolkit dialog, or in tests as a hidden window a script fills in.
#pragma once

#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/CDialog.h"

class CCommonDialog : public CDialog {
  DECLARE_DYNAMIC(CCommonDialog)

 public:
  explicit CCommonDialog(CWnd* parent);

 protected:
  // The owner the dialog runs for (the parent's top-level window, else the
  // active window).
  HWND Owner();
  // Asks the next scripted answer of the kind, with the dialog object
  // attached to a hidden window (the answer's owner argument) that holds
  // the controls AddScriptField made; the caller reads them and destroys
  // the window. False when no answer is scripted.
  bool AskScript(UiTestDriver::Prompt prompt, const CString& title, INT_PTR* result);
  virtual void AddScriptFields() {}
  HWND AddScriptField(int id, LPCTSTR text);
};
