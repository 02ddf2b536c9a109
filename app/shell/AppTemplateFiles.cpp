// Template files: a new untitled document made from a template with the
// libraries it names, and a document written as a template.
#include <vector>

#include "platform/base/AppInfo.h"
#include "app/shell/CPlexarApp.h"
#include "app/shell/OpenerSupport.h"
#include "document/LoadText.h"
#include "core/CArchiveStream.h"
#include "core/PathsAndLinks.h"
#include "document/DocumentStorage.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "resources/resource.h"

namespace {

// The buffer of the archive stream a template is read and written through.
constexpr int kTemplateBuffer = 4096;

}  // namespace

CDocument* CPlexarApp::OpenTemplateAsNew(LPCTSTR path) {
  CDocTemplate* mapTemplate = opener::FirstTemplate(*this);
  if (mapTemplate == nullptr || path == nullptr) return nullptr;
  CDocument* made = mapTemplate->OpenDocumentFile(nullptr, FALSE);
  auto* document = dynamic_cast<CPlexarDoc*>(made);
  if (document == nullptr) {
    if (made != nullptr) made->OnCloseDocument();
    return nullptr;
  }
  m_TemplateInfo.folder.Empty();
  {
    CWaitCursor wait;
    if (!ReadTemplateFile(*document, path)) {
      m_TemplateInfo.libraries.RemoveAll();
      document->OnCloseDocument();
      return nullptr;
    }
  }

  // A template without a title makes a map titled as a new one, which its
  // first save names after its file.
  if (document->m_Drawing.Title.IsEmpty()) document->m_Drawing.Title = document->GetTitle();
  m_Flags.templateOpening = 0;
  document->PreparePages();
  document->OnDocumentLoaded(TRUE);
  document->GetDrawing()->SetFileName(document->GetTitle());
  POSITION position = document->GetFirstViewPosition();
  CView* view = position != nullptr ? document->GetNextView(position) : nullptr;
  if (CFrameWnd* frame = view != nullptr ? view->GetParentFrame() : nullptr)
    mapTemplate->InitialUpdateFrame(frame, document, TRUE);
  document->SetModifiedFlag(FALSE);

  if (m_TemplateInfo.pathOption && !ConvertPathSeparators(m_TemplateInfo.folder, true)) m_TemplateInfo.folder.Empty();
  const CString templateFolder = PathDirectory(path);
  OpenTemplateLibraries(templateFolder);
  m_TemplateInfo.libraries.RemoveAll();
  m_TemplateFolder = templateFolder;
  return document;
}

