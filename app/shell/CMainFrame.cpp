// The main window: its bars, their docking layout, and the routing of tool
// tips, prompts, help, the wheel and the shell's commands.
#include "app/shell/CMainFrame.h"

#include "core/PathsAndLinks.h"
#include "view/commands/LibraryItemSource.h"

#include "app/shell/CSplashWindow.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "app/controls/MainFrameView.h"
#include "app/controls/PlexarApplication.h"
#include "app/controls/ToolTipText.h"
#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "core/CFontMap.h"
#include "core/PathsAndLinks.h"
#include "document/LoadText.h"
#include "platform/base/CodePage.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CMDIChildWnd.h"
#include "platform/ui/framework/CScrollView.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/shell/DdeCommand.h"
#include "resources/resource.h"

// Builds the main window's bars and then routes messages between them, the active map view and the
// application. OnCreate makes and docks the tool bars first, then gives their buttons drop-downs
// and popups and puts edit and combo boxes into reserved slots, because those steps look up
// buttons that must already exist. Later calls share a few pieces of state: the list of open
// popups, the saved dock layout with the last size type, and the queue of shell commands that
// waits while the frame is disabled.
IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

UINT ImageExportPreviewNotifyMessage() {
  // RegisterWindowMessage gives every caller of the same string the same number for the Windows
  // session, so sender and receiver need share only the text. The static keeps the number after
  // the first call.
  static const UINT message = RegisterWindowMessage("ImageExport Preview Notify");
  return message;
}

namespace {

// Registered when the program loads, as every source keeps the numbers.
const UINT g_ImageExportPreviewNotify = ImageExportPreviewNotifyMessage();
// These are variables, not constants known at compile time, because the numbers exist only at run
// time; the ON_REGISTERED_MESSAGE entries below refer to the variables.
const UINT g_mainFramePopupToolbar = PopupToolbarMessage();
const UINT g_mainFrameClosePopup = ClosePopupMessage();

// The notification the in-place text editors send when Insert toggles
// their overwrite mode, and the editors that send it.
constexpr UINT kToggleOverwriteCode = static_cast<UINT>(-60);
constexpr UINT kMapTextEditorId = 1172;
constexpr UINT kOutlineTextEditorId = 1144;
// The prompt of closing the active window, which print preview replaces.
constexpr UINT kCloseWindowPromptId = 61190;
// The longest tool-tip text, with its terminator.
constexpr int kToolTipChars = 80;

// Button tables list command ids from left to right. A zero carries no command: it is a gap, or in
// some bars a place that CreateSlotControls fills with a box.
const UINT kMainButtons[] = {57600, 57601, 57603, 0, 57607, 57609, 0, 57635, 57634, 57637, 0, 57643, 57644, 0, 32852};
const UINT kDrawingButtons[] = {32774, 32790, 32823, 1189};
// The zero at index 0 is the slot of the zoom box, so a button put before it would shift the slot
// away from the index CreateSlotControls uses.
const UINT kZoomButtons[] = {0, 0, 32799, 32813};
const UINT kLineFillButtons[] = {32899, 32900, 32901, 32896, 0, 32786, 32902, 32854};
// Indexes 0 and 1 are the slots of the font name and font size boxes.
const UINT kMainFrameTextButtons[] = {0, 0, 1173, 1174, 1175, 1249, 1176, 1177, 1178};
const UINT kAdditionalButtons[] = {32841, 33215, 0, 32792, 32793, 32784, 32785, 0, 32843, 32927, 32847};
const UINT kLibraryButtons[] = {32969, 32852, 32930, 0, 33198, 32977, 33170, 0, 32887, 33168, 33022, 0, 32893, 32894};
// The zero at index 7 is the slot of the page box; adding or removing a button before it means
// changing that index in CreateSlotControls as well.
const UINT kPageButtons[] = {32846, 32842, 32840, 32844, 104, 34736, 34737, 0, 34738, 34739};
const UINT kMapButtons[] = {33283, 35194, 1239, 0, 1244, 633, 35145, 0, 33294, 34806, 0, 34819, 33295, 35238};
const UINT kBranchButtons[] = {35195, 35196, 35197, 0, 35198, 35199, 35200, 35201};
// Indexes 2 to 6 take hours, colon, minutes, colon and seconds, in that order. Index 1 stays a
// plain gap after the button.
const UINT kTimerButtons[] = {3109, 0, 0, 0, 0, 0, 0};

// Each choice list starts with the command its button carries in the bar table, here 33295, and
// the set-up methods find the button by that command.
const UINT kArrangeChoices[] = {33295, 33297, 33296, 33298, 33299};
const UINT kOrderChoices[] = {35238, 35239, 35240, 35241, 35242, 35243};
const UINT kSelectChoices[] = {32774, 32778, 33027, 32815};
const UINT kShapeChoices[] = {32790, 32791, 32777, 32787, 32788, 32789};
const UINT kMainFrameConnectorChoices[] = {32823, 33214, 32824};
const UINT kTextChoices[] = {1189, 1190};
// The same seven commands as the non-zero entries of kLineFillButtons; a button added there opens
// a popup only if it is listed here too.
const UINT kLineFillPopups[] = {32900, 32901, 32896, 32902, 32899, 32786, 32854};
constexpr UINT kBranchLevelsButton = 35145;
constexpr UINT kChangeMapStyleButton = 34806;
constexpr UINT kTextColorButton = 1175;
constexpr UINT kTextBackgroundButton = 1249;

// Takes the array by reference, so the length comes from its type and a plain pointer does not
// compile. For kPageButtons it gives 10, zeros included.
template <size_t N>
constexpr int MainFrameCountOf(const UINT (&)[N]) {
  return static_cast<int>(N);
}

// The text of a string up to its first line break.
CString FirstLine(UINT id) {
  // Command strings hold the prompt before the line break and a short name after it: "Open a
  // map\nOpen" gives "Open a map". A string without a break comes back whole.
  CString text = LoadText(id);
  const int newline = text.Find('\n');
  return newline < 0 ? text : text.Left(newline);
}

// Whether a window's class is, or derives from, the class of that name.
bool IsKindOfClassNamed(const CObject* object, const char* className) {
  // Looks the class up by name at run time, so this code needs no header of that class. A name
  // that is not registered gives false, just as a null object does.
  const CRuntimeClass* named = CRuntimeClass::FromName(className);
  return object != nullptr && named != nullptr && object->GetRuntimeClass()->IsDerivedFrom(named);
}

// GetKeyState sets the high bit of a SHORT for a key that is down, which makes the value negative.
// It reports the state as of the message being handled, not the key's state at this instant.
bool KeyHeld(int virtualKey) { return GetKeyState(virtualKey) < 0; }

}  // namespace

// The LPARAM must be a pointer to a std::vector<HWND>, or 0 to collect nothing. Handles are
// appended, so what the vector already holds stays in it.
BOOL CollectChildWindowProc(HWND window, LPARAM vector) {
  if (vector != 0) reinterpret_cast<std::vector<HWND>*>(vector)->push_back(window);
  return TRUE;
}

