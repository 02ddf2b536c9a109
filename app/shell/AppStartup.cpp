// The program's start and end, and the commands that act on its windows.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/controls/CChildFrame.h"
#include "app/shell/CAppOptions.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "app/shell/CSplashWindow.h"
#include "app/shell/StartupServices.h"
#include "document/LoadText.h"
#include "exchange/presentation/PptShapeLibrary.h"
#include "export/raster/RasterMessage.h"
#include "libraries/CShapeLibrary.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/ISymbolTable.h"
#include "outline/COutlineFrame.h"
#include "outline/COutlineView.h"
#include "platform/base/CodePage.h"
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"
#include "platform/shell/Resources.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CMDIChildWnd.h"
#include "storage/CSotStorageServices.h"
#include "view/mapview/CPlexarView.h"
#include "resources/resource.h"

namespace {

// The registry key of the maker, under which the profile lives.
constexpr const char* kRegistryKey = "Brightfold";
// The recent-file list keeps four files.
constexpr UINT kRecentFiles = 4;

// The ANSI page of the user's locale; 1252 when the locale names none.
UINT AnsiCodePageOfUserLocale() {
  const CString page = GetLocaleString(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE);
  const unsigned long number = std::strtoul(page, nullptr, 10);
  return number != 0 && number < 0x10000 ? static_cast<UINT>(number) : 1252;
}

// The picture codecs' few messages, in the application's message box.
int ShowRasterMessageBox(const char* text, const char* title, UINT style) {
  CWnd* main = AfxGetMainWnd();
  return ::MessageBox(main != nullptr ? main->GetSafeHwnd() : nullptr, text, title, style);
}

// Anything that may start a program is shown in full before it runs.
bool ConfirmLaunchTarget(const std::string& target) {
  CString text;
  const CString format = LoadText(IDS_CONFIRM_LAUNCH);
  text.Format(static_cast<const char*>(format), target.c_str());
  CWnd* main = AfxGetMainWnd();
  return ::MessageBox(main != nullptr ? main->GetSafeHwnd() : nullptr, text, AfxGetAppName(),
                      MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

void CPlexarApp::InstallStartupServices() {
  if (m_pStartupServices != nullptr) return;
  auto services = std::make_unique<CStartupServices>();
  // Before any text is converted: the model's bytes are in this page.
  services->previousCodePage = GetACP();
  SetProcessAnsiCodePage(AnsiCodePageOfUserLocale());
  AfxSetResourceTables(&TessivoResourceTables());
  CSotStorageServices::Install();
  // The profile's file, in place before the registry key is chosen.
  services->registry = std::make_unique<CFileRegistryStore>(CFileRegistryStore::DefaultPath());
  services->previousRegistry = AfxSetRegistryStore(services->registry.get());
  SetLaunchConfirmation(&ConfirmLaunchTarget);
  SetRasterMessageBox(&ShowRasterMessageBox);
  // (The settings object, the link opener and the application's interfaces
  // for the document and the windows are registered by the constructor.)
  // Every document gets its controller of the structure operations.
  services->previousOperationsFactory = CPlexarDoc::SetMapOperationsFactory(nullptr);
  CMapOperations::RegisterWithDocuments();
  services->previousCommandHost = SetMapCommandHost(&services->commandHost);
  services->previousPrompt = SetPrompt(&services->prompt);
  services->previousProgress = SetProgressWindows(&services->progress);
  // The built-in libraries, which also answer which Codes item a symbol is.
  services->libraries = std::make_unique<CBuiltInLibraries>();
  services->previousLibraries = SetBuiltInLibraries(services->libraries.get());
  services->previousSymbolTable = GetSymbolTable();
  SetSymbolTable(services->libraries.get());
  // A library saved under a new name starts in, and moves, the folder the
  // application keeps for libraries.
  CShapeLibrary::SetLibraryFolder(&m_LibraryFolder);
  // An OLE drag over a map view scrolls it through the application's timers.
  DragScrollCallbacks dragScroll;
  dragScroll.viewTick = &OnViewDragScrollTick;
  dragScroll.viewDelay = &OnViewDragScrollDelay;
  services->previousDragScroll = SetDragScrollCallbacks(dragScroll);
  // The document's XML export writes through the XML layer.
  services->previousXmlWriter = SetXmlDocumentWriter(&services->xmlWriter);
  // The document's picture writers, library icons, page rendering and web-page export.
  services->previousExportServices = SetExportServices(&services->exportServices);
  services->previousOutlineWriter = SetOutlineExportWriter(&services->outlineWriter);
  services->previousFormatMapDialog = SetFormatMapDialog(&services->formatMapDialog);
  SetGridPropertiesDialog(&services->gridDialog);
  services->previousTaskSource = SetTaskSource(&services->taskSource);
  services->previousPresentationWriter = SetPresentationExportWriter(&services->presentationWriter);
  services->previousOutlineOpener = SetOutlineViewOpener(&services->outlineOpener);
  services->previousSecretStore = SetSecretStore(&services->secretStore);
  m_pStartupServices = std::move(services);
}

void CPlexarApp::RemoveStartupServices() {
  if (m_pStartupServices == nullptr) return;
  CStartupServices& services = *m_pStartupServices;
  if (GetBuiltInLibraries() == services.libraries.get()) SetBuiltInLibraries(services.previousLibraries);
  if (GetSymbolTable() == services.libraries.get()) SetSymbolTable(services.previousSymbolTable);
  CShapeLibrary::SetLibraryFolder(nullptr);
  services.libraries.reset();
  SetDragScrollCallbacks(services.previousDragScroll);
  if (GetXmlDocumentWriter() == &services.xmlWriter) SetXmlDocumentWriter(services.previousXmlWriter);
  if (GetExportServices() == &services.exportServices) SetExportServices(services.previousExportServices);
  if (GetOutlineExportWriter() == &services.outlineWriter) SetOutlineExportWriter(services.previousOutlineWriter);
  if (GetFormatMapDialog() == &services.formatMapDialog) SetFormatMapDialog(services.previousFormatMapDialog);
  // Nothing was registered before ours: the setter answers nothing to put back.
  if (GetGridPropertiesDialog() == &services.gridDialog) SetGridPropertiesDialog(nullptr);
  if (GetTaskSource() == &services.taskSource) SetTaskSource(services.previousTaskSource);
  if (GetPresentationExportWriter() == &services.presentationWriter)
    SetPresentationExportWriter(services.previousPresentationWriter);
  if (GetOutlineViewOpener() == &services.outlineOpener) SetOutlineViewOpener(services.previousOutlineOpener);
  if (GetSecretStore() == &services.secretStore) SetSecretStore(services.previousSecretStore);
  if (GetPrompt() == &services.prompt) SetPrompt(services.previousPrompt);
  SetProgressWindows(services.previousProgress);
  SetRasterMessageBox(nullptr);
  SetLaunchConfirmation(nullptr);
  if (&AfxGetRegistryStore() == services.registry.get()) {
    services.registry->Flush();
    AfxSetRegistryStore(services.previousRegistry);
  }
  services.registry.reset();
  if (GetMapCommandHost() == &services.commandHost) SetMapCommandHost(services.previousCommandHost);
  CPlexarDoc::SetMapOperationsFactory(services.previousOperationsFactory);
  SetProcessAnsiCodePage(services.previousCodePage);
  m_pStartupServices.reset();
}

BOOL CPlexarApp::InitInstance() {
  InstallStartupServices();
  // The printer's metrics are read once before any window exists, so the
  // first map already shows its page breaks and the margin ranges. The
  // application object is built before the toolkit is, so the constructor
  // cannot ask the printer.
  UpdatePrinterMetrics(FALSE);

  // 1. Rich-edit support needs no loading here. The built-in libraries'
  // loader tells the user itself what it could not read.
  if (!::LoadBuiltInLibraries()) return FALSE;

  // 2. OLE and COM.
  if (!InitializeOle()) {
    AfxMessageBox(IDS_OLE_INIT_FAILED);
    return FALSE;
  }

  // 3. A first look at the command line decides the splash.
  CCommandLineInfo firstLook;
  ParseCommandLine(firstLook);
  CSplashWindow::EnableSplashScreen(firstLook.m_bShowSplash);

  // 4. (3-D controls are the toolkit's own.) 5. The profile and settings.
  SetRegistryKey(kRegistryKey);
  LoadStdProfileSettings(kRecentFiles);
  LoadSettings();

  // 6.
  m_VersionInfo.dwOSVersionInfoSize = sizeof m_VersionInfo;
  GetVersionEx(&m_VersionInfo);

  // 7. The map template, then the outline template, whose windows the
  // outline opener makes.
  m_pMapTemplate = new CMultiDocTemplate(IDR_MAPTYPE, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CChildFrame),
                                         RUNTIME_CLASS(CPlexarView));
  m_pMapTemplate->SetContainerInfo(IDR_MAPTYPE_CNTR_IP);
  m_pMapTemplate->SetServerInfo(IDR_MAPTYPE_SRVR_EMB, IDR_MAPTYPE_SRVR_IP, CRuntimeClass::FromName("CInPlaceFrame"));
  AddDocTemplate(m_pMapTemplate);
  m_pOutlineTemplate = new CMultiDocTemplate(IDR_OUTLINETYPE, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(COutlineFrame),
                                             RUNTIME_CLASS(COutlineView));
  AddDocTemplate(m_pOutlineTemplate);
  if (m_pStartupServices != nullptr) m_pStartupServices->outlineOpener.SetTemplate(m_pOutlineTemplate);

  // 8.
  m_server.ConnectTemplate(kPlexarClassId, m_pMapTemplate, FALSE);

  // 9. The name the shell and other starts know the program by; a start
  // that handed its command to the program already running ends here.
  SetExeNameFromModule();
  if (!StartInstanceChannel()) return FALSE;
  RegisterShellFileTypes();

  // 10.
  auto* mainFrame = new CMainFrame;
  m_pMainWnd = mainFrame;
  if (!mainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    // A frame that failed to create has deleted itself.
    m_pMainWnd = nullptr;
    return FALSE;
  }

  // 11. An embedded or automation start waits for its client.
  CCommandLineInfo commandLine;
  ParseCommandLine(commandLine);
  if (commandLine.m_bRunEmbedded || commandLine.m_bRunAutomated) return TRUE;
  commandLine.m_strFileName = AbsoluteCommandLineFile(commandLine.m_strFileName);

  // 12.
  m_server.UpdateRegistry(OAT_INPLACE_SERVER);

  // 13. The layer's current folder; the process's own never changes.
  SetCurrentDirectory(m_DrawingFolder);

  // 14.
  mainFrame->DragAcceptFiles();
  mainFrame->LoadBarState(CMainFrame::kDockStateSection);
  mainFrame->ShowControlBar(&mainFrame->m_wndLibraryBar, FALSE, FALSE);
  mainFrame->ShowWindow(SW_SHOWMAXIMIZED);
  mainFrame->UpdateWindow();
  mainFrame->ShowControlBar(&mainFrame->m_wndSymbolsBar, AfxGetAppOptions().m_ShowSymbolsBar != 0, FALSE);

  // 15.
  return ProcessShellCommand(commandLine);
}

int CPlexarApp::ExitInstance() {
  ::FreeBuiltInLibraries();
  FreePresentationShapeLibrary();
  const int code = CWinApp::ExitInstance();
  if (m_pStartupServices != nullptr && m_pStartupServices->registry != nullptr) m_pStartupServices->registry->Flush();
  return code;
}

void CPlexarApp::OnCloseWindow() {
  CMainFrame* mainFrame = GetMainFrame();
  CFrameWnd* active = mainFrame != nullptr ? mainFrame->GetActiveFrame() : nullptr;
  if (active == nullptr || active == mainFrame) return;
  if (std::strcmp(active->GetRuntimeClass()->m_lpszClassName, "CMainFrame") == 0) return;
  active->SendMessage(WM_CLOSE);
}

void CPlexarApp::OnNextWindow() {
  if (m_Frames.size() < 2) return;
  CMainFrame* mainFrame = GetMainFrame();
  CFrameWnd* active = mainFrame != nullptr ? mainFrame->GetActiveFrame() : nullptr;
  auto found = std::find(m_Frames.begin(), m_Frames.end(), active);
  if (found == m_Frames.end()) return;
  ++found;
  CFrameWnd* next = found != m_Frames.end() ? *found : m_Frames.front();
  next->BringWindowToTop();
  if (auto* child = dynamic_cast<CMDIChildWnd*>(next)) mainFrame->MDIActivate(child);
}
