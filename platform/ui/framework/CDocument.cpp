// The document's life cycle: new, open and save through archives, the
// save prompt, closing and the view list.
#include "platform/ui/framework/CDocument.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/base/CSafeSaveFile.h"
#include "platform/base/HeapTuning.h"
#include "platform/base/Paths.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"

// Carries a document from empty or loaded contents through saving to its own destruction. A save
// runs from DoFileSave, which decides whether the present path will do, to DoSave, which settles
// the name, to OnSaveDocument, which streams Serialize into a file from GetFile. A file obtained
// from GetFile is owned by the caller and goes back through ReleaseFile once. The view list links
// the document to its frames and drives its lifetime: losing the last view closes an auto-deleting
// document. OnCloseDocument may delete the object, so nothing may touch the document after calling
// it.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument() {
  // Views outliving their document must not reach back into it.
  for (CView* view : m_viewList) view->m_pDocument = nullptr;
  m_viewList.clear();
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR title) {
  m_strTitle = title ? title : "";
  UpdateFrameCounts();
}

// Collects the distinct frames in view order, so two views in one frame count once. Views in
// frames A, A and B give A number 1 and B number 2; a single frame gets 0, which the frame's title
// code shows as no suffix.
void CDocument::UpdateFrameCounts() {
  std::vector<CFrameWnd*> frames;
  for (CView* view : m_viewList) {
    CFrameWnd* frame = view->GetParentFrame();
    if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
  }
  int number = 1;
  for (CFrameWnd* frame : frames) {
    frame->m_nWindow = frames.size() > 1 ? number++ : 0;
    frame->OnUpdateFrameTitle(TRUE);
  }
}

void CDocument::SetPathName(LPCTSTR pathName, BOOL addToMru) {
  m_strPathName = pathName ? pathName : "";
  // A relative name is kept as the full path it stands for now, so that a
  // later change of folder cannot make it name another file.
  if (!m_strPathName.IsEmpty() && !PathIsAbsolute(m_strPathName)) {
    // The sizing call reports the room needed, and the extra one keeps the buffer non-empty even
    // if that call returns 0. If the folder cannot be read, the relative name stays as given.
    std::vector<char> folder(GetCurrentDirectory(0, nullptr) + 1, '\0');
    const DWORD length = GetCurrentDirectory(static_cast<DWORD>(folder.size()), folder.data());
    if (length > 0 && length < folder.size()) m_strPathName = PathCombine(folder.data(), m_strPathName);
  }
  SetTitle(PathFileName(m_strPathName));
  if (addToMru && !m_strPathName.IsEmpty()) {
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
  }
}

void CDocument::AddView(CView* view) {
  // Refusing null and repeated views keeps each view in the list once, which lets RemoveView erase
  // a single entry.
  if (!view || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) return;
  m_viewList.push_back(view);
  view->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  view->m_pDocument = nullptr;
  // This comes last because it can close and delete the document when the list has become empty.
  OnChangedViewList();
}

// A POSITION here is the view's index plus one, since null has to mean the end. Three views are
// walked as 1, 2, 3 and then null.
POSITION CDocument::GetFirstViewPosition() const {
  return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(1));
}

CView* CDocument::GetNextView(POSITION& position) const {
  const auto index = reinterpret_cast<std::uintptr_t>(position);
  // A position past the end, as after views were removed during a walk, ends the walk instead of
  // reading outside the list. Removing an earlier view shifts the later ones, so a walk that
  // removes views can skip some.
  if (index == 0 || index > m_viewList.size()) {
    position = nullptr;
    return nullptr;
  }
  CView* view = m_viewList[index - 1];
  position = index < m_viewList.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
  return view;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  // A view's update may add or remove views: walk a copy, skipping gone ones.
  const std::vector<CView*> views = m_viewList;
  for (CView* view : views) {
    if (view == sender || std::find(m_viewList.begin(), m_viewList.end(), view) == m_viewList.end()) continue;
    view->OnUpdate(sender, hint, hintObject);
  }
}