// Returning TRUE keeps the enumeration going; FALSE would stop it after the first window.
// EnumChildWindows also visits the children of children, so one call reaches the whole tree below
// the frame.
BOOL InvalidateChildProc(HWND window, LPARAM) {
  ::InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

// Entries here are found before those of the base class, so a handler that still wants the
// framework's behaviour must call the base method or Default() itself, as OnMenuSelect and
// OnDevModeChange do. Tool-tip requests of both character widths, from every control id, go to one
// handler that sorts them by id range.
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_ENABLE()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_MESSAGE(WM_EXITMENULOOP, OnExitMenuLoop)
ON_MESSAGE(WM_MENUSELECT, OnMenuSelect)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFFu, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFFu, OnToolTipText)
ON_NOTIFY(kToggleOverwriteCode, kMapTextEditorId, OnToggleOverwrite)
ON_NOTIFY(kToggleOverwriteCode, kOutlineTextEditorId, OnToggleOverwrite)
ON_WM_MOUSEWHEEL()
ON_MESSAGE(WM_HELP, OnHelpInfo)
ON_MESSAGE(WM_DDE_INITIATE, OnDDEInitiate)
ON_MESSAGE(WM_DDE_EXECUTE, OnDDEExecute)
ON_MESSAGE(WM_DEVMODECHANGE, OnDevModeChange)
ON_MESSAGE(WM_WININICHANGE, OnWinIniChange)
ON_REGISTERED_MESSAGE(g_mainFramePopupToolbar, OnPopupToolbar)
ON_REGISTERED_MESSAGE(g_mainFrameClosePopup, OnClosePopup)
ON_UPDATE_COMMAND_UI(CMainFrame::kZoomComboId, OnUpdateFrameCombos)
ON_UPDATE_COMMAND_UI(CMainFrame::kPageComboId, OnUpdateFrameCombos)
ON_UPDATE_COMMAND_UI(CMainFrame::kFontNameComboId, OnUpdateFrameCombos)
ON_UPDATE_COMMAND_UI(CMainFrame::kFontSizeComboId, OnUpdateFrameCombos)
// The library commands and their update handlers.
ON_COMMAND(ID_LIBRARY_OPEN, OnOpenLibrary)
ON_COMMAND(ID_LIBRARY_NEW, OnNewLibrary)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_NEW, OnUpdateNewLibrary)
ON_COMMAND(ID_LIBRARY_SAVE, OnSaveLibrary)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_SAVE, OnUpdateCurrentLibrary)
ON_COMMAND(ID_LIBRARY_SAVE_AS, OnSaveLibraryAs)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_SAVE_AS, OnUpdateCurrentLibrary)
ON_COMMAND(ID_LIBRARY_CLOSE, OnCloseLibrary)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_CLOSE, OnUpdateCurrentLibrary)
ON_COMMAND(ID_LIBRARY_CLOSE_ALL, OnCloseAllLibraries)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_CLOSE_ALL, OnUpdateCurrentLibrary)
ON_COMMAND(ID_LIBRARY_PROPERTIES, OnLibraryProperties)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_PROPERTIES, OnUpdateCurrentLibrary)
ON_COMMAND(ID_LIBRARY_VIEW_AS_ICON, OnViewAsIcon)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_VIEW_AS_ICON, OnUpdateCurrentLibrary)
ON_COMMAND(ID_LIBRARY_VIEW_AS_TEXT, OnViewAsText)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_VIEW_AS_TEXT, OnUpdateCurrentLibrary)
ON_COMMAND(ID_LIBRARY_ITEM_PROPERTIES, OnItemProperties)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_ITEM_PROPERTIES, OnUpdateSelectedItem)
ON_COMMAND(ID_LIBRARY_CHANGE_ICON, OnChangeItemIcon)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_CHANGE_ICON, OnUpdateSelectedItem)
ON_COMMAND(ID_LIBRARY_REMOVE_ITEM, OnRemoveItem)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_REMOVE_ITEM, OnUpdateSelectedItem)
ON_COMMAND(ID_LIBRARY_COPY_ITEM, OnCopyItem)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_COPY_ITEM, OnUpdateCopyItem)
ON_COMMAND(ID_LIBRARY_CUT_ITEM, OnCutItem)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_CUT_ITEM, OnUpdateCopyItem)
ON_COMMAND(ID_LIBRARY_PASTE_ITEM, OnPasteItem)
ON_UPDATE_COMMAND_UI(ID_LIBRARY_PASTE_ITEM, OnUpdatePasteItem)
ON_COMMAND(ID_VIEW_LIBRARIES, OnViewLibraries)
ON_UPDATE_COMMAND_UI(ID_VIEW_LIBRARIES, OnUpdateViewLibraries)
ON_COMMAND(ID_LIBRARY_BAR_OPEN, OnLibraryBarOpen)
ON_COMMAND(ID_LIBRARY_EDIT_ITEM, OnEditLibraryItem)
ON_COMMAND(ID_EDIT_OBJECT_DOCUMENT, OnEditObjectDocument)
// The bars and the windows.
ON_COMMAND_EX_RANGE(ID_VIEW_TOOLBAR_FIRST, ID_VIEW_TOOLBAR_LAST, OnToggleToolBar)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TOOLBAR_FIRST, ID_VIEW_TOOLBAR_LAST, OnUpdateToolBar)
ON_COMMAND(ID_VIEW_CUSTOMIZE_TOOLBARS, OnCustomizeToolBars)
ON_COMMAND(ID_VIEW_TEXT_NOTE_WINDOW, OnTextNoteWindow)
ON_UPDATE_COMMAND_UI(ID_VIEW_TEXT_NOTE_WINDOW, OnUpdateTextNoteWindow)
ON_COMMAND(ID_VIEW_SYMBOLS_BAR, OnSymbolsBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_SYMBOLS_BAR, OnUpdateSymbolsBar)
ON_COMMAND(ID_VIEW_STATUS_BAR_TOGGLE, OnStatusBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR_TOGGLE, OnUpdateStatusBar)
ON_COMMAND(ID_WINDOW_CLOSE_ALL_DOCUMENTS, OnCloseAllDocuments)
ON_COMMAND(ID_WINDOW_CLOSE_ACTIVE, OnCloseActiveWindow)
ON_WM_CONTEXTMENU()
ON_NOTIFY(TBN_DROPDOWN, CMainFrame::kMapBarId, OnMapBarDropDown)
// The countdown.
ON_COMMAND(ID_TIMER_ON_OFF, OnTimerOnOff)
ON_UPDATE_COMMAND_UI(ID_TIMER_ON_OFF, OnUpdateTimerOnOff)
ON_COMMAND_RANGE(ID_TIMER_PRESET_5, ID_TIMER_PRESET_30, OnTimerPreset)
ON_WM_TIMER()
ON_MESSAGE(WM_USER + 256, OnNextTimerField)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() {
  // The map view and the drags reach the bar through these while it lives.
  if (GetLibraryItemSource() == &m_wndLibraryBar) {
    // The test above leaves another bar's registration alone if one has replaced this one.
    // OnCreate sets both pointers to this bar, so both are cleared together; otherwise they would
    // point into a destroyed frame.
    SetLibraryItemSource(nullptr);
    SetLibrarySelection(nullptr);
  }
}

