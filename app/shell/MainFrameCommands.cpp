// The commands the main frame handles itself: the library commands, which
// the library bar carries out, showing and hiding the bars, closing
// windows, the right-button menu of tool bars and the map-style menu.
#include <algorithm>
#include <vector>

#include "app/controls/CCustomizeToolbarsDialog.h"
#include "app/controls/PlexarApplication.h"
#include "app/shell/CAppOptions.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "libraries/COpenFileDialog.h"
#include "mapstructure/CFormatMap.h"
#include "platform/base/Paths.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/bars/BarTypes.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CMDIChildWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/menus/MenuApi.h"
#include "resources/resource.h"

namespace {

// The map-style menu lists at most this many styles.
constexpr int kMapStyleMenuLimit = 99;
// Not a tool bar: its command shows nothing.
constexpr UINT kNoToolBarCommand = 33805;

// Null when there is no application or it is of another class, so each caller tests it before use.
CPlexarApp* PlexarApp() { return dynamic_cast<CPlexarApp*>(AfxGetApp()); }

// Whether the clipboard offers a drawing or a library item.
bool ClipboardHasLibraryData() {
  // Registering a format name again gives back the same number, so this can run on every menu
  // update. The names must match those in OnPasteItem, or the command would be enabled for data
  // the paste does not find.
  COleDataObject data;
  if (!data.AttachClipboard()) return false;
  return data.IsDataAvailable(static_cast<CLIPFORMAT>(RegisterClipboardFormat("Plexar Drawing"))) ||
         data.IsDataAvailable(static_cast<CLIPFORMAT>(RegisterClipboardFormat("Plexar Library Object")));
}

}  // namespace

// ---- The library commands ----

void CMainFrame::OnOpenLibrary() {
  // The dialog gives every chosen name, however many; nothing here changes
  // the program's current folder.
  CPlexarApp* app = PlexarApp();
  const CString filter = LoadText(IDS_FILTER_LIBRARIES) + "|*.pxl|";
  COpenFileDialog dialog(TRUE, "pxl", nullptr, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, filter,
                         this);
  // Declared outside the if because lpstrInitialDir holds only a pointer to the text, which has to
  // live until DoModal returns.
  CString startFolder;
  if (app != nullptr) {
    startFolder = app->m_LibraryFolder;
    dialog.m_ofn.lpstrInitialDir = startFolder;
  }
  if (dialog.DoModal() == IDOK) {
    CString last;
    POSITION position = dialog.GetStartPosition();
    while (position != nullptr) {
      last = dialog.GetNextPathName(position);
      m_wndLibraryBar.OpenLibrary(last);
    }
    // With several files chosen, the folder of the last one becomes the start folder of the next
    // run.
    if (app != nullptr && !last.IsEmpty()) app->m_LibraryFolder = PathDirectory(last);
  } else if (app != nullptr && !dialog.m_LastFolder.IsEmpty()) {
    // Cancelling still remembers a folder, provided the dialog recorded one in m_LastFolder.
    app->m_LibraryFolder = dialog.m_LastFolder;
  }
}

void CMainFrame::OnNewLibrary() {
  CPlexarApp* app = PlexarApp();
  const CString folder = app != nullptr ? app->m_LibraryFolder : CString();
  m_wndLibraryBar.NewLibrary(PathCombine(folder, LoadText(IDS_UNTITLED_LIBRARY)));
  // The bar may be hidden when the command is given, so it is shown with the new library.
  ShowControlBar(&m_wndLibraryBar, TRUE, TRUE);
}

void CMainFrame::OnSaveLibrary() { m_wndLibraryBar.SaveLibrary(m_wndLibraryBar.GetCurrentLibrary()); }
void CMainFrame::OnSaveLibraryAs() { m_wndLibraryBar.SaveLibraryAs(); }
void CMainFrame::OnCloseLibrary() { m_wndLibraryBar.CloseCurrentLibrary(); }
void CMainFrame::OnCloseAllLibraries() { m_wndLibraryBar.CloseAll(); }
void CMainFrame::OnLibraryProperties() { m_wndLibraryBar.EditLibraryProperties(); }
void CMainFrame::OnViewAsIcon() { m_wndLibraryBar.ShowAsIcons(); }
void CMainFrame::OnViewAsText() { m_wndLibraryBar.ShowAsText(); }
void CMainFrame::OnItemProperties() { m_wndLibraryBar.EditItemProperties(); }
void CMainFrame::OnChangeItemIcon() { m_wndLibraryBar.ChangeItemIcon(); }
void CMainFrame::OnRemoveItem() { m_wndLibraryBar.RemoveSelectedItem(); }
void CMainFrame::OnCopyItem() { m_wndLibraryBar.CopySelectedItem(); }
void CMainFrame::OnCutItem() { m_wndLibraryBar.CutSelectedItem(); }
void CMainFrame::OnLibraryBarOpen() { m_wndLibraryBar.OnOpenLibrary(); }
void CMainFrame::OnEditLibraryItem() { m_wndLibraryBar.EditSelectedItem(); }

