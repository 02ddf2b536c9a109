/*
 * Supplies the toolbars and the library bar for editing a document in place inside another
 * program's window. OnCreateControlBars builds the bars in the container's frame, then adds
 * drop-downs and finally the labels and combos that sit in reserved button slots. The bars are
 * owned by this frame, so their commands and popup requests arrive here although their parent
 * window is elsewhere. OnPopupToolbar opens a menu or a colour popup; open colour popups are
 * listed in m_OpenPopups, see messages ahead of the frame, and leave the list in OnClosePopup.
 * Because the bars live in a foreign frame, this frame must destroy them itself.
 */
#include "app/shell/CInPlaceFrame.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "app/controls/COwnerDrawMenu.h"
#include "app/controls/CPopupWnd.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "app/shell/ToolBarPopups.h"
#include "document/LoadText.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/controls/CStatic.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/menus/CMenu.h"
#include "resources/resource.h"

// Lets the framework create the frame from its runtime class, which is why the class needs a
// constructor without arguments.
IMPLEMENT_DYNCREATE(CInPlaceFrame, COleIPFrameWnd)

namespace {

// These message numbers are obtained at run time, so they are matched with ON_REGISTERED_MESSAGE
// and not as constants.
const UINT g_PopupToolbar = PopupToolbarMessage();
const UINT g_ClosePopup = ClosePopupMessage();

constexpr UINT kOpenLibraryCommand = 32852;
// Room for the names of many chosen files.
constexpr size_t kMultiSelectChars = 3000;

// The zoom combo takes slot 29, the layer combo slot 34.
const UINT kStandardButtons[] = {57600, 57601, 57603, 0,     57607, 57609, 0,     57635, 57634, 57637, 0,     57643,
                                 57644, 0,     32852, 0,     32774, 32778, 0,     32777, 32787, 32788, 32789, 32790,
                                 32791, 0,     32823, 1189,  0,     0,     32799, 32813, 32815, 0,     0,     0};
// The "Line :" and "Fill :" labels take slots 0 and 6.
const UINT kFormatButtons[] = {0,     32899, 32900, 32901, 32896, 0,     0,     32786, 32902, 32854,
                               0,     32862, 32869, 32991, 0,     32841, 33158, 0,     32792, 32793,
                               32784, 32785, 0,     32843, 33159, 0,     32845, 32847, 0};
// The "Text :" label, the font name and the font size take slots 0 to 2.
const UINT kTextButtons[] = {0, 0, 0, 1173, 1174, 1175, 1176, 1177, 1178, 0, 1179, 1180, 1181, 0, 1183, 1184, 1185, 0};

const UINT kAlignChoices[] = {32863, 32864, 32865, 32866, 32867, 32868};
const UINT kDistributeChoices[] = {32870, 32871, 32872, 32873, 32874, 32875, 32876, 32877};
const UINT kMakeSameChoices[] = {33002, 33000, 33001};
const UINT kConnectorChoices[] = {32823, 32824};
const UINT kEditTextChoices[] = {1189, 1190};
const UINT kFormatPopups[] = {32900, 32901, 32896, 32902, 32899, 32786, 32854};

constexpr DWORD kToolBarStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_HIDE_INPLACE;

// Takes the length from the array type, so a table and the count passed with it cannot disagree;
// kConnectorChoices gives 2. A plain pointer does not compile here.
template <size_t N>
constexpr int CountOf(const UINT (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace

BEGIN_MESSAGE_MAP(CInPlaceFrame, COleIPFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_MESSAGE(WM_EXITMENULOOP, OnExitMenuLoop)
ON_REGISTERED_MESSAGE(g_PopupToolbar, OnPopupToolbar)
ON_REGISTERED_MESSAGE(g_ClosePopup, OnClosePopup)
ON_COMMAND(kOpenLibraryCommand, OnOpenLibrary)
END_MESSAGE_MAP()

CInPlaceFrame::CInPlaceFrame() = default;

CInPlaceFrame::~CInPlaceFrame() {
  // The bars sit in the container's frame, which may outlive this frame.
  for (CControlBar* bar : std::initializer_list<CControlBar*>{&m_wndTextBar, &m_wndStandardBar, &m_wndFormatBar,
                                                               &m_wndLibraryBar}) {
    // After a normal OnDestroy the handles are already null and this does nothing. It matters when
    // the bars still exist as the object goes.
    if (bar->GetSafeHwnd()) bar->DestroyWindow();
  }
}

BOOL CInPlaceFrame::PreCreateWindow(CREATESTRUCT& cs) { return COleIPFrameWnd::PreCreateWindow(cs); }

int CInPlaceFrame::OnCreate(LPCREATESTRUCT cs) {
  // A result of -1 from this handler makes the creation of the window fail, so each step that
  // fails ends it that way.
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_wndResizeBar.Create(this, WS_CHILD | WS_VISIBLE, AFX_IDW_RESIZE_BAR)) return -1;
  if (!m_dropTarget.Register(this)) return -1;
  return 0;
}

void CInPlaceFrame::OnDestroy() {
  for (CControlBar* bar : std::initializer_list<CControlBar*>{&m_wndTextBar, &m_wndStandardBar, &m_wndFormatBar,
                                                               &m_wndLibraryBar}) {
    if (bar->GetSafeHwnd()) bar->DestroyWindow();
  }
  // The combos are child windows of the bars just destroyed, so their pointers must not outlive
  // them.
  m_pZoomCombo = nullptr;
  m_pLayerCombo = nullptr;
  m_pFontNameCombo = nullptr;
  m_pFontSizeCombo = nullptr;
  // The drop target is revoked while the window still exists, before the base class finishes its
  // own clean-up.
  m_dropTarget.Revoke();
  CFrameWnd::OnDestroy();
}

BOOL CInPlaceFrame::CreateToolBars(CFrameWnd* frame) {
  struct BarSetUp {
    CToolBarEx& bar;
    UINT id;
    UINT bitmap;
    const UINT* buttons;
    int count;
  };
  const BarSetUp bars[] = {
      {m_wndStandardBar, kStandardBarId, IDB_INPLACE_STANDARD, kStandardButtons, CountOf(kStandardButtons)},
      {m_wndFormatBar, kFormatBarId, IDB_INPLACE_FORMAT, kFormatButtons, CountOf(kFormatButtons)},
      {m_wndTextBar, kTextBarId, IDB_INPLACE_TEXT, kTextButtons, CountOf(kTextButtons)},
  };
  // The first failing step ends the set-up. Bars made before it stay until OnDestroy or the
  // destructor removes them.
  for (const BarSetUp& setUp : bars) {
    // Owned by this frame, so that the bars' commands come here.
    setUp.bar.SetOwner(this);
    if (!setUp.bar.Create(frame, kToolBarStyle, setUp.id)) return FALSE;
    if (!setUp.bar.LoadImages(setUp.bitmap)) return FALSE;
    if (!setUp.bar.SetButtons(setUp.buttons, setUp.count)) return FALSE;
  }
  return TRUE;
}

void CInPlaceFrame::SetUpDropDowns() {
  struct DropDown {
    CToolBarEx& bar;
    UINT command;
    UINT bitmap;
    const UINT* choices;
    int count;
  };
  const DropDown dropDowns[] = {
      {m_wndFormatBar, 32862, IDB_ALIGN_CHOICES, kAlignChoices, CountOf(kAlignChoices)},
      {m_wndFormatBar, 32869, IDB_DISTRIBUTE_CHOICES, kDistributeChoices, CountOf(kDistributeChoices)},
      {m_wndFormatBar, 32991, IDB_MAKE_SAME_CHOICES, kMakeSameChoices, CountOf(kMakeSameChoices)},
      {m_wndStandardBar, 32823, IDB_INPLACE_CONNECTOR, kConnectorChoices, CountOf(kConnectorChoices)},
      {m_wndStandardBar, 1189, IDB_INPLACE_EDIT_TEXT, kEditTextChoices, CountOf(kEditTextChoices)},
  };
  for (const DropDown& dropDown : dropDowns) {
    // The drop-down calls take a button index, so it is looked up from the command. Moving a
    // button within its table therefore needs no change here.
    const int button = dropDown.bar.CommandToIndex(dropDown.command);
    dropDown.bar.AddDropDown(button, dropDown.bitmap, 16);
    dropDown.bar.SetDropDownCommands(button, dropDown.choices, dropDown.count);
  }
  for (UINT command : kFormatPopups) m_wndFormatBar.SetButtonPopup(command);
}

// The slot numbers passed to InsertControl must match the zero entries kept free in the button
// tables. If a table gains or loses an entry before such a slot, the number here has to move with
// it.
void CInPlaceFrame::CreateSlotControls() {
  const CString lineLabel = LoadText(IDS_LINE_LABEL);
  const CString fillLabel = LoadText(IDS_FILL_LABEL);
  const CString textLabel = LoadText(IDS_TEXT_LABEL);
  m_wndFormatBar.InsertControl(RUNTIME_CLASS(CStatic), lineLabel, CRect(0, 0, 30, 50), 0, kLabelId, SS_SIMPLE);
  m_wndFormatBar.InsertControl(RUNTIME_CLASS(CStatic), fillLabel, CRect(0, 0, 30, 50), 6, kLabelId, SS_SIMPLE);
  m_pZoomCombo = static_cast<CComboEx*>(
      m_wndStandardBar.InsertControl(RUNTIME_CLASS(CComboEx), "", CRect(0, 0, 55, 150), 29, kZoomComboId,
                                     CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_TABSTOP | WS_VSCROLL));
  m_pLayerCombo = static_cast<CComboEx*>(
      m_wndStandardBar.InsertControl(RUNTIME_CLASS(CComboEx), "", CRect(0, 0, 65, 150), 34, kLayerComboId,
                                     CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP | WS_VSCROLL));
  m_wndTextBar.InsertControl(RUNTIME_CLASS(CStatic), textLabel, CRect(0, 0, 30, 50), 0, kLabelId, SS_SIMPLE);
  m_pFontNameCombo = static_cast<CFontCombo*>(m_wndTextBar.InsertControl(
      RUNTIME_CLASS(CFontCombo), "", CRect(0, 0, 200, 150), 1, kFontNameComboId,
      CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_AUTOHSCROLL | CBS_SORT | CBS_HASSTRINGS | WS_TABSTOP | WS_VSCROLL));
  m_pFontSizeCombo = static_cast<CComboEx*>(
      m_wndTextBar.InsertControl(RUNTIME_CLASS(CComboEx), "", CRect(0, 0, 55, 150), 2, kFontSizeComboId,
                                 CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_VSCROLL));

  if (m_pZoomCombo != nullptr) {
    // This limits what can be typed. Listed entries such as the page and width names may be
    // longer.
    m_pZoomCombo->LimitText(5);
    for (const char* zoom : {"400%", "200%", "150%", "125%", "100%", "75%", "50%"}) m_pZoomCombo->AddString(zoom);
    for (UINT id : {IDS_ZOOM_LAST, IDS_PAGE, IDS_ZOOM_WIDTH, IDS_ZOOM_MAP}) m_pZoomCombo->AddString(LoadText(id));
    // The list is not sorted, so index 4 is the fifth entry added, "100%".
    m_pZoomCombo->SetCurSel(4);
  }
  if (m_pLayerCombo != nullptr) {
    m_pLayerCombo->LimitText(10);
    const CString layer = LoadText(IDS_LAYER_ITEM);
    for (int number = 1; number <= 9; ++number) {
      CString item;
      item.Format("%s %d", static_cast<const char*>(layer), number);
      // AddString returns the new item's index, which receives the item data 1. Entries stay in
      // the order added, so number 3 sits at index 2 and the selection of index 0 below means
      // number 1.
      m_pLayerCombo->SetItemData(m_pLayerCombo->AddString(item), 1);
    }
    m_pLayerCombo->SetCurSel(0);
  }
  if (m_pFontNameCombo != nullptr) {
    CWinApp* app = AfxGetApp();
    // Without an application object or a printer the handle is null, and the font list is filled
    // without a device context.
    HDC printer = app != nullptr ? app->CreatePrinterDC() : nullptr;
    if (printer == nullptr) {
      m_pFontNameCombo->FillFontList(nullptr, DEFAULT_CHARSET);
    } else {
      CDC dc;
      dc.Attach(printer);
      m_pFontNameCombo->FillFontList(&dc, DEFAULT_CHARSET);
      // The printer context was created just for this list, so it is deleted as soon as the list
      // is filled.
      dc.DeleteDC();
    }
  }
  if (m_pFontSizeCombo != nullptr) {
    // The combo has an edit field, so sizes outside the list can be typed, up to four characters.
    m_pFontSizeCombo->LimitText(4);
    for (int size : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
      CString text;
      text.Format("%d", size);
      m_pFontSizeCombo->AddString(text);
    }
  }
}

BOOL CInPlaceFrame::OnCreateControlBars(CFrameWnd* frame, CFrameWnd*) {
  if (frame == nullptr || !CreateToolBars(frame)) return FALSE;
  // Kept so that RecalcLayout and OnOpenLibrary can reach the container's frame. It stays unset
  // when the toolbars fail.
  m_pMainFrame = frame;
  SetUpDropDowns();
  CreateSlotControls();
  for (CToolBarEx* bar : {&m_wndStandardBar, &m_wndFormatBar, &m_wndTextBar}) {
    // The new flags are added to the present style, because setting them alone would drop the
    // alignment and border given at creation.
    bar->SetBarStyle(bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
  }

  if (!m_wndLibraryBar.Create(LoadText(IDS_LIBRARY_BAR_TITLE), frame, kLibraryBarId,
                              WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)) {
    return FALSE;
  }
  m_wndLibraryBar.SetBarStyle(m_wndLibraryBar.GetBarStyle() | CBRS_BORDER_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY |
                              CBRS_SIZE_DYNAMIC);
  // Both the bar and the frame must allow docking before DockControlBar, since EnableDocking on
  // the frame prepares the dock bars at its edges.
  m_wndLibraryBar.EnableDocking(CBRS_ALIGN_ANY);
  frame->EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&m_wndLibraryBar, AFX_IDW_DOCKBAR_LEFT);
  // By their objects: the Standard and Format bars share one id.
  frame->ShowControlBar(&m_wndLibraryBar, FALSE, TRUE);
  // The library and text bars start hidden. The library bar appears once OnOpenLibrary has a
  // library to show.
  frame->ShowControlBar(&m_wndTextBar, FALSE, TRUE);
  return TRUE;
}

void CInPlaceFrame::RecalcLayout(BOOL notify) {
  COleIPFrameWnd::RecalcLayout(notify);
  // The toolbars take their room from the container's frame, so that frame is laid out too. The
  // pointer is still null for layouts that run before OnCreateControlBars.
  if (m_pMainFrame != nullptr && m_pMainFrame->GetSafeHwnd() != nullptr) m_pMainFrame->RecalcLayout(notify);
}

// ---- Popups ----

void CInPlaceFrame::AddOpenPopup(CWnd* popup) {
  // A popup listed twice would be given each message twice, and OnClosePopup, which erases one
  // entry, would leave a stale pointer behind.
  if (popup != nullptr && std::find(m_OpenPopups.begin(), m_OpenPopups.end(), popup) == m_OpenPopups.end())
    m_OpenPopups.push_back(popup);
}

BOOL CInPlaceFrame::PreTranslateMessage(MSG* msg) {
  if (!m_OpenPopups.empty()) {
    // A popup may close while it looks at the message.
    const std::vector<CWnd*> popups = m_OpenPopups;
    BOOL handled = FALSE;
    for (CWnd* popup : popups) handled = popup->PreTranslateMessage(msg);
    if (handled) return TRUE;
  }
  return COleIPFrameWnd::PreTranslateMessage(msg);
}

LRESULT CInPlaceFrame::OnExitMenuLoop(WPARAM, LPARAM) {
  // A menu opened from a button returns from OnPopupToolbar without releasing that button, so it
  // is released when the menu loop ends.
  m_wndFormatBar.ResetPopupButton();
  return 0;
}

// Takes the button's command in wParam and a pointer to its rectangle, in screen coordinates, in
// lParam. Answers 0 when something opened and -1 when nothing did, which includes a null
// rectangle.
LRESULT CInPlaceFrame::OnPopupToolbar(WPARAM wParam, LPARAM lParam) {
  const UINT command = static_cast<UINT>(wParam);
  const auto* button = reinterpret_cast<const RECT*>(lParam);
  // In place the popups hang from the button's bottom edge as they are,
  // not fitted to the screen: the container owns the screen around us.
  if (button != nullptr) {
    // A menu is tried first, and a colour popup only when the command has no menu. The pointer
    // keeps the menu alive until TrackPopupMenu has returned.
    if (std::unique_ptr<COwnerDrawMenu> menu = LoadButtonMenu(command)) {
      menu->GetSubMenu(0)->TrackPopupMenu(0, button->left, button->bottom, this);
      return 0;
    }
    if (CPopupWnd* popup = OpenColorPopup(command, this, button->left, button->bottom, GetActiveDocument())) {
      // With the capture the popup also gets mouse input outside its own window. It stays open
      // after this returns, and its button stays pressed until OnClosePopup.
      popup->SetCapture();
      AddOpenPopup(popup);
      return 0;
    }
  }
  // Nothing opened: the pressed button is released at once.
  m_wndFormatBar.ResetPopupButton();
  m_wndTextBar.ResetPopupButton();
  return -1;
}

LRESULT CInPlaceFrame::OnClosePopup(WPARAM, LPARAM lParam) {
  auto* popup = reinterpret_cast<CWnd*>(lParam);
  // The pointer is only compared and not followed, so a popup that is not in the list does no
  // harm. The buttons are released in either case.
  const auto found = std::find(m_OpenPopups.begin(), m_OpenPopups.end(), popup);
  if (found != m_OpenPopups.end()) m_OpenPopups.erase(found);
  m_wndFormatBar.ResetPopupButton();
  m_wndTextBar.ResetPopupButton();
  return 0;
}

void CInPlaceFrame::OnDrawItem(int controlId, DRAWITEMSTRUCT* item) {
  if (item != nullptr && item->CtlType == ODT_MENU && controlId == 0) {
    // A menu's owner-drawn items name their menu by its handle: one that
    // has gone draws nothing.
    if (item->itemData != 0) {
      // FromHandlePermanent finds just the menus that have a lasting CMenu object and makes no
      // temporary one, so the result may be null.
      if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->itemData))) menu->DrawItem(item);
    }
    return;
  }
  COleIPFrameWnd::OnDrawItem(controlId, item);
}

