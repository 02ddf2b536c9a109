// The application object: command line, settings, recent files, templates
// and the document commands.
#include "platform/ui/framework/CWinApp.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/base/HeapTuning.h"
#include "platform/gdi/Printer.h"
#include "platform/shell/Profile.h"
#include "platform/shell/Registry.h"
#include "platform/shell/Resources.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/CPrintDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "platform/ui/menus/CMenu.h"
#include "platform/ui/shell/DdeCommand.h"

// Runs the program from start to end: AfxWinMain finds the application object through g_app, hands
// it the arguments, and calls InitInstance and then the message loop. Menu commands, the shell
// command line and DDE commands lead to OpenDocumentFile or to a template, which makes the
// document. Printing takes its printer from the two global handles the object owns, and
// SelectPrinter swaps them. Settings and the recent-file list are read by LoadStdProfileSettings
// and written back in ExitInstance, so an override of ExitInstance has to call this one to keep
// them.
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnOpenRecentFile)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FIRST, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

namespace {
CWinApp* g_app = nullptr;
// Both ends of the id range count: 0xE11F - 0xE110 + 1 = 16 places.
constexpr UINT kMaxMru = ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1;
}  // namespace

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->GetMainWnd() : nullptr; }

// The application object must exist before this runs, usually as a global of the program; without
// one the result is -1. When InitInstance fails, the loop is never entered: a main window it left
// behind is destroyed here, and ExitInstance supplies the exit code.
int AfxWinMain(int argc, const char* const* argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->SetCommandLine(argc, argv);
  if (!app->InitInstance()) {
    if (CWnd* main = app->m_pMainWnd; main && ::IsWindow(main->GetSafeHwnd())) main->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

// The object constructed last becomes the one AfxGetApp answers. A null name leaves m_pszAppName
// empty and the message box caption as it was.
CWinApp::CWinApp(LPCTSTR appName) {
  if (appName) {
    m_pszAppName = appName;
    AfxSetAppName(appName);  // the caption of the program's message boxes
  }
  g_app = this;
  // Printing asks through the framework's print dialog unless a program
  // installs its own.
  AfxInstallPrintDialog();
}

void CWinApp::OnFilePrintSetup() { AfxOnFilePrintSetup(); }

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* dialog) { return AfxDoPrintDialog(dialog); }

// g_app is cleared only if it still points here, so a later application object stays reachable.
// The templates are members and go after this body, when AfxGetApp no longer answers this object;
// their destructors can't count on it.
CWinApp::~CWinApp() {
  if (m_hDevMode) GlobalFree(m_hDevMode);
  if (m_hDevNames) GlobalFree(m_hDevNames);
  if (g_app == this) g_app = nullptr;
}

void CWinApp::SetCommandLine(int argc, const char* const* argv) {
  m_argStore.clear();
  for (int i = 0; i < argc && argv; ++i) m_argStore.emplace_back(argv[i] ? argv[i] : "");
  // The pointers in m_argv lead into the strings of m_argStore, so they are taken in a second
  // pass, once the store has stopped growing; growth could move the strings. They hold until the
  // next SetCommandLine.
  m_argv.clear();
  for (const CString& arg : m_argStore) m_argv.push_back(arg);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  AfxParseCommandLine(info, static_cast<int>(m_argv.size()), m_argv.data());
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // The command is routed first so that a handler of the program's own can take it; OnFileNew
      // is the fallback when nobody does. Success is then judged by whether a main window exists.
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
      // Set before the document is opened, so that a frame shown with m_nCmdShow stays hidden
      // during the print.
      m_nCmdShow = SW_HIDE;
      if (info.m_nShellCommand == CCommandLineInfo::FilePrintTo && !info.m_strPrinterName.IsEmpty()) {
        SelectPrinter(CreateDevNamesHandle(info.m_strDriverName, info.m_strPrinterName, info.m_strPortName, false),
                      nullptr);
      }
      if (!OpenDocumentFile(info.m_strFileName)) return FALSE;
      // SendMessage returns only when the command has been handled, so the caller may end the
      // program right after. FALSE therefore covers both a finished print and a file that failed
      // to open.
      if (m_pMainWnd) m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
      return FALSE;  // printed: the program ends
    }
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FileNothing:
      return TRUE;
    case CCommandLineInfo::AppUnregister:
      UnregisterShellFileTypes();
      return FALSE;
  }
  return TRUE;
}

