// Sending one file as the only attachment of a new mail message.
#pragma once

#include "platform/base/CString.h"

// Opens the mail program's compose window with the file attached, modal
// over the application. A missing mail system and a failed send are told to
// the user; a cancelled compose window and a failed logon are not. An empty
// path mails nothing.
void SendFileByMail(const CString& path);
