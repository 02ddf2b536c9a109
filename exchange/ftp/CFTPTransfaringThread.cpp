// The FTP transfer worker: downloads through a temporary local file that
// replaces the target only when complete, uploads through a temporary
// remote name renamed into place, progress and retries.
#include "exchange/ftp/CFTPTransfaringThread.h"

#include <sys/stat.h>

#include <filesystem>

#include "document/FtpMessages.h"
#include "exchange/ftp/CFTPProgressDlg.h"
#include "exchange/ftp/CFTPSession.h"
#include "platform/base/CFile.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/Paths.h"
#include "platform/net/CFtpConnection.h"
#include "platform/net/CInternetFile.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"

// Moves queued pairs of remote and local paths one after another over a single connection.
// SetConnection and AddFile must fill the queue before Run; InitInstance brings up the progress
// dialog, then Run connects and hands each pair to DownloadItem or UploadItem. A step that fails
// calls Finish, which tells the user, clears up and posts the request back to the user-interface
// thread, and its false return stops Run. Cancel is polled through the dialog's flag and
// suppresses that post. Whatever a stopped transfer leaves in the members is freed by the
// destructor.
IMPLEMENT_DYNCREATE(CFTPTransfaringThread, CWinThread)

namespace {

// Bytes moved per pass. Cancel is checked and progress reported once per block, so a larger block
// makes both coarser.
constexpr UINT kFtpBlock = 1024;

CString FtpText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// The resource text is itself the format and must hold exactly one string placeholder for the
// argument.
CString FtpFormat(UINT id, const char* argument) {
  CString text;
  text.Format(FtpText(id), argument);
  return text;
}

CString AfterLastSlash(const CString& path) {
  const int slash = path.ReverseFind('/');
  return slash < 0 ? path : path.Mid(slash + 1);
}

// Keeps the slash: "/a/b.txt" gives "/a/", and a bare "b.txt" gives an empty string.
CString UpToLastSlash(const CString& path) {
  const int slash = path.ReverseFind('/');
  return slash < 0 ? CString() : path.Left(slash + 1);
}

bool LocalPathExists(const CString& path) {
  // With an error code passed in, a check that fails does not throw; the path then counts as not
  // existing.
  std::error_code ignored;
  return std::filesystem::exists(PathToNative(static_cast<const char*>(path)), ignored);
}

}  // namespace

CFTPTransfaringThread::CFTPTransfaringThread() = default;

// Frees from the inside out: the files use the connection, the connection the session, and the
// session holds a plain pointer to the dialog, which therefore goes last.
CFTPTransfaringThread::~CFTPTransfaringThread() {
  m_arrRemote.clear();
  m_arrLocal.clear();
  WipeString(m_strPassword);
  delete m_pLocalFile;
  delete m_pRemoteFile;
  delete m_pConnection;
  delete m_pSession;
  if (m_pProgressDlg != nullptr) {
    m_pProgressDlg->EndDialog(IDOK);
    // The dialog's thread works on the object until it signals the finished event, so the delete
    // must wait for it. A Start that failed has set that event too, so this wait returns then as
    // well.
    m_pProgressDlg->WaitFinished(INFINITE);
    if (m_pProgressDlg->HasWindow()) m_pProgressDlg->DestroyWindow();
    CFTPProgressDlg* dialog = m_pProgressDlg;
    // A window's object is let go where its windows live.
    CallOnUiThread([dialog]() -> LRESULT {
      delete dialog;
      return 0;
    });
  }
}

void CFTPTransfaringThread::SetConnection(int bDownload, LPCTSTR host, LPCTSTR user, LPCTSTR password, int port,
                                          LPCTSTR remote, LPCTSTR local) {
  m_bDownload = bDownload;
  m_strServer = host != nullptr ? host : "";
  m_strUser = user != nullptr ? user : "";
  // The old password is overwritten before the new one is assigned, since assigning alone could
  // leave its characters in released memory.
  WipeString(m_strPassword);
  m_strPassword = password != nullptr ? password : "";
  m_nPort = port;
  if (remote != nullptr && local != nullptr) AddFile(remote, local);
}

// Both lists grow together, so one index names one pair. A null or empty path adds nothing and
// returns 0.
int CFTPTransfaringThread::AddFile(LPCTSTR remote, LPCTSTR local) {
  if (remote == nullptr || local == nullptr || *remote == 0 || *local == 0) return 0;
  m_arrRemote.push_back(remote);
  m_arrLocal.push_back(local);
  return 1;
}

