// Workspaces: saving the open documents, their windows and the library
// bar's libraries to a ".pxw" file and reopening them from one, finding the
// libraries that workspaces and templates name, and the file-name list that
// compound documents carry.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "core/CArchiveStream.h"
#include "core/PathsAndLinks.h"
#include "document/DocumentStorage.h"
#include "document/LoadText.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/CDockBar.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "resources/resource.h"

namespace {

namespace fs = std::filesystem;

// A stored path on the file system with its links, "." and ".." resolved
// as far as it exists, so that a link or a ".." cannot make a file look as
// if it lay inside a folder.
fs::path CanonicalPath(const CString& path) {
  const fs::path native = PathToNative(path.Str());
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(native, error);
  return error ? native.lexically_normal() : canonical;
}

bool IsWithinFolder(const fs::path& file, const CString& folder) {
  if (folder.IsEmpty()) return false;
  const fs::path base = CanonicalPath(folder);
  auto f = file.begin();
  for (auto b = base.begin(); b != base.end(); ++b) {
    // A trailing separator leaves an empty last part.
    if (b->empty()) continue;
    if (f == file.end() || *f != *b) return false;
    ++f;
  }
  return f != file.end();
}

// Keeps the first of the paths that name one file, so that no file is
// tried, or asked about, twice.
void DropRepeats(std::vector<CString>& paths) {
  std::vector<fs::path> seen;
  std::vector<CString> kept;
  for (const CString& path : paths) {
    fs::path canonical = CanonicalPath(path);
    if (std::find(seen.begin(), seen.end(), canonical) != seen.end()) continue;
    seen.push_back(std::move(canonical));
    kept.push_back(path);
  }
  paths = std::move(kept);
}

bool IsRegularFile(const CString& path) {
  std::error_code error;
  return fs::is_regular_file(PathToNative(path.Str()), error);
}

CString UpperExtension(const CString& path) {
  CString extension = PathExtension(path);
  extension.MakeUpper();
  return extension;
}

// A file that a workspace may reopen as a document: one the file opener
// reads as a native document, so that a workspace never starts another
// workspace, a template, a library or an import.
bool IsNativeDocumentPath(const CString& path) {
  if (!IsRegularFile(path)) return false;
  const CString extension = UpperExtension(path);
  if (extension == ".PXD" || extension == ".QVT") return true;
  return extension.IsEmpty() && IsNativeDocumentFile(path);
}

// Whether a ".pxl" file at path opens for reading, others allowed to read
// it too.
bool IsReadableLibrary(const CString& path) {
  if (UpperExtension(path) != ".PXL" || !IsRegularFile(path)) return false;
  CFile file;
  return file.Open(path, CFile::modeRead | CFile::shareDenyWrite) != FALSE;
}

// The file name a stored path ends with; the path itself when it is a bare
// name.
CString StoredFileName(const CString& path) {
  CString name = GetFileNamePart(path);
  return name.IsEmpty() ? path : name;
}

// The path recorded while its file lay under oldBase, moved to the same
// place under newBase; false when the two share nothing.
bool Reanchor(CString& path, const CString& oldBase, const CString& newBase) {
  if (path.IsEmpty() || oldBase.IsEmpty() || newBase.IsEmpty()) return false;
  CString moved = path;
  CString from = oldBase;
  CString to = newBase;
  for (CString* text : {&moved, &from, &to}) text->Replace('/', '\\');
  if (!RebasePath(moved, from, to)) return false;
  path = moved;
  return true;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

CString WithFileName(UINT id, const CString& name) {
  CString text = LoadText(id);
  text.Replace("%1", name);
  return text;
}

// "Cannot open the file <name>" and "Do you want to find it yourself?";
// TRUE on Yes.
bool AsksToFindFile(const CString& name, UINT captionId) {
  const CString text = LoadText(IDS_CANNOT_OPEN_FILE) + " " + name + "\n" + LoadText(IDS_FIND_IT_YOURSELF);
  return ShowPrompt(text, LoadText(captionId), MB_YESNO | MB_ICONWARNING) == IDYES;
}

// The file the user picks in an open dialog for the kind the filter names,
// starting at name in folder; "" when cancelled.
CString AskForFile(UINT filterId, const char* pattern, const char* extension, const CString& name,
                   const CString& folder) {
  const CString filter = LoadText(filterId) + "|" + pattern + "||";
  CFileDialog dialog(TRUE, extension, name, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, AfxGetMainWnd());
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return CString();
  return dialog.GetPathName();
}

}  // namespace

// ---- Opening ----

// Whether path may be opened for a workspace or template anchored at
// folder: inside that folder, the program's Libraries folder or a library
// folder it may; elsewhere only when the user agrees.
static bool MayOpenFrom(const CPlexarApp& app, const CString& path, const CString& folder, UINT captionId) {
  const fs::path file = CanonicalPath(path);
  const CString trusted[] = {folder, PathCombine(app.m_ProgramFolder, LoadText(IDS_LIBRARIES_FOLDER)),
                             AfxGetAppOptions().m_LibraryFolder, app.m_LibraryFolder};
  for (const CString& each : trusted)
    if (IsWithinFolder(file, each)) return true;
  // A document the user has open already needs no question.
  for (CPlexarDoc* document : app.GetOpenDocuments())
    if (!document->GetPathName().IsEmpty() && CanonicalPath(document->GetPathName()) == file) return true;
  return ShowPrompt(WithFileName(IDS_OPEN_OUTSIDE_FOLDERS, path), LoadText(captionId),
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

BOOL CPlexarApp::ResolveLibraryPath(CString& result, const CString& storedPath, const CString& folder) {
  if (storedPath.IsEmpty()) return FALSE;
  // A template's opener has cleared the template-opening flag by the time
  // it looks for the libraries, so a workspace is told by its own flag.
  const bool forWorkspace = m_Flags.workspaceLoading == 1 && m_Flags.templateOpening != 1;
  const UINT caption = forWorkspace ? IDS_OPEN_WORKSPACE : IDS_OPEN_TEMPLATE;
  const CString baseFolder = forWorkspace ? m_WorkspaceState.folder : m_TemplateInfo.folder;
  const CString name = StoredFileName(storedPath);
  const CString& libraryFolder = AfxGetAppOptions().m_LibraryFolder;

  std::vector<CString> candidates;
  if (!folder.IsEmpty()) candidates.push_back(PathCombine(folder, name));
  candidates.push_back(storedPath);
  candidates.push_back(PathCombine(PathCombine(m_ProgramFolder, LoadText(IDS_LIBRARIES_FOLDER)), name));
  if (!libraryFolder.IsEmpty()) candidates.push_back(PathCombine(libraryFolder, name));
  CString moved = storedPath;
  if (Reanchor(moved, baseFolder, folder)) candidates.push_back(moved);
  DropRepeats(candidates);
  for (const CString& candidate : candidates) {
    if (IsReadableLibrary(candidate) && MayOpenFrom(*this, candidate, folder, caption)) {
      result = candidate;
      return TRUE;
    }
  }
  CString found = name;
  if (!libraryFolder.IsEmpty() && FindFileInTree(found, libraryFolder) && IsReadableLibrary(found) &&
      MayOpenFrom(*this, found, folder, caption)) {
    result = found;
    return TRUE;
  }

  if (!AsksToFindFile(name, caption)) return FALSE;
  const CString chosen = AskForFile(IDS_FILTER_LIBRARIES, "*.pxl", "pxl", name, m_LibraryFolder);
  if (chosen.IsEmpty() || !IsReadableLibrary(chosen)) return FALSE;
  result = chosen;
  return TRUE;
}

void CPlexarApp::OpenWorkspace(LPCTSTR path) {
  if (path == nullptr) return;
  const CString workspacePath = path;
  CFile file;
  if (!file.Open(workspacePath, CFile::modeRead | CFile::shareDenyWrite)) return;
  m_WorkspaceState.Clear();
  try {
    CWaitCursor wait;
    if (file.GetLength() > 0) {
      CArchiveStream ar(&file, CArchiveStream::load, 4096);
      SerializeWorkspace(*this, ar);
    }
    file.Close();
  } catch (CException&) {
    m_WorkspaceState.Clear();
    return;
  }

  m_Flags.workspaceLoading = 1;
  struct EndLoading {
    int& flag;
    ~EndLoading() { flag = 0; }
  } endLoading{m_Flags.workspaceLoading};
  m_WindowOrder.clear();
  const CString folder = GetDirectoryPart(workspacePath);
  const bool oldFormat = m_WorkspaceState.oldFormat != 0;
  if (oldFormat && !ConvertPathSeparators(m_WorkspaceState.folder, true)) m_WorkspaceState.folder.Empty();
  const CString baseFolder = m_WorkspaceState.folder;

  // Read out before the documents open: opening one may run code that
  // reads or clears the workspace members.
  std::vector<CWorkspaceDocument> records = std::move(m_WorkspaceState.documents);
  m_WorkspaceState.documents.clear();
  for (CWorkspaceDocument& record : records) {
    if (oldFormat) ConvertPathSeparators(record.path, true);
    if (!record.views.empty() && record.views.front().hasPlacement) {
      const WINDOWPLACEMENT& placement = record.views.front().placement;
      SetNextFramePlacement(placement.rcNormalPosition, placement.flags);
    }
    const CString name = StoredFileName(record.path);
    std::vector<CString> candidates{record.path, PathCombine(folder, name)};
    CString moved = record.path;
    if (Reanchor(moved, baseFolder, folder)) candidates.push_back(moved);
    DropRepeats(candidates);

    CDocument* document = nullptr;
    for (const CString& candidate : candidates) {
      if (!IsNativeDocumentPath(candidate) || !MayOpenFrom(*this, candidate, folder, IDS_OPEN_WORKSPACE)) continue;
      document = OpenDocumentFile(candidate);
      if (document != nullptr) break;
    }
    if (document == nullptr && AsksToFindFile(name, IDS_OPEN_WORKSPACE)) {
      const CString chosen = AskForFile(IDS_FILTER_DOCUMENTS, "*.pxd", "pxd", name, m_DrawingFolder);
      if (!chosen.IsEmpty() && IsNativeDocumentPath(chosen)) document = OpenDocumentFile(chosen);
    }
    // A workspace fetched from a server gives its documents none of its FTP
    // origin: their own Save to FTP would write over the workspace there.
    auto* map = dynamic_cast<CPlexarDoc*>(document);
    if (map != nullptr && !map->RestoreWorkspaceWindows(record.views)) {
      const CString text = LoadText(IDS_THE_FILE) + " " + name + " " + LoadText(IDS_IS_MODIFIED);
      ShowPrompt(text, LoadText(IDS_OPEN_WORKSPACE), MB_OK | MB_ICONWARNING);
    }
  }
  records.clear();

  CLibraryBar* bar = GetLibraryBar();
  for (POSITION position = m_WorkspaceState.libraryPaths.GetHeadPosition(); position != nullptr;) {
    CString stored = m_WorkspaceState.libraryPaths.GetNext(position);
    if (oldFormat) ConvertPathSeparators(stored, true);
    CString found;
    if (bar == nullptr || !ResolveLibraryPath(found, stored, folder)) continue;
    bar->OpenLibrary(found);
    if (bar->GetLibraryCount() > 0) {
      if (CFrameWnd* frame = bar->GetDockingFrame()) frame->ShowControlBar(bar, TRUE, FALSE);
    }
  }
  m_WorkspaceState.libraryPaths.RemoveAll();
  m_Flags.workspaceLoading = 0;

  if (std::unique_ptr<CLibraryBarRecord> placement = std::move(m_WorkspaceState.libraryBar))
    PlaceLibraryBar(bar, *placement);

  // The greatest number first, each later one brought above it, so that the
  // frame with the smallest number ends on top.
  bool first = true;
  while (!m_WindowOrder.empty()) {
    auto top = m_WindowOrder.begin();
    for (auto it = m_WindowOrder.begin(); it != m_WindowOrder.end(); ++it)
      if (it->second > top->second) top = it;
    CWnd* window = top->first;
    m_WindowOrder.erase(top);
    if (!first && window != nullptr && ::IsWindow(window->GetSafeHwnd())) window->BringWindowToTop();
    first = false;
  }

  m_WorkspaceName = GetFileTitlePart(workspacePath);
}

void CPlexarApp::PlaceLibraryBar(CLibraryBar* bar, const CLibraryBarRecord& record) {
  // An old file keeps only the placement, which needs a dock bar to go to.
  if (bar == nullptr || !record.hasDockState) return;
  for (int i = 0; i < 3; ++i) bar->m_BarSizes[i] = record.sizes[i];
  // The layer keeps these on the screen, so they need no conversion.
  bar->m_ptMRUFloatPos = CPoint(record.floatPosition.x, record.floatPosition.y);
  bar->m_rectMRUDockPos = CRect(record.dockedRect);
  bar->m_nMRUDockID = static_cast<UINT>(record.dockBarId);
  CFrameWnd* frame = bar->GetDockingFrame();
  if (frame == nullptr) return;
  if (record.floating != 0) {
    CPoint at = bar->m_ptMRUFloatPos;
    if (at.x < 0 || at.y < 0) at = bar->m_rectMRUDockPos.TopLeft();
    // Kept on the screen, which may have shrunk since the file was written.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    at.x = std::clamp<LONG>(at.x, left, left + std::max(0, GetSystemMetrics(SM_CXVIRTUALSCREEN) - 32));
    at.y = std::clamp<LONG>(at.y, top, top + std::max(0, GetSystemMetrics(SM_CYVIRTUALSCREEN) - 32));
    DWORD alignment = bar->GetBarStyle() & CBRS_ALIGN_ANY;
    frame->FloatControlBar(bar, at, alignment != 0 ? alignment : CBRS_ALIGN_TOP);
    return;
  }
  if (record.dockBarId == 0) return;
  CRect current;
  bar->GetWindowRect(&current);
  const bool alreadyThere = !bar->IsFloating() && bar->m_pDockBar != nullptr &&
                            bar->m_pDockBar->GetDlgCtrlID() == record.dockBarId && SameRect(current, record.dockedRect);
  if (!alreadyThere) {
    const CRect rect(record.dockedRect);
    frame->DockControlBar(bar, static_cast<UINT>(record.dockBarId), &rect);
  }
  frame->RecalcLayout();
  if (record.hasPlacement) {
    if (CWnd* holder = bar->GetParent()) holder->SetWindowPlacement(&record.placement);
  }
}

// ---- Saving ----

void CPlexarApp::OnSaveWorkspace() { SaveWorkspace(nullptr); }

BOOL CPlexarApp::SaveWorkspace(LPCTSTR path) {
  // The list may lose untitled documents for this save only.
  const std::vector<CPlexarDoc*> openDocuments = m_OpenDocuments;
  struct PutBack {
    CPlexarApp& app;
    const std::vector<CPlexarDoc*>& documents;
    ~PutBack() {
      app.m_OpenDocuments = documents;
      app.m_WorkspaceState.libraryPaths.RemoveAll();
    }
  } putBack{*this, openDocuments};

  const CString caption = LoadText(IDS_SAVE_AS_WORKSPACE);
  for (CPlexarDoc* document : openDocuments) {
    while (document->IsModified() || document->GetPathName().IsEmpty()) {
      const CString question = LoadText(IDS_SAVE_CHANGES_OF) + document->GetTitle() + "?";
      const int answer = ShowPrompt(question, caption, MB_YESNOCANCEL | MB_ICONWARNING);
      if (answer == IDYES) {
        document->DoFileSave();
        continue;
      }
      if (answer != IDNO) return FALSE;
      if (document->GetPathName().IsEmpty()) std::erase(m_OpenDocuments, document);
      break;
    }
  }
  if (m_OpenDocuments.empty()) return FALSE;

  CString target = path != nullptr ? CString(path) : CString();
  if (path == nullptr) {
    CString name = m_WorkspaceName;
    const CString filter = LoadText(IDS_FILTER_WORKSPACES) + "|*.pxw|" + LoadText(IDS_FILTER_ALL_FILES) + "|*.*||";
    const CString title = AfxFrameworkString(AFX_IDS_SAVEFILE);
    for (;;) {
      CFileDialog dialog(FALSE, "pxw", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter,
                         AfxGetMainWnd());
      dialog.m_ofn.lpstrTitle = title;
      if (dialog.DoModal() != IDOK) return FALSE;
      target = dialog.GetPathName();
      CString ending = target.Right(3);
      ending.MakeUpper();
      if (ending != "PXW") target += ".pxw";
      if (!IsRegularFile(target) || !CSafeSaveFile::IsReadOnly(target)) break;
      const CString text = LoadText(IDS_THE_FILE) + " " + target + " " + LoadText(IDS_IS_READ_ONLY);
      ShowPrompt(text, caption, MB_OK | MB_ICONWARNING);
      name = target;
    }
  }
  m_WorkspaceName = GetFileTitlePart(target);

  // Written beside the old file and put in its place only once complete,
  // so that a failure leaves the old workspace as it was.
  CSafeSaveFile file;
  CFileException error;
  const CString failure = AfxFrameworkString(AFX_IDP_FAILED_TO_SAVE_DOC);
  if (!file.Open(target, CFile::modeCreate | CFile::modeWrite, &error)) {
    ShowPrompt(failure, caption, MB_OK | MB_ICONWARNING);
    return FALSE;
  }

  m_WorkspaceState.libraryPaths.RemoveAll();
  if (CLibraryBar* bar = GetLibraryBar()) {
    for (int i = 0; i < bar->GetLibraryCount(); ++i)
      if (bar->SaveModifiedLibrary(i)) m_WorkspaceState.libraryPaths.AddTail(bar->GetLibraryFileName(i));
  }
  m_WorkspaceState.folder = GetDirectoryPart(target);

  try {
    CWaitCursor wait;
    CArchiveStream ar(&file, CArchiveStream::store, 4096);
    SerializeWorkspace(*this, ar);
    ar.Flush();
    file.Commit();
  } catch (CException&) {
    file.Abort();
    ShowPrompt(failure, caption, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  return TRUE;
}

// ---- The file-name list of compound documents ----

void CPlexarApp::SerializeFileList(CArchive& ar) {
  CStringList& list = m_TemplateInfo.libraries;
  if (ar.IsStoring()) {
    ar << static_cast<int>(list.GetCount());
    for (POSITION position = list.GetHeadPosition(); position != nullptr;) ar << list.GetNext(position);
    return;
  }
  int count = 0;
  ar >> count;
  // Each name takes at least its one-byte length, so a count the data
  // cannot hold fails before anything is read.
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  ar.RequireBytes(static_cast<ULONGLONG>(count));
  for (int i = 0; i < count; ++i) {
    CString name;
    ar >> name;
    list.AddTail(name);
  }
}
