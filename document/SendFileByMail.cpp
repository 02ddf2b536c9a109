// Sending one file by mail through Simple MAPI.
#include "document/SendFileByMail.h"

#include "core/PathsAndLinks.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/FrameworkMail.h"

// Checks that a mail system is there before starting the modal send under a wait cursor, and shows
// a message box only when the result counts as a failure.
void SendFileByMail(const CString& path) {
  if (path.IsEmpty()) return;
  CWaitCursor wait;
  if (!AfxMailSystemAvailable()) {
    AfxMessageBox(kMailLoadFailedText);
    return;
  }
  if (AfxMailResultIsFailure(AfxSendFileModal(path, GetFileNamePart(path)))) AfxMessageBox(kMailSendFailedText);
}
