// The application object: the program-wide folders, settings and state,
// the lists of open documents and frames, and what the documents and the
// windows below it ask of the application. Start-up, shut-down and the
// window commands come with the program itself.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/controls/CFontCombo.h"
#include "app/controls/PlexarApplication.h"
#include "app/shell/CPlexarTemplateServer.h"
#include "core/PathsAndLinks.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "document/Workspace.h"
#include "librarybar/CLibraryBar.h"
#include "platform/base/CString.h"
#include "platform/base/OsVersion.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/shell/CInstanceChannel.h"

class CCmdUI;
class CDialog;
class CFrameWnd;
class CInPlaceFrame;
class CMainFrame;
class CMultiDocTemplate;

class CPlexarApp : public CWinApp, public IDocumentApplication, public IPlexarApplication {
 public:
  // Takes the program folder from the executable's folder and registers
  // itself as the application of the documents and of the windows below,
  // and the settings object as the one the model reads.
  CPlexarApp();
  ~CPlexarApp() override;

  // ---- settings ----
  // Reads "Default values" over the settings object and works out the
  // folders that have no stored value. A stored length that is not a
  // finite number in its range leaves the length as it was.
  void LoadSettings();
  // Writes the settings object, the quick-symbol texts and the format map.
  // When something cannot be written the user is warned, once per run.
  void SaveSettings();

  // ---- documents and frames ----
  // Asks to save the modified documents; on Cancel answers 0, otherwise
  // closes the first document of the first template and answers 1.
  virtual int CloseFirstDocument();
  // The open documents, in the order they were created or opened.
  const std::vector<CPlexarDoc*>& GetOpenDocuments() const { return m_OpenDocuments; }
  const std::vector<CFrameWnd*>& GetFrames() const { return m_Frames; }
  // Set while the blank document made at start-up may give way to the next
  // document the user opens.
  BOOL m_StartupDocumentMark = FALSE;
  // Set once a task list was found, so that the test for one runs only
  // until it first succeeds.
  BOOL m_bOutlookAvailable = FALSE;

  // ---- opening, creating and importing ----
  // File Open: every chosen file goes where its extension says, one after
  // another; a file of a kind the program does not know is reported and
  // the next one still opens.
  void OnFileOpen();
  // File New: a document from the start template, with brainstorming or
  // the new-map assistant when the start dialog asked for them.
  CDocument* OnFileNew();
  // Browse Templates: a new untitled document from a chosen template file.
  CDocument* OnBrowseTemplates();
  // Import Graphic File: one new document per chosen picture.
  void OnImportGraphicFile();
  // Opens path by its kind; a null path gives a new untitled document.
  CDocument* OpenDocumentFile(LPCTSTR path) override;
  // A new document from the start template when the settings ask for one,
  // else a blank one; null when none could be made.
  CDocument* NewFromStartTemplate() override;
  // A new untitled document made from the template file at path, with the
  // libraries the template names. A file that cannot be read as a template
  // is reported and leaves no document.
  CDocument* OpenTemplateAsNew(LPCTSTR path) override;
  void CopyPendingFtpOrigin(CDocument* document) override;
  void AddRecentFile(LPCTSTR path) override { AddToRecentFileList(path); }
  CString GetTemplateFolder() const override { return m_TemplateFolder; }
  // The library folder of the settings, the built-in libraries, then
  // folder.
  bool FindLibraryFile(const CString& name, const CString& folder, CString& path) override;
  // ---- workspaces ----
  // Save Workspace: SaveWorkspace, asking for the file.
  void OnSaveWorkspace();
  // Writes the open documents with their windows and the library bar's
  // libraries and place to path, or to a ".pxw" file the user chooses when
  // path is null. Documents not saved yet are offered for saving first; an
  // untitled one the user does not save is left out. TRUE when the file was
  // written; a write that fails keeps the old file and is reported.
  BOOL SaveWorkspace(LPCTSTR path) override;
  // Reopens the documents, windows and libraries a workspace file names.
  // Only native documents are opened from it, and a file outside the
  // workspace's folder and the library folders only after the user agrees.
  // The documents carry no FTP origin of the workspace.
  virtual void OpenWorkspace(LPCTSTR path);
  // Finds the library a workspace or template names (storedPath) near
  // folder; TRUE with its path in result when an existing, readable ".pxl"
  // file was found (outside folder and the library folders, only when the
  // user agreed to open it).
  virtual BOOL ResolveLibraryPath(CString& result, const CString& storedPath, const CString& folder);
  // The main frame's library bar; null while there is none.
  CLibraryBar* GetLibraryBar() override;
  // One new document per map section of an outline text file.
  virtual void ImportOutlineFile(LPCTSTR path, BOOL numbered);
  virtual void ImportPresentationFile(LPCTSTR path);
  // A new document from the program's XML document at path (the importer
  // reports its own failures); null when none was made.
  virtual CDocument* ImportXmlFile(LPCTSTR path);
  // Runs the Preferences sheet on page (0 Default, 1 File Paths, 2 Internet,
  // 3 Miscellaneous) and applies what the user confirmed.
  void ShowPreferences(int page) override;
  // TRUE, after telling the user, when the system has too few resources
  // left for the command to go on.
  BOOL CheckSystemResources();
  // The free share, in percent, of the system's resources of one kind (0
  // system, 1 graphics, 2 window manager). Nothing here can tell, so
  // without a meter every kind answers 99.
  std::function<int(int kind)> m_FreeResourcesMeter;