void CDocument::OnChangedViewList() {
  if (m_viewList.empty() && m_bAutoDelete) {
    OnCloseDocument();
    // The document may already be deleted here, so the title code below must not run.
    return;
  }
  // Setting the same title again renumbers the frames, whose count may have changed with the list.
  SetTitle(m_strTitle);
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  // Without a path, the next DoFileSave asks for a name instead of writing over the previous file.
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Opens the file before clearing anything, so a failed open leaves the present contents alone. A
// failure while reading empties the document instead of keeping half of it. The path is not set
// here; that is left to the caller.
BOOL CDocument::OnOpenDocument(LPCTSTR pathName) {
  CFileException error;
  CFile* file = GetFile(pathName, CFile::modeRead | CFile::shareDenyWrite, &error);
  if (!file) {
    ReportSaveLoadException(pathName, &error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(TRUE);  // dirty while the contents are half loaded
  try {
    CArchive ar(file, CArchive::load | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    CWaitCursor wait;
    Serialize(ar);
    // Closing inside the try block sends a late archive error to the same handler as a failed
    // Serialize.
    ar.Close();
  } catch (CException& e) {
    ReleaseFile(file, TRUE);
    DeleteContents();
    ReportSaveLoadException(pathName, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  ReleaseFile(file, FALSE);
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR pathName) {
  CFileException error;
  CFile* file = GetFile(pathName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error);
  if (!file) {
    ReportSaveLoadException(pathName, &error, TRUE, AFX_IDP_INVALID_FILENAME);
    return FALSE;
  }
  try {
    {
      // The inner block ends the archive's life before the file beneath it is committed and
      // deleted.
      CArchive ar(file, CArchive::store | CArchive::bNoFlushOnDelete);
      ar.m_pDocument = this;
      CWaitCursor wait;
      Serialize(ar);
      ar.Close();
    }
    CFile* done = file;
    // ReleaseFile deletes the file even when the commit throws. Clearing the pointer first keeps
    // the handler below from releasing it a second time.
    file = nullptr;
    ReleaseFile(done, FALSE);
  } catch (CException& e) {
    if (file) ReleaseFile(file, TRUE);
    ReportSaveLoadException(pathName, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  // Reached only after the commit succeeded, so a failed save leaves the document marked as
  // modified.
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Destroying the frames removes the views; the document must not delete
  // itself on the way.
  const BOOL autoDelete = m_bAutoDelete;
  // With the flag off, OnChangedViewList does not call back into this method when the last view
  // goes.
  m_bAutoDelete = FALSE;
  while (!m_viewList.empty()) {
    CView* view = m_viewList.front();
    CFrameWnd* frame = view->GetParentFrame();
    if (frame) {
      PreCloseFrame(frame);
      frame->DestroyWindow();
    }
    // The view may be gone by now, so its pointer is only compared. A view that is still first,
    // for example one without a frame, is removed by hand; otherwise the loop would never end.
    if (!m_viewList.empty() && m_viewList.front() == view) RemoveView(view);
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  ReturnFreedHeapSoon();
  // Must stay the last step. A document that does not delete itself survives with no views and can
  // be used again.
  if (m_bAutoDelete) delete this;
}

void CDocument::ReportSaveLoadException(LPCTSTR pathName, CException* e, BOOL, UINT defaultPrompt) {
  if (e && e->IsKindOf(RUNTIME_CLASS(CUserException))) return;  // already reported
  CString text;
  if (auto* fileError = dynamic_cast<CFileException*>(e)) {
    switch (fileError->m_cause) {
      case CFileException::fileNotFound:
      case CFileException::badPath:
      case CFileException::accessDenied:
      case CFileException::sharingViolation:
      case CFileException::diskFull: {
        // The name stored in the exception wins over the path passed in, as it tells which file
        // really failed.
        CString file = fileError->m_strFileName.IsEmpty() ? CString(pathName ? pathName : "")
                                                           : fileError->m_strFileName;
        text = file.IsEmpty() ? e->GetErrorMessageText() : file + "\n" + e->GetErrorMessageText();
        break;
      }
      default:
        break;
    }
  } else if (auto* archiveError = dynamic_cast<CArchiveException*>(e)) {
    switch (archiveError->m_cause) {
      case CArchiveException::badClass:
      case CArchiveException::badSchema:
      case CArchiveException::badIndex:
      case CArchiveException::endOfFile:
        text = AfxFrameworkString(AFX_IDP_FAILED_INVALID_FORMAT);
        break;
      default:
        break;
    }
  } else if (e && e->IsKindOf(RUNTIME_CLASS(CMemoryException))) {
    text = AfxFrameworkString(AFX_IDP_FAILED_MEMORY_ALLOC);
  }
  // Causes without a text of their own end up here, so the user sees the caller's general message
  // rather than an empty box.
  if (text.IsEmpty()) text = AfxFrameworkString(defaultPrompt);
  AfxMessageBox(text, MB_ICONEXCLAMATION);
}

CFile* CDocument::GetFile(LPCTSTR fileName, UINT openFlags, CFileException* error) {
  const bool writing = (openFlags & (CFile::modeWrite | CFile::modeReadWrite)) != 0;
  std::unique_ptr<CFile> file = writing ? std::make_unique<CSafeSaveFile>() : std::make_unique<CFile>();
  if (!file->Open(fileName, openFlags, error)) return nullptr;
  return file.release();
}

void CDocument::ReleaseFile(CFile* file, BOOL abort) {
  // Ownership is taken at once, so the file is deleted even if Commit or Close throws.
  std::unique_ptr<CFile> owned(file);
  if (!owned) return;
  if (abort) {
    owned->Abort();
  } else if (auto* safe = dynamic_cast<CSafeSaveFile*>(owned.get())) {
    safe->Commit();
  } else {
    owned->Close();
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
  // Another frame still shows the document: closing this one loses nothing.
  for (CView* view : m_viewList) {
    if (view->GetParentFrame() != frame) return TRUE;
  }
  return SaveModified();
}

// TRUE means that the caller may go on, not that anything was saved: answering No also returns
// TRUE and leaves the modified flag set.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName;
  if (name.IsEmpty()) name = m_strTitle.IsEmpty() ? AfxFrameworkString(AFX_IDS_UNTITLED) : m_strTitle;
  switch (AfxFrameworkMessageBox(AFX_IDP_ASK_TO_SAVE, name, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;
  }
}

BOOL CDocument::DoSave(LPCTSTR pathName, BOOL replace) {
  CString newName = pathName ? pathName : "";
  if (newName.IsEmpty()) {
    newName = m_strPathName;
    if (replace && newName.IsEmpty()) {
      newName = m_strTitle;
      // A title may hold characters a file name cannot.
      for (const char* bad : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"}) newName.Replace(bad, "");
      CString ext;
      if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
        const int semicolon = ext.Find(';');
        if (semicolon > 0) ext = ext.Left(semicolon);
        if (PathExtension(newName).IsEmpty()) newName += ext;
      }
    }
    CWinApp* app = AfxGetApp();
    if (!app || !app->DoPromptFileName(newName, replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                       OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, m_pDocTemplate)) {
      // A cancelled prompt counts as a failed save, so SaveModified returns FALSE and the close
      // that asked for it stops.
      return FALSE;
    }
  }
  CWaitCursor wait;
  if (!OnSaveDocument(newName)) return FALSE;
  // The new path is taken over only once the file has been written, so a failed Save As keeps the
  // old name.
  if (replace) SetPathName(newName);
  return TRUE;
}

BOOL CDocument::DoFileSave() {
  // A file that cannot be written over asks for another name, as having no
  // name does.
  if (m_strPathName.IsEmpty()) return DoSave(nullptr);
  if (CSafeSaveFile::IsReadOnly(m_strPathName)) return DoSave(nullptr);
  return DoSave(m_strPathName);
}

void CDocument::Serialize(CArchive&) {}

// The document's own handlers come first; the template sees only what they leave.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, extra, handlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, extra, handlerInfo);
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
// The null path forces the prompt even when the document has a file, whose path is then the
// suggestion.
void CDocument::OnFileSaveAs() { DoSave(nullptr); }