BOOL CFTPTransfaringThread::InitInstance() {
  m_pProgressDlg = new CFTPProgressDlg(nullptr);
  // Start returns only once the dialog is initialised or has failed. Either way the object stays
  // in the member for the destructor.
  return m_pProgressDlg->Start() != nullptr ? TRUE : FALSE;
}

// Without a dialog nothing can be cancelled and the answer is false.
bool CFTPTransfaringThread::Cancelled() const { return m_pProgressDlg != nullptr && m_pProgressDlg->m_bCancelled != 0; }

int CFTPTransfaringThread::ItemCount() const {
  // The lists are public; the shorter one sets the count, so that an index below it is valid in
  // both.
  return static_cast<int>(std::min(m_arrRemote.size(), m_arrLocal.size()));
}

// The callback is switched off after the closing, so the closing status can still reach the
// dialog. The objects stay allocated, as files may still refer to them until the destructor runs.
void CFTPTransfaringThread::CloseConnection() {
  if (m_pConnection != nullptr) m_pConnection->Close();
  if (m_pSession != nullptr) {
    m_pSession->Close();
    m_pSession->EnableStatusCallback(FALSE);
  }
}

int CFTPTransfaringThread::Run() {
  if (m_strServer.IsEmpty() || ItemCount() == 0 || Cancelled()) {
    // There is no session yet, so nothing is closed; unless the user cancelled, the request goes
    // back to be completed.
    Finish(nullptr, 0, 0);
    return 1;
  }
  CString agent = FtpText(IDS_FTP_AGENT);
  if (agent.IsEmpty()) agent = "Unknown";
  m_pSession = new CFTPSession(agent);
  // The time-outs and the callback must be in place before GetFtpConnection, which is where the
  // connecting happens.
  m_pSession->SetTimeouts(m_connectTimeoutMs, m_stallTimeoutMs);
  m_pSession->SetProgressDlg(m_pProgressDlg);
  m_pSession->EnableStatusCallback(TRUE);
  if (Cancelled()) {
    m_pSession->Close();
    return 0;
  }
  try {
    m_pConnection = m_pSession->GetFtpConnection(m_strServer, m_strUser, m_strPassword,
                                                 static_cast<INTERNET_PORT>(m_nPort), FALSE);
  } catch (const CInternetException&) {
    m_pConnection = nullptr;
  }
  // An exception and a null result are handled alike from here on.
  if (m_pConnection == nullptr) {
    m_pSession->Close();
    Finish(FtpText(IDS_FTP_NO_CONNECTION), 0, 0);
    return 1;
  }
  if (Cancelled()) {
    Finish(nullptr, 0, 1);
    return 0;
  }
  const int count = ItemCount();
  if (m_pProgressDlg != nullptr) m_pProgressDlg->SetFileCount(count);
  // Every item's remote path is relative to the login folder: an upload
  // that entered one item's folder must not make the next item's path
  // relative to it.
  CString loginFolder;
  m_pConnection->GetCurrentDirectory(loginFolder);
  for (m_nCurrent = 0; m_nCurrent < count && !Cancelled(); ++m_nCurrent) {
    const CString remote = m_arrRemote[static_cast<size_t>(m_nCurrent)];
    const CString local = m_arrLocal[static_cast<size_t>(m_nCurrent)];
    if (m_pProgressDlg != nullptr)
      m_pProgressDlg->ShowTransfer(m_bDownload, AfterLastSlash(m_bDownload ? remote : local), m_strServer);
    if (m_nCurrent > 0) m_pConnection->SetCurrentDirectory(loginFolder);
    int result = 0;
    const bool ok = m_bDownload ? DownloadItem(remote, local, &result) : UploadItem(remote, local, &result);
    // The failing step has already called Finish; calling it again here would post the request
    // twice.
    if (!ok) return result;
    if (m_pProgressDlg != nullptr) m_pProgressDlg->NextFile();
    // A cancelled item also returns true, but its target was not replaced, so it must not be
    // announced as downloaded.
    if (m_bDownload && !Cancelled()) {
      auto* record = new CFtpDownloadRecord;
      record->localPath = local;
      // With the port, so that Save to FTP Server goes back to the same
      // server when it is not on 21.
      record->server = ServerText();
      record->userName = m_strUser;
      record->password = m_strPassword;
      record->remotePath = remote;
      // The record travels as a bare pointer: once posted it belongs to the receiver, and it is
      // deleted here only when posting fails.
      if (!PostThreadMessage(GetUiThreadId(), WM_FTP_FILE_DOWNLOADED, 0, reinterpret_cast<LPARAM>(record)))
        delete record;
    }
  }
  CloseConnection();
  return 0;
}

