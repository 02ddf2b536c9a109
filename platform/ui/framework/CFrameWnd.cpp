// Frames: creation from resources, titles, layout, closing and routing.
#include "platform/ui/framework/CFrameWnd.h"

#include <cstdio>

#include "platform/shell/Profile.h"
#include "platform/shell/Resources.h"
#include "platform/ui/Accelerators.h"
#include "platform/ui/bars/FrameDocking.h"
#include "platform/ui/menus/CMenu.h"
#include "platform/ui/framework/CCreateContext.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CMDIChildWnd.h"
#include "platform/ui/framework/CMDIFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkLiveness.h"

// Builds a frame window from one resource id and keeps its title, layout, focus and commands tied
// to the active view until it deletes itself. LoadFrame creates the window, and during that call
// OnCreate, OnCreateClient and CreateView make the view from the context passed along.
// InitialUpdateFrame then chooses the active view, lays out the frame and shows it. Closing runs
// from OnClose, often by way of the document, to OnDestroy, which frees the menu and accelerators,
// and PostNcDestroy, which deletes the object. Frames must therefore be allocated with new.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_ACTIVATE()
  ON_WM_SETFOCUS()
  ON_WM_DROPFILES()
  ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
  ON_MESSAGE(WM_MENUSELECT, OnMenuSelect)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() { AfxNoteWindowObjectAlive(this); }
CFrameWnd::~CFrameWnd() { AfxNoteWindowObjectGone(this); }

// The search starts at the parent, so a frame passed in gets the frame around it, never itself.
// Null in, or no frame above, gives null.
CFrameWnd* AfxGetParentFrame(const CWnd* window) {
  for (CWnd* w = window ? window->GetParent() : nullptr; w; w = w->GetParent()) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(w)) return frame;
  }
  return nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = resourceId;
  // The two title flags are kept here and masked out of the style below, because they steer the
  // title code and are not meant for the window itself.
  m_dwFrameStyle = style & (FWS_ADDTOTITLE | FWS_PREFIXTITLE);
  if (const char* text = AfxFindResourceString(resourceId)) {
    CString full(text);
    const int newline = full.Find('\n');
    // The title is the first field of the resource string: "Editor\nNote" gives "Editor", and a
    // string without a newline is used whole.
    m_strTitle = newline >= 0 ? full.Left(newline) : full;
  }
  const DWORD windowStyle = style & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE);
  if (!CreateEx(0, nullptr, m_strTitle, windowStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                parent ? parent->GetSafeHwnd() : nullptr, nullptr, context)) {
    return FALSE;
  }
  // A child window cannot carry a menu bar, so only other frames load one. OnDestroy frees it
  // through m_hMenuDefault.
  if (!(windowStyle & WS_CHILD)) {
    if (HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(resourceId))) {
      ::SetMenu(m_hWnd, menu);
      m_hMenuDefault = menu;
    }
  }
  m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(resourceId));
  // With a context, the title waits for InitialUpdateFrame, when there is an active view to name
  // the document.
  if (!context) OnUpdateFrameTitle(TRUE);
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  // Returning -1 makes window creation fail, so a view that cannot be made also makes LoadFrame
  // return FALSE.
  if (!OnCreateClient(cs, context)) return -1;
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  // A frame without a view class is a valid frame, so this counts as success.
  if (!context || !context->m_pNewViewClass) return TRUE;
  return CreateView(context) != nullptr;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  CObject* object = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(object);
  // Covers both a failed creation and an object that is no window; deleting null does nothing.
  if (!view) {
    delete object;
    return nullptr;
  }
  // Noted before Create, because afterwards the view may be deleted and its type could no longer
  // be asked.
  const bool deletesItself = dynamic_cast<CView*>(view) != nullptr;
  CRect client;
  GetClientRect(&client);
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, id, context)) {
    // A view whose window came and went has deleted itself already.
    if (!deletesItself || AfxIsWindowObjectAlive(view)) delete view;
    return nullptr;
  }
  return view;
}

