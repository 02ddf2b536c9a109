// The FTP dialog and the queueing of its transfer.
#include "exchange/ftp/CFTPClientDlg.h"

#include <cctype>
#include <cstdlib>

#include "document/FtpMessages.h"
#include "exchange/ftp/CFTPBookmarkDlgs.h"
#include "exchange/ftp/CFTPTransfaringThread.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Registry.h"
#include "platform/shell/SecretStore.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/Threads.h"
#include "resources/resource.h"

// The dialog turns a server, a login, a password and a path into pairs of remote and local file
// names for a worker thread. OnConnect first fills in a missing local or remote name; Connect then
// parses the server, brings the paths to forward slashes, collects the pairs and starts a worker
// only if there are some. Bookmarks are loaded while the dialog opens, before their menu is built,
// and are saved on Cancel as well as after a started transfer.
IMPLEMENT_DYNAMIC(CFTPClientDlg, CDialog)

BEGIN_MESSAGE_MAP(CFTPClientDlg, CDialog)
ON_COMMAND(IDOK, OnConnect)
ON_COMMAND(IDC_FTP_BOOKMARKS, OnBookmarks)
ON_COMMAND(ID_FTP_ADD_BOOKMARK, OnAddBookmark)
ON_COMMAND(ID_FTP_EDIT_BOOKMARKS, OnEditBookmark)
ON_COMMAND_RANGE(ID_FTP_BOOKMARK_FIRST, ID_FTP_BOOKMARK_LAST, OnSelectBookmark)
ON_UPDATE_COMMAND_UI_RANGE(ID_FTP_BOOKMARK_FIRST, ID_FTP_BOOKMARK_LAST, OnUpdateBookmark)
ON_CONTROL(EN_CHANGE, IDC_FTP_SERVER, OnChangeServer)
ON_CONTROL(EN_CHANGE, IDC_FTP_PATH, OnChangePath)
END_MESSAGE_MAP()

namespace {

CString FtpDialogText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Trims the outer ends only; line breaks inside a list of several local files survive for Connect
// to split at.
CString ForwardSlashesTrimmed(const CString& text) {
  CString result = text;
  result.Replace('\\', '/');
  result.Trim();
  return result;
}

// Expects forward slashes: "pub/a.txt" gives "a.txt", "a.txt" gives itself, and "pub/" gives an
// empty name, which callers refuse or skip.
CString TextAfterLastSlash(const CString& path) {
  const int slash = path.ReverseFind('/');
  return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

BOOL ParseFtpServerText(const CString& server, CString* host, int* port) {
  CString text = server;
  text.Replace('\\', '/');
  const int scheme = text.Find("://");
  if (scheme >= 0) {
    if (text.Left(scheme).CompareNoCase("ftp") != 0) return FALSE;
    text = text.Mid(scheme + 3);
  }
  CString portText;
  const int colon = text.ReverseFind(':');
  if (colon >= 0) {
    portText = text.Mid(colon + 1);
    text = text.Left(colon);
  }
  // A FALSE answer leaves both of the caller's outputs untouched.
  if (text.IsEmpty()) return FALSE;
  *host = text;
  *port = portText.IsEmpty() ? 21 : static_cast<int>(std::strtol(portText, nullptr, 10));
  // strtol would accept a leading space or sign, so the first character must be a digit: "-5"
  // gives 0, while "21x" still gives 21. Connect refuses port 0.
  if (!portText.IsEmpty() && !std::isdigit(static_cast<unsigned char>(portText[0]))) *port = 0;
  return TRUE;
}

CFTPClientDlg::CFTPClientDlg(CWnd* pParent, int bOpen, const char* localPath, const char* subFolder, int bMultiple)
    : CDialog(IDD_FTP_CLIENT, pParent),
      m_bOpen(bOpen),
      m_bMultiple(bMultiple),
      m_strLocalPath(localPath != nullptr ? localPath : ""),
      m_strSubFolder(subFolder != nullptr ? subFolder : "") {}

FTPBookmark::~FTPBookmark() { WipeString(m_strPassword); }

// Removing a record runs its destructor, which wipes that bookmark's password; the dialog's own
// copy is wiped last.
CFTPClientDlg::~CFTPClientDlg() {
  while (!m_arrBookmarks.empty()) m_arrBookmarks.pop_back();
  m_menuBookmarks.DestroyMenu();
  WipeString(m_strPassword);
}

void CFTPClientDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_FTP_SERVER, m_strServer);
  DDX_Text(dx, IDC_FTP_LOGIN, m_strLogin);
  DDX_Text(dx, IDC_FTP_PASSWORD, m_strPassword);
  DDX_Text(dx, IDC_FTP_PATH, m_strPath);
}

