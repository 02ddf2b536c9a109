// Opening files by their kind: File Open with its filter and dispatch, and
// the one entry that opens a named file (documents, templates, workspaces,
// libraries and XML documents).
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/controls/MapBuilderView.h"
#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "app/shell/OpenerSupport.h"
#include "document/DocumentStorage.h"
#include "document/LoadText.h"
#include "libraries/COpenFileDialog.h"
#include "platform/base/CFile.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "resources/resource.h"

namespace {

// The most names File Open takes at once, folder and terminators included.
constexpr size_t kOpenNamesLength = 3000;

// Builds the filter as label and pattern pairs, each part closed by a bar, for example a label
// followed by "|*.pxd|". A missing bar would shift every later label into a pattern's place.
CString FileOpenFilter() {
  CString filter;
  filter += LoadText(IDS_FILTER_ALL_PLEXAR) + "|*.pxd; *.pxt; *.pxw; *.pxl" + ";*.pxx" + "|";
  filter += LoadText(IDS_FILTER_DOCUMENTS) + "|*.pxd|";
  filter += LoadText(IDS_FILTER_TEMPLATES) + "|*.pxt|";
  filter += LoadText(IDS_FILTER_LIBRARIES) + "|*.pxl|";
  filter += LoadText(IDS_FILTER_WORKSPACES) + "|*.pxw|";
  filter += LoadText(IDS_FILTER_XML) + "|*.pxx|";
  filter += LoadText(IDS_FILTER_ALL_SUPPORTED) + "|*.pxd; *.pxt; *.pxw; *.pxl" + ";*.bmp;*.jpg;*.gif;*.wmf;*.emf;*.pct;*.png" +
            ";*.pxx" + ";*.tif;*.tiff;*.tga;*.ppt" + ";*.txt" + "|";
  // These pairs are appended with no separator, so the helper's text must end with a bar of its
  // own.
  filter += opener::AllPictureFilterPairs();
  filter += LoadText(IDS_FILTER_PPT) + "|*.ppt|";
  filter += LoadText(IDS_FILTER_TXT) + "|*.txt|";
  // The extra bar at the end makes an empty entry, which closes the whole list.
  filter += LoadText(IDS_FILTER_ALL_FILES) + "|*.*|" + "|";
  return filter;
}

void ShowNotAPlexarFile() {
  ShowPrompt(LoadText(IDS_NOT_A_PLEXAR_FILE), LoadText(IDS_OPEN_CAPTION), MB_OK | MB_ICONEXCLAMATION);
}

// Whether the file may be opened now. A file another holder keeps from us
// is asked about, Retry or Cancel, until it is let go or the user gives up;
// any other failure answers false at once, without a message.
bool WaitUntilFileIsFree(LPCTSTR path) {
  // The probe asks for exclusive access, so even a program that only reads the file makes it wait.
  // It is closed again when this function returns, which leaves the file free for the real loader.
  CFile probe;
  CFileException error;
  if (probe.Open(path, CFile::modeRead | CFile::shareExclusive, &error)) return true;
  if (error.m_cause != CFileException::sharingViolation) return false;
  const CString text = error.GetErrorMessageText();
  // The first prompt carries the stop icon; after a retry that meets the same sharing violation,
  // the later ones carry the information icon.
  UINT icon = MB_ICONSTOP;
  while (ShowPrompt(text, LoadText(IDS_OPEN_CAPTION), MB_RETRYCANCEL | icon) == IDRETRY) {
    if (probe.Open(path, CFile::modeRead | CFile::shareExclusive, &error)) return true;
    if (error.m_cause != CFileException::sharingViolation) return false;
    icon = MB_ICONINFORMATION;
  }
  return false;
}

// Answers null for a document without views, so callers must test the result.
CFrameWnd* FirstFrameOf(CDocument* document) {
  POSITION position = document->GetFirstViewPosition();
  CView* view = position != nullptr ? document->GetNextView(position) : nullptr;
  return view != nullptr ? view->GetParentFrame() : nullptr;
}

// The frame of the document's first view comes to the top, maximised.
void BringForward(CDocument* document) {
  CFrameWnd* frame = FirstFrameOf(document);
  // A frame whose window does not exist has no handle to place or raise.
  if (frame == nullptr || frame->GetSafeHwnd() == nullptr) return;
  WINDOWPLACEMENT placement{};
  // Windows requires the structure's length to be set before the placement is asked for.
  placement.length = sizeof placement;
  if (frame->GetWindowPlacement(&placement)) {
    // Only the show state changes; the rest of the placement is written back as read, so the frame
    // keeps its normal size and position for a later restore.
    placement.showCmd = SW_SHOWMAXIMIZED;
    frame->SetWindowPlacement(&placement);
  }
  frame->BringWindowToTop();
}

}  // namespace