// The settings methods below all work on the profile object AfxGetProfile answers. No copy of the
// key is kept here, so it should be set before LoadStdProfileSettings reads through that object.
void CWinApp::SetRegistryKey(LPCTSTR company) { AfxGetProfile().SetRegistryKey(company); }

void CWinApp::SetRegistryKey(UINT companyStringId) { SetRegistryKey(AfxFindResourceString(companyStringId)); }

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) {
  return AfxGetProfile().GetProfileInt(section, entry, defaultValue);
}
CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) {
  return AfxGetProfile().GetProfileString(section, entry, defaultValue);
}
BOOL CWinApp::GetProfileBinary(LPCTSTR section, LPCTSTR entry, std::vector<BYTE>& data) {
  return AfxGetProfile().GetProfileBinary(section, entry, data);
}
BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  return AfxGetProfile().WriteProfileInt(section, entry, value);
}
BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  return AfxGetProfile().WriteProfileString(section, entry, value);
}
BOOL CWinApp::WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes) {
  return AfxGetProfile().WriteProfileBinary(section, entry, data, bytes);
}

// With maxMru 0 no list is made and m_pRecentFileList stays null, which is why its users test it
// first. More than 16 places are cut to 16, because each entry needs a command id of its own.
void CWinApp::LoadStdProfileSettings(UINT maxMru) {
  if (maxMru > kMaxMru) maxMru = kMaxMru;
  if (maxMru > 0) {
    m_pRecentFileList = std::make_unique<CRecentFileList>(ID_FILE_MRU_FIRST, "Recent File List", "File%d",
                                                          static_cast<int>(maxMru));
    m_pRecentFileList->ReadList();
  }
  m_nNumPreviewPages = GetProfileInt("Settings", "PreviewPages", 0);
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
  // A count of 0 is not written, so a value stored earlier stays in the profile.
  if (m_nNumPreviewPages != 0) WriteProfileInt("Settings", "PreviewPages", static_cast<int>(m_nNumPreviewPages));
}

void CWinApp::AddToRecentFileList(LPCTSTR pathName) {
  if (m_pRecentFileList) m_pRecentFileList->Add(pathName);
}

// The template must come from new and be added once, since the unique_ptr deletes it with the
// application. The order of adding matters: OnFileNew uses the first, and OpenDocumentFile prefers
// the earlier of two equal matches.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
  if (docTemplate) m_templates.emplace_back(docTemplate);
}

// A POSITION here is the template's index plus one, so that null can mean the end.
POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(1));
}

// With two templates, position 1 gives m_templates[0] and moves to 2; position 2 gives
// m_templates[1] and becomes null. A null or too large position gives null and ends the walk.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& position) const {
  const auto index = reinterpret_cast<std::uintptr_t>(position);
  if (index == 0 || index > m_templates.size()) {
    position = nullptr;
    return nullptr;
  }
  position = index < m_templates.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
  return m_templates[index - 1].get();
}

int CWinApp::GetOpenDocumentCount() const {
  int count = 0;
  for (const auto& docTemplate : m_templates) {
    for (POSITION pos = docTemplate->GetFirstDocPosition(); pos; docTemplate->GetNextDoc(pos)) ++count;
  }
  return count;
}

