// Built-in texts for the framework's string and prompt ids.
#include "platform/ui/framework/FrameworkStrings.h"

#include "platform/shell/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/FrameworkIds.h"

namespace {
const char* BuiltInText(UINT id) {
  switch (id) {
    case AFX_IDS_UNTITLED: return "Untitled";
    case AFX_IDS_SAVEFILE: return "Save As";
    case AFX_IDS_SAVEFILECOPY: return "Save Copy As";
    case AFX_IDS_OPENFILE: return "Open";
    case AFX_IDS_ALLFILTER: return "All Files (*.*)";
    case AFX_IDP_INVALID_FILENAME: return "Invalid filename.";
    case AFX_IDP_FAILED_TO_OPEN_DOC: return "Failed to open document.";
    case AFX_IDP_FAILED_TO_SAVE_DOC: return "Failed to save document.";
    case AFX_IDP_ASK_TO_SAVE: return "Save changes to %1?";
    case AFX_IDP_FAILED_TO_CREATE_DOC: return "Failed to create empty document.";
    case AFX_IDP_FILE_TOO_LARGE: return "The file is too large to open.";
    case AFX_IDP_FAILED_TO_START_PRINT: return "Could not start print job.";
    case AFX_IDP_INTERNAL_FAILURE: return "Internal application error.";
    case AFX_IDP_COMMAND_FAILURE: return "Command failed.";
    case AFX_IDP_FAILED_MEMORY_ALLOC: return "Insufficient memory to perform operation.";
    case AFX_IDP_FAILED_INVALID_FORMAT: return "Unexpected file format.";
    default: return "";
  }
}
}  // namespace

CString AfxFrameworkString(UINT id) {
  if (const char* text = AfxFindResourceString(id)) return CString(text);
  return CString(BuiltInText(id));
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