  // ---- help and the web ----
  // Opens the address held in string stringId: with the configured browser
  // as its one argument, or with the desktop's browser when none is
  // configured. A failed start is reported and Preferences opens on its
  // Internet page unless offerPreferences is clear.
  void OpenWebPage(UINT stringId, BOOL offerPreferences = TRUE);

  // ---- commands that need no open map ----
  // The splash takes the first key or mouse press while it shows.
  BOOL PreTranslateMessage(MSG* msg) override;

  // ---- start-up, shut-down and the window commands (AppStartup.cpp) ----
  // Installs what the layers below wait for (code page, resources, storage,
  // the registry file, prompts, progress windows, the built-in libraries),
  // then starts the program; FALSE ends it. An embedded or automation start
  // answers TRUE with no main window shown and no document.
  BOOL InitInstance() override;
  // Releases the built-in libraries and what start-up loaded, in that
  // order, and writes the settings file out.
  int ExitInstance() override;
  // Close Window: the active child frame gets WM_CLOSE; never the main one.
  void OnCloseWindow();
  // Next Window: the frame after the active one in creation order comes to
  // the top, the first after the last.
  void OnNextWindow();
  // The operating system's version record, read at start.
  OSVERSIONINFO m_VersionInfo{};
  // The map template once start-up made it (owned by the framework).
  CMultiDocTemplate* m_pMapTemplate = nullptr;
  // The outline template (document, COutlineFrame, COutlineView), made
  // after the map template; the outline opener makes its windows from it.
  CMultiDocTemplate* m_pOutlineTemplate = nullptr;

 protected:
  // OLE and COM start; a test answers FALSE to see the start end.
  virtual BOOL InitializeOle() { return TRUE; }

 private:
  struct CStartupServices;
  void InstallStartupServices();
  void RemoveStartupServices();
  std::unique_ptr<CStartupServices> m_pStartupServices;

 public:

