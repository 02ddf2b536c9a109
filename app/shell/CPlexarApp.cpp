// The application object's construction and its lists of documents and
// frames.
#include "app/shell/CPlexarApp.h"

#include <algorithm>

#include "app/shell/CAppOptions.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/StartupServices.h"
#include "core/PathsAndLinks.h"
#include "platform/base/AppInfo.h"
#include "platform/base/Paths.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

// The application's own commands, grouped by what they do.
BEGIN_MESSAGE_MAP(CPlexarApp, CWinApp)
  // Opening and creating documents
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_BROWSE_TEMPLATES, OnBrowseTemplates)
  ON_COMMAND(ID_IMPORT_GRAPHIC_FILE, OnImportGraphicFile)
  // Workspaces
  ON_COMMAND(ID_FILE_SAVE_WORKSPACE, OnSaveWorkspace)
  // New maps from the assistants, the imports, Preferences, help and the
  // program's web pages, and the dialogs of later layers.
  ON_COMMAND(ID_FILE_NEW_BRAINSTORMING, OnBrainstorming)
  ON_COMMAND(ID_FILE_NEW_ASSISTANT, OnAssistant)
  ON_COMMAND(ID_SOLUTION_ASSISTANT, OnSolutionAssistant)
  ON_COMMAND(ID_FILE_OPEN_FROM_FTP, OnOpenFromFtp)
  ON_COMMAND(ID_EDIT_FIND_REPLACE, OnFindReplace)
  ON_COMMAND(ID_EDIT_PREFERENCES, OnPreferences)
  ON_COMMAND(ID_FILE_PRINT_SETUP, OnPageSetup)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_TOOLS_QUICK_SYMBOLS, OnQuickSymbols)
  ON_COMMAND(ID_HELP, OnHelp)
  ON_COMMAND(ID_HELP_WEB_SITE, OnWebSite)
  ON_COMMAND(ID_HELP_WHATS_NEW, OnWhatsNew)
  ON_COMMAND(ID_HELP_CHECK_FOR_UPDATE, OnCheckForUpdate)
  ON_UPDATE_COMMAND_UI(ID_HELP_CHECK_FOR_UPDATE, OnUpdateCheckForUpdate)
  ON_COMMAND(ID_HELP_TECHNICAL_SUPPORT, OnTechnicalSupport)
  ON_COMMAND(ID_HELP_CONTEXT_PAGE, OnContextHelp)
  ON_COMMAND(ID_IMPORT_INDENTED_OUTLINE, OnImportIndentedOutline)
  ON_COMMAND(ID_IMPORT_NUMBERED_OUTLINE, OnImportNumberedOutline)
  ON_COMMAND(ID_IMPORT_PRESENTATION, OnImportPresentation)
  ON_COMMAND(ID_CREATE_MAP_FROM_TASKS, OnCreateMapFromOutlook)
  ON_UPDATE_COMMAND_UI(ID_CREATE_MAP_FROM_TASKS, OnUpdateCreateMapFromOutlook)
  ON_COMMAND(ID_IMPORT_XML, OnImportXml)
  // The windows
  ON_COMMAND(ID_WINDOW_CLOSE_CHILD, OnCloseWindow)
  ON_COMMAND(ID_WINDOW_NEXT_CHILD, OnNextWindow)
END_MESSAGE_MAP()

CPlexarApp::CPlexarApp() {
  m_ProgramFolder = PathFromNative(AfxGetModuleFolder().c_str());
  // Trailing separators of either kind are cut one at a time, so "/opt/app//" ends as "/opt/app".
  // The length test keeps one character, so a bare root "/" survives and an empty path skips the
  // loop.
  while (m_ProgramFolder.GetLength() > 1) {
    const char last = m_ProgramFolder[m_ProgramFolder.GetLength() - 1];
    if (last != '/' && last != '\\') break;
    m_ProgramFolder = m_ProgramFolder.Left(m_ProgramFolder.GetLength() - 1);
  }
  SetAppOptions(&AfxGetAppOptions());
  // Both setters hand back the object registered before, which the destructor needs to put it
  // back.
  m_PreviousDocumentApplication = SetDocumentApplication(this);
  m_PreviousApplication = SetPlexarApplication(this);
  SetDocumentOpener(&m_LinkOpener);
  // The handler captures this object by pointer, so it must be cleared before the object goes; the
  // destructor does that.
  AfxSetThreadMessageHandler([this](MSG* msg) { return OnThreadMessage(msg); });
}

// Takes back the registrations made by the constructor. The application pointers and the options
// are changed only while they still hold what this object set, so a registration made later by
// someone else stays in place.
CPlexarApp::~CPlexarApp() {
  RemoveStartupServices();
  AfxSetThreadMessageHandler(nullptr);
  SetDocumentOpener(nullptr);
  if (GetPlexarApplication() == this) SetPlexarApplication(m_PreviousApplication);
  if (GetDocumentApplication() == this) SetDocumentApplication(m_PreviousDocumentApplication);
  if (GetAppOptions() == &AfxGetAppOptions()) SetAppOptions(nullptr);
}

