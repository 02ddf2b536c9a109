// The transfer's session status texts and the exact-name remote search.
#include "exchange/ftp/CFTPSession.h"

#include "exchange/ftp/CFTPProgressDlg.h"
#include "platform/shell/Registry.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"

// Turns the status codes of an Internet session into texts for the progress dialog, asks the user
// about a host whose certificate cannot be verified, and finds a remote file by exact name. The
// status callback needs SetProgressDlg first; until then its reports are dropped. The folder
// search is independent of the session object and works on the connection's current folder.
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
  // Only the two name-resolution codes bring a text of their own; it is taken by its length, so no
  // end mark is needed.
  if (withInformation && statusInformationLength != 0 && statusInformation != nullptr)
    text += CString(" - ") + CString(static_cast<const char*>(statusInformation), static_cast<int>(statusInformationLength));
  if (!text.IsEmpty()) m_pProgressDlg->UpdateProgress(text, 0, 0);
}

BOOL CFTPSession::OnUnverifiedCertificate(LPCTSTR host) {
  if (host == nullptr || *host == 0) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_CURRENT_USER, kFtpTrustedHostsKey, &key) == ERROR_SUCCESS) {
    DWORD size = 0;
    // The existence of a value with the host's name is the whole answer; its data is not read.
    const bool trusted = RegQueryValueEx(key, host, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (trusted) return TRUE;
  }
  CString format;
  format.LoadString(IDS_FTP_UNVERIFIED_CERTIFICATE);
  CString text;
  text.Format(static_cast<const char*>(format), host);
  if (AfxMessageBox(text, MB_YESNO | MB_ICONWARNING) != IDYES) return FALSE;
  // If the key cannot be made, Yes still holds for this call, but the host is asked about again
  // next time.
  if (RegCreateKey(HKEY_CURRENT_USER, kFtpTrustedHostsKey, &key) == ERROR_SUCCESS) {
    RegSetValueEx(key, host, 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 1);
    RegCloseKey(key);
  }
  return TRUE;
}

BOOL CFTPFolderFind::FindFile(LPCTSTR name, DWORD flags) {
  if (name == nullptr || *name == 0) return FALSE;
  if (!CFtpFileFind::FindFile(nullptr, flags)) return FALSE;
  // FindNextFile returns FALSE on the last entry although that entry is valid, so the name is
  // compared before the loop ends.
  for (BOOL more = TRUE; more;) {
    more = FindNextFile();
    if (GetFileName() == name) return TRUE;
  }
  return FALSE;
}