  // ---- shell registration, DDE, the command line and the server hooks
  // (AppShellIntegration.cpp, AppInstanceChannel.cpp, AppFtp.cpp,
  // AppDragScroll.cpp, CPlexarTemplateServer.cpp) ----
  // The file-type rows under HKEY_CLASSES_ROOT, written at every start.
  void RegisterShellFileTypes();
  // What the command line asks for first; FALSE when the program is to
  // end once InitInstance returns.
  BOOL ProcessShellCommand(CCommandLineInfo& info) override;
  // [open("f")], [print("f")] and [printto("f","printer","driver","port")].
  // A print-to runs only on a printer the machine has, and its driver and
  // port are not used. FALSE for any other text.
  BOOL OnDDECommand(LPCTSTR command) override;
  // The executable's file title ("tessivo"), the name the shell's commands
  // and the single-instance channel go by.
  void SetExeNameFromModule();
  // Opens a file named on the command line by its kind; TRUE whatever
  // became of it, so that the start goes on.
  BOOL OpenCommandLineFile(LPCTSTR path);
  // InitInstance calls this where it sets up the shell's DDE open (after
  // SetExeNameFromModule): serves the shell commands of later starts on the
  // single-instance channel, or hands this start's open, print or print-to
  // to the program already running. FALSE when that program took it: this
  // start then ends, with exit code 0.
  BOOL StartInstanceChannel();
  // How the start dialog ended (IDOK or IDCANCEL), the choice it reported
  // (2 to 7 after IDOK) and its show-at-start flag.
  struct CStartDialogOutcome {
    INT_PTR end = IDCANCEL;
    int result = 0;
    int showAtStart = 1;
  };
  // Runs the start dialog over parent in place of the dialog itself, for
  // tests; empty runs the dialog.
  std::function<CStartDialogOutcome(CWnd* parent)> m_RunStartDialog;
  // The FTP worker's two thread messages; each frees its record.
  void OnFtpFileDownloaded(WPARAM wParam, LPARAM lParam);
  void OnFtpShowDialog(WPARAM wParam, LPARAM lParam);
  // The application's thread messages; FALSE for one it does not know.
  BOOL OnThreadMessage(MSG* msg);
  // InitInstance connects it to the map template under kPlexarClassId and
  // has it UpdateRegistry(OAT_INPLACE_SERVER) at the server-registration step.
  CPlexarTemplateServer m_server;

  void OnAppAbout();
  void OnBrainstorming();
  void OnAssistant();
  void OnSolutionAssistant();
  void OnOpenFromFtp();
  void OnImportIndentedOutline();
  void OnImportNumberedOutline();
  void OnImportPresentation();
  // A new map of the tasks of the user's task list.
  void OnCreateMapFromOutlook();
  void OnUpdateCreateMapFromOutlook(CCmdUI* cmdUI);
  // Tests for a task list and sets or clears m_bOutlookAvailable.
  BOOL IsOutlookAvailable();
  void OnImportXml();
  void OnFindReplace();
  void OnPreferences();
  void OnQuickSymbols();
  void OnWhatsNew();
  // Help opens the help at its start page; Web Site the product's site.
  void OnHelp();
  void OnWebSite();
  void OnCheckForUpdate();
  // The Update item goes from the menu of a map or outline window; the main
  // frame answers first, and keeps it, while no document window is active.
  void OnUpdateCheckForUpdate(CCmdUI* cmdUI);
  void OnTechnicalSupport();
  // Asks the main window for the help page of the program's own context.
  void OnContextHelp();

  // ---- the printer ----
  // Recomputes the printer metrics from the application's printer (the
  // default printer's settings when none is chosen yet, or always when
  // reset is set) and gives the active document its orientation and scale.
  void UpdatePrinterMetrics(BOOL reset) override;
  // Sets the printer's orientation and, when it prints scaled, its scale
  // (100 for 0 or less); nothing when both are as stored.
  void SetPrinterOrientation(int orientation, int scale) override;
  void ShowSymbolsBar(BOOL show) override;
  void OnPageSetup();
  // Refills the font-name box from the printer's fonts and lets every open
  // document mark its own faces in it.
  void RefreshFontList();

  // ---- IDocumentApplication ----
  int GetOpeningState() override { return m_Flags.templateOpening; }
  void RegisterOpenDocument(CPlexarDoc* document) override;
  void UnregisterDocument(CPlexarDoc* document) override;
  int GetDocumentCount() override { return static_cast<int>(m_OpenDocuments.size()); }
  CDocument* GetDocument(int index) override;
  BOOL AddsSheetsForOutsideObjects() override { return m_Flags.addOutsideSheets != 0 ? TRUE : FALSE; }
  const CPrinterMetrics& GetPrinterMetrics() override { return m_PrinterMetrics; }
  std::unique_ptr<IDocumentPropertiesSheet> CreatePropertiesSheet(const CString& caption, CWnd* parent) override;
  void SerializeFileList(CArchive& ar) override;
  CTemplateInfo* GetTemplateInfo() override { return &m_TemplateInfo; }
  CString GetDocumentFolder() override { return m_DrawingFolder; }
  BOOL SaveTemplateFile(CPlexarDoc* document, CString& name, int flag) override;
  // The FTP dialog over the document's fields; the password is typed by
  // the user and goes no further than the transfer.
  INT_PTR RunFtpDialog(CWnd* parent, CFtpDialogFields& fields) override;
  CWorkspaceState* GetWorkspaceState() override { return &m_WorkspaceState; }
  CWnd* GetMainWindow() override;
  void SetStatusPaneText(int pane, const CString& text) override;
  CMapDragState* GetMapDragState() override;
  void SetNextFramePlacement(const RECT& normal, UINT flags) override;
  void AddRestoredFrame(CWnd* frame, int stackingIndex) override;