BOOL CFTPClientDlg::OnInitDialog() {
  // Filling one edit tells the dialog of its change, which must not read
  // the edits not filled yet back into their members.
  m_bFilling = true;
  CDialog::OnInitDialog();
  if (CWnd* connect = GetDlgItem(IDOK))
    connect->SetWindowText(FtpDialogText(m_bOpen ? IDS_FTP_DOWNLOAD : IDS_FTP_UPLOAD));
  m_strTitle = FtpDialogText(m_bOpen ? IDS_FTP_OPEN_TITLE : IDS_FTP_SAVE_TITLE);
  SetWindowText(m_strTitle);
  LoadBookmarkPicture();
  m_arrBookmarks.clear();
  LoadBookmarks();
  // The menu is built from the array, so the bookmarks have to be loaded first.
  BuildBookmarksMenu();
  FillPasswordFromBookmark();
  m_strLocalPath.Replace('\\', '/');
  // The base filled the edits before the steps above ran, so the members are shown again.
  UpdateData(FALSE);
  m_bFilling = false;
  // Does nothing while m_bFilling is set, so the first state of the button is settled only after
  // the flag is cleared.
  UpdateButtons();
  return TRUE;
}

// A server is needed in both directions, a remote path only for a download: an upload without one
// takes the local file's name.
void CFTPClientDlg::UpdateButtons() {
  if (m_bFilling) return;
  UpdateData(TRUE);
  if (CWnd* connect = GetDlgItem(IDOK))
    connect->EnableWindow(!m_strServer.IsEmpty() && !(m_bOpen && m_strPath.IsEmpty()));
}

void CFTPClientDlg::OnChangeServer() { UpdateButtons(); }
void CFTPClientDlg::OnChangePath() { UpdateButtons(); }

void CFTPClientDlg::OnCancel() {
  // Bookmark changes are kept even when no transfer is made.
  SaveBookmarks();
  CDialog::OnCancel();
}

void CFTPClientDlg::ShowBadName() { MessageBox(FtpDialogText(IDS_FTP_BAD_FILE_NAME), m_strTitle, MB_OK); }