// The style is assigned, not added to, so whatever bits the caller set are dropped. FWS_ADDTOTITLE
// lets the framework put the document's title into the caption.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style = WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | FWS_ADDTOTITLE;
  return CMDIFrameWnd::PreCreateWindow(cs);
}

// ---- Creation ----

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  // Returning -1 makes the creation of the window fail. That is kept for the frame itself and its
  // tool and status bars; a docking window that cannot be made further down returns 0 and ends the
  // set-up early.
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  if (CreateToolBars() == -1) return -1;

  SetUpMapBarDropDowns();
  SetUpDrawingBarDropDowns();
  SetUpLineFillPopups();

  // The scale is relative to 96 dots per inch: a screen at 144 gives 1.5. If no device context can
  // be had, it stays 1.0.
  double scale = 1.0;
  if (CDC* dc = GetWindowDC()) {
    scale = dc->GetDeviceCaps(LOGPIXELSX) / 96.0;
    ReleaseDC(dc);
  }
  CreateSlotControls(scale);

  // The box is not sorted, so entries keep this order: seven percentages at indexes 0 to 6, then
  // four texts from the resources at 7 to 10. kStartZoomEntry is an index into that order, here
  // and in ShowBoxesAsAtStart, so an inserted entry can change what it selects.
  if (m_pZoomCombo != nullptr) {
    m_pZoomCombo->LimitText(5);
    for (const char* zoom : {"400%", "200%", "150%", "125%", "100%", "75%", "50%"}) m_pZoomCombo->AddString(zoom);
    for (UINT id : {IDS_ZOOM_LAST, IDS_PAGE, IDS_ZOOM_WIDTH, IDS_ZOOM_MAP}) m_pZoomCombo->AddString(LoadText(id));
    m_pZoomCombo->SetCurSel(kStartZoomEntry);
  }
  // The countdown fields start at 00:10:00, ten minutes.
  if (m_pHoursField != nullptr) m_pHoursField->SetWindowText("00");
  if (m_pMinutesField != nullptr) m_pMinutesField->SetWindowText("10");
  if (m_pSecondsField != nullptr) m_pSecondsField->SetWindowText("00");
  if (m_pPageCombo != nullptr) {
    m_pPageCombo->LimitText(10);
    m_pPageCombo->AddString("Page-1");
    m_pPageCombo->SetCurSel(0);
  }
  FillFontCombo();
  if (m_pFontSizeCombo != nullptr) {
    m_pFontSizeCombo->LimitText(8);
    for (int size : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
      CString text;
      text.Format("%d", size);
      m_pFontSizeCombo->AddString(text);
    }
  }
  m_wndTextBar.SetButtonPopup(kTextColorButton);
  m_wndTextBar.SetButtonPopup(kTextBackgroundButton);

  CAppOptions& options = AfxGetAppOptions();
  ShowControlBar(&m_wndStatusBar, options.m_ShowStatusBar != 0, TRUE);

  // Without the docking windows the frame still works.
  if (!m_wndLibraryBar.Create(LoadText(IDS_LIBRARY_BAR_TITLE), this, kLibraryBarId,
                              WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT))
    return 0;
  // Added to the style the bar already has, so the border and alignment given to Create survive.
  m_wndLibraryBar.SetBarStyle(m_wndLibraryBar.GetBarStyle() | CBRS_BORDER_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY |
                              CBRS_SIZE_DYNAMIC);
  // Registered only once the bar's window exists. The destructor withdraws both pointers.
  SetLibraryItemSource(&m_wndLibraryBar);
  SetLibrarySelection(&m_wndLibraryBar);

  if (!m_wndSymbolsBar.Create("", this, kSymbolsBarId, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT))
    return 0;
  m_wndSymbolsBar.SetBarStyle(m_wndSymbolsBar.GetBarStyle() | CBRS_BORDER_RIGHT | CBRS_TOOLTIPS | CBRS_FLYBY |
                              CBRS_SIZE_DYNAMIC);
  m_wndSymbolsBar.EnableDocking(CBRS_ALIGN_ANY);

  CString noteTitle = LoadText(IDS_TEXT_NOTE_WINDOW);
  // Here the part after the line break is wanted, the opposite of FirstLine: "Show the
  // notes\nNotes" gives the title "Notes". Without a break the whole string is the title.
  if (const int newline = noteTitle.Find('\n'); newline >= 0) noteTitle = noteTitle.Mid(newline + 1);
  if (!m_wndTextNoteBar.Create(noteTitle, this, CTextNoteBar::kBarId,
                               WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP))
    return 0;
  if (!m_wndTextNoteBar.CreateContents()) return 0;
  m_wndTextNoteBar.SetBarStyle(m_wndTextNoteBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  m_wndTextNoteBar.EnableDocking(CBRS_ALIGN_ANY);

  // With the option off the bar is allowed no docking side. The frame's own docking has to be
  // enabled before DockControlBar below places the bar at the left.
  m_wndLibraryBar.EnableDocking(options.m_LibDocking != 0 ? CBRS_ALIGN_ANY : 0);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndLibraryBar, AFX_IDW_DOCKBAR_LEFT);
  ShowControlBar(&m_wndLibraryBar, FALSE, TRUE);

  m_wndSymbolsBar.SetBarStyle(m_wndSymbolsBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
  // The option is read before the bar is shown or hidden and written back afterwards, so start-up
  // leaves the user's choice as it was, whatever the call does to it.
  const BYTE showSymbols = options.m_ShowSymbolsBar;
  ShowControlBar(&m_wndSymbolsBar, showSymbols != 0, FALSE);
  options.m_ShowSymbolsBar = showSymbols;

  if (m_wndTextNoteBar.WasShown()) {
    m_wndTextNoteBar.ShowBar();
  } else {
    m_wndTextNoteBar.HideBar();
  }
  CSplashWindow::ShowSplashScreen(this);
  return 0;
}

// Stops with FALSE at the first step that fails, and CreateToolBars then gives up. The window has
// to exist before it can take images and buttons, and its text serves as the caption when the bar
// floats.
BOOL CMainFrame::CreateToolBar(CToolBarEasy& bar, UINT id, UINT bitmapId, UINT titleId, DWORD dockSides,
                               const UINT* buttons, int count) {
  const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS |
                      CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  if (!bar.Create(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, style, CRect(1, 1, 1, 1), id)) return FALSE;
  if (!bar.LoadImages(bitmapId)) return FALSE;
  if (!bar.SetButtons(buttons, count)) return FALSE;
  bar.EnableDocking(dockSides);
  bar.SetWindowText(LoadText(titleId));
  return TRUE;
}