void CMainFrame::OnEditObjectDocument() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  // Items are edited in a document of a template made for it; a program
  // with no such template does nothing.
  POSITION position = app->GetFirstDocTemplatePosition();
  // GetNextDocTemplate moves the position on, so the loop ends when it becomes null or at the
  // first template whose new-file name matches.
  while (position != nullptr) {
    CDocTemplate* docTemplate = app->GetNextDocTemplate(position);
    CString newName;
    if (docTemplate != nullptr && docTemplate->GetDocString(newName, CDocTemplate::fileNewName) &&
        newName == "EditObject") {
      // A null path makes a new, empty document instead of opening a file.
      docTemplate->OpenDocumentFile(nullptr);
      return;
    }
  }
}

void CMainFrame::OnViewLibraries() {
  ShowControlBar(&m_wndLibraryBar, !m_wndLibraryBar.IsVisible(), TRUE);
}

void CMainFrame::OnUpdateNewLibrary(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }

void CMainFrame::OnUpdateCurrentLibrary(CCmdUI* cmdUI) {
  // FALSE asks for a current library only; TRUE, as in the next handler, also requires a selected
  // item.
  cmdUI->Enable(m_wndLibraryBar.HasCurrentLibrary(FALSE));
}

void CMainFrame::OnUpdateSelectedItem(CCmdUI* cmdUI) {
  cmdUI->Enable(m_wndLibraryBar.HasCurrentLibrary(TRUE));
}

void CMainFrame::OnUpdateCopyItem(CCmdUI* cmdUI) {
  CMDIChildWnd* child = MDIGetActive();
  // Copying needs an active view besides the selected item. The child is tested first because its
  // view is asked for through it.
  const bool activeView = child != nullptr && child->GetActiveView() != nullptr;
  cmdUI->Enable(activeView && m_wndLibraryBar.HasCurrentLibrary(TRUE));
}

void CMainFrame::OnUpdatePasteItem(CCmdUI* cmdUI) {
  // The clipboard is attached last, so a missing or hidden bar costs no clipboard access while the
  // menus and buttons update.
  cmdUI->Enable(m_wndLibraryBar.m_hWnd != nullptr && m_wndLibraryBar.IsVisible() && ClipboardHasLibraryData());
}

void CMainFrame::OnUpdateViewLibraries(CCmdUI* cmdUI) {
  const BOOL visible = m_wndLibraryBar.m_hWnd != nullptr && m_wndLibraryBar.IsVisible();
  // A visible bar can always be hidden again, while a hidden one is offered only when it has a
  // library to show.
  cmdUI->Enable(visible || m_wndLibraryBar.GetLibraryCount() > 0);
  cmdUI->SetCheck(visible ? 1 : 0);
}

// ---- The bars ----

CControlBar* CMainFrame::ToolBarOfCommand(UINT id) {
  // Null covers both an id outside the tool bar range and the one id inside it that has no bar;
  // callers take it to mean "not ours".
  if (id < ID_VIEW_TOOLBAR_FIRST || id > ID_VIEW_TOOLBAR_LAST || id == kNoToolBarCommand) return nullptr;
  return GetControlBar(id);
}

BOOL CMainFrame::OnToggleToolBar(UINT id) {
  CControlBar* bar = ToolBarOfCommand(id);
  // FALSE reports the command as not handled here.
  if (bar == nullptr) return FALSE;
  ShowControlBar(bar, !bar->IsVisible(), TRUE);
  return TRUE;
}

void CMainFrame::OnUpdateToolBar(CCmdUI* cmdUI) {
  CControlBar* bar = ToolBarOfCommand(cmdUI->m_nID);
  if (bar == nullptr) {
    // Passes the item on to other handlers; without this it would count as updated here and keep
    // whatever state it had.
    cmdUI->ContinueRouting();
    return;
  }
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(bar->IsVisible() ? 1 : 0);
}

void CMainFrame::OnCustomizeToolBars() {
  CCustomizeToolbarsDialog dialog;
  dialog.DoModal();
}

void CMainFrame::OnTextNoteWindow() {
  if (m_wndTextNoteBar.IsShown()) {
    m_wndTextNoteBar.HideBar();
  } else {
    // The note is emptied on each opening, so text left from the last time does not come back.
    m_wndTextNoteBar.ClearNote();
    m_wndTextNoteBar.ShowBar();
  }
}