BOOL CWinApp::OnDDECommand(LPCTSTR command) {
  if (command == nullptr) return FALSE;
  const std::optional<DdeCommand> parsed = ParseDdeCommand(command);
  if (!parsed) return FALSE;
  if (parsed->verb == DdeVerb::Open) {
    // TRUE says the command was understood, even when the file could not be opened.
    OpenDocumentFile(parsed->file);
    return TRUE;
  }
  // The printer of printto serves this one print only.
  HGLOBAL savedNames = m_hDevNames;
  HGLOBAL savedMode = m_hDevMode;
  const bool otherPrinter = parsed->verb == DdeVerb::PrintTo;
  if (otherPrinter) {
    m_hDevNames = nullptr;
    m_hDevMode = nullptr;
    // freeOld is FALSE because the previous handles live on in savedNames and savedMode.
    SelectPrinter(CreateDevNamesHandle(parsed->driver, parsed->printer, parsed->port, false), nullptr, FALSE);
  }
  // A document the user already had open stays open after its print: closing
  // it would drop unsaved changes without a question.
  std::vector<CDocument*> openBefore;
  for (const auto& docTemplate : m_templates) {
    for (POSITION pos = docTemplate->GetFirstDocPosition(); pos;) openBefore.push_back(docTemplate->GetNextDoc(pos));
  }
  // OpenDocumentFile may answer a document that was already open, so openBefore had to be filled
  // before this call.
  if (CDocument* document = OpenDocumentFile(parsed->file)) {
    POSITION position = document->GetFirstViewPosition();
    CView* view = position != nullptr ? document->GetNextView(position) : nullptr;
    CFrameWnd* frame = view != nullptr ? view->GetParentFrame() : nullptr;
    if (frame != nullptr) {
      // Sent rather than posted: the print has to be over before the document is closed and the
      // printer switched back. The document's own frame is preferred, with the main window as
      // fallback when it has no view or frame.
      frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    } else if (m_pMainWnd != nullptr) {
      m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    }
    if (std::find(openBefore.begin(), openBefore.end(), document) == openBefore.end()) document->OnCloseDocument();
  }
  // Puts the application's printer back; freeOld TRUE releases the handles made for this print.
  if (otherPrinter) SelectPrinter(savedNames, savedMode, TRUE);
  return TRUE;
}

// Asks each template in turn how well it fits the path and opens with the best one. An open
// document ends the search at once, and is returned even if it has no view to activate.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR pathName) {
  CDocTemplate* best = nullptr;
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  for (const auto& docTemplate : m_templates) {
    CDocument* match = nullptr;
    const CDocTemplate::Confidence confidence = docTemplate->MatchDocType(pathName, match);
    if (confidence == CDocTemplate::yesAlreadyOpen && match) {
      POSITION pos = match->GetFirstViewPosition();
      if (CView* view = pos ? match->GetNextView(pos) : nullptr) {
        if (CFrameWnd* frame = view->GetParentFrame()) frame->ActivateFrame();
      }
      return match;
    }
    // The strict comparison leaves a tie with the template added first, and a template answering
    // noAttempt is never chosen.
    if (confidence > bestMatch) {
      bestMatch = confidence;
      best = docTemplate.get();
    }
  }
  if (!best) {
    AfxFrameworkMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC, MB_ICONEXCLAMATION);
    return nullptr;
  }
  return best->OpenDocumentFile(pathName);
}

// Stops at the first template that answers FALSE; templates before it have already done their
// saving.
BOOL CWinApp::SaveAllModified() {
  for (const auto& docTemplate : m_templates) {
    if (!docTemplate->SaveAllModified()) return FALSE;
  }
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
  for (const auto& docTemplate : m_templates) docTemplate->CloseAllDocuments(endSession);
}