// Makes all the bars before docking any, because each is placed relative to a neighbour. A result
// of -1 goes back through OnCreate and ends the creation of the frame.
int CMainFrame::CreateToolBars() {
  constexpr DWORD kTopBottom = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
  struct Table {
    CToolBarEasy& bar;
    UINT id;
    UINT bitmap;
    UINT title;
    DWORD sides;
    const UINT* buttons;
    int count;
  };
  // Each row holds a reference to the member bar, so the loop works on the members themselves. The
  // count must come from the same table as the pointer beside it.
  const Table bars[] = {
      {m_wndMainBar, kMainBarId, IDB_TOOLBAR_MAIN, IDS_TOOLBAR_MAIN, CBRS_ALIGN_ANY, kMainButtons,
       MainFrameCountOf(kMainButtons)},
      {m_wndDrawingBar, kDrawingBarId, IDB_TOOLBAR_DRAWING, IDS_TOOLBAR_DRAWING, CBRS_ALIGN_ANY, kDrawingButtons,
       MainFrameCountOf(kDrawingButtons)},
      {m_wndZoomBar, kZoomBarId, IDB_TOOLBAR_ZOOM, IDS_TOOLBAR_ZOOM, kTopBottom, kZoomButtons, MainFrameCountOf(kZoomButtons)},
      {m_wndLineFillBar, kLineFillBarId, IDB_TOOLBAR_LINE_FILL, IDS_TOOLBAR_LINE_FILL, CBRS_ALIGN_ANY,
       kLineFillButtons, MainFrameCountOf(kLineFillButtons)},
      {m_wndTextBar, kTextBarId, IDB_TOOLBAR_TEXT, IDS_TOOLBAR_TEXT, kTopBottom, kMainFrameTextButtons, MainFrameCountOf(kMainFrameTextButtons)},
      {m_wndAdditionalBar, kAdditionalBarId, IDB_TOOLBAR_ADDITIONAL, IDS_TOOLBAR_ADDITIONAL, kTopBottom,
       kAdditionalButtons, MainFrameCountOf(kAdditionalButtons)},
      {m_wndLibraryToolBar, kLibraryToolBarId, IDB_TOOLBAR_LIBRARY, IDS_TOOLBAR_LIBRARY, CBRS_ALIGN_ANY,
       kLibraryButtons, MainFrameCountOf(kLibraryButtons)},
      {m_wndPageBar, kPageBarId, IDB_TOOLBAR_PAGE, IDS_TOOLBAR_PAGE, kTopBottom, kPageButtons, MainFrameCountOf(kPageButtons)},
      {m_wndMapBar, kMapBarId, IDB_TOOLBAR_MAP, IDS_TOOLBAR_MAP, CBRS_ALIGN_ANY, kMapButtons, MainFrameCountOf(kMapButtons)},
      {m_wndBranchBar, kBranchBarId, IDB_TOOLBAR_BRANCH, IDS_TOOLBAR_BRANCH, CBRS_ALIGN_ANY, kBranchButtons,
       MainFrameCountOf(kBranchButtons)},
      {m_wndTimerBar, kTimerBarId, IDB_TOOLBAR_TIMER, IDS_TOOLBAR_TIMER, CBRS_ALIGN_ANY, kTimerButtons,
       MainFrameCountOf(kTimerButtons)},
  };
  for (const Table& entry : bars) {
    if (!CreateToolBar(entry.bar, entry.id, entry.bitmap, entry.title, entry.sides, entry.buttons, entry.count))
      return -1;
  }

  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_HIDE_INPLACE,
                             kStatusBarId))
    return -1;
  const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, IDS_INDICATOR_MOUSE,
                             ID_INDICATOR_OVR, ID_INDICATOR_NUM, ID_INDICATOR_CAPS};
  if (!m_wndStatusBar.SetIndicators(indicators, MainFrameCountOf(indicators))) return -1;
  // Runs parallel to the indicators above: both have six entries, and the loop reads them by the
  // same index. Pane 0 stretches over the space left, so its 0 is merely a minimum.
  const int widths[] = {0, 255, 180, 11, 20, 34};
  for (int pane = 0; pane < MainFrameCountOf(indicators); ++pane) {
    // Pane 0 is the one ShowMessagePaneText writes prompts into. All panes are owner-drawn, so a
    // changed state shows only after a repaint, which OnToggleOverwrite forces.
    m_wndStatusBar.SetPaneInfo(pane, indicators[pane], SBPS_OWNERDRAW | (pane == 0 ? SBPS_STRETCH : 0),
                               widths[pane]);
  }

  EnableDocking(CBRS_ALIGN_ANY);
  // Each bar docks beside the one before it, so that they line up in rows.
  auto dockBeside = [this](CToolBarEasy& bar, UINT side, CControlBar& before, int dx, int dy) {
    // The wanted place is the neighbour's rectangle in screen coordinates, slightly moved: left
    // 100, right 400, top 60 with an offset of 1, 0 becomes left 101, right 401, top 60, and the
    // bar lands in the same row behind it. RecalcLayout must follow each docking, because the next
    // call reads this bar's real position through GetWindowRect.
    CRect rect;
    before.GetWindowRect(&rect);
    rect.OffsetRect(dx, dy);
    DockControlBar(&bar, side, &rect);
    RecalcLayout();
  };
  // The order of these calls is the order of the bars in the rows; every dockBeside needs its
  // neighbour docked already.
  DockControlBar(&m_wndMainBar);
  RecalcLayout();
  dockBeside(m_wndMapBar, AFX_IDW_DOCKBAR_TOP, m_wndMainBar, 1, 0);
  dockBeside(m_wndBranchBar, AFX_IDW_DOCKBAR_TOP, m_wndMapBar, 1, 0);
  dockBeside(m_wndTimerBar, AFX_IDW_DOCKBAR_TOP, m_wndBranchBar, 1, 0);
  dockBeside(m_wndLibraryToolBar, AFX_IDW_DOCKBAR_TOP, m_wndTimerBar, 1, 1);
  dockBeside(m_wndPageBar, AFX_IDW_DOCKBAR_TOP, m_wndLibraryToolBar, 1, 1);
  DockControlBar(&m_wndAdditionalBar, AFX_IDW_DOCKBAR_LEFT);
  RecalcLayout();
  DockControlBar(&m_wndLineFillBar, AFX_IDW_DOCKBAR_BOTTOM);
  RecalcLayout();
  dockBeside(m_wndTextBar, AFX_IDW_DOCKBAR_BOTTOM, m_wndLineFillBar, 1, 1);
  dockBeside(m_wndDrawingBar, AFX_IDW_DOCKBAR_BOTTOM, m_wndTextBar, 1, 1);
  dockBeside(m_wndZoomBar, AFX_IDW_DOCKBAR_BOTTOM, m_wndDrawingBar, 1, 1);

  // Hidden after docking, not before, so that each bar already has its place when it is shown
  // later. OnCreate afterwards shows or hides the status bar again by the user's option.
  for (CControlBar* hidden : std::initializer_list<CControlBar*>{&m_wndLibraryToolBar, &m_wndPageBar,
                                                                  &m_wndAdditionalBar, &m_wndStatusBar})
    ShowControlBar(hidden, FALSE, FALSE);
  RecalcLayout();

  if (!m_BranchLevelsMenu.CreatePopupMenu()) return -1;
  // The same command in first place marks the submenu that OnMenuSelect refills with branch
  // levels.
  m_BranchLevelsMenu.AppendMenu(MF_STRING, ID_VIEW_ALL_BRANCHES, FirstLine(IDS_VIEW_ALL_BRANCHES));
  return 0;
}