bool CFTPTransfaringThread::PrepareLocalFolders(const CString& local, int* result) {
  if (LocalPathExists(local)) return true;
  const CString folder = local.Left(std::max(0, local.ReverseFind('/')));
  bool asked = false;
  // Visits each folder prefix from the top: for "/a/b/c.txt" these are "/a" and "/a/b". Starting
  // at 1 skips the root slash, and the file name is never tried because no slash follows it.
  for (int p = 1; p < local.GetLength(); ++p) {
    if (local[p] != '/') continue;
    if (local[p - 1] == ':') break;  // a drive's root: nothing to check
    const CString prefix = local.Left(p);
    if (LocalPathExists(prefix)) continue;
    // One Yes covers all the missing folders of this item.
    if (!asked) {
      asked = true;
      if (AfxMessageBox(FtpFormat(IDS_FTP_CREATE_LOCAL_FOLDER, folder), MB_YESNO) != IDYES) {
        Finish(nullptr, 0, 1);
        *result = 1;
        return false;
      }
    }
    // A folder that something else made since the check above is accepted, although mkdir reports
    // an error for it.
    if (mkdir(PathToNative(static_cast<const char*>(prefix)).c_str(), 0777) != 0 && !LocalPathExists(prefix)) {
      Finish(FtpFormat(IDS_FTP_LOCAL_FOLDER_FAILED, folder), 0, 1);
      *result = 1;
      return false;
    }
  }
  return true;
}

bool CFTPTransfaringThread::DownloadItem(const CString& remote, const CString& local, int* result) {
  if (!PrepareLocalFolders(local, result)) return false;
  m_bRemoteOpenedForItem = false;
  // The download goes to a temporary file beside the target, which takes
  // the target's place only when complete: a cancel or a failure leaves
  // the old file as it was and no part behind.
  auto* file = new CSafeSaveFile;
  m_pLocalFile = file;
  bool localOpened = false;
  try {
    // The remote file is opened first, so a missing one fails before any local file is created;
    // localOpened then tells Finish whether there is something to abort.
    m_pRemoteFile = m_pConnection->OpenFile(remote, GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 1);
    CFileException error;
    if (!file->Open(local, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error)) throw error;
    localOpened = true;
    char block[kFtpBlock];
    UINT total = 0;
    const CString receiving = FtpText(IDS_FTP_STATUS_RECEIVING);
    for (;;) {
      const UINT got = m_pRemoteFile->Read(block, kFtpBlock);
      // Zero bytes mean the end of the file. On a cancel the block just read is dropped, since the
      // file is discarded anyway.
      if (got == 0 || Cancelled()) break;
      file->Write(block, got);
      total += got;
      CString status;
      status.Format("%s: %dKb", static_cast<const char*>(receiving), static_cast<int>(total / 1024));
      // The total is passed as 0 because the size of the remote file is not asked for.
      if (m_pProgressDlg != nullptr) m_pProgressDlg->UpdateProgress(status, total, 0);
    }
    m_pRemoteFile->Close();
    if (Cancelled())
      file->Abort();
    else
      file->Commit();
  } catch (const CFileException&) {
    Finish(FtpText(IDS_FTP_FILE_ERROR), localOpened ? 1 : 0, 1);
    *result = 1;
    return false;
  } catch (const CInternetException&) {
    Finish(FtpFormat(IDS_FTP_DOWNLOAD_FAILED, remote), localOpened ? 1 : 0, 1);
    *result = 1;
    return false;
  }
  // Cleared after each item, so that Finish cannot touch the files of an earlier one when a later
  // one fails.
  delete m_pRemoteFile;
  m_pRemoteFile = nullptr;
  delete m_pLocalFile;
  m_pLocalFile = nullptr;
  return true;
}

// Makes the item's folder the current one and returns the bare file name, because the search, the
// temporary names and the renames that follow work inside the current folder.
bool CFTPTransfaringThread::PrepareRemoteFolder(const CString& remote, CString* name, int* result) {
  const int slash = remote.ReverseFind('/');
  if (slash < 0) {
    *name = remote;
    return true;
  }
  const CString folder = remote.Left(slash);
  *name = remote.Mid(slash + 1);
  // An existing folder is entered in one step, without a question.
  if (folder.IsEmpty() || m_pConnection->SetCurrentDirectory(folder)) return true;
  bool asked = false;
  for (int p = 1; p < remote.GetLength(); ++p) {
    if (remote[p] != '/') continue;
    const CString prefix = remote.Left(p);
    if (m_pConnection->SetCurrentDirectory(prefix)) continue;
    if (!asked) {
      asked = true;
      if (AfxMessageBox(FtpFormat(IDS_FTP_CREATE_REMOTE_FOLDER, folder), MB_YESNO) != IDYES) {
        Finish(nullptr, 0, 1);
        *result = 1;
        return false;
      }
    }
    if (!m_pConnection->CreateDirectory(prefix)) {
      Finish(FtpFormat(IDS_FTP_REMOTE_FOLDER_FAILED, folder), 0, 1);
      *result = 1;
      return false;
    }
  }
  if (!m_pConnection->SetCurrentDirectory(folder)) *name = remote;
  return true;
}

