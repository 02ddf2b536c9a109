// The program's main window: it builds and docks every bar of the
// application window, keeps their docking layout across minimising and
// closing, and routes tool tips, prompts, help, the wheel and the shell's
// commands. Its menu commands and the countdown come with their own files.
#pragma once

#include <deque>
#include <vector>

#include "app/controls/CComboEx.h"
#include "app/controls/CFontCombo.h"
#include "app/controls/CMainStatusBar.h"
#include "app/controls/PopupMessages.h"
#include "app/controls/CTextNoteBar.h"
#include "app/controls/CToolBarEasy.h"
#include "document/DocumentServices.h"
#include "librarybar/CLibraryBar.h"
#include "librarybar/CSymbolsBar.h"
#include "platform/base/CString.h"
#include "platform/ui/bars/CDockState.h"
#include "platform/ui/controls/CEdit.h"
#include "platform/ui/controls/CStatic.h"
#include "platform/ui/framework/CMDIFrameWnd.h"
#include "platform/ui/menus/CMenu.h"

class IMainFrameMapView;

// Registered, as the popup messages (app/controls/PopupMessages.h) are.
UINT ImageExportPreviewNotifyMessage();

// Child-window enumeration callbacks: the first appends each window to the
// std::vector<HWND> its value points to, the second invalidates each one
// with erasing; both go on to the next.
BOOL CollectChildWindowProc(HWND window, LPARAM vector);
BOOL InvalidateChildProc(HWND window, LPARAM unused);

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNAMIC(CMainFrame)

 public:
  // Control ids of the bars.
  static constexpr UINT kMainBarId = 33800;
  static constexpr UINT kDrawingBarId = 33801;
  static constexpr UINT kZoomBarId = 33802;
  static constexpr UINT kLineFillBarId = 33803;
  static constexpr UINT kAdditionalBarId = 33804;
  static constexpr UINT kTextBarId = 33806;
  static constexpr UINT kMapBarId = 33807;
  static constexpr UINT kBranchBarId = 33808;
  static constexpr UINT kTimerBarId = 33809;
  static constexpr UINT kLibraryToolBarId = 33810;
  static constexpr UINT kPageBarId = 33811;
  static constexpr UINT kLibraryBarId = 182;
  static constexpr UINT kSymbolsBarId = 183;
  static constexpr UINT kStatusBarId = 59393;
  // The controls in tool-bar slots.
  static constexpr UINT kZoomComboId = 1171;
  // The zoom box's entry shown before any map is open ("100%").
  static constexpr int kStartZoomEntry = 4;
  static constexpr UINT kPageComboId = 34740;
  static constexpr UINT kFontNameComboId = 1187;
  static constexpr UINT kFontSizeComboId = 1188;
  static constexpr UINT kHoursFieldId = 35222;
  static constexpr UINT kMinutesFieldId = 35223;
  static constexpr UINT kSecondsFieldId = 35224;
  // Tool ids of the library bar's items and of the symbols.
  static constexpr UINT kLibraryToolBase = 100000;
  static constexpr UINT kSymbolToolBase = 90000;
  // The registry section of the docking layout.
  static constexpr const char* kDockStateSection = "Settings\\DockToolbarsPRO";
  // The longest command text a shell conversation hands over; a longer
  // one is refused, as a cut path could name another file.
  static constexpr int kMaxDdeCommandBytes = 520;

  CMainFrame();
  ~CMainFrame() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // Each open popup sees the message first; the last one decides whether
  // it was handled.
  BOOL PreTranslateMessage(MSG* msg) override;

  // The eleven tool bars and the status bar, docked, and the branch-levels
  // menu; 0, or -1 at the first failure.
  int CreateToolBars();
  // The buttons of the Main, Line and Fill, Library and Map Management
  // bars as at creation, after a docking layout was applied over them.
  void ReapplyToolBarButtons();
  // The docking layout of every bar under kDockStateSection.
  void SaveDockingState();
  // A string id (wParam) or a text (lParam) in the message pane; answers
  // the id shown before.
  LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  // The prompt of a command: the part of its string before the line break,
  // or the selected shape's text of a shape action.
  virtual void GetMessageString(UINT id, CString& message);

  // A shell command handed over by the conversation: carried out now
  // while the frame is enabled, else kept until it is enabled again, in
  // the order they came. Either way it counts as taken, unless it is longer
  // than kMaxDdeCommandBytes: then it is refused (FALSE) and nothing runs.
  BOOL ExecuteShellCommand(const CString& command);
  size_t GetPendingShellCommandCount() const { return m_PendingDdeCommands.size(); }

  // The popups that see every message first; the frame owns none of them.
  void AddOpenPopup(CWnd* popup);
  const std::vector<CWnd*>& GetOpenPopups() const { return m_OpenPopups; }

  // The map view active in the frame's active child, or null.
  IMainFrameMapView* GetActiveMapView();
  CMenu& GetBranchLevelsMenu() { return m_BranchLevelsMenu; }
  short GetLastSizeType() const { return m_LastSizeType; }
  const CDockState& GetSavedDockState() const { return m_SavedDockState; }
  // The id the message pane shows now.
  UINT GetMessageStringId() const { return m_MessageStringId; }

  // The four drag members, which the map views' drag and drop keep.
  CMapDragState m_DragState;

  CTextNoteBar m_wndTextNoteBar;
  CMainStatusBar m_wndStatusBar;
  CToolBarEasy m_wndMainBar;
  CToolBarEasy m_wndDrawingBar;
  CToolBarEasy m_wndAdditionalBar;
  CToolBarEasy m_wndZoomBar;
  CToolBarEasy m_wndLineFillBar;
  CToolBarEasy m_wndTextBar;
  CToolBarEasy m_wndMapBar;
  CToolBarEasy m_wndBranchBar;
  CToolBarEasy m_wndTimerBar;
  BOOL m_bTimerRunning = FALSE;
  // Half-second ticks since the countdown started.
  int m_nTimerTicks = 0;
  CEdit* m_pHoursField = nullptr;
  CEdit* m_pMinutesField = nullptr;
  CEdit* m_pSecondsField = nullptr;
  CStatic* m_pFirstColon = nullptr;
  CStatic* m_pSecondColon = nullptr;
  CToolBarEasy m_wndLibraryToolBar;
  CToolBarEasy m_wndPageBar;
  CComboEx* m_pPageCombo = nullptr;
  CSymbolsBar m_wndSymbolsBar;
  CFontCombo* m_pFontNameCombo = nullptr;
  CComboEx* m_pFontSizeCombo = nullptr;
  CComboEx* m_pZoomCombo = nullptr;
  // Puts the zoom box back to the entry it shows before any map is open,
  // and leaves the font boxes empty as they are then.
  void ShowBoxesAsAtStart();
  CLibraryBar m_wndLibraryBar;

  // The font-name combo filled from the application's printer, or from the
  // screen when there is none.
  void FillFontCombo();

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnEnable(BOOL enable);
  void OnDrawItem(int controlId, DRAWITEMSTRUCT* item);
  void OnMeasureItem(int controlId, MEASUREITEMSTRUCT* item);
  LRESULT OnExitMenuLoop(WPARAM wParam, LPARAM lParam);
  LRESULT OnMenuSelect(WPARAM wParam, LPARAM lParam);
  BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
  void OnToggleOverwrite(NMHDR* header, LRESULT* result);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  LRESULT OnDDEInitiate(WPARAM wParam, LPARAM lParam);
  LRESULT OnDDEExecute(WPARAM wParam, LPARAM lParam);
  LRESULT OnDevModeChange(WPARAM wParam, LPARAM lParam);
  LRESULT OnWinIniChange(WPARAM wParam, LPARAM lParam);
  LRESULT OnPopupToolbar(WPARAM wParam, LPARAM lParam);
  LRESULT OnClosePopup(WPARAM wParam, LPARAM lParam);
  void OnUpdateFrameCombos(CCmdUI* cmdUI);

  // ---- The frame's own commands (MainFrameCommands.cpp) ----
  void OnOpenLibrary();
  void OnNewLibrary();
  void OnSaveLibrary();
  void OnSaveLibraryAs();
  void OnCloseLibrary();
  void OnCloseAllLibraries();
  void OnLibraryProperties();
  void OnViewAsIcon();
  void OnViewAsText();
  void OnItemProperties();
  void OnChangeItemIcon();
  void OnRemoveItem();
  void OnCopyItem();
  void OnCutItem();
  void OnPasteItem();
  void OnViewLibraries();
  void OnLibraryBarOpen();
  void OnEditLibraryItem();
  // Opens a new document of the first template whose new-file name is
  // "EditObject"; nothing without one.
  void OnEditObjectDocument();
  void OnUpdateNewLibrary(CCmdUI* cmdUI);
  void OnUpdateCurrentLibrary(CCmdUI* cmdUI);
  void OnUpdateSelectedItem(CCmdUI* cmdUI);
  void OnUpdateCopyItem(CCmdUI* cmdUI);
  void OnUpdatePasteItem(CCmdUI* cmdUI);
  void OnUpdateViewLibraries(CCmdUI* cmdUI);
  BOOL OnToggleToolBar(UINT id);
  void OnUpdateToolBar(CCmdUI* cmdUI);
  void OnCustomizeToolBars();
  void OnTextNoteWindow();
  void OnUpdateTextNoteWindow(CCmdUI* cmdUI);
  void OnSymbolsBar();
  void OnUpdateSymbolsBar(CCmdUI* cmdUI);
  void OnStatusBar();
  void OnUpdateStatusBar(CCmdUI* cmdUI);
  void OnCloseAllDocuments();
  void OnCloseActiveWindow();
  void OnContextMenu(CWnd* window, CPoint screenPoint);
  void OnMapBarDropDown(NMHDR* header, LRESULT* result);

  // ---- The countdown (Countdown.cpp) ----
  void OnTimerOnOff();
  void OnUpdateTimerOnOff(CCmdUI* cmdUI);
  void OnTimerPreset(UINT id);
  void OnTimer(UINT_PTR id);
  LRESULT OnNextTimerField(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // One tool bar of the table: created, its pictures and buttons set,
  // docking enabled and titled.
  BOOL CreateToolBar(CToolBarEasy& bar, UINT id, UINT bitmapId, UINT titleId, DWORD dockSides, const UINT* buttons,
                     int count);
  // The drop-down buttons and popup marks of the Map Management bar, and
  // those of the Drawing Tools and Line and Fill bars.
  void SetUpMapBarDropDowns();
  void SetUpDrawingBarDropDowns();
  void SetUpLineFillPopups();
  void CreateSlotControls(double scale);
  // Shows the id's prompt or the text in the message pane.
  void ShowMessagePaneText(const CString& text);
  void RunPendingShellCommands();
  // The tool bar of a command 33800..33811, or null.
  CControlBar* ToolBarOfCommand(UINT id);
  // The menu or popup of a tool-bar button at its screen rectangle: 0 when
  // one opened, -1 otherwise.
  LRESULT OpenToolBarPopup(UINT command, const RECT& button);
  // One half-second step of the countdown, and its end at 00:00:00.
  void CountdownTick();
  void CountdownTimeOut();

  CMenu m_BranchLevelsMenu;
  std::vector<CWnd*> m_OpenPopups;
  // 0 restored, 1 minimised, 2 maximised.
  short m_LastSizeType = 2;
  CDockState m_SavedDockState;
  UINT m_MessageStringId = 0;
  std::deque<CString> m_PendingDdeCommands;
  bool m_RunningShellCommands = false;
};