// Buttons are found by command, not by a fixed index, so the table can be rearranged freely; one
// that is not in the bar is skipped. ReapplyToolBarButtons calls this again, so it has to work on
// a bar that was set up before.
void CMainFrame::SetUpMapBarDropDowns() {
  if (const int button = m_wndMapBar.CommandToIndex(33295); button >= 0) {
    m_wndMapBar.AddDropDown(button, IDB_DROPDOWN_ARRANGE, 16);
    m_wndMapBar.SetDropDownCommands(button, kArrangeChoices, MainFrameCountOf(kArrangeChoices));
  }
  if (const int button = m_wndMapBar.CommandToIndex(35238); button >= 0) {
    m_wndMapBar.AddDropDown(button, IDB_DROPDOWN_ORDER, 16);
    m_wndMapBar.SetDropDownCommands(button, kOrderChoices, MainFrameCountOf(kOrderChoices));
  }
  m_wndMapBar.SetButtonPopup(kBranchLevelsButton);
  if (const int button = m_wndMapBar.CommandToIndex(kChangeMapStyleButton); button >= 0) {
    // The flag is added to the button's present style. It makes the tool bar send TBN_DROPDOWN,
    // which the message map passes to OnMapBarDropDown.
    m_wndMapBar.SetButtonStyle(button, m_wndMapBar.GetButtonStyle(button) | TBSTYLE_DROPDOWN);
    m_wndMapBar.AddPlainCommand(kChangeMapStyleButton);
  }
}

// Called once, from OnCreate: ReapplyToolBarButtons does not set this bar's buttons anew, so its
// drop-downs need no second set-up.
void CMainFrame::SetUpDrawingBarDropDowns() {
  struct DropDown {
    UINT command;
    UINT bitmap;
    const UINT* choices;
    int count;
  };
  const DropDown dropDowns[] = {
      {32774, IDB_DROPDOWN_SELECT, kSelectChoices, MainFrameCountOf(kSelectChoices)},
      {32790, IDB_DROPDOWN_SHAPES, kShapeChoices, MainFrameCountOf(kShapeChoices)},
      {32823, IDB_DROPDOWN_CONNECTOR, kMainFrameConnectorChoices, MainFrameCountOf(kMainFrameConnectorChoices)},
      {1189, IDB_DROPDOWN_TEXT, kTextChoices, MainFrameCountOf(kTextChoices)},
  };
  for (const DropDown& dropDown : dropDowns) {
    const int button = m_wndDrawingBar.CommandToIndex(dropDown.command);
    if (button < 0) continue;
    m_wndDrawingBar.AddDropDown(button, dropDown.bitmap, 16);
    m_wndDrawingBar.SetDropDownCommands(button, dropDown.choices, dropDown.count);
  }
}

void CMainFrame::SetUpLineFillPopups() {
  for (UINT command : kLineFillPopups) m_wndLineFillBar.SetButtonPopup(command);
}

// Places boxes by index into the zero entries of the button tables, so the bars must have their
// buttons first. The members are filled here and tested for null wherever they are used.
void CMainFrame::CreateSlotControls(double scale) {
  // Scaled widths keep only their whole part.
  auto scaled = [scale](int width) { return static_cast<int>(width * scale); };
  // At scale 1.5 the width of 90 becomes 135. The height of a combo box counts its opened list
  // too, so 185 is mostly list; heights are not scaled.
  m_pZoomCombo = static_cast<CComboEx*>(m_wndZoomBar.InsertControl(
      RUNTIME_CLASS(CComboEx), "", CRect(0, 0, scaled(90), 185), 0, kZoomComboId,
      CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_TABSTOP | WS_VSCROLL));

  CRect slot;
  // Measured before anything is inserted, and one size serves all three fields: a slot 8 wide and
  // 22 high gives fields of 26 by 19.
  m_wndTimerBar.GetItemRect(2, &slot);
  const CRect field(0, 0, slot.Width() + 18, slot.Height() - 3);
  auto insertField = [&](int button, UINT id) {
    return static_cast<CEdit*>(
        m_wndTimerBar.InsertControl(RUNTIME_CLASS(CEdit), "", field, button, id, WS_BORDER | ES_RIGHT));
  };
  // Unlike the fields, each colon takes the size of its own slot, measured just before it is
  // inserted. It needs no id, since it is reached through its member pointer.
  auto insertColon = [&](int button) {
    CRect colon;
    m_wndTimerBar.GetItemRect(button, &colon);
    return static_cast<CStatic*>(m_wndTimerBar.InsertControl(
        RUNTIME_CLASS(CStatic), ":", CRect(0, 0, colon.Width(), colon.Height()), button, 0, SS_CENTER));
  };
  m_pHoursField = insertField(2, kHoursFieldId);
  m_pFirstColon = insertColon(3);
  m_pMinutesField = insertField(4, kMinutesFieldId);
  m_pSecondColon = insertColon(5);
  m_pSecondsField = insertField(6, kSecondsFieldId);

  // Only the 55 is scaled, the 30 is added after: at scale 1.5, 82.5 is cut to 82 and the box is
  // 112 wide.
  m_pPageCombo = static_cast<CComboEx*>(m_wndPageBar.InsertControl(
      RUNTIME_CLASS(CComboEx), "", CRect(0, 0, scaled(55) + 30, 185), 7, kPageComboId,
      CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_TABSTOP | WS_VSCROLL));
  // The items are owner-drawn, yet CBS_HASSTRINGS makes the box keep their text, which lets
  // CBS_SORT order them without asking the owner to compare.
  m_pFontNameCombo = static_cast<CFontCombo*>(m_wndTextBar.InsertControl(
      RUNTIME_CLASS(CFontCombo), "", CRect(0, 0, scaled(200), 200), 0, kFontNameComboId,
      CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_AUTOHSCROLL | CBS_SORT | CBS_HASSTRINGS | WS_TABSTOP | WS_VSCROLL));
  // Left unsorted on purpose of order: sorted as text, "10" would come before "6". As a
  // CBS_DROPDOWN it also takes a typed size that is not in the list.
  m_pFontSizeCombo = static_cast<CComboEx*>(
      m_wndTextBar.InsertControl(RUNTIME_CLASS(CComboEx), "", CRect(0, 0, scaled(45), 150), 1, kFontSizeComboId,
                                 CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_VSCROLL));
}