// Runs the dialog, then sends each chosen file to the opener for its extension. Native documents
// go through OpenDocumentFile and so get the test for a file in use; the other kinds call their
// openers directly.
void CPlexarApp::OnFileOpen() {
  if (CheckSystemResources()) return;
  const CString remembered = opener::CurrentFolder();
  const CString filter = FileOpenFilter();
  // The dialog writes its result into this buffer, so it must live until the paths are read out.
  // The 33 characters of patterns copied in below fill the name field at first, and the zeros
  // behind them end the string.
  std::vector<char> names(kOpenNamesLength, '\0');
  const char* initialNames = "*.pxd; *.pxt; *.pxw; *.pxl; *.pxx";
  std::copy(initialNames, initialNames + std::strlen(initialNames), names.begin());

  COpenFileDialog dialog(TRUE, "pxd", nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, filter,
                         GetMainWnd());
  dialog.m_ofn.lpstrFile = names.data();
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
  SetCurrentDirectory(m_ProgramFolder);
  dialog.m_ofn.lpstrInitialDir = m_DrawingFolder;
  dialog.m_LastFolder = m_DrawingFolder;
  if (dialog.DoModal() != IDOK) {
    SetCurrentDirectory(remembered);
    // The folder the user browsed to is kept even after a cancel, so the next File Open starts
    // there.
    if (!dialog.m_LastFolder.IsEmpty()) m_DrawingFolder = dialog.m_LastFolder;
    return;
  }

  // The paths are all copied out before the first file is opened, so nothing an opener does can
  // disturb the walk through the dialog's result.
  std::vector<CString> paths;
  for (POSITION position = dialog.GetStartPosition(); position != nullptr;)
    paths.push_back(dialog.GetNextPathName(position));
  for (const CString& path : paths) {
    const CString extension = opener::UpperExtension(path);
    // A name without an extension is judged by the file itself. One that is no native document is
    // reported and skipped, and the loop goes on with the next file; one that passes falls into
    // the native branch below.
    if (PathExtension(path).IsEmpty() && !IsNativeDocumentFile(path)) {
      ShowNotAPlexarFile();
      continue;
    }
    if (extension.IsEmpty() || extension == "PXD" || extension == "QVT") {
      OpenDocumentFile(path);
    } else if (extension == "PXW") {
      OpenWorkspace(path);
    } else if (extension == "PXT") {
      // The flag is up only while the template is being opened, and must be lowered again before
      // the next file of the selection.
      m_Flags.templateOpening = 1;
      OpenTemplateAsNew(path);
      m_Flags.templateOpening = 0;
      SetCurrentDirectory(remembered);
    } else if (extension == "PXL") {
      OpenLibraryFile(path);
      // PictureKind answers 0 for an extension that is no picture, which lets the chain go on to
      // the text, presentation and XML kinds.
      SetCurrentDirectory(remembered);
    } else if (const int kind = opener::PictureKind(extension, false); kind != 0) {
      NewDocumentWithPicture(path, kind);
    } else if (extension == "TXT") {
      ImportOutlineFile(path, FALSE);
    } else if (extension == "PPT") {
      ImportPresentationFile(path);
    } else if (extension == "PXX") {
      ImportXmlFile(path);
    } else {
      ShowNotAPlexarFile();
      SetCurrentDirectory(remembered);
    }
  }
}

// Always asks before reloading a modified document. A null path is allowed and makes a new, empty
// document.
CDocument* CPlexarApp::OpenDocumentFile(LPCTSTR path) { return OpenFileByType(path, nullptr, TRUE); }

// A null result does not always mean failure: libraries and workspaces open without a document to
// return, so they answer null like an unknown extension does.
CDocument* CPlexarApp::OpenFileByType(LPCTSTR path, LPCTSTR pageName, BOOL askBeforeReload) {
  if (path == nullptr) {
    CDocTemplate* mapTemplate = opener::FirstTemplate(*this);
    return mapTemplate != nullptr ? mapTemplate->OpenDocumentFile(nullptr) : nullptr;
  }
  // The wait comes before the choice by extension, so a file in use is asked about once here,
  // whatever its kind.
  if (!WaitUntilFileIsFree(path)) return nullptr;

  const CString extension = opener::UpperExtension(path);
  if (extension.IsEmpty() || extension == "PXD" || extension == "QVT")
    return OpenNativeDocument(path, pageName, askBeforeReload);
  if (extension == "PXL") {
    OpenLibraryFile(path);
  } else if (extension == "PXW") {
    OpenWorkspace(path);
  } else if (extension == "PXT") {
    m_Flags.templateOpening = 1;
    CDocument* document = OpenTemplateAsNew(path);
    m_Flags.templateOpening = 0;
    return document;
  } else if (extension == "PXX") {
    return ImportXmlFile(path);
  }
  return nullptr;
}

