// The application object: start-up from the command line, settings in the
// profile, the recent-file list, the document templates and the File
// commands that create, open and close documents.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/Position.h"
#include "platform/shell/CRecentFileList.h"
#include "platform/ui/framework/CCommandLineInfo.h"
#include "platform/ui/framework/CWinThread.h"

class CDocTemplate;
class CPrintDialog;
class CDocument;

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // The one application object of the process: AfxGetApp answers it from
  // construction to destruction.
  explicit CWinApp(LPCTSTR appName = nullptr);
  ~CWinApp() override;

  // The program's arguments as main got them, for ParseCommandLine.
  void SetCommandLine(int argc, const char* const* argv);
  void ParseCommandLine(CCommandLineInfo& info);
  // Carries out what the command line asks; FALSE when the program should
  // end instead of running its loop.
  virtual BOOL ProcessShellCommand(CCommandLineInfo& info);
  // A shell command handed over by a second start or the desktop:
  // [open("file")] opens the file, [print("file")] opens, prints and closes
  // it, [printto("file","printer","driver","port")] does the same on that
  // printer and then returns to the application's own. FALSE for a text
  // that is none of these.
  virtual BOOL OnDDECommand(LPCTSTR command);

  // Settings under HKEY_CURRENT_USER\Software\<company>\<application>.
  void SetRegistryKey(LPCTSTR company);
  void SetRegistryKey(UINT companyStringId);
  UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
  CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
  BOOL GetProfileBinary(LPCTSTR section, LPCTSTR entry, std::vector<BYTE>& data);
  BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
  BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
  BOOL WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes);

  // Reads the recent-file list ("Recent File List", "File1" ...) with
  // maxMru places (at most 16) and the preview page count.
  void LoadStdProfileSettings(UINT maxMru = 4);
  void SaveStdProfileSettings();
  virtual void AddToRecentFileList(LPCTSTR pathName);
  CRecentFileList* GetRecentFileList() { return m_pRecentFileList.get(); }

  // Document templates, owned by the application from here on.
  void AddDocTemplate(CDocTemplate* docTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& position) const;
  int GetOpenDocumentCount() const;
  // Opens by the best-fitting template (its extension first); a document
  // already open is activated and returned instead.
  virtual CDocument* OpenDocumentFile(LPCTSTR pathName);
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL endSession);
  // The file dialog for opening or saving with the templates' filters.
  virtual BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                CDocTemplate* docTemplate);

  // The printer chosen for the application: device names and mode
  // blocks as the print dialogs exchange them (owned here).
  void SelectPrinter(HGLOBAL devNames, HGLOBAL devMode, BOOL freeOld = TRUE);
  // A DC on the selected printer, or null when none is selected.
  HDC CreatePrinterDC();
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;

  // 1 begins, -1 ends, 0 restores the wait cursor.
  virtual void DoWaitCursor(int code);
  // Modal states disable the main window's modeless parts; nested.
  virtual void EnableModeless(BOOL enable);
  BOOL IsModelessEnabled() const { return m_nDisableCount == 0; }

  int ExitInstance() override;
  BOOL OnIdle(LONG count) override;
  // The main frame went: the program ends once its loop is running.
  void OnMainWindowDestroyed();

  void OnFileNew();
  void OnFileOpen();
  // File > Print Setup: the print dialog in setup mode, keeping the choice
  // as the application's printer.
  void OnFilePrintSetup();
  // The print dialog starting from the application's printer; the choice
  // becomes the application's printer when the user confirms it.
  INT_PTR DoPrintDialog(CPrintDialog* dialog);
  void OnAppExit();
  BOOL OnOpenRecentFile(UINT id);
  void OnUpdateRecentFileMenu(CCmdUI* cmdUI);

  CString m_pszAppName;
  // The executable's name, under which the shell reaches the program.
  CString m_pszExeName;
  // The program's help file, which the help commands open.
  CString m_pszHelpFilePath;
  HINSTANCE m_hInstance = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  // The command line being carried out while a print from it runs.
  CCommandLineInfo* m_pCmdInfo = nullptr;
  UINT m_nNumPreviewPages = 0;

 protected:
  // The shell's file types are removed (the /Unregister switch).
  virtual void UnregisterShellFileTypes() {}

  std::vector<const char*> m_argv;
  std::vector<CString> m_argStore;
  std::unique_ptr<CRecentFileList> m_pRecentFileList;
  std::vector<std::unique_ptr<CDocTemplate>> m_templates;
  int m_nDisableCount = 0;

  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Starts the application object: InitInstance, then Run (or ExitInstance
// when initialisation failed).
int AfxWinMain(int argc, const char* const* argv);