  // ---- IPlexarApplication ----
  CDocument* OpenFileByType(LPCTSTR path, LPCTSTR pageName, BOOL askBeforeReload) override;
  BOOL CheckBrowser() override;
  void OpenHelpFile(const CString& topic) override;
  void AddFrame(CFrameWnd* frame) override;
  void RemoveFrame(CFrameWnd* frame) override;
  CApplicationFlags& GetApplicationFlags() override { return m_Flags; }
  BOOL IsBrainstormingStart() override { return m_BrainstormingRunning != 0 ? TRUE : FALSE; }
  BOOL IsLibraryToolTipItem(int item) override;
  BOOL GetLibraryItemToolTip(int item, CString& text) override;
  BOOL GetSymbolToolTip(int symbol, CString& text) override;

  // ---- the bars of the main window ----
  // From the main frame while it is the main window (told by its run-time
  // class name), from the in-place frame while that is; null before either
  // exists. The main frame has no layer combo; the in-place frame has only
  // the status bar (without a window, so null), the library bar and the
  // combos.
  CMainStatusBar* GetStatusBar() override;
  CToolBarEasy* GetMainToolBar() override;
  CToolBarEasy* GetDrawingToolBar() override;
  CToolBarEasy* GetAdditionalToolBar() override;
  CToolBarEasy* GetZoomToolBar() override;
  CToolBarEasy* GetLineFillToolBar() override;
  CToolBarEasy* GetTextToolBar() override;
  CToolBarEasy* GetMapToolBar() override;
  CToolBarEasy* GetLibraryToolBar() override;
  CToolBarEasy* GetPageToolBar() override;
  CComboEx* GetZoomCombo() override;
  CComboEx* GetLayerCombo() override;
  CComboEx* GetPageCombo() override;
  // Also the document's font-name box.
  CFontCombo* GetFontNameCombo() override;
  CComboEx* GetFontSizeCombo() override;
  CTextNoteBar* GetTextNoteBar() override;
  // The main window when it is the main frame; null otherwise.
  CMainFrame* GetMainFrame() const;
  // The main window when it is the in-place frame; null otherwise.
  CInPlaceFrame* GetInPlaceFrame() const;

  // Makes the default printer the application's; FALSE without one.
  BOOL FetchPrinterDefaults();

  // ---- members ----
  // Tenths of a millimetre; portrait at 100 % after construction.
  CPrinterMetrics m_PrinterMetrics;
  CApplicationFlags m_Flags;
  // The template information block while a template is read or written.
  CTemplateInfo m_TemplateInfo;
  // What a workspace file gives while it is reopened, and what a save
  // writes.
  CWorkspaceState m_WorkspaceState;
  // The frames a workspace restores, with their stacking index.
  std::vector<std::pair<CWnd*, int>> m_WindowOrder;
  // Set around a File New that the start dialog asked for.
  int m_BrainstormOnNew = 0;
  int m_AssistantOnNew = 0;
  // Set while File New runs brainstorming on the new document.
  int m_BrainstormingRunning = 0;
  BYTE m_OutlookAvailable = 0;
  // The FTP location of the file being opened; copied into the documents
  // made from it.
  std::unique_ptr<CPlexarDoc::CFtpOrigin> m_pFtpOrigin;
  // Without a trailing backslash.
  CString m_ProgramFolder;
  // The working folders, which the file dialogs change while the program
  // runs; the settings keep the ones chosen in Preferences.
  CString m_DrawingFolder;
  CString m_LibraryFolder;
  CString m_HelpFolder;
  CString m_TemplateFolder;
  // Read from the settings, never written back.
  CString m_CentralThemesFolder;
  CString m_ImagesFolder;
  // The file title of the last workspace opened or saved.
  CString m_WorkspaceName = "WorkSpace1";
  // The Find and Replace dialog while it runs.
  CDialog* m_pFindReplaceDialog = nullptr;

