// The FTP worker's reports: a downloaded file to open, and the FTP dialog
// to show again after a transfer.
#include <chrono>
#include <memory>
#include <thread>

#include "app/controls/MapBuilderView.h"
#include "app/shell/CPlexarApp.h"
#include "app/shell/OpenerSupport.h"
#include "document/FtpMessages.h"
#include "exchange/ftp/CFTPClientDlg.h"

namespace {

// The pending origin goes however the handler ends. The document keeps no
// password, so there is none to wipe.
class PendingOriginScope {
 public:
  // Keeps a reference to the owning pointer itself, not to the origin. An origin created after the
  // scope began is therefore wiped and released too.
  explicit PendingOriginScope(std::unique_ptr<CPlexarDoc::CFtpOrigin>& origin) : m_origin(origin) {}
  ~PendingOriginScope() {
    // There may be no origin at all, as when the download record names no server.
    if (m_origin != nullptr) {
      WipeString(m_origin->server);
      WipeString(m_origin->login);
      WipeString(m_origin->folder);
    }
    m_origin.reset();
  }
  // A copy would clear the same pointer a second time, at the end of its own life.
  PendingOriginScope(const PendingOriginScope&) = delete;
  PendingOriginScope& operator=(const PendingOriginScope&) = delete;

 private:
  std::unique_ptr<CPlexarDoc::CFtpOrigin>& m_origin;
};

}  // namespace

// TRUE tells the caller that the message was dealt with; FALSE leaves it to the usual handling.
BOOL CPlexarApp::OnThreadMessage(MSG* msg) {
  switch (msg->message) {
    case WM_FTP_FILE_DOWNLOADED:
      OnFtpFileDownloaded(msg->wParam, msg->lParam);
      return TRUE;
    case WM_FTP_SHOW_DIALOG:
      OnFtpShowDialog(msg->wParam, msg->lParam);
      return TRUE;
    default:
      return FALSE;
  }
}

void CPlexarApp::OnFtpFileDownloaded(WPARAM, LPARAM lParam) {
  // The message hands over ownership of the record, so it is taken before any test and freed on
  // every return.
  std::unique_ptr<CFtpDownloadRecord> record(reinterpret_cast<CFtpDownloadRecord*>(lParam));
  if (record == nullptr || record->localPath.IsEmpty() || !record->IsWithinBounds()) return;
  // Set up before the origin is filled, so that each later way out clears it.
  PendingOriginScope scope(m_pFtpOrigin);
  if (!record->server.IsEmpty()) {
    // Filled before the file is opened, because the outline and presentation importers copy the
    // pending origin into their documents themselves.
    if (m_pFtpOrigin == nullptr) m_pFtpOrigin = std::make_unique<CPlexarDoc::CFtpOrigin>();
    // The password stays out of the origin: the FTP dialog keeps saved
    // passwords in the system's secret store, never in a document.
    m_pFtpOrigin->server = record->server;
    m_pFtpOrigin->login = record->userName;
    m_pFtpOrigin->folder = record->remotePath;
  }

  // Points into the record's own string, so the record must stay alive and unchanged until the
  // file is opened.
  const LPCTSTR path = record->localPath;
  const CString extension = opener::UpperExtension(path);
  CDocument* document = nullptr;
  if (extension == "PXD" || extension == "PXT" || extension == "PXW" || extension == "PXL" || extension == "PXX") {
    document = OpenFileByType(path, nullptr, TRUE);
  } else if (const int kind = opener::PictureKind(extension, false); kind != 0) {
    document = NewFromStartTemplate();
    if (IMapBuilderView* view = opener::MapViewOf(dynamic_cast<CPlexarDoc*>(document)))
      view->PlacePictureFile(path, kind);
  } else if (extension == "TXT") {
    ImportOutlineFile(path, FALSE);
  } else if (extension == "PPT") {
    ImportPresentationFile(path);
  }
  // Null for outlines and presentations, which return no document here, and for libraries and
  // workspaces, which have none to mark.
  auto* map = dynamic_cast<CPlexarDoc*>(document);
  if (map != nullptr && m_pFtpOrigin != nullptr) {
    // The document needs an origin object of its own, since the pending one is gone when this
    // handler ends.
    if (map->m_pFtpOrigin == nullptr) map->m_pFtpOrigin = std::make_unique<CPlexarDoc::CFtpOrigin>();
    *map->m_pFtpOrigin = *m_pFtpOrigin;
  }
}

void CPlexarApp::OnFtpShowDialog(WPARAM, LPARAM lParam) {
  // Owned here like the download record, and kept until the dialog has closed.
  std::unique_ptr<CFtpDialogRecord> record(reinterpret_cast<CFtpDialogRecord*>(lParam));
  if (record == nullptr || !record->IsWithinBounds()) return;
  std::unique_ptr<CFTPClientDlg> dialog;
  // Only direction 0 passes the local names on. For those, a carriage return anywhere in the text
  // selects option 1, and its absence option 0.
  if (record->direction != 0) {
    dialog = std::make_unique<CFTPClientDlg>(GetMainWnd(), record->direction, nullptr, nullptr, 0);
  } else {
    const int option = record->localNames.Find('\r') >= 0 ? 1 : 0;
    dialog = std::make_unique<CFTPClientDlg>(GetMainWnd(), 0, record->localNames, nullptr, option);
  }
  // The fields are filled before DoModal, so the dialog opens with the details of the connection
  // just used.
  dialog->m_strServer = record->server;
  dialog->m_strLogin = record->userName;
  dialog->m_strPassword = record->password;
  dialog->m_strPath = record->remoteNames;
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  dialog->DoModal();
}
