// The imports of the File menu: outline texts, presentations and XML
// documents, one new document per file chosen, each made from the start
// template.
#include <memory>
#include <new>
#include <vector>

#include "app/controls/MapBuilderView.h"
#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "document/LoadText.h"
#include "app/shell/OpenerSupport.h"
#include "core/PathsAndLinks.h"
#include "exchange/outlook/TaskMapCommand.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "exchange/presentation/PptShapeLibrary.h"
#include "libraries/COpenFileDialog.h"
#include "mapstructure/TopicText.h"
#include "platform/ui/CCmdUI.h"
#include "platform/base/CFile.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "resources/resource.h"
#include "xml/reader/XmlImportDriver.h"
#include "xml/writer/CXMLArch.h"

namespace {

// Room for the folder and the names of several files chosen at once.
constexpr size_t kMultiSelectChars = 3000;

// Tells the user that one file of an import did not come in, and why.
void ReportImportFailure(LPCTSTR path, const CString& reason) {
  CString text = LoadText(IDS_IMPORT_FAILED) + "\n" + path;
  if (!reason.IsEmpty()) text += "\n\n" + reason;
  ShowPrompt(text, LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
}

// The files the user chooses in the program's open dialog, in the order it
// gives them; none after a cancel.
std::vector<CString> ChooseFiles(CWnd* parent, LPCTSTR extension, UINT filterId) {
  const CString filter = LoadText(filterId) + "|*" + extension + "||";
  COpenFileDialog dialog(TRUE, extension, nullptr,
                         OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, filter,
                         parent);
  const CString title = AfxFrameworkString(AFX_IDS_OPENFILE);
  dialog.m_ofn.lpstrTitle = title;
  std::vector<char> names(kMultiSelectChars, '\0');
  dialog.m_ofn.lpstrFile = names.data();
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
  std::vector<CString> paths;
  if (dialog.DoModal() != IDOK) {
    // Back to the folder the user last looked at in the dialog.
    if (!dialog.m_LastFolder.IsEmpty()) SetCurrentDirectory(dialog.m_LastFolder);
    return paths;
  }
  POSITION position = dialog.GetStartPosition();
  while (position != nullptr) paths.push_back(dialog.GetNextPathName(position));
  return paths;
}

void CopyFtpOrigin(const std::unique_ptr<CPlexarDoc::CFtpOrigin>& origin, CPlexarDoc* document) {
  if (origin != nullptr) document->m_pFtpOrigin = std::make_unique<CPlexarDoc::CFtpOrigin>(*origin);
}

}  // namespace

// ---- outlines ----

void CPlexarApp::OnImportIndentedOutline() { ImportOutlines(FALSE); }

void CPlexarApp::OnImportNumberedOutline() { ImportOutlines(TRUE); }

void CPlexarApp::ImportOutlines(BOOL numbered) {
  if (CheckSystemResources()) return;
  for (const CString& path : ChooseFiles(GetMainWnd(), ".txt", IDS_FILTER_TXT))
    ImportOutlineFile(path, numbered);
}

void CPlexarApp::ImportOutlineFile(LPCTSTR path, BOOL numbered) {
  CFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
    ReportImportFailure(path, error.GetErrorMessageText());
    return;
  }
  CString text;
  try {
    const DWORD length = file.GetLength();
    std::vector<char> bytes(length);
    // A file that ends before its length was read through is reported as
    // any other failure: the user would otherwise never learn of it.
    if (file.Read(bytes.data(), length) != length) {
      ReportImportFailure(path, LoadText(IDS_FILE_READ_SHORT));
      return;
    }
    text = CString(bytes.data(), static_cast<int>(length));
    file.Close();
  } catch (const CFileException& e) {
    ReportImportFailure(path, e.GetErrorMessageText());
    return;
  } catch (const std::bad_alloc&) {
    ReportImportFailure(path, LoadText(IDS_OUT_OF_MEMORY));
    return;
  }

