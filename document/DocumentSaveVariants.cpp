// Storing the document somewhere other than its own file: as a template,
// as a copy, as a mail attachment and on an FTP server.
#include <sys/stat.h>

#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "document/LoadText.h"
#include "document/SendFileByMail.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "resources/resource.h"

namespace {

constexpr const char kNativeFilter[] = "Plexar Files (*.pxd)|*.pxd||";
constexpr const char kNativeExtension[] = "pxd";

bool FileExists(const CString& path) {
  struct stat info;
  return ::stat(PathToNative(path.View()).c_str(), &info) == 0;
}

// The question before a modified document is mailed or uploaded.
int AskToSave(const CString& title, UINT caption, UINT buttons) {
  return ShowPrompt(LoadText(IDS_SAVE_CHANGES_TO) + " " + title + "?", LoadText(caption), buttons | MB_ICONEXCLAMATION);
}

}  // namespace

// ---- Save As Template ----

void CPlexarDoc::OnSaveAsTemplate() {
  CommitTextEdit(nullptr);
  const CString title = GetTitle();
  const CString pathName = GetPathName();
  CString name = title;
  const int dot = name.Find('.');
  if (dot >= 0) name = name.Left(dot);

  IDocumentApplication* application = GetDocumentApplication();
  if (application != nullptr && application->SaveTemplateFile(this, name, 1)) {
    SetPathName(name, TRUE);
    RememberDocumentFolder();
  }
  // The document goes on with its own file: its former path, or none when
  // it had none, so that the next Save never writes to a file the user did
  // not choose.
  if (!pathName.IsEmpty()) {
    SetPathName(pathName, TRUE);
  } else {
    m_strPathName.Empty();
  }
  SetTitle(title);
}

// ---- Save Copy As ----

void CPlexarDoc::OnSaveCopyAs() {
  CString path;
  SaveCopyToFile(path);
}

BOOL CPlexarDoc::SaveCopyToFile(CString& path) {
  CString proposed = GetTitle();
  const int cut = proposed.Find(".pxd");
  if (cut >= 0) proposed = proposed.Left(cut);
  IDocumentApplication* application = GetDocumentApplication();
  // The dialog starts in the document folder; the process's working
  // directory is never changed.
  const CString folder = application != nullptr ? application->GetDocumentFolder() : CString();

  CString name;
  for (;;) {
    CFileDialog dialog(FALSE, kNativeExtension, proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       kNativeFilter, AfxGetMainWnd());
    const CString title = AfxFrameworkString(AFX_IDS_SAVEFILE);
    dialog.m_ofn.lpstrTitle = title;
    if (!folder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK) return FALSE;
    name = dialog.GetPathName();

    // A copy is always a native file: another extension gets ".pxd" too,
    // and the dialog's question about replacing is asked for that name.
    CString extension = PathExtension(name);
    extension.MakeLower();
    if (extension != ".pxd") {
      name += ".pxd";
      if (FileExists(name)) {
        const CString text = LoadText(IDS_THE_FILE) + " " + name + " " + LoadText(IDS_ALREADY_EXISTS_REPLACE);
        if (ShowPrompt(text, LoadText(IDS_SAVE_AS), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
          proposed = PathFileName(name);
          continue;
        }
      }
    }
    if (CSafeSaveFile::IsReadOnly(name)) {
      ShowSaveRefusal(name, IDS_IS_READ_ONLY);
      proposed = PathFileName(name);
      continue;
    }
    break;
  }

  if (IsPathOpenElsewhere(name)) {
    ShowSaveRefusal(name, IDS_IS_ALREADY_OPEN);
    return FALSE;
  }

  CFileException error;
  CFile* file = GetFile(name, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error);
  if (file == nullptr) {
    if (error.m_cause == CFileException::accessDenied && FileExists(name)) {
      ShowPrompt(LoadText(IDS_ACCESS_TO) + " " + name + " " + LoadText(IDS_WAS_DENIED), LoadText(IDS_SAVE_AS),
                 MB_ICONEXCLAMATION);
    } else {
      ReportSaveLoadException(name, &error, TRUE, AFX_IDP_INVALID_FILENAME);
    }
    return FALSE;
  }

  if (!WriteNativeFile(file, name)) return FALSE;
  path = name;
  return TRUE;
}

// ---- Send ----

void CPlexarDoc::OnSend() {
  if (IsEmbedded()) {
    CString path;
    if (SaveCopyToFile(path)) SendFileByMail(path);
    return;
  }
  if (IsModified() || GetPathName().IsEmpty()) {
    if (AskToSave(GetTitle(), IDS_SEND_CAPTION, MB_OKCANCEL) != IDOK) return;
    if (!DoFileSave()) return;
  }
  OnFileSendMail();
}

void CPlexarDoc::OnUpdateSend(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }

// ---- Save to FTP Server ----

void CPlexarDoc::OnSaveToFtp() {
  if (GetPathName().IsEmpty()) {
    OnFileSaveAs();
    if (GetPathName().IsEmpty()) return;
  } else if (IsModified()) {
    // No uploads the file as it was last stored; Cancel uploads nothing.
    switch (AskToSave(GetTitle(), IDS_SAVE_TO_FTP_CAPTION, MB_YESNOCANCEL)) {
      case IDYES:
        if (!DoFileSave()) return;
        break;
      case IDNO:
        break;
      default:
        return;
    }
  }

  IDocumentApplication* application = GetDocumentApplication();
  if (application == nullptr) return;
  CFtpDialogFields fields;
  fields.mode = 0;
  // A save may have moved the document to another file; that one goes up.
  fields.localPath = GetPathName();
  fields.option = 0;
  if (m_pFtpOrigin) {
    fields.server = m_pFtpOrigin->server;
    fields.login = m_pFtpOrigin->login;
    fields.path = m_pFtpOrigin->folder;
  }
  if (application->RunFtpDialog(AfxGetMainWnd(), fields) != IDOK) return;

  if (!m_pFtpOrigin) m_pFtpOrigin = std::make_unique<CFtpOrigin>();
  m_pFtpOrigin->server = fields.server;
  m_pFtpOrigin->login = fields.login;
  const int slash = fields.path.ReverseFind('/');
  m_pFtpOrigin->folder = slash >= 0 ? fields.path.Left(slash + 1) : fields.path;
}