namespace {
// "Map (*.pxd)|*.pxd|" for one template, empty when it names no filter.
CString TemplateFilter(CDocTemplate* docTemplate, CString* defaultExt) {
  CString name;
  CString ext;
  if (!docTemplate->GetDocString(name, CDocTemplate::filterName) ||
      !docTemplate->GetDocString(ext, CDocTemplate::filterExt)) {
    return CString();
  }
  CString patterns;
  int start = 0;
  // Splits the extension string at semicolons: ".pxd;.txt" gives "*.pxd;*.txt". Blank parts are
  // skipped, and an empty string takes one pass that adds nothing.
  while (start <= ext.GetLength()) {
    int end = ext.Find(';', start);
    if (end < 0) end = ext.GetLength();
    CString one = ext.Mid(start, end - start);
    one.Trim();
    if (!one.IsEmpty()) {
      // Only the first extension found is kept, without its dot: ".pxd" gives "pxd". Since
      // DoPromptFileName passes the same string for every template, the first template with a
      // filter decides.
      if (defaultExt && defaultExt->IsEmpty()) *defaultExt = one.Mid(one[0] == '.' ? 1 : 0);
      if (!patterns.IsEmpty()) patterns += ";";
      patterns += "*" + one;
    }
    start = end + 1;
  }
  return patterns.IsEmpty() ? CString() : name + "|" + patterns + "|";
}
}  // namespace

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                               CDocTemplate* docTemplate) {
  CString filter;
  CString defaultExt;
  if (docTemplate) {
    filter = TemplateFilter(docTemplate, &defaultExt);
  } else {
    for (const auto& each : m_templates) filter += TemplateFilter(each.get(), &defaultExt);
  }
  // Each template's part ends in a single bar; the double bar here closes the whole filter, so
  // this entry has to come last.
  filter += AfxFrameworkString(AFX_IDS_ALLFILTER) + "|*.*||";
  CFileDialog dialog(openFileDialog, defaultExt.IsEmpty() ? nullptr : static_cast<LPCTSTR>(defaultExt),
                     fileName.IsEmpty() ? nullptr : static_cast<LPCTSTR>(fileName), flags | OFN_HIDEREADONLY,
                     filter, m_pMainWnd);
  // Kept in a local because lpstrTitle stores only the pointer, which must stay valid through
  // DoModal.
  const CString title = AfxFrameworkString(titleId);
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return FALSE;
  fileName = dialog.GetPathName();
  return TRUE;
}

// Takes ownership of both handles. A handle that is passed in again is not freed, so one of the
// two can be replaced while the other stays. Pass freeOld FALSE only when the caller has kept the
// old handles.
void CWinApp::SelectPrinter(HGLOBAL devNames, HGLOBAL devMode, BOOL freeOld) {
  if (freeOld) {
    if (m_hDevNames && m_hDevNames != devNames) GlobalFree(m_hDevNames);
    if (m_hDevMode && m_hDevMode != devMode) GlobalFree(m_hDevMode);
  }
  m_hDevNames = devNames;
  m_hDevMode = devMode;
}

HDC CWinApp::CreatePrinterDC() { return m_hDevNames ? CreatePrinterDCFromHandles(m_hDevNames, m_hDevMode) : nullptr; }

void CWinApp::DoWaitCursor(int code) {
  if (code > 0) {
    AfxBeginWaitCursor();
  } else if (code < 0) {
    AfxEndWaitCursor();
  } else {
    AfxRestoreWaitCursor();
  }
}

// Calls nest: after two disables it takes two enables before IsModelessEnabled is TRUE again. An
// enable too many is ignored, so the count never goes below 0.
void CWinApp::EnableModeless(BOOL enable) {
  if (enable) {
    if (m_nDisableCount > 0) --m_nDisableCount;
  } else {
    ++m_nDisableCount;
  }
}

int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  return CWinThread::ExitInstance();
}