// Tries numbered names until one is not found: "plan.dwg" gives "plan_tmp0.dwg", then
// "plan_tmp1.dwg", up to 99. The extension is kept, and a name without a dot gets the number at
// its end. The result is empty when all hundred are taken, which callers must check.
CString CFTPTransfaringThread::FreeTemporaryName(const CString& name) {
  const int dot = name.ReverseFind('.');
  const CString base = dot < 0 ? name : name.Left(dot);
  const CString extension = dot < 0 ? CString() : name.Mid(dot);
  CFTPFolderFind find(m_pConnection, 1);
  for (int i = 0; i < 100; ++i) {
    CString candidate;
    candidate.Format("%s_tmp%d%s", static_cast<const char*>(base), i, static_cast<const char*>(extension));
    if (!find.FindFile(candidate)) return candidate;
  }
  return CString();
}

bool CFTPTransfaringThread::UploadItem(const CString& remote, const CString& local, int* result) {
  CString name;
  if (!PrepareRemoteFolder(remote, &name, result)) return false;
  CFTPFolderFind find(m_pConnection, 1);
  const bool exists = find.FindFile(name, INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT) != FALSE;
  if (exists && AfxMessageBox(FtpFormat(IDS_FTP_OVERWRITE, remote), MB_YESNO) != IDYES) {
    Finish(nullptr, 0, 1);
    *result = 0;
    return false;
  }
  // Every upload goes to a temporary name, renamed into place when it is
  // complete: a failure or a cancel never leaves a part under the real name.
  const CString temporary = FreeTemporaryName(name);
  if (temporary.IsEmpty()) {
    Finish(nullptr, 0, 1);
    *result = 1;
    return false;
  }
  m_bRemoteOpenedForItem = false;
  m_strRemoteOpened = temporary;
  auto* file = new CFile;
  m_pLocalFile = file;
  try {
    CFileException error;
    // The local file is opened first, so an unreadable one leaves nothing on the server.
    if (!file->Open(local, CFile::modeRead | CFile::typeBinary, &error)) throw error;
    m_pRemoteFile = m_pConnection->OpenFile(temporary, GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 1);
    // Set only after OpenFile succeeded: Finish offers to delete the remote part only if there is
    // one.
    m_bRemoteOpenedForItem = true;
    const DWORD length = file->GetLength();
    char block[kFtpBlock];
    UINT total = 0;
    const CString sending = FtpText(IDS_FTP_STATUS_SENDING);
    for (;;) {
      const UINT got = file->Read(block, kFtpBlock);
      if (got == 0 || Cancelled()) break;
      m_pRemoteFile->Write(block, got);
      total += got;
      CString status;
      status.Format("%s: %dKb of %dKb", static_cast<const char*>(sending), static_cast<int>(total / 1024),
                    static_cast<int>(length / 1024));
      if (m_pProgressDlg != nullptr) m_pProgressDlg->UpdateProgress(status, total, length);
    }
    m_pRemoteFile->Close();
    file->Close();
  } catch (const CFileException&) {
    Finish(FtpText(IDS_FTP_FILE_ERROR), m_bRemoteOpenedForItem ? 1 : 0, 1);
    *result = 1;
    return false;
  } catch (const CInternetException&) {
    Finish(FtpFormat(IDS_FTP_UPLOAD_FAILED, local), m_bRemoteOpenedForItem ? 1 : 0, 1);
    *result = 1;
    return false;
  }
  delete m_pRemoteFile;
  m_pRemoteFile = nullptr;
  delete m_pLocalFile;
  m_pLocalFile = nullptr;
  m_bRemoteOpenedForItem = false;

  // The loop also ends on a cancel, so the temporary file may be incomplete and is removed instead
  // of renamed. Returning true is enough, as Run's loop checks the flag itself.
  if (Cancelled()) {
    if (!m_pConnection->Remove(temporary)) {
      Finish(FtpFormat(IDS_FTP_CANNOT_DELETE, temporary), 0, 1);
      *result = 0;
      return false;
    }
    return true;
  }
  // The old file steps aside under a backup name, the new one takes its
  // name, and only then is the backup removed; should the new one not get
  // the name, the old one gets it back.
  CString backup;
  if (exists) {
    // The finished upload still holds its temporary name, so the search gives another: with
    // "a_tmp0.txt" uploaded, the backup of "a.txt" becomes "a_tmp1.txt".
    backup = FreeTemporaryName(name);
    if (backup.IsEmpty() || !m_pConnection->Rename(name, backup)) {
      m_pConnection->Remove(temporary);
      Finish(FtpText(IDS_FTP_CANNOT_REPLACE), 0, 1);
      *result = 0;
      return false;
    }
  }
  if (!m_pConnection->Rename(temporary, name)) {
    if (exists) m_pConnection->Rename(backup, name);
    m_pConnection->Remove(temporary);
    Finish(FtpText(IDS_FTP_CANNOT_REPLACE), 0, 1);
    *result = 0;
    return false;
  }
  // The new file already has its name here; a failure leaves just the old copy behind, and the
  // message gives its backup name.
  if (exists && !m_pConnection->Remove(backup)) {
    Finish(FtpFormat(IDS_FTP_CANNOT_DELETE, backup), 0, 1);
    *result = 0;
    return false;
  }
  return true;
}