// Hands the list the default printer's device context when there is one, and null otherwise. The
// context belongs to this method, which attaches it to a CDC and deletes it once the list is
// filled.
void CMainFrame::FillFontCombo() {
  if (m_pFontNameCombo == nullptr) return;
  CWinApp* app = AfxGetApp();
  HDC printer = app != nullptr ? app->CreatePrinterDC() : nullptr;
  if (printer == nullptr) {
    m_pFontNameCombo->FillFontList(nullptr, DEFAULT_CHARSET);
    return;
  }
  CDC dc;
  dc.Attach(printer);
  m_pFontNameCombo->FillFontList(&dc, DEFAULT_CHARSET);
  dc.DeleteDC();
}

// Setting the buttons starts these bars from their plain tables, so the popups and drop-downs have
// to be put on again afterwards, in that order. None of the four bars holds a box from
// CreateSlotControls. OnSize calls this after it applies a saved layout.
void CMainFrame::ReapplyToolBarButtons() {
  m_wndMainBar.SetButtons(kMainButtons, MainFrameCountOf(kMainButtons));
  m_wndLineFillBar.SetButtons(kLineFillButtons, MainFrameCountOf(kLineFillButtons));
  m_wndLibraryToolBar.SetButtons(kLibraryButtons, MainFrameCountOf(kLibraryButtons));
  m_wndMapBar.SetButtons(kMapButtons, MainFrameCountOf(kMapButtons));
  SetUpLineFillPopups();
  SetUpMapBarDropDowns();
}

// ---- Size and close ----

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  IPlexarApplication* application = GetPlexarApplication();
  // During print preview neither the saved layout nor the last size type changes, so the next size
  // message after it is compared with the state from before.
  const bool preview = application != nullptr && application->GetApplicationFlags().printPreview != 0;
  if (!preview) {
    const short sizeType = static_cast<short>(type);
    // The types are those of WM_SIZE: 0 restored, 1 minimised, 2 maximised. The layout is captured
    // on leaving the maximised state and applied on coming back from minimised or on maximising.
    // Going from 2 to 1 and back to 2 thus captures, then applies. Going from 0 to 1 records the
    // type alone, and a repeated type does nothing.
    if (sizeType == 1) {
      if (m_LastSizeType == 2) GetDockState(m_SavedDockState);
      m_LastSizeType = 1;
    } else if (m_LastSizeType == 1 && (sizeType == 2 || sizeType == 0)) {
      SetDockState(m_SavedDockState);
      ReapplyToolBarButtons();
      m_LastSizeType = sizeType;
    } else if (m_LastSizeType == 0 && sizeType == 2) {
      SetDockState(m_SavedDockState);
      m_LastSizeType = 2;
      ReapplyToolBarButtons();
    } else if (m_LastSizeType == 2 && sizeType == 0) {
      // Captured before the base class below lays the bars out for the smaller window, so the
      // saved state is still that of the maximised frame.
      GetDockState(m_SavedDockState);
      m_LastSizeType = 0;
    }
  }
  CMDIFrameWnd::OnSize(type, cx, cy);
}

void CMainFrame::SaveDockingState() { SaveBarState(kDockStateSection); }

// Asks in turn the close hook, the frame's own document, the other documents and the libraries;
// any refusal returns with the window still open. Nothing is closed until all have agreed.
void CMainFrame::OnClose() {
  // The framework's hook, which print preview uses to end the preview instead of the program. A
  // result of FALSE means the close has been dealt with.
  if (m_lpfnCloseProc != nullptr && !(*m_lpfnCloseProc)(this)) return;
  // Saved before any question, so that a cancelled close keeps it too.
  SaveDockingState();

  // The frame's own document: the main frame has an active view only while
  // it shows a print preview.
  CView* ownView = GetActiveView();
  CDocument* document = ownView != nullptr ? ownView->GetDocument() : nullptr;
  if (document != nullptr && !document->CanCloseFrame(this)) return;

  CWinApp* winApp = AfxGetApp();
  // Copied because closing documents can destroy the window and this object with it. After such
  // calls only the local handle is tested, before any member is touched.
  const HWND self = m_hWnd;
  const bool mainWindow = winApp != nullptr && winApp->m_pMainWnd == this;
  if (mainWindow) {
    // Asked only when the frame has no document of its own; with one, CanCloseFrame above has
    // already put the question.
    if (document == nullptr && !winApp->SaveAllModified()) return;
    if (m_wndLibraryBar.m_hWnd != nullptr && !m_wndLibraryBar.QueryCloseAll()) return;
  }
  // The settings are written once the user has answered for the documents
  // and libraries, as the framework writes its profile on the way out: the
  // first question comes at once, and a cancelled close leaves them to the
  // next one.
  if (auto* app = dynamic_cast<CPlexarApp*>(winApp)) app->SaveSettings();
  if (mainWindow) {
    // Hidden first, so that the user does not watch the child windows close one by one.
    ShowWindow(SW_HIDE);
    winApp->CloseAllDocuments(FALSE);
    // The window is already gone, so DestroyWindow must not be reached; the message loop is told
    // to end and the method leaves without using the object.
    if (!::IsWindow(self)) {
      PostQuitMessage(0);
      return;
    }
  }
  if (document != nullptr && document->m_bAutoDelete) {
    // A document that still has a view in another frame must outlive this one: only this frame is
    // then destroyed. Without such a view the document is closed too, which may destroy this
    // window, hence the test after it.
    bool otherFrame = false;
    for (POSITION pos = document->GetFirstViewPosition(); pos;) {
      if (document->GetNextView(pos)->GetParentFrame() != this) otherFrame = true;
    }
    document->PreCloseFrame(this);
    if (!otherFrame) {
      document->OnCloseDocument();
      if (!::IsWindow(self)) return;
    }
  }
  DestroyWindow();
}

// ---- Prompts and tool tips ----

LRESULT CMainFrame::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  // A text in lParam wins over an id in wParam, and with neither the pane is cleared. The previous
  // id is the return value the framework expects from this message.
  const UINT previous = m_MessageStringId;
  if (lParam != 0) {
    ShowMessagePaneText(reinterpret_cast<LPCTSTR>(lParam));
  } else if (wParam != 0) {
    CString message;
    IPlexarApplication* application = GetPlexarApplication();
    const bool preview = application != nullptr && application->GetApplicationFlags().printPreview != 0;
    if (wParam == kCloseWindowPromptId && preview) {
      message = FirstLine(IDS_CLOSE_PREVIEW_PROMPT);
    } else {
      GetMessageString(static_cast<UINT>(wParam), message);
    }
    ShowMessagePaneText(message);
  } else {
    ShowMessagePaneText("");
  }
  m_MessageStringId = static_cast<UINT>(wParam);
  return previous;
}

// Ids in the shape-action range take their prompt from the active map view, because the text is
// the view's to give. Without a map view they fall through to the string resources like any other
// id.
void CMainFrame::GetMessageString(UINT id, CString& message) {
  if (id >= ID_SHAPE_ACTION_FIRST && id <= ID_SHAPE_ACTION_LAST) {
    if (IMainFrameMapView* view = GetActiveMapView()) {
      CString prompt;
      view->GetActionPrompt(id, prompt);
      message = prompt;
      return;
    }
  }
  message = FirstLine(id);
}

