// Mail from the framework's documents: the modal MAPISendMail call and the
// document's File > Send command.
#include "platform/ui/framework/FrameworkMail.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/Paths.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/CWinApp.h"

ULONG AfxSendMailModal(lpMapiMessage message, FLAGS flags) {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) app->EnableModeless(FALSE);
  CWnd* main = AfxGetMainWnd();
  CWnd* top = main != nullptr ? main->GetTopLevelParent() : nullptr;
  const HWND owner = top != nullptr ? top->GetSafeHwnd() : (main != nullptr ? main->GetSafeHwnd() : nullptr);
  BOOL wasDisabled = FALSE;
  if (owner != nullptr) {
    ::SetCapture(owner);
    ::SetFocus(nullptr);
    wasDisabled = ::EnableWindow(owner, FALSE);
  }

  const ULONG result = MAPISendMail(0, reinterpret_cast<ULONG_PTR>(owner), message, flags, 0);

  if (owner != nullptr) {
    ::ReleaseCapture();
    if (!wasDisabled) ::EnableWindow(owner, TRUE);
    ::SetActiveWindow(owner);
    ::SetFocus(owner);
  }
  if (app != nullptr) app->EnableModeless(TRUE);
  return result;
}

ULONG AfxSendFileModal(const CString& path, const CString& fileName) {
  std::string pathName = path.Str();
  std::string name = fileName.Str();
  MapiFileDesc file{};
  file.nPosition = static_cast<ULONG>(-1);
  file.lpszPathName = pathName.data();
  file.lpszFileName = name.data();
  MapiMessage message{};
  message.nFileCount = 1;
  message.lpFiles = &file;
  return AfxSendMailModal(&message, MAPI_LOGON_UI | MAPI_DIALOG);
}

bool AfxMailResultIsFailure(ULONG result) {
  return result != SUCCESS_SUCCESS && result != MAPI_USER_ABORT && result != MAPI_E_LOGIN_FAILURE;
}

namespace {

// A folder of its own for one mailed copy, so that the attachment can
// carry the document's name; removed with the copy.
struct MailFolder {
  MailFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "mail-XXXXXX").string();
    if (!error && mkdtemp(pattern.data()) != nullptr) native = pattern;
  }
  ~MailFolder() {
    std::error_code error;
    if (!native.empty()) std::filesystem::remove_all(native, error);
  }
  MailFolder(const MailFolder&) = delete;
  MailFolder& operator=(const MailFolder&) = delete;
  std::string native;
};

// The composer may read the attachment after MAPISendMail has returned,
// so the last mailed copy stays until the next send or the process's exit.
class MailedCopy {
 public:
  ~MailedCopy() { Discard(); }
  void Keep(std::unique_ptr<MailFolder> folder) {
    Discard();
    m_folder = std::move(folder);
  }
  void Discard() { m_folder.reset(); }

 private:
  std::unique_ptr<MailFolder> m_folder;
};

MailedCopy& LastMailedCopy() {
  static MailedCopy copy;
  return copy;
}

}  // namespace

void AfxDiscardMailedCopy() { LastMailedCopy().Discard(); }

void CDocument::OnFileSendMail() {
  CWaitCursor wait;
  if (!AfxMailSystemAvailable()) {
    AfxMessageBox(kMailLoadFailedText);
    return;
  }

  AfxDiscardMailedCopy();
  CString attachment = m_strPathName;
  std::unique_ptr<MailFolder> folder;
  if (IsModified() || attachment.IsEmpty()) {
    folder = std::make_unique<MailFolder>();
    if (folder->native.empty()) {
      AfxMessageBox(kMailSendFailedText);
      return;
    }
    CString name = m_strTitle;
    // A title may hold characters a file name cannot.
    for (const char* bad : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"}) name.Replace(bad, "");
    if (name.IsEmpty()) name = "Untitled";
    CString extension;
    if (PathExtension(name).IsEmpty() && m_pDocTemplate != nullptr &&
        m_pDocTemplate->GetDocString(extension, CDocTemplate::filterExt) && !extension.IsEmpty()) {
      const int semicolon = extension.Find(';');
      if (semicolon > 0) extension = extension.Left(semicolon);
      name += extension;
    }
    attachment = PathCombine(PathFromNative(folder->native), name);

    // The copy is the document's own save; the document keeps its file,
    // title and modified state.
    const CString pathName = m_strPathName;
    const CString title = m_strTitle;
    const BOOL modified = IsModified();
    const BOOL saved = OnSaveDocument(attachment);
    m_strPathName = pathName;
    SetTitle(title);
    SetModifiedFlag(modified);
    if (!saved) return;
  }

  const ULONG result = AfxSendFileModal(attachment, PathFileName(attachment));
  if (folder) LastMailedCopy().Keep(std::move(folder));
  if (AfxMailResultIsFailure(result)) AfxMessageBox(kMailSendFailedText);
}
