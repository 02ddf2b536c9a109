// The two thread messages with which the FTP worker reports to the
// application, and the heap records they carry.
#pragma once

#include <string.h>
#include <strings.h>

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Both are posted to the user-interface thread with wParam 0 and lParam
// pointing to a record made with new; the handler owns it from then on and
// deletes it, whatever it does with it.
constexpr UINT WM_FTP_FILE_DOWNLOADED = 0x496;
constexpr UINT WM_FTP_SHOW_DIALOG = 0x497;

// Longer strings than these make the handler drop the record: a cut path
// or name would name something else.
constexpr int kFtpMaxFieldLength = 4096;
constexpr int kFtpMaxNameListLength = 64 * 1024;

// Overwrites the text before it is let go, so that no password stays
// behind in freed memory.
inline void WipeString(CString& text) {
  const int length = text.GetLength();
  if (length > 0) explicit_bzero(text.GetBuffer(length), static_cast<size_t>(length));
  text.ReleaseBuffer(0);
}

// A file fetched to the local disk, to be opened by its kind.
struct CFtpDownloadRecord {
  CString localPath;
  CString server;
  CString userName;
  CString password;
  CString remotePath;

  CFtpDownloadRecord() = default;
  CFtpDownloadRecord(const CFtpDownloadRecord&) = delete;
  CFtpDownloadRecord& operator=(const CFtpDownloadRecord&) = delete;
  ~CFtpDownloadRecord() {
    for (CString* field : {&localPath, &server, &userName, &password, &remotePath}) WipeString(*field);
  }
  bool IsWithinBounds() const {
    for (const CString* field : {&localPath, &server, &userName, &password, &remotePath})
      if (field->GetLength() > kFtpMaxFieldLength) return false;
    return true;
  }
};

// The FTP dialog to be shown again after a transfer. Lists hold names
// separated by carriage returns.
struct CFtpDialogRecord {
  // Non-zero: open from a server; zero: save to one.
  std::int32_t direction = 0;
  CString server;
  CString userName;
  CString password;
  CString remoteNames;
  CString localNames;

  CFtpDialogRecord() = default;
  CFtpDialogRecord(const CFtpDialogRecord&) = delete;
  CFtpDialogRecord& operator=(const CFtpDialogRecord&) = delete;
  ~CFtpDialogRecord() {
    for (CString* field : {&server, &userName, &password, &remoteNames, &localNames}) WipeString(*field);
  }
  bool IsWithinBounds() const {
    return server.GetLength() <= kFtpMaxFieldLength && userName.GetLength() <= kFtpMaxFieldLength &&
           password.GetLength() <= kFtpMaxFieldLength && remoteNames.GetLength() <= kFtpMaxNameListLength &&
           localNames.GetLength() <= kFtpMaxNameListLength;
  }
};
