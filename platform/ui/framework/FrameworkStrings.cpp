// The framework's texts, read from the program's string table.
#include "platform/ui/framework/FrameworkStrings.h"

#include "platform/shell/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"

// The lookup here feeds the other helpers: a missing id becomes an empty text, a null argument
// replaces %1 with nothing, and the message boxes hand the finished text to AfxMessageBox.
CString AfxFrameworkString(UINT id) {
  const char* text = AfxFindResourceString(id);
  return CString(text ? text : "");
}

CString AfxFormatFrameworkString1(UINT id, const char* arg) {
  CString text = AfxFrameworkString(id);
  text.Replace("%1", arg ? arg : "");
  return text;
}

int AfxFrameworkMessageBox(UINT id, UINT type) { return AfxMessageBox(AfxFrameworkString(id), type); }

int AfxFrameworkMessageBox(UINT id, const char* arg, UINT type) {
  return AfxMessageBox(AfxFormatFrameworkString1(id, arg), type);
}