void CMainFrame::ShowMessagePaneText(const CString& text) {
  // Prompts can arrive while the status bar has no window; they are then dropped.
  if (m_wndStatusBar.m_hWnd != nullptr) m_wndStatusBar.SetPaneText(0, text);
}

// Returns FALSE when it has no text, which lets the notification go on to other handlers.
BOOL CMainFrame::OnToolTipText(UINT, NMHDR* header, LRESULT* result) {
  if (header == nullptr) return FALSE;
  const UINT_PTR id = header->idFrom;
  CString text;
  // The ranges are open at the top, so the higher base has to be tested first: an id of
  // kLibraryToolBase + 3 means library item 3 and would also pass the symbol test. Ids below both
  // bases are ordinary commands.
  if (id >= kLibraryToolBase) {
    if (!m_wndLibraryBar.IsVisible()) return FALSE;
    if (!m_wndLibraryBar.GetItemToolTip(static_cast<int>(id - kLibraryToolBase), text)) return FALSE;
  } else if (id >= kSymbolToolBase) {
    if (!m_wndSymbolsBar.IsVisible()) return FALSE;
    if (!m_wndSymbolsBar.GetItemToolTip(static_cast<int>(id - kSymbolToolBase), text)) return FALSE;
  } else if (!CommandToolTipText(static_cast<UINT>(id), text)) {
    return FALSE;
  }
  FillToolTipText(header, text, kToolTipChars);
  if (result != nullptr) *result = 0;
  ::SetWindowPos(header->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE);
  return TRUE;
}

// ---- Menus and popups ----

LRESULT CMainFrame::OnMenuSelect(WPARAM wParam, LPARAM lParam) {
  // The status bar shows the highlighted command's prompt, as in every frame.
  CMDIFrameWnd::OnMenuSelect(wParam, lParam);
  IPlexarApplication* application = GetPlexarApplication();
  if (application != nullptr && application->GetApplicationFlags().printPreview != 0) return 0;
  CMenu* menuBar = GetMenu();
  if (menuBar == nullptr) return 0;
  // The fourth entry of the menu bar, where a maximised child's system menu
  // counts as the first entry: View while the active map window is
  // maximised, Insert otherwise.
  BOOL maximised = FALSE;
  MDIGetActive(&maximised);
  CMenu* fourth = menuBar->GetSubMenu(maximised ? 2 : 3);
  // lParam is the handle of the menu that holds the highlighted item, so the work is done only
  // while that menu is in use, and its levels submenu is refilled before the user opens it.
  if (fourth == nullptr || fourth->GetSafeHmenu() != reinterpret_cast<HMENU>(lParam)) return 0;
  for (int item = static_cast<int>(fourth->GetMenuItemCount()) - 1; item >= 0; --item) {
    CMenu* submenu = fourth->GetSubMenu(item);
    if (submenu == nullptr || submenu->GetMenuItemCount() == 0) continue;
    // A submenu has no command id of its own, so it is recognised by its first item. The search
    // ends at the first match, whether or not a map view is there to fill it.
    if (submenu->GetMenuItemID(0) != ID_VIEW_ALL_BRANCHES) continue;
    if (IMainFrameMapView* view = GetActiveMapView()) view->BuildLevelMenu(submenu);
    break;
  }
  return 0;
}

// Covers the four bars that OnCreate gives popups or drop-downs. OnClosePopup calls it as well, so
// a button is reset whether a menu or a popup window has ended.
LRESULT CMainFrame::OnExitMenuLoop(WPARAM, LPARAM) {
  for (CToolBarEasy* bar : {&m_wndLineFillBar, &m_wndTextBar, &m_wndMapBar, &m_wndDrawingBar})
    bar->ResetPopupButton();
  return 0;
}

void CMainFrame::OnDrawItem(int controlId, DRAWITEMSTRUCT* item) {
  if (item != nullptr && item->CtlType == ODT_MENU && controlId == 0) {
    // A menu's owner-drawn items name their menu by its handle: one that
    // has gone draws nothing.
    if (item->itemData != 0) {
      // FromHandlePermanent finds only menus that already have a lasting CMenu object and makes no
      // temporary one, whose DrawItem could not know how to draw the item.
      if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->itemData))) menu->DrawItem(item);
    }
    return;
  }
  CMDIFrameWnd::OnDrawItem(controlId, item);
}

// Finds the menu as OnDrawItem does. If there is none, the structure keeps the sizes it came with.
void CMainFrame::OnMeasureItem(int controlId, MEASUREITEMSTRUCT* item) {
  if (item != nullptr && item->CtlType == ODT_MENU) {
    if (item->itemData != 0) {
      if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->itemData))) menu->MeasureItem(item);
    }
    return;
  }
  CMDIFrameWnd::OnMeasureItem(controlId, item);
}

// Keeps each popup once, as PreTranslateMessage would otherwise offer it the same message twice.
// The list holds plain pointers and does not own the windows, so a popup has to report its closing
// through OnClosePopup.
void CMainFrame::AddOpenPopup(CWnd* popup) {
  if (popup != nullptr && std::find(m_OpenPopups.begin(), m_OpenPopups.end(), popup) == m_OpenPopups.end())
    m_OpenPopups.push_back(popup);
}

LRESULT CMainFrame::OnClosePopup(WPARAM, LPARAM lParam) {
  // The pointer is compared and not followed, so a popup may send this while it is being
  // destroyed. One that is not in the list changes nothing.
  auto* popup = reinterpret_cast<CWnd*>(lParam);
  m_OpenPopups.erase(std::remove(m_OpenPopups.begin(), m_OpenPopups.end(), popup), m_OpenPopups.end());
  OnExitMenuLoop(0, 0);
  return 0;
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  if (!m_OpenPopups.empty()) {
    // A popup may close while it looks at the message.
    const std::vector<CWnd*> popups = m_OpenPopups;
    BOOL handled = FALSE;
    // Each answer overwrites the one before: if the first popup returns TRUE and the second FALSE,
    // the message counts as unhandled and goes on to the base class.
    for (CWnd* popup : popups) handled = popup->PreTranslateMessage(msg);
    if (handled) return TRUE;
  }
  return CMDIFrameWnd::PreTranslateMessage(msg);
}

// ---- Wheel, help, overwrite and settings ----

BOOL CMainFrame::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
  // With Shift or Ctrl held the wheel is left unhandled here.
  if ((flags & (MK_SHIFT | MK_CONTROL)) != 0) return FALSE;
  if (CView* view = GetActiveView(); view != nullptr && IsKindOfClassNamed(view, "CPrView")) {
    if (dynamic_cast<CScrollView*>(view) != nullptr) {
      // Packs the arguments back into the form of the message. The casts keep the low 16 bits, so
      // a delta of -120 travels as 0xFF88 and reads as -120 again when taken as a short.
      const WPARAM keysAndDelta = MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(delta));
      const LPARAM point = MAKELPARAM(static_cast<WORD>(screenPoint.x), static_cast<WORD>(screenPoint.y));
      return static_cast<BOOL>(view->SendMessage(WM_MOUSEWHEEL, keysAndDelta, point));
    }
  }
  if (m_wndLibraryBar.IsScreenPointOver(screenPoint)) return m_wndLibraryBar.ScrollByWheel(flags, delta);
  return FALSE;
}