// The order matters: the partial remote file can be deleted only while the connection is open, so
// closing comes after the cleanup. Cancelled transfers end here without a new request.
void CFTPTransfaringThread::Finish(LPCTSTR message, int bCleanup, int bClose) {
  if (message != nullptr && *message != 0) AfxMessageBox(message, MB_OK);
  if (bCleanup) {
    if (m_pLocalFile != nullptr) {
      // A download's temporary file is discarded; the target is untouched.
      m_pLocalFile->Abort();
    }
    if (m_pRemoteFile != nullptr) {
      try {
        // Closing after a network failure may throw again; that error is swallowed so that the
        // rest of the cleanup still runs.
        m_pRemoteFile->Close();
      } catch (const CInternetException&) {
      }
    }
    if (!m_bDownload && m_bRemoteOpenedForItem && m_pConnection != nullptr &&
        AfxMessageBox(FtpText(IDS_FTP_DELETE_PARTIAL), MB_YESNO) == IDYES &&
        !m_pConnection->Remove(m_strRemoteOpened))
      AfxMessageBox(FtpFormat(IDS_FTP_CANNOT_DELETE, m_strRemoteOpened), MB_OK);
  }
  if (bClose) CloseConnection();
  if (!Cancelled()) PostRetry();
}

CString CFTPTransfaringThread::ServerText() const {
  CString text = m_strServer;
  if (m_nPort != 21) {
    CString port;
    port.Format(":%d", m_nPort);
    text += port;
  }
  return text;
}

// Packs the transfer into a record from which the dialog can be filled again. Downloading "/a/x"
// and "/a/y" to "/t/x" and "/t/y" gives the remote names "/a/x" and "/a/y" joined by a carriage
// return, and the local side "/t/".
void CFTPTransfaringThread::PostRetry() {
  auto* record = new CFtpDialogRecord;
  record->direction = m_bDownload;
  record->server = ServerText();
  record->userName = m_strUser;
  record->password = m_strPassword;
  const int count = ItemCount();
  // The list side joins every item's path; the other side gives the items'
  // common folder, or nothing when they differ.
  const std::vector<CString>& listed = m_bDownload ? m_arrRemote : m_arrLocal;
  const std::vector<CString>& folders = m_bDownload ? m_arrLocal : m_arrRemote;
  CString joined;
  CString common = count > 0 ? UpToLastSlash(folders[0]) : CString();
  for (int i = 0; i < count; ++i) {
    if (i > 0) joined += "\r";
    joined += listed[static_cast<size_t>(i)];
    // Once emptied, the common folder stays empty, since nothing in the loop fills it again.
    if (UpToLastSlash(folders[static_cast<size_t>(i)]) != common) common.Empty();
  }
  if (m_bDownload) {
    record->remoteNames = joined;
    record->localNames = common;
  } else {
    record->remoteNames = common;
    record->localNames = joined;
  }
  // As with the download record, the receiver owns it once it is posted.
  if (!PostThreadMessage(GetUiThreadId(), WM_FTP_SHOW_DIALOG, 0, reinterpret_cast<LPARAM>(record))) delete record;
}