void CFTPClientDlg::OnConnect() {
  UpdateData(TRUE);
  if (m_strServer.IsEmpty()) return;
  // Trimmed before the tests below, so that a path of blanks counts as none.
  m_strPath.Trim();
  // A single download without a local path asks where to save, proposing the remote name:
  // "pub/a.txt" proposes "a.txt".
  if (m_bOpen && !m_bMultiple && !m_strPath.IsEmpty() && m_strLocalPath.IsEmpty()) {
    CString name = m_strPath;
    name.Trim();
    name = TextAfterLastSlash(name);
    if (name.IsEmpty()) {
      ShowBadName();
      return;
    }
    // FALSE makes this a save dialog. Cancelling it returns to this dialog with nothing started.
    CFileDialog dialog(FALSE, nullptr, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    if (dialog.DoModal() != IDOK) return;
    m_strLocalPath = dialog.GetPathName();
  }
  // A single upload without a remote path takes the local file's name: "C:\maps\a.pxd" gives
  // "a.pxd". A local path with no slash, or with one at its end, gives none and is refused.
  if (!m_bOpen && !m_bMultiple && !m_strLocalPath.IsEmpty() && m_strPath.IsEmpty()) {
    CString local = m_strLocalPath;
    local.Trim();
    local.Replace('\\', '/');
    const int slash = local.ReverseFind('/');
    if (slash >= 0) m_strPath = local.Mid(slash + 1);
    if (m_strPath.IsEmpty()) {
      ShowBadName();
      return;
    }
  }
  // When nothing was started the dialog stays open and the bookmarks are not saved yet.
  if (!Connect()) return;
  SaveBookmarks();
  CDialog::OnOK();
}

int CFTPClientDlg::Connect() {
  if (m_strServer.IsEmpty() || m_strLocalPath.IsEmpty()) return FALSE;
  CString host;
  int port = 21;
  if (!ParseFtpServerText(m_strServer, &host, &port)) return FALSE;
  // Also catches the 0 that the parser gives for a port text without leading digits.
  if (port <= 0 || port > 65535) return FALSE;

  m_strLocalPath = ForwardSlashesTrimmed(m_strLocalPath);
  CString remote = ForwardSlashesTrimmed(m_strPath);
  // The items are worked out before any worker exists, so that nothing is
  // created only to be left unstarted.
  std::vector<std::pair<CString, CString>> items;
  if (!m_bMultiple) {
    // A path ending in a slash names a folder. A download needs a file, but an upload goes on to
    // add the local name below.
    if (remote.GetLength() > 0 && remote[remote.GetLength() - 1] == '/') {
      if (m_bOpen) {
        ShowBadName();
        return FALSE;
      }
    }
    // "pub/" with local "C:/maps/a.pxd" becomes "pub/a.pxd"; an empty path becomes "a.pxd".
    if (!m_bOpen && (remote.IsEmpty() || remote[remote.GetLength() - 1] == '/')) {
      const CString name = TextAfterLastSlash(m_strLocalPath);
      if (name.IsEmpty()) {
        ShowBadName();
        return FALSE;
      }
      remote += name;
    }
    if (!remote.IsEmpty() && !m_strLocalPath.IsEmpty()) items.emplace_back(remote, m_strLocalPath);
  } else if (!m_bOpen) {
    // Makes a folder prefix for all the files: "pub" with subfolder "img" gives "pub/img/", and an
    // empty path gives "/img/".
    if (remote.IsEmpty() || remote[remote.GetLength() - 1] != '/') remote += "/";
    if (!m_strSubFolder.IsEmpty()) remote += m_strSubFolder + CString("/");
    int start = 0;
    const int length = m_strLocalPath.GetLength();
    while (start < length) {
      int end = start;
      while (end < length && m_strLocalPath[end] != '\r' && m_strLocalPath[end] != '\n') ++end;
      const CString line = m_strLocalPath.Mid(start, end - start);
      // Moved on before the skips below, or a skipped line would be read forever. The empty line
      // between "\r" and "\n" is one of those.
      start = end + 1;
      if (line.IsEmpty()) continue;
      const CString name = TextAfterLastSlash(line);
      if (name.IsEmpty()) continue;
      const int dot = name.ReverseFind('.');
      CString extension = dot < 0 ? name : name.Mid(dot + 1);
      extension.MakeUpper();
      if (extension == "LNK") continue;
      items.emplace_back(remote + name, line);
    }
  }
  // A download of several files matches no branch above and ends here too.
  if (items.empty()) return FALSE;

  // Created suspended, so that the thread cannot run before its connection and files are set.
  auto* worker = static_cast<CFTPTransfaringThread*>(
      AfxBeginThread(RUNTIME_CLASS(CFTPTransfaringThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
  if (worker == nullptr) return FALSE;
  worker->SetConnection(m_bOpen, host, m_strLogin, m_strPassword, port);
  for (const auto& [remotePath, localPath] : items) worker->AddFile(remotePath, localPath);
  if (!worker->HasFiles()) {
    delete worker;  // ends the unstarted thread
    return FALSE;
  }
  ::ResumeThread(worker->m_hThread);
  return TRUE;
}
