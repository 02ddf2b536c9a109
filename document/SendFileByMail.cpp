// Sending one file by mail through Simple MAPI.
#include "document/SendFileByMail.h"

#include <string>

#include "core/PathsAndLinks.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/FrameworkMail.h"

void SendFileByMail(const CString& path) {
  if (path.IsEmpty()) return;
  CWaitCursor wait;
  if (!AfxMailSystemAvailable()) {
    AfxMessageBox(kMailLoadFailedText);
    return;
  }
  // The whole path goes to the mail system: cut to a fixed length it could
  // name another file.
  std::string pathName = path.Str();
  std::string fileName = GetFileNamePart(path).Str();
  MapiFileDesc file{};
  file.nPosition = static_cast<ULONG>(-1);
  file.lpszPathName = pathName.data();
  file.lpszFileName = fileName.data();
  MapiMessage message{};
  message.nFileCount = 1;
  message.lpFiles = &file;
  if (AfxMailResultIsFailure(AfxSendMailModal(&message, MAPI_LOGON_UI | MAPI_DIALOG)))
    AfxMessageBox(kMailSendFailedText);
}