CView* CFrameWnd::GetActiveView() const {
  // A view that has gone is no longer active.
  return m_pViewActive && ::IsWindow(m_pViewActive->GetSafeHwnd()) ? m_pViewActive : nullptr;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = GetActiveView();
  if (view == old) return;
  // Stored before the notifications, so handlers that ask for the active view get the new one. A
  // null view just deactivates the old one.
  m_pViewActive = view;
  if (!notify) return;
  if (old) old->OnActivateView(FALSE, view, old);
  if (view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* view = GetActiveView();
  return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* document = GetActiveDocument();
  if (addToTitle && (m_dwFrameStyle & FWS_ADDTOTITLE) && document) {
    UpdateFrameTitleForDocument(document->GetTitle());
  } else {
    UpdateFrameTitleForDocument(nullptr);
  }
}

// With frame title "Editor", document "a.txt" and window number 2, the prefix style gives "a.txt:2
// - Editor" and the other style "Editor - a.txt:2". A null name shows the frame title alone.
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR documentName) {
  CString title;
  if (!documentName) {
    title = m_strTitle;
  } else {
    CString document(documentName);
    if (m_nWindow > 0) {
      char number[16];
      std::snprintf(number, sizeof number, ":%d", m_nWindow);
      document += number;
    }
    if (m_dwFrameStyle & FWS_PREFIXTITLE) {
      title = m_strTitle.IsEmpty() ? document : document + " - " + m_strTitle;
    } else {
      title = m_strTitle.IsEmpty() ? document : m_strTitle + " - " + document;
    }
  }
  CString current;
  GetWindowText(current);
  // Setting the text only when it differs avoids redrawing the caption for nothing.
  if (current != title) SetWindowText(title);
}

void CFrameWnd::RecalcLayout(BOOL) {
  // Cleared before the bars are placed, so a request made during the layout sets it again; the
  // idle handler decides what becomes of that one.
  m_layoutPending = false;
  AfxRepositionFrameBars(this, AFX_IDW_PANE_FIRST);
}

// Only sets a flag, so several requests before the next idle update cost one layout.
void CFrameWnd::DelayRecalcLayout(BOOL) { m_layoutPending = true; }

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  if (!m_layoutPending) return 0;
  RecalcLayout();
  // A bar that asks for a later layout while it is measured (as a docked
  // bar may on every size query) is answered by this one: keeping its
  // request would lay the frame out again at every idle turn.
  m_layoutPending = false;
  return 0;
}

void CFrameWnd::EnableDocking(DWORD dockStyle) { AfxEnableDocking(this, dockStyle); }
void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT rect) {
  AfxDockControlBar(this, bar, dockBarId, rect);
}
void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint screenPoint, DWORD style) {
  AfxFloatControlBar(this, bar, screenPoint, style);
}
void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) { AfxShowControlBar(this, bar, show, delay); }
CControlBar* CFrameWnd::GetControlBar(UINT id) { return AfxGetControlBar(this, id); }
void CFrameWnd::GetDockState(CDockState& state) { AfxGetDockState(this, state); }
void CFrameWnd::SetDockState(const CDockState& state) { AfxSetDockState(this, state); }
void CFrameWnd::SaveBarState(LPCTSTR section) { AfxSaveBarState(this, section); }
void CFrameWnd::LoadBarState(LPCTSTR section) { AfxLoadBarState(this, section); }

void CFrameWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void CFrameWnd::ActivateFrame(int cmdShow) {
  // Only a minimized frame is restored. A maximized one gets SW_SHOW, because SW_RESTORE would
  // shrink it.
  if (cmdShow == -1) cmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
  ShowWindow(cmdShow);
  BringWindowToTop();
}

