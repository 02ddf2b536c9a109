// What the frames, views and dialogs below the application object need of
// it. The application implements this and registers itself at construction;
// tests register a double. Without one, the callers behave as if no file
// could be opened and no help or browser were available.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CComboEx;
class CDocument;
class CFontCombo;
class CFrameWnd;
class CTextNoteBar;
class CMainStatusBar;
class CToolBarEasy;

// The program-wide state the application keeps for the windows below it.
struct CApplicationFlags {
  // 1 while the in-place text editors insert, 0 while they overwrite.
  int insertMode = 1;
  // Cleared by the in-place editors while they load text into their edit
  // control.
  int textEditFlag = 1;
  // Set while a map or outline view shows its print preview.
  BYTE printPreview = 0;
  // Set while a map view that loses the activation keeps its drag running
  // instead of ending it.
  BYTE keepDragOnDeactivate = 0;
  // The user's answer whether objects outside the printed sheets get
  // sheets of their own; kept for the application's life.
  BYTE addOutsideSheets = 0;
  // 1 while a workspace reopens its documents: the next frame takes the
  // pending placement instead of its default one.
  int workspaceLoading = 0;
  UINT pendingPlacementFlags = 0;
  RECT pendingPlacement{0, 0, 0, 0};
  // 1 while a template file is opened as a new document, else 0; -1 until
  // the first document is opened or created.
  int templateOpening = -1;
};

class IPlexarApplication {
 public:
  virtual ~IPlexarApplication() = default;

  // ---- files, help and the web ----
  // Opens path by its kind (a null path gives a new untitled document) and
  // shows the page named pageName when it names one; asks before a modified
  // open document is read again when askBeforeReload is set. Null when no
  // document came of it.
  virtual CDocument* OpenFileByType(LPCTSTR path, LPCTSTR pageName, BOOL askBeforeReload) = 0;
  // Whether a usable browser program is configured, after asking the user
  // to choose one when it is not.
  virtual BOOL CheckBrowser() = 0;
  // Opens the help at a page address inside the help file; "" is its start
  // page.
  virtual void OpenHelpFile(const CString& topic) = 0;
  // Shows the Preferences sheet on that page (2 is the Internet page).
  virtual void ShowPreferences(int page) {}

  // ---- what an import builds into ----
  // A new document from the start template (or a blank one); null when
  // none could be made.
  virtual CDocument* NewFromStartTemplate() { return nullptr; }
  // A new untitled document read from the template or document file at
  // path (the caller raises the template-opening flag around the call);
  // null when the file gave none (the user has been told).
  virtual CDocument* OpenTemplateAsNew(LPCTSTR path) { return nullptr; }
  // Copies the FTP origin of the file being opened, when it came from a
  // server, into the document (without password).
  virtual void CopyPendingFtpOrigin(CDocument* document) {}
  // Puts path at the top of the recent-file list.
  virtual void AddRecentFile(LPCTSTR path) {}
  // The folder of the program's templates; empty when not known.
  virtual CString GetTemplateFolder() const { return CString(); }
  // The shape library a file names, by its plain file name (any folders
  // the name carries are dropped) in the library folders, then in folder
  // (the naming file's own); false when no regular file of that name is
  // there.
  virtual bool FindLibraryFile(const CString& name, const CString& folder, CString& path) { return false; }

  // ---- frames ----
  // The map and outline frames, in the order they were made: each adds
  // itself when constructed and removes itself when destroyed.
  virtual void AddFrame(CFrameWnd* frame) = 0;
  virtual void RemoveFrame(CFrameWnd* frame) = 0;
  // The main frame's text-note bar; null without a main frame.
  virtual CTextNoteBar* GetTextNoteBar() { return nullptr; }

  // ---- state ----
  virtual CApplicationFlags& GetApplicationFlags() = 0;
  // Whether a new map is being made with brainstorming at this moment: its
  // outline then starts editing the central theme.
  virtual BOOL IsBrainstormingStart() { return FALSE; }

  // ---- the printer and the print preview ----
  // Gives the application's printer the orientation and scale (100 for 0 or
  // less); nothing when both are as they were.
  virtual void SetPrinterOrientation(int orientation, int scale) {}
  // Reads the printer's metrics again and passes its orientation and scale
  // on to the active document.
  virtual void UpdatePrinterMetrics(BOOL reset) {}
  // Shows or hides the main frame's symbols bar; nothing without one.
  virtual void ShowSymbolsBar(BOOL show) {}

  // ---- the main frame's library and symbols bars ----
  // Whether the library bar shows a tool tip for item; FALSE while the bar
  // is hidden or has no such item.
  virtual BOOL IsLibraryToolTipItem(int item) { return FALSE; }
  // The tool-tip texts of a library-bar item and of a symbol of the
  // symbols bar; FALSE when there is none.
  virtual BOOL GetLibraryItemToolTip(int item, CString& text) { return FALSE; }
  virtual BOOL GetSymbolToolTip(int symbol, CString& text) { return FALSE; }

  // ---- the bars of the main window ----
  // The only way to the bars: each answers from the frame that is the main
  // window now, or null when that frame has no such bar (or there is no
  // main window yet). Valid while the frame lives; never owned.
  virtual CMainStatusBar* GetStatusBar() { return nullptr; }
  virtual CToolBarEasy* GetMainToolBar() { return nullptr; }
  virtual CToolBarEasy* GetDrawingToolBar() { return nullptr; }
  virtual CToolBarEasy* GetAdditionalToolBar() { return nullptr; }
  virtual CToolBarEasy* GetZoomToolBar() { return nullptr; }
  virtual CToolBarEasy* GetLineFillToolBar() { return nullptr; }
  virtual CToolBarEasy* GetTextToolBar() { return nullptr; }
  virtual CToolBarEasy* GetMapToolBar() { return nullptr; }
  virtual CToolBarEasy* GetLibraryToolBar() { return nullptr; }
  virtual CToolBarEasy* GetPageToolBar() { return nullptr; }
  virtual CComboEx* GetZoomCombo() { return nullptr; }
  virtual CComboEx* GetLayerCombo() { return nullptr; }
  // The main frame's page combo box; the in-place frame has none.
  virtual CComboEx* GetPageCombo() { return nullptr; }
  virtual CFontCombo* GetFontNameCombo() { return nullptr; }
  virtual CComboEx* GetFontSizeCombo() { return nullptr; }
};

// Answers the one registered before; null unregisters.
IPlexarApplication* SetPlexarApplication(IPlexarApplication* application);
// Null when none is registered.
IPlexarApplication* GetPlexarApplication();

// The lookup of FindLibraryFile over the given folders, in order: the
// plain file name of name in each, a regular file only.
bool FindLibraryFileInFolders(const CString& name, const std::vector<CString>& folders, CString& path);