LRESULT CMainFrame::OnHelpInfo(WPARAM wParam, LPARAM lParam) {
  // F1 together with a modifier key is left to the framework; plain F1 opens the help file at the
  // topic for the window's context, or for context 0 when no details came with the message.
  if (KeyHeld(VK_SHIFT) || KeyHeld(VK_CONTROL) || KeyHeld(VK_MENU)) return Default();
  const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
  const int context = info != nullptr ? static_cast<int>(info->dwContextId) : 0;
  if (IPlexarApplication* application = GetPlexarApplication())
    application->OpenHelpFile(HelpTopicForContext(context));
  (void)wParam;
  return TRUE;
}

void CMainFrame::OnToggleOverwrite(NMHDR*, LRESULT* result) {
  if (IPlexarApplication* application = GetPlexarApplication()) {
    // A reference, so that the change reaches the application's own flag and not a copy. Any
    // non-zero value turns to 0, and 0 turns to 1.
    int& insertMode = application->GetApplicationFlags().insertMode;
    insertMode = insertMode != 0 ? 0 : 1;
  }
  if (m_wndStatusBar.m_hWnd != nullptr)
    m_wndStatusBar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  if (result != nullptr) *result = 0;
}

// The printer metrics are renewed before the windows are invalidated, so that the repaint uses the
// new values.
LRESULT CMainFrame::OnDevModeChange(WPARAM, LPARAM) {
  if (auto* app = dynamic_cast<CPlexarApp*>(AfxGetApp())) app->UpdatePrinterMetrics(TRUE);
  Default();
  EnumChildWindows(m_hWnd, InvalidateChildProc, 0);
  return 0;
}

LRESULT CMainFrame::OnWinIniChange(WPARAM, LPARAM lParam) {
  auto* app = dynamic_cast<CPlexarApp*>(AfxGetApp());
  if (app != nullptr) app->UpdatePrinterMetrics(TRUE);
  Default();
  const auto* section = reinterpret_cast<LPCTSTR>(lParam);
  // Windows names the changed section in lParam, or passes null when it names none; the font list
  // is rebuilt for null or for exactly "fonts", as the comparison minds upper and lower case.
  if (app != nullptr && (section == nullptr || std::strcmp(section, "fonts") == 0)) app->RefreshFontList();
  EnumChildWindows(m_hWnd, InvalidateChildProc, 0);
  return 0;
}

// An index of -1 clears the selection, so both font boxes show no choice. The window is tested as
// well as the pointer, since a box may have lost its window.
void CMainFrame::ShowBoxesAsAtStart() {
  if (m_pZoomCombo != nullptr && m_pZoomCombo->GetSafeHwnd() != nullptr) m_pZoomCombo->SetCurSel(kStartZoomEntry);
  if (m_pFontNameCombo != nullptr && m_pFontNameCombo->GetSafeHwnd() != nullptr) m_pFontNameCombo->SetCurSel(-1);
  if (m_pFontSizeCombo != nullptr && m_pFontSizeCombo->GetSafeHwnd() != nullptr) m_pFontSizeCombo->SetCurSel(-1);
}

// Serves the zoom, page, font name and font size boxes alike: they are enabled while a child
// window is active that is not an outline frame.
void CMainFrame::OnUpdateFrameCombos(CCmdUI* cmdUI) {
  CMDIChildWnd* child = MDIGetActive();
  cmdUI->Enable(child != nullptr && !IsKindOfClassNamed(child, "COutlineFrame"));
}

// The view class and the interface are reached by a cross-cast, so any view that does not
// implement the interface gives null, as does a child without a view. Callers have to test the
// result.
IMainFrameMapView* CMainFrame::GetActiveMapView() {
  CMDIChildWnd* child = MDIGetActive();
  if (child == nullptr) return nullptr;
  return dynamic_cast<IMainFrameMapView*>(child->GetActiveView());
}

// ---- The shell's commands ----

LRESULT CMainFrame::OnDDEInitiate(WPARAM, LPARAM) {
  // Only an enabled frame takes up a conversation.
  return IsWindowEnabled() ? 1 : 0;
}

// For this message lParam is the global memory handle itself. The text is copied out before the
// block is unlocked, and if locking fails nothing is run and no acknowledgement is sent.
LRESULT CMainFrame::OnDDEExecute(WPARAM wParam, LPARAM lParam) {
  auto command = reinterpret_cast<HGLOBAL>(lParam);
  CString text;
  bool fits = false;
  if (const auto* bytes = static_cast<const char*>(GlobalLock(command))) {
    const SIZE_T size = GlobalSize(command);
    // The block may lack a terminator, so the count also stops at its size and one past the limit.
    // With a limit of 10, ten characters stop at 10 and fit, while eleven or more stop at 11 and
    // are refused.
    size_t length = 0;
    while (length < size && length <= static_cast<size_t>(kMaxDdeCommandBytes) && bytes[length] != '\0') ++length;
    fits = length <= static_cast<size_t>(kMaxDdeCommandBytes);
    if (fits) text = CString(bytes, static_cast<int>(length));
    GlobalUnlock(command);
  }
  if (!fits || !ExecuteShellCommand(text)) return FALSE;
  // Acknowledged at once, whether it runs now or later.
  if (wParam != 0) {
    ::PostMessage(reinterpret_cast<HWND>(wParam), WM_DDE_ACK, reinterpret_cast<WPARAM>(m_hWnd), lParam);
  }
  return TRUE;
}

// TRUE means the command was accepted, not that it has run: it may still wait in the queue. The
// length test is repeated for callers that do not come through OnDDEExecute.
BOOL CMainFrame::ExecuteShellCommand(const CString& command) {
  if (command.GetLength() > kMaxDdeCommandBytes) return FALSE;
  m_PendingDdeCommands.push_back(command);
  RunPendingShellCommands();
  return TRUE;
}

void CMainFrame::RunPendingShellCommands() {
  // A command that opens a dialog disables the frame: the rest wait for it.
  if (m_RunningShellCommands) return;
  m_RunningShellCommands = true;
  // The enabled state is tested again before each command, since the one just run may have left a
  // dialog open.
  while (!m_PendingDdeCommands.empty() && IsWindowEnabled()) {
    // Copied and removed before it runs, because the command may add to the queue while it works,
    // and a nested loop must not find it there again.
    const CString command = m_PendingDdeCommands.front();
    m_PendingDdeCommands.pop_front();
    if (CWinApp* app = AfxGetApp()) app->OnDDECommand(command);
  }
  m_RunningShellCommands = false;
}

void CMainFrame::OnEnable(BOOL enable) {
  CMDIFrameWnd::OnEnable(enable);
  // Takes up the commands that waited while a dialog had the frame disabled. If a command is still
  // running, the guard turns this call away and the outer loop goes on by itself.
  if (enable) RunPendingShellCommands();
}
