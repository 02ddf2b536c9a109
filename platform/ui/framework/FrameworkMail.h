// Mail from the framework's documents: MAPISendMail run modally over the
// application's windows, as the File > Send command runs it.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/shell/SimpleMapi.h"

// Calls MAPISendMail with the main window's top-level owner as parent.
// While it runs, the application's modeless windows and the owner are
// disabled and the owner holds the mouse capture; all of that is undone
// before it returns. Answers MAPISendMail's result.
ULONG AfxSendMailModal(lpMapiMessage message, FLAGS flags);

// Mails one file through AfxSendMailModal, asking the user for the
// recipients (logon and composer dialogs). The whole path goes to the mail
// system: cut to a fixed length it could name another file. fileName is the
// name the attachment shows.
ULONG AfxSendFileModal(const CString& path, const CString& fileName);

// Whether a MAPISendMail result is worth telling the user about: success,
// a cancelled composer and a failed logon are not.
bool AfxMailResultIsFailure(ULONG result);

// Removes the copy that the last File > Send of a modified or untitled
// document mailed; the next send and the process's exit do it anyway.
void AfxDiscardMailedCopy();