  CStringArray pieces;
  if (!SplitTextAtMapMarkers(text, pieces, LoadText(IDS_NEW_MAP_MARKER))) return;
  auto* document = dynamic_cast<CPlexarDoc*>(NewFromStartTemplate());
  if (document == nullptr) return;
  document->SetTitle(GetFileTitlePart(path));
  document->m_Drawing.SetAutoNumbering(numbered != FALSE);
  IMapBuilderView* view = GetMapBuilderView(document);
  if (view == nullptr) return;
  for (int i = 0; i < pieces.GetSize(); ++i) {
    if (document->m_Drawing.GetPageCount() < i + 1)
      view->AddNamedPage(nullptr);
    else
      view->GoToPage(i);
    if (!numbered || !view->BuildMapFromNumberedText(pieces[i])) view->BuildMapFromIndentedText(pieces[i]);
  }
  view->OnFirstPage();
  CopyFtpOrigin(m_pFtpOrigin, document);
  SetCurrentDirectory(PathDirectory(path));
}

// ---- presentations ----

void CPlexarApp::OnImportPresentation() {
  // Loading the library may move the current folder; the user's stays.
  const CString remembered = opener::CurrentFolder();
  const bool loaded = LoadPresentationShapeLibrary();
  SetCurrentDirectory(remembered);
  if (!loaded) return;
  if (CheckSystemResources()) return;
  for (const CString& path : ChooseFiles(GetMainWnd(), ".ppt", IDS_FILTER_PPT)) {
    try {
      ImportPresentationFile(path);
    } catch (const CException& e) {
      ReportImportFailure(path, e.GetErrorMessageText());
    }
  }
}

void CPlexarApp::ImportPresentationFile(LPCTSTR path) {
  if (!LoadPresentationShapeLibrary()) return;
  CString extension = CString(path).Right(3);
  extension.MakeUpper();
  if (extension != "PPT") return;
  auto* document = dynamic_cast<CPlexarDoc*>(NewFromStartTemplate());
  if (document == nullptr) return;
  if (IMapBuilderView* view = GetMapBuilderView(document)) view->ClearPage();
  bool imported = false;
  {
    CPowerPointImporter importer(document, path);
    imported = importer.Run() != FALSE;
  }
  // The importer has told the user; a document it could not fill is no
  // presentation of theirs to keep.
  if (!imported) {
    document->OnCloseDocument();
    return;
  }
  document->SetTitle(GetFileTitlePart(path));
  document->OnDocumentLoaded(FALSE);
  document->SetModifiedFlag(TRUE);
  CopyFtpOrigin(m_pFtpOrigin, document);
}

// ---- task lists ----

BOOL CPlexarApp::IsOutlookAvailable() {
  m_bOutlookAvailable = TRUE;
  if (!IsTaskListAvailable()) m_bOutlookAvailable = FALSE;
  return m_bOutlookAvailable;
}

void CPlexarApp::OnCreateMapFromOutlook() {
  // Until a task list was found the test runs again, so a list that turns
  // up later works without a restart.
  if (!m_bOutlookAvailable) IsOutlookAvailable();
  if (!m_bOutlookAvailable) {
    ShowPrompt(LoadText(IDS_TASKS_CANT_INITIALIZE), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CreateMapFromTasks(GetMainWnd(), [this] { return NewFromStartTemplate(); }, m_ProgramFolder);
}

void CPlexarApp::OnUpdateCreateMapFromOutlook(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }

// ---- XML documents ----

CDocument* CPlexarApp::ImportXmlFile(LPCTSTR path) {
  CXMLArch scope;
  return ImportXmlDocument(scope, *this, path);
}

void CPlexarApp::CopyPendingFtpOrigin(CDocument* document) {
  if (auto* map = dynamic_cast<CPlexarDoc*>(document)) CopyFtpOrigin(m_pFtpOrigin, map);
}

void CPlexarApp::OnImportXml() {
  if (CheckSystemResources()) return;
  // Each file into its own document; the importer tells the user of a
  // failure, and the next file is imported all the same.
  for (const CString& path : ChooseFiles(GetMainWnd(), ".pxx", IDS_FILTER_XML)) ImportXmlFile(path);
}