void CPlexarApp::RegisterOpenDocument(CPlexarDoc* document) {
  // The untouched blank document made at start-up gives way only to a
  // document read from a file.
  const bool replacesBlank = !document->GetPathName().IsEmpty() && !m_OpenDocuments.empty() &&
                             !m_OpenDocuments.front()->IsModified() &&
                             m_OpenDocuments.front()->GetPathName().IsEmpty();
  // On an empty list replacesBlank is false, so registering the very first document clears the
  // mark too; a mark meant for that document has to be set after this call.
  if (!replacesBlank) m_StartupDocumentMark = FALSE;
  // A document registered twice keeps its first position. The order matters, because the
  // blank-document test above looks only at the front entry.
  if (std::find(m_OpenDocuments.begin(), m_OpenDocuments.end(), document) == m_OpenDocuments.end())
    m_OpenDocuments.push_back(document);
}

void CPlexarApp::UnregisterDocument(CPlexarDoc* document) {
  // Cleared before the search, so the mark goes even when the document was not in the list.
  m_StartupDocumentMark = FALSE;
  auto found = std::find(m_OpenDocuments.begin(), m_OpenDocuments.end(), document);
  if (found != m_OpenDocuments.end()) m_OpenDocuments.erase(found);
  // With the last map gone its zoom and font would read as those of nothing.
  if (m_OpenDocuments.empty())
    if (CMainFrame* frame = GetMainFrame()) frame->ShowBoxesAsAtStart();
}

CDocument* CPlexarApp::GetDocument(int index) {
  // Negative indexes are refused before the cast to size_t, which would turn -1 into a huge value.
  // With three documents, 0 to 2 are valid and 3 gives null.
  if (index < 0 || index >= static_cast<int>(m_OpenDocuments.size())) return nullptr;
  return m_OpenDocuments[static_cast<size_t>(index)];
}

void CPlexarApp::AddFrame(CFrameWnd* frame) {
  // Keeping each frame once lets RemoveFrame stop at the first match.
  if (std::find(m_Frames.begin(), m_Frames.end(), frame) == m_Frames.end()) m_Frames.push_back(frame);
}

void CPlexarApp::RemoveFrame(CFrameWnd* frame) {
  auto found = std::find(m_Frames.begin(), m_Frames.end(), frame);
  if (found != m_Frames.end()) m_Frames.erase(found);
  // AddRestoredFrame appends without looking for duplicates, so every entry of this frame is
  // removed here, not just the first; none may keep pointing at a frame that has gone.
  m_WindowOrder.erase(std::remove_if(m_WindowOrder.begin(), m_WindowOrder.end(),
                                     [frame](const std::pair<CWnd*, int>& entry) {
                                       return entry.first == static_cast<CWnd*>(frame);
                                     }),
                      m_WindowOrder.end());
}

// Returns 0, with nothing closed, when SaveAllModified fails or is cancelled. Otherwise it returns
// 1, even if there was no template or no document to close. Saving covers the modified documents
// in general, while closing touches only the first document of the first template.
int CPlexarApp::CloseFirstDocument() {
  if (!SaveAllModified()) return 0;
  POSITION position = GetFirstDocTemplatePosition();
  CDocTemplate* firstTemplate = position != nullptr ? GetNextDocTemplate(position) : nullptr;
  if (firstTemplate != nullptr) {
    POSITION documents = firstTemplate->GetFirstDocPosition();
    // The position is tested first because a template without documents gives a null one, which
    // must not be passed to GetNextDoc.
    if (CDocument* document = documents != nullptr ? firstTemplate->GetNextDoc(documents) : nullptr)
      document->OnCloseDocument();
  }
  return 1;
}

CWnd* CPlexarApp::GetMainWindow() { return GetMainWnd(); }

// Only one placement is held: a second call overwrites the first, rectangle and flags together.
void CPlexarApp::SetNextFramePlacement(const RECT& normal, UINT flags) {
  m_Flags.pendingPlacement = normal;
  m_Flags.pendingPlacementFlags = flags;
}

// The frame is stored as a plain pointer with its stacking index; RemoveFrame must be called
// before the frame is destroyed to drop the entry.
void CPlexarApp::AddRestoredFrame(CWnd* frame, int stackingIndex) { m_WindowOrder.emplace_back(frame, stackingIndex); }

// A null and an empty page name are both passed on as null, so the application sees a single form
// of "no page". The opened document is reduced to whether there was one.
bool CPlexarApp::CLinkOpener::OpenFileByType(const CString& path, const char* pageName, int flags) {
  return m_App.OpenFileByType(path, pageName != nullptr && *pageName != '\0' ? pageName : nullptr, flags) != nullptr;
}