BOOL CWinApp::OnIdle(LONG count) {
  if (count == 0 && m_pMainWnd && ::IsWindow(m_pMainWnd->GetSafeHwnd())) {
    // The frame redoes a delayed layout, and bars bring their buttons up
    // to date with the commands' state.
    m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
  }
  // The registry keeps the settings written since the last turn in memory;
  // a turn of the loop is where they are complete.
  if (count == 0) RegFlushKey(HKEY_CURRENT_USER);
  // Windows are painted before the idle turn and the bars catch up in its
  // first call, so a close is seen done before the heap is worked over.
  if (count == 1) ReturnFreedHeapIfAsked();
  // The base asks for more only while count is below 1: 0 gives TRUE, which brings about the count
  // 1 call used above, and 1 gives FALSE and ends the idle turn.
  return CWinThread::OnIdle(count);
}

// The pointer is cleared so that later idle turns and commands don't touch a window that is gone.
// m_bRunning is set by Run, so a window lost during a failed start posts no quit; AfxWinMain ends
// the program itself then.
void CWinApp::OnMainWindowDestroyed() {
  m_pMainWnd = nullptr;
  if (m_bRunning) PostQuitMessage(0);
}

void CWinApp::OnFileNew() {
  // With several document types the first one is made; the program's own
  // application chooses the type itself where it needs to.
  if (m_templates.empty()) return;
  // A null path asks the template for a new document instead of one read from a file.
  m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  CString fileName;
  if (!DoPromptFileName(fileName, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  OpenDocumentFile(fileName);
}

void CWinApp::OnAppExit() {
  // Goes through the main window's own close handling, which may refuse; the loop ends only once
  // OnMainWindowDestroyed is called.
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

// The id gives the place in the list: 0xE112 is index 2. FALSE means the command was not handled
// here, as for a place that is empty or beyond the list.
BOOL CWinApp::OnOpenRecentFile(UINT id) {
  if (!m_pRecentFileList || id < ID_FILE_MRU_FIRST) return FALSE;
  const int index = static_cast<int>(id - ID_FILE_MRU_FIRST);
  if (index >= m_pRecentFileList->GetSize()) return FALSE;
  const CString path = (*m_pRecentFileList)[index];
  if (path.IsEmpty()) return FALSE;
  // An entry that no longer opens is dropped from the list; the command still counts as handled.
  if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(index);
  return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmdUI) {
  if (!cmdUI) return;
  std::vector<CString> names;
  if (m_pRecentFileList) {
    for (int i = 0; i < m_pRecentFileList->GetSize(); ++i) {
      CString name;
      // The menu ends at the first entry without a display name, so its numbers run without gaps.
      if (!m_pRecentFileList->GetDisplayName(name, i, nullptr, 0)) break;
      // A single ampersand would mark a shortcut letter in a menu, so "R&D" has to become "R&&D".
      // The prefix added below keeps its single one on purpose, which makes the digit the
      // shortcut: "&1 ".
      name.Replace("&", "&&");
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "&%d ", i + 1);
      names.push_back(CString(prefix) + name);
    }
  }
  CMenu* menu = cmdUI->m_pMenu;
  // Without a menu there are no items to rebuild, only a state to set.
  if (!menu) {
    cmdUI->Enable(!names.empty());
    return;
  }
  // The list's items follow the first one: rebuild them from the list.
  for (UINT id = ID_FILE_MRU_FIRST + 1; id <= ID_FILE_MRU_LAST; ++id) menu->DeleteMenu(id, MF_BYCOMMAND);
  // The first item is never deleted: its update is what calls this method, and it marks where the
  // list goes. With no names it stays as a disabled placeholder.
  if (names.empty()) {
    cmdUI->SetText("Recent File");
    cmdUI->Enable(FALSE);
    return;
  }
  cmdUI->SetText(names[0]);
  cmdUI->Enable(TRUE);
  // Inserting in rising order keeps each position right. With the first item at index 5 and three
  // names, the other two go to 6 and 7 with ids 0xE111 and 0xE112, and the items after the list
  // move down.
  for (std::size_t i = 1; i < names.size(); ++i) {
    menu->InsertMenu(cmdUI->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                     ID_FILE_MRU_FIRST + static_cast<UINT>(i), names[i]);
  }
}