void CMainFrame::OnUpdateTextNoteWindow(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(m_wndTextNoteBar.IsShown() ? 1 : 0);
}

void CMainFrame::OnSymbolsBar() {
  // Taken before the bar changes, so that the same value drives both the bar and the stored
  // option. OnStatusBar works the same way.
  const BOOL show = !m_wndSymbolsBar.IsVisible();
  ShowControlBar(&m_wndSymbolsBar, show, FALSE);
  AfxGetAppOptions().m_ShowSymbolsBar = show ? 1 : 0;
}

void CMainFrame::OnUpdateSymbolsBar(CCmdUI* cmdUI) { cmdUI->SetCheck(m_wndSymbolsBar.IsVisible() ? 1 : 0); }

void CMainFrame::OnStatusBar() {
  const BOOL show = !m_wndStatusBar.IsVisible();
  ShowControlBar(&m_wndStatusBar, show, FALSE);
  AfxGetAppOptions().m_ShowStatusBar = show ? 1 : 0;
}

void CMainFrame::OnUpdateStatusBar(CCmdUI* cmdUI) { cmdUI->SetCheck(m_wndStatusBar.IsVisible() ? 1 : 0); }

// ---- The windows ----

void CMainFrame::OnCloseAllDocuments() {
  // The close hook can veto the command by returning zero, before any document is asked.
  if (m_lpfnCloseProc != nullptr && !(*m_lpfnCloseProc)(this)) return;
  // The frame's own document: only print preview gives the main frame an
  // active view.
  CView* ownView = GetActiveView();
  CDocument* document = ownView != nullptr ? ownView->GetDocument() : nullptr;
  if (document != nullptr && !document->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  // A document of the frame's own has already been asked through CanCloseFrame. Without one, all
  // open documents are offered for saving here, and a refusal leaves every window open.
  if (document == nullptr && !app->SaveAllModified()) return;
  app->CloseAllDocuments(FALSE);
}

void CMainFrame::OnCloseActiveWindow() {
  CMDIChildWnd* child = MDIGetActive();
  // WM_CLOSE takes the window's normal closing path, where a changed document can still ask to be
  // saved; destroying the window directly would skip that.
  if (child != nullptr && static_cast<CWnd*>(child) != this) child->SendMessage(WM_CLOSE);
}

// ---- Menus ----

void CMainFrame::OnContextMenu(CWnd*, CPoint screenPoint) {
  IPlexarApplication* application = GetPlexarApplication();
  // No tool bar menu is offered during print preview.
  if (application != nullptr && application->GetApplicationFlags().printPreview != 0) return;
  CMenu menu;
  if (!menu.LoadMenu(IDR_TOOLBARS_MENU)) return;
  // TrackPopupMenu needs a popup, so the first submenu of the loaded menu is shown. It belongs to
  // that menu and goes with it in DestroyMenu.
  if (CMenu* popup = menu.GetSubMenu(0))
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, this);
  menu.DestroyMenu();
}

void CMainFrame::OnMapBarDropDown(NMHDR* header, LRESULT* result) {
  // Set first, so that every early return below already carries an answer.
  if (result != nullptr) *result = TBDDRET_DEFAULT;
  const auto* info = reinterpret_cast<const NMTOOLBAR*>(header);
  if (info == nullptr || static_cast<UINT>(info->iItem) != ID_CHANGE_MAP_STYLE) return;
  const int button = m_wndMapBar.CommandToIndex(ID_CHANGE_MAP_STYLE);
  // The index is negative when the bar has no such button, and then there is no place to open the
  // menu.
  if (button < 0) return;
  CRect rect;
  m_wndMapBar.GetItemRect(button, &rect);
  // The lower left corner of the button, in the bar's client coordinates until ClientToScreen. A
  // corner at (40, 22) in a bar whose client area starts at (100, 50) becomes (140, 72), and the
  // menu opens one pixel lower, at y 73.
  CPoint point(rect.left, rect.bottom);
  m_wndMapBar.ClientToScreen(&point);

  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  const CFormatMap& styles = GetFormatMap();
  // With 120 styles the menu lists the first 99, using the commands ID_MAP_STYLE_FIRST to
  // ID_MAP_STYLE_FIRST + 98. A command's distance from the first is the style's index, so the
  // order here must stay that of the format map.
  const int count = std::min(styles.GetCount(), kMapStyleMenuLimit);
  for (int i = 0; i < count; ++i) menu.AppendMenu(MF_STRING, ID_MAP_STYLE_FIRST + i, styles.GetName(i));
  // Without styles the menu holds just the customize command, so it needs no line above it.
  if (count > 0) menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, ID_FORMAT_MAP, LoadText(IDS_CUSTOMIZE_MAP_STYLES));
  menu.TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y + 1, this);
  menu.DestroyMenu();
}