 private:
  // Opens documents for the links of the model.
  class CLinkOpener : public IDocumentOpener {
   public:
    explicit CLinkOpener(CPlexarApp& app) : m_App(app) {}
    bool OpenFileByType(const CString& path, const char* pageName, int flags) override;

   private:
    CPlexarApp& m_App;
  };

  // Puts the library bar where a workspace found it.
  void PlaceLibraryBar(CLibraryBar* bar, const CLibraryBarRecord& record);

  std::vector<CPlexarDoc*> m_OpenDocuments;
  std::vector<CFrameWnd*> m_Frames;
  CLinkOpener m_LinkOpener{*this};
  IDocumentApplication* m_PreviousDocumentApplication = nullptr;
  IPlexarApplication* m_PreviousApplication = nullptr;
  bool m_SettingsWriteWarned = false;

  // ---- opening ----
  // Opens a native document, or finds the one already open on that file.
  CDocument* OpenNativeDocument(LPCTSTR path, LPCTSTR pageName, BOOL askBeforeReload);
  // The open document of that file, whatever the path's spelling; null
  // when none.
  CPlexarDoc* FindOpenDocument(LPCTSTR path) const;
  // The library bar opens the file and is shown once it holds a library.
  void OpenLibraryFile(LPCTSTR path);
  void ShowLibraryBar(CLibraryBar& bar);
  // Reads the template file into the new, still hidden document; FALSE
  // after telling the user when it could not be read.
  BOOL ReadTemplateFile(CPlexarDoc& document, LPCTSTR path);
  // Opens the libraries the template just read names, near its folder.
  void OpenTemplateLibraries(const CString& templateFolder);
  // The configured start template's full path; FALSE when it cannot be
  // opened for reading.
  BOOL FindStartTemplate(CString& path);
  // Gives a new document the picture file of kind.
  void NewDocumentWithPicture(LPCTSTR path, int kind);
  // Runs the outline import's file dialog and imports each file chosen.
  void ImportOutlines(BOOL numbered);

  // ---- the shell's commands ----
  // A command of a later start, for the main frame; kept while there is
  // none yet.
  void HandOverShellCommand(const CString& command);
  std::unique_ptr<CInstanceChannel> m_pInstanceChannel;
  std::deque<CString> m_EarlyShellCommands;

  DECLARE_MESSAGE_MAP()
};

// The browser program that a shell open command starts: the first token
// when it is quoted, else the text up to and including the first ".exe"
// (any case) that ends a name; empty when neither is there.
CString BrowserProgramOfOpenCommand(const CString& command);
// A file named on the command line as the process's working directory
// makes it: the program's own current folder (and the running program's,
// for a file handed over) is another.
CString AbsoluteCommandLineFile(const CString& file);
// A regular file the user may run.
bool IsExecutableFile(const CString& path);
// The executable name of the program file at modulePath: its file title.
CString ExeNameOfModule(const CString& modulePath);
// The multimedia-timer callbacks of drag auto-scrolling: the map view's
// periodic (150 ms) and delayed (250 ms) steps of the main frame's drag
// target view, and the library bar's. They ignore their arguments but the
// timer id, and stop their timer once the target is gone.
void OnViewDragScrollTick(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);
void OnViewDragScrollDelay(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);
// Runs the start dialog modally over parent and reports how it ended.
CPlexarApp::CStartDialogOutcome RunStartDialog(CWnd* parent);
// The browser of web pages registered under the classes root (".htm", then
// ".html"), when its open command names an executable file; else empty.
CString FindRegisteredBrowser();