// Uses the same lookup as OnDrawItem. When the menu is not found, the sizes stay as they came in
// and the base class is not asked.
void CInPlaceFrame::OnMeasureItem(int controlId, MEASUREITEMSTRUCT* item) {
  if (item != nullptr && item->CtlType == ODT_MENU) {
    if (item->itemData != 0) {
      if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->itemData))) menu->MeasureItem(item);
    }
    return;
  }
  COleIPFrameWnd::OnMeasureItem(controlId, item);
}

// ---- Libraries ----

void CInPlaceFrame::OnOpenLibrary() {
  auto* app = dynamic_cast<CPlexarApp*>(AfxGetApp());
  const CString filter = LoadText(IDS_FILTER_LIBRARIES) + "|*.pxl|";
  CFileDialog dialog(TRUE, "pxl", "*.pxl", OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, filter, AfxGetMainWnd());
  // Room for many chosen names, starting with the initial one.
  std::vector<char> names(kMultiSelectChars, '\0');
  std::strcpy(names.data(), "*.pxl");
  // The dialog writes the chosen names into this buffer and GetNextPathName reads them from it, so
  // names must live until the loop below is done.
  dialog.m_ofn.lpstrFile = names.data();
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
  // Declared outside the block because m_ofn keeps only a pointer to the text, which must stay
  // valid through DoModal.
  CString initialFolder;
  if (app != nullptr) {
    // Left there afterwards, unlike the main frame's command.
    SetCurrentDirectory(app->m_ProgramFolder);
    initialFolder = app->m_LibraryFolder;
    dialog.m_ofn.lpstrInitialDir = initialFolder;
  }
  // Cancelling ends here with the library bar unchanged, and so does a selection too long for the
  // buffer, which the dialog reports as a failure.
  if (dialog.DoModal() != IDOK) return;
  POSITION position = dialog.GetStartPosition();
  while (position != nullptr) m_wndLibraryBar.OpenLibrary(dialog.GetNextPathName(position));
  // The count covers libraries opened earlier as well, so the bar is shown even if none of the
  // files chosen now could be opened.
  if (m_wndLibraryBar.GetLibraryCount() > 0 && m_pMainFrame != nullptr) {
    m_pMainFrame->ShowControlBar(&m_wndLibraryBar, TRUE, TRUE);
  }
}