namespace {
// Walks the whole window tree, each view before its children, so views nested in other panes are
// reached too. The next sibling is read after the call, so OnInitialUpdate must not destroy its
// own view.
void InitialUpdateViews(CWnd* parent) {
  for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (auto* view = dynamic_cast<CView*>(child)) view->OnInitialUpdate();
    InitialUpdateViews(child);
  }
}
}  // namespace

void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
  CView* view = GetActiveView();
  if (!view) {
    view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST));
    // No notification here, because the activation is sent below, after the views have had their
    // initial update.
    if (view) SetActiveView(view, FALSE);
  }
  // Laid out first, so the views find their real size in OnInitialUpdate.
  RecalcLayout();
  if (makeVisible) {
    InitialUpdateViews(this);
    ActivateFrame();
    if (view) view->OnActivateView(TRUE, view, view);
  }
  // Setting the same title again makes the document renumber its frames, now that this one shows
  // it too.
  if (document) document->SetTitle(document->GetTitle());
  OnUpdateFrameTitle(TRUE);
}

BOOL CFrameWnd::SaveWindowPlacement(LPCTSTR section, LPCTSTR entry) {
  CRect rect;
  GetWindowRect(&rect);
  const int show = IsZoomed() ? SW_SHOWMAXIMIZED : (IsIconic() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
  char text[96];
  // A normal window from (100,80) to (900,680) is stored as "0,1,100,80,900,680". The corners are
  // stored, not the width and height, and the first number is always 0.
  std::snprintf(text, sizeof text, "0,%d,%d,%d,%d,%d", show, static_cast<int>(rect.left), static_cast<int>(rect.top),
                static_cast<int>(rect.right), static_cast<int>(rect.bottom));
  return AfxGetProfile().WriteProfileString(section, entry, text);
}

BOOL CFrameWnd::RestoreWindowPlacement(LPCTSTR section, LPCTSTR entry) {
  const CString text = AfxGetProfile().GetProfileString(section, entry);
  int flags = 0, show = 0, left = 0, top = 0, right = 0, bottom = 0;
  char extra = 0;
  // The trailing %c catches anything after the sixth number: exactly six matches are accepted,
  // while a seventh or a missing number refuses the text.
  if (std::sscanf(text, "%d,%d,%d,%d,%d,%d%c", &flags, &show, &left, &top, &right, &bottom, &extra) != 6) return FALSE;
  // A stored placement may be damaged or from another screen: keep only a
  // sane rectangle.
  constexpr int kLimit = 100000;
  if (right <= left || bottom <= top || left < -kLimit || top < -kLimit || right > kLimit || bottom > kLimit) {
    return FALSE;
  }
  // The example above becomes a move to (100,80) with size 800 by 600. The limits just checked
  // also keep these subtractions from overflowing.
  MoveWindow(left, top, right - left, bottom - top);
  // Maximizing comes after the move, so the stored rectangle is already in place. A placement
  // stored as minimized comes back without being minimized.
  if (show == SW_SHOWMAXIMIZED) ShowWindow(SW_SHOWMAXIMIZED);
  return TRUE;
}

void CFrameWnd::OnDropFiles(HDROP drop) {
  SetActiveWindow();
  std::vector<CString> paths;
  const UINT count = ::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    CString path;
    // The length comes back without the terminating null, hence the added one in the buffer and in
    // the size passed next.
    const UINT length = ::DragQueryFile(drop, i, nullptr, 0);
    ::DragQueryFile(drop, i, path.GetBuffer(static_cast<int>(length) + 1), length + 1);
    path.ReleaseBuffer();
    paths.push_back(path);
  }
  ::DragFinish(drop);
  // Opening may run dialogs and messages of its own; the handle is gone by then.
  CWinApp* app = AfxGetApp();
  for (const CString& path : paths) {
    if (app != nullptr) app->OpenDocumentFile(path);
  }
}

void CFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  // Kept in a local because closing the documents can delete this object; its members may be used
  // again only if the window still exists.
  const HWND self = m_hWnd;
  if (app && app->m_pMainWnd == this) {
    // Every document is asked once; closing them may destroy this frame.
    if (!app->SaveAllModified()) return;
    app->CloseAllDocuments(FALSE);
    if (::IsWindow(self)) DestroyWindow();
    return;
  }
  CDocument* document = GetActiveDocument();
  if (document && !document->CanCloseFrame(this)) return;
  if (document && document->m_bAutoDelete) {
    bool otherFrame = false;
    for (POSITION pos = document->GetFirstViewPosition(); pos;) {
      CView* view = document->GetNextView(pos);
      // A single view in another frame is enough to keep the document alive when this frame goes.
      if (view->GetParentFrame() != this) otherFrame = true;
    }
    if (!otherFrame) {
      document->PreCloseFrame(this);
      // This is the last frame, so the document closes itself and destroys this frame on the way.
      // Neither may be touched afterwards.
      document->OnCloseDocument();
      return;
    }
    document->PreCloseFrame(this);
  }
  // Reached when the frame has no document, when the document does not delete itself, or when
  // another frame still shows it.
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  // Windows destroys a menu still attached to a window along with it, so the menu is detached
  // before it is destroyed here.
  if (m_hMenuDefault) {
    ::SetMenu(m_hWnd, nullptr);
    ::DestroyMenu(m_hMenuDefault);
    m_hMenuDefault = nullptr;
  }
  if (m_hAccelTable) {
    DestroyAcceleratorTable(m_hAccelTable);
    m_hAccelTable = nullptr;
  }
}

void CFrameWnd::PostNcDestroy() {
  // The application is told while the object still exists; the deletion has to be the last step.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->OnMainWindowDestroyed();
  delete this;
}

void CFrameWnd::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  // The default takes the keyboard for the frame when nothing inside it has
  // it (a modal dialog just closed, say), and the frame hands it on to its
  // active view: without it the user's next keys would reach no window.
  CWnd::OnActivate(state, other, minimized);
  if (CView* view = GetActiveView()) view->OnActivateFrame(state, this);
}

void CFrameWnd::OnSetFocus(CWnd* oldWindow) {
  CWnd* next = GetActiveView();
  // In an MDI main frame the active child replaces the view as the target, even when there is
  // none; the default handling then applies.
  if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(this)) next = mdi->MDIGetActive();
  if (next && ::IsWindow(next->GetSafeHwnd()) && next->IsWindowEnabled()) {
    next->SetFocus();
    return;
  }
  CWnd::OnSetFocus(oldWindow);
}

LRESULT CFrameWnd::OnMenuSelect(WPARAM wParam, LPARAM) {
  const UINT id = LOWORD(wParam);
  const UINT flags = HIWORD(wParam);
  // Flags of 0xFFFF mean that the menu has closed, and for a popup the low word is a position
  // rather than a command id. Those cases, separators and id 0 show the idle message.
  const bool command = flags != 0xFFFF && id != 0 && !(flags & (MF_POPUP | MF_SEPARATOR));
  SendMessage(WM_SETMESSAGESTRING, command ? id : AFX_IDS_IDLEMESSAGE);
  return 0;
}

LRESULT CFrameWnd::OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
  // The window menu's own popup (the system menu) has no commands of ours.
  if (HIWORD(static_cast<DWORD>(lParam))) return 0;
  AfxUpdateMenuPopup(this, reinterpret_cast<HMENU>(wParam), m_bAutoMenuEnable);
  return 0;
}

// The active view is asked first, then the frame, then the application, and the first to handle
// the command ends the search. A view can thus override a command for the whole program.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, extra, handlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, extra, handlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, extra, handlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  if (msg && m_hAccelTable && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
    // TRUE means that the key was turned into a command and must not be dispatched again as a key
    // press. Messages other than keys skip the table.
    return ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg) ? TRUE : FALSE;
  }
  return FALSE;
}