CPlexarDoc* CPlexarApp::FindOpenDocument(LPCTSTR path) const {
  // The same file under another spelling (a relative path, "./", a link)
  // is the same document: opening a second copy would let one save
  // overwrite the other's changes.
  for (CPlexarDoc* document : m_OpenDocuments) {
    if (PathsNameSameFile(document->GetPathName(), path)) return document;
  }
  return nullptr;
}

// Opens a native document, or returns the copy already open. That copy is reloaded only if it is
// modified, askBeforeReload is set and the user agrees; otherwise it stays as it is, changes
// included.
CDocument* CPlexarApp::OpenNativeDocument(LPCTSTR path, LPCTSTR pageName, BOOL askBeforeReload) {
  if (CPlexarDoc* open = FindOpenDocument(path)) {
    const bool reload = open->IsModified() && askBeforeReload &&
                        ShowPrompt(LoadText(IDS_RELOAD_MODIFIED), LoadText(IDS_OPEN_CAPTION),
                                   MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
    if (!reload) {
      // While a workspace loads, its documents are neither raised nor turned to another page.
      if (!m_Flags.workspaceLoading) {
        BringForward(open);
        open->GoToPageByName(pageName);
      }
      return open;
    }
    // The user has agreed to lose the changes, so the flag is cleared before the closing starts.
    open->SetModifiedFlag(FALSE);
    // The frames are gathered first because closing one destroys views, which would upset the walk
    // over the view list. A frame with several views is listed once, and the first frame is left
    // out so that the document keeps a view until OnCloseDocument.
    std::vector<CFrameWnd*> others;
    CFrameWnd* first = FirstFrameOf(open);
    for (POSITION position = open->GetFirstViewPosition(); position != nullptr;) {
      CFrameWnd* frame = open->GetNextView(position)->GetParentFrame();
      if (frame != nullptr && frame != first && std::find(others.begin(), others.end(), frame) == others.end())
        others.push_back(frame);
    }
    for (CFrameWnd* frame : others) frame->SendMessage(WM_CLOSE);
    open->OnCloseDocument();
  }

  CDocTemplate* mapTemplate = opener::FirstTemplate(*this);
  // Remembered before the load, which can change the list. Afterwards the pointer is compared with
  // the list's front before it is used, so a document that has gone meanwhile is not touched.
  CPlexarDoc* blank = m_OpenDocuments.empty() ? nullptr : m_OpenDocuments.front();
  CDocument* document = mapTemplate != nullptr ? mapTemplate->OpenDocumentFile(path) : nullptr;
  if (document == nullptr) {
    const UINT reason = GetLoadFailureReason();
    // Cleared once read, so that a later failure without a reason does not show this one.
    SetLoadFailureReason(0);
    const CString why = reason != 0 ? LoadText(reason) : CString();
    CString text = LoadText(IDS_CANNOT_OPEN_FILE) + " " + path;
    // Without a reason the message ends in a full stop right after the path; with one, the reason
    // follows after a space.
    text += why.IsEmpty() ? CString(".") : " " + why;
    ShowPrompt(text, LoadText(IDS_OPEN_CAPTION), MB_OK | MB_ICONEXCLAMATION);
    // The blank start-up document stays: the user would otherwise be left
    // with nothing.
    return nullptr;
  }
  // The untouched blank document made at start-up gives way to the file.
  if (m_StartupDocumentMark && blank != nullptr && blank != document && !m_OpenDocuments.empty() &&
      m_OpenDocuments.front() == blank && !blank->IsModified() && blank->GetPathName().IsEmpty()) {
    // Closed only now that the file's own document exists.
    blank->OnCloseDocument();
  }
  if (auto* opened = dynamic_cast<CPlexarDoc*>(document)) opened->GoToPageByName(pageName);
  return document;
}

void CPlexarApp::OpenLibraryFile(LPCTSTR path) {
  CLibraryBar* bar = GetLibraryBar();
  if (bar == nullptr) return;
  bar->OpenLibrary(path);
  // The bar comes into view only if it holds at least one library after the attempt.
  if (bar->GetLibraryCount() > 0) ShowLibraryBar(*bar);
}

void CPlexarApp::ShowLibraryBar(CLibraryBar& bar) {
  CControlBar* window = bar.GetControlBar();
  CFrameWnd* frame = window != nullptr ? window->GetDockingFrame() : nullptr;
  // A bar with no window or no docking frame is left as it is, without a message.
  if (frame != nullptr) frame->ShowControlBar(window, TRUE, TRUE);
}