BOOL CPlexarApp::ReadTemplateFile(CPlexarDoc& document, LPCTSTR path) {
  if (document.IsStorageDocument(path)) {
    try {
      document.LoadFromCompoundFile(path);
      return TRUE;
    } catch (...) {
      // Told below, as any other template that cannot be read.
    }
  } else {
    CFileException error;
    CFile* file = document.GetFile(path, CFile::modeRead | CFile::shareDenyWrite, &error);
    if (file == nullptr) {
      document.ReportSaveLoadException(path, &error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
      return FALSE;
    }
    m_TemplateInfo.libraries.RemoveAll();
    BOOL read = FALSE;
    try {
      if (!document.ResetRootStorage()) AfxThrowMemoryException();
      if (file->GetLength() != 0) {
        CArchiveStream ar(file, CArchiveStream::load, kTemplateBuffer);
        ar.SetDocument(&document);
        if (SerializeTemplateInfo(this, ar, document)) {
          document.SerializeChunks(ar);
          read = TRUE;
        }
        ar.Flush();
      }
    } catch (...) {
      // A damaged template: nothing of it is kept.
      read = FALSE;
    }
    try {
      document.ReleaseFile(file, !read);
    } catch (...) {
      read = FALSE;
    }
    if (read) return TRUE;
  }
  // The body reader's own reason is not part of this message.
  SetLoadFailureReason(0);
  ShowPrompt(LoadText(IDS_CANNOT_OPEN_FILE) + " " + path + ".", LoadText(IDS_OPEN_TEMPLATE), MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

void CPlexarApp::OpenTemplateLibraries(const CString& templateFolder) {
  // Copied first: opening a library must not change the list being walked.
  std::vector<CString> names;
  for (POSITION position = m_TemplateInfo.libraries.GetHeadPosition(); position != nullptr;)
    names.push_back(m_TemplateInfo.libraries.GetNext(position));
  for (CString name : names) {
    if (m_TemplateInfo.pathOption) ConvertPathSeparators(name, true);
    CString found;
    if (ResolveLibraryPath(found, name, templateFolder)) OpenLibraryFile(found);
  }
}

BOOL CPlexarApp::SaveTemplateFile(CPlexarDoc* document, CString& name, int flag) {
  if (document == nullptr) return FALSE;
  const CString remembered = opener::CurrentFolder();
  if (flag) {
    const CString filter = LoadText(IDS_FILTER_TEMPLATES) + "|*.pxt||";
    const CString title = AfxFrameworkString(AFX_IDS_SAVEFILE);
    for (;;) {
      CFileDialog dialog(FALSE, "pxt", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter,
                         GetMainWnd());
      dialog.m_ofn.lpstrTitle = title;
      dialog.m_ofn.lpstrInitialDir = m_TemplateFolder;
      SetCurrentDirectory(m_ProgramFolder);
      if (dialog.DoModal() != IDOK) {
        SetCurrentDirectory(remembered);
        return FALSE;
      }
      name = dialog.GetPathName();
      CString ending = name.Right(3);
      ending.MakeUpper();
      if (ending != "PXT") name += ".pxt";
      if (!CSafeSaveFile::IsReadOnly(name)) break;
      ShowPrompt(LoadText(IDS_THE_FILE) + " " + name + " " + LoadText(IDS_IS_READ_ONLY), LoadText(IDS_SAVE_AS_TEMPLATE),
                 MB_OK | MB_ICONEXCLAMATION);
    }
  }

  m_TemplateInfo.folder = PathDirectory(name);
  CWaitCursor wait;
  CFileException error;
  // Written through the safe-save path: the old file stays whole until the
  // new one is complete.
  CFile* file = document->GetFile(name, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error);
  if (file == nullptr) {
    document->ReportSaveLoadException(name, &error, TRUE, AFX_IDP_INVALID_FILENAME);
    return FALSE;
  }
  m_TemplateInfo.libraries.RemoveAll();
  if (CLibraryBar* bar = GetLibraryBar()) {
    for (int i = 0; i < bar->GetLibraryCount(); ++i) {
      if (bar->SaveModifiedLibrary(i)) m_TemplateInfo.libraries.AddTail(bar->GetLibraryFileName(i));
    }
  }
  // An untitled document's Title property holds its "UntitledN" name only
  // until its first save names it after its file; a template must not pass
  // that stand-in on to every map made from it.
  CString& titleProperty = document->m_Drawing.Title;
  const CString keptTitle = titleProperty;
  if (document->GetPathName().IsEmpty() && titleProperty == document->GetTitle()) titleProperty.Empty();
  struct TitleRestorer {
    CString& title;
    const CString& kept;
    ~TitleRestorer() { title = kept; }
  } restoreTitle{titleProperty, keptTitle};
  try {
    {
      CArchiveStream ar(file, CArchiveStream::store, kTemplateBuffer);
      ar.SetDocument(document);
      if (!SerializeTemplateInfo(this, ar, *document)) AfxThrowArchiveException(CArchiveException::generic, name);
      document->SerializeChunks(ar);
      ar.Flush();
    }
    CFile* done = file;
    file = nullptr;
    document->ReleaseFile(done, FALSE);
  } catch (CException& e) {
    if (file != nullptr) document->ReleaseFile(file, TRUE);
    m_TemplateInfo.libraries.RemoveAll();
    document->ReportSaveLoadException(name, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    name.Empty();
    SetCurrentDirectory(remembered);
    return FALSE;
  }
  m_TemplateInfo.libraries.RemoveAll();
  return TRUE;
}

bool CPlexarApp::FindLibraryFile(const CString& name, const CString& folder, CString& path) {
  const CString builtIn = AfxGetModuleFolder() + "ZuduDaze";
  return FindLibraryFileInFolders(name, {m_LibraryFolder, builtIn, folder}, path);
}
