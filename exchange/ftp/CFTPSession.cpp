// The transfer's session status texts and the exact-name remote search.
#include "exchange/ftp/CFTPSession.h"

#include "exchange/ftp/CFTPProgressDlg.h"
#include "resources/resource.h"

CFTPSession::CFTPSession(LPCTSTR agent) : CInternetSession(agent, 1) {}

CFTPSession::~CFTPSession() = default;

void CFTPSession::OnStatusCallback(DWORD_PTR, DWORD internetStatus, LPVOID statusInformation,
                                   DWORD statusInformationLength) {
  if (m_pProgressDlg == nullptr || !m_pProgressDlg->HasWindow()) return;
  UINT id = 0;
  bool withInformation = false;
  switch (internetStatus) {
    case INTERNET_STATUS_RESOLVING_NAME: id = IDS_FTP_STATUS_RESOLVING; withInformation = true; break;
    case INTERNET_STATUS_NAME_RESOLVED: id = IDS_FTP_STATUS_RESOLVED; withInformation = true; break;
    case INTERNET_STATUS_CONNECTING_TO_SERVER: id = IDS_FTP_STATUS_CONNECTING; break;
    case INTERNET_STATUS_CONNECTED_TO_SERVER: id = IDS_FTP_STATUS_CONNECTED; break;
    case INTERNET_STATUS_CLOSING_CONNECTION: id = IDS_FTP_STATUS_CLOSING; break;
    case INTERNET_STATUS_CONNECTION_CLOSED: id = IDS_FTP_STATUS_CLOSED; break;
    case INTERNET_STATUS_HANDLE_CREATED: id = IDS_FTP_STATUS_HANDLE_CREATED; break;
    case INTERNET_STATUS_HANDLE_CLOSING: id = IDS_FTP_STATUS_HANDLE_CLOSING; break;
    case INTERNET_STATUS_REQUEST_COMPLETE: id = IDS_FTP_STATUS_COMPLETE; break;
    default: return;
  }
  CString text;
  text.LoadString(id);
  if (withInformation && statusInformationLength != 0 && statusInformation != nullptr)
    text += CString(" - ") + CString(static_cast<const char*>(statusInformation), static_cast<int>(statusInformationLength));
  if (!text.IsEmpty()) m_pProgressDlg->UpdateProgress(text, 0, 0);
}

BOOL CFTPFolderFind::FindFile(LPCTSTR name, DWORD flags) {
  if (name == nullptr || *name == 0) return FALSE;
  if (!CFtpFileFind::FindFile(nullptr, flags)) return FALSE;
  for (BOOL more = TRUE; more;) {
    more = FindNextFile();
    if (GetFileName() == name) return TRUE;
  }
  return FALSE;
}
