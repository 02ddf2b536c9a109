// MDI child frames: creation inside the main frame, activation, and the
// document type's menu and keys.
#include "platform/ui/framework/CMDIChildWnd.h"

#include "platform/ui/Accelerators.h"
#include "platform/ui/SysCommands.h"
#include "platform/ui/framework/CCreateContext.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CMDIFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"

// Runs a document window inside a main frame's client area and leaves the state shared between
// such windows to that main frame. Creation finds the main frame, makes the window a child of its
// client window and then registers through AddChild; destruction takes it off the list again
// through RemoveChild. Requests to activate, maximise or restore are forwarded to the main frame,
// which calls back OnMDIActivate so that the view and the menu bar follow. Commands are offered to
// the active view first, and keys are matched against the accelerators taken from the document
// template.
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
  ON_WM_DESTROY()
  ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
  ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
END_MESSAGE_MAP()

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  m_pMDIFrame = dynamic_cast<CMDIFrameWnd*>(parent ? parent : AfxGetMainWnd());
  // The cast gives null for a missing window as well as for one of another class; the client
  // window must exist already, since it becomes the parent.
  if (!m_pMDIFrame || !m_pMDIFrame->m_hWndMDIClient) return FALSE;
  m_nIDHelp = resourceId;
  m_dwFrameStyle = style & (FWS_ADDTOTITLE | FWS_PREFIXTITLE);
  if (context && context->m_pNewDocTemplate) {
    m_hMenuShared = context->m_pNewDocTemplate->m_hMenuShared;
    m_hAccelShared = context->m_pNewDocTemplate->m_hAccelTable;
  }
  const CRect rect = m_pMDIFrame->NextChildRect();
  // The FWS bits live on in m_dwFrameStyle and are no real window styles here. WS_POPUP would
  // clash with the WS_CHILD that Create adds, and without WS_VISIBLE the window stays hidden until
  // it is shown, as ActivateFrame does.
  const DWORD windowStyle = style & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE | WS_POPUP | WS_VISIBLE);
  return Create(nullptr, "", windowStyle, rect, m_pMDIFrame, context);
}

BOOL CMDIChildWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* context) {
  if (parent != nullptr) m_pMDIFrame = parent;
  if (!m_pMDIFrame) m_pMDIFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!m_pMDIFrame || !m_pMDIFrame->m_hWndMDIClient) return FALSE;
  if (!CreateEx(WS_EX_MDICHILD, className, windowName, style | WS_CHILD | WS_CLIPSIBLINGS, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, m_pMDIFrame->m_hWndMDIClient, nullptr, context)) {
    return FALSE;
  }
  m_rectRestore = rect;
  // Registered only once the window exists, so a failed creation leaves nothing in the main
  // frame's list.
  m_pMDIFrame->AddChild(this);
  return TRUE;
}

void CMDIChildWnd::MDIActivate() {
  if (m_pMDIFrame) m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize() {
  if (m_pMDIFrame) m_pMDIFrame->MDIMaximize(this);
}

void CMDIChildWnd::MDIRestore() {
  if (m_pMDIFrame) m_pMDIFrame->MDIRestore(this);
}

void CMDIChildWnd::ActivateFrame(int cmdShow) {
  if (cmdShow == -1 || cmdShow == SW_SHOW || cmdShow == SW_SHOWNORMAL) cmdShow = SW_SHOW;
  // The main frame sets the maximised style and the size, so ShowWindow below gets a plain
  // SW_SHOW. The closing MDIActivate then does nothing if maximising has already made this child
  // active.
  if (cmdShow == SW_SHOWMAXIMIZED && m_pMDIFrame) m_pMDIFrame->MDIMaximize(this);
  ShowWindow(cmdShow == SW_SHOWMAXIMIZED ? SW_SHOW : cmdShow);
  MDIActivate();
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd*) {
  CView* view = GetActiveView();
  if (activate) {
    OnUpdateFrameMenu(TRUE, activateWnd, nullptr);
    if (view) view->OnActivateView(TRUE, view, view);
  } else {
    // The reverse of activation: the view is told before the menu may change under it.
    if (view) view->OnActivateView(FALSE, view, view);
    OnUpdateFrameMenu(FALSE, activateWnd, nullptr);
  }
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL activate, CWnd* activateWnd, HMENU alternate) {
  if (!m_pMDIFrame) return;
  if (activate) {
    m_pMDIFrame->OnUpdateFrameMenu(alternate ? alternate : m_hMenuShared);
  } else if (!activateWnd) {
    // With a successor the menu is left alone, because the successor's own activation puts its
    // menu up.
    m_pMDIFrame->OnUpdateFrameMenu(nullptr);
  }
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CFrameWnd::OnUpdateFrameTitle(addToTitle);
  // A child in the background changes its own title only; the main frame's names the active
  // document.
  if (m_pMDIFrame && m_pMDIFrame->MDIGetActive() == this) m_pMDIFrame->OnUpdateFrameTitle(addToTitle);
}

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // The main frame asks the application after its own handlers.
  if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, extra, handlerInfo)) return TRUE;
  // Goes to CWnd's version, past CFrameWnd's routing, since the view has already had its turn.
  return CWnd::OnCmdMsg(nID, nCode, extra, handlerInfo);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* msg) {
  if (msg && m_hAccelShared && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
    // The command goes to the main frame, which routes it to the active child.
    const HWND target = m_pMDIFrame ? m_pMDIFrame->GetSafeHwnd() : m_hWnd;
    return ::TranslateAccelerator(target, m_hAccelShared, msg) ? TRUE : FALSE;
  }
  return FALSE;
}

CRect CMDIChildWnd::RectInClient() const {
  CRect rect;
  ::GetWindowRect(m_hWnd, &rect);
  if (m_pMDIFrame && m_pMDIFrame->m_hWndMDIClient) {
    // MoveWindow takes a child's position relative to its parent, so the screen corners are
    // converted before they are kept.
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ::ScreenToClient(m_pMDIFrame->m_hWndMDIClient, &corners[0]);
    ::ScreenToClient(m_pMDIFrame->m_hWndMDIClient, &corners[1]);
    rect = CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  }
  return rect;
}

void CMDIChildWnd::RememberRestoreRect() {
  // A maximised or minimised rectangle must not overwrite the normal place that is to be restored.
  if (!IsZoomed() && !IsIconic()) m_rectRestore = RectInClient();
}

LRESULT CMDIChildWnd::OnSysCommand(WPARAM command, LPARAM) {
  // The low four bits of the WM_SYSCOMMAND value are used by the system and have to be masked off
  // before comparing.
  switch (command & 0xFFF0) {
    case SC_MAXIMIZE:
      MDIMaximize();
      return 0;
    case SC_RESTORE:
      if (IsIconic()) {
        ModifyStyle(WS_MINIMIZE, 0);
        if (!m_rectRestore.IsRectEmpty()) MoveWindow(&m_rectRestore);
        MDIActivate();
      } else {
        MDIRestore();
      }
      return 0;
    case SC_MINIMIZE:
      if (!m_pMDIFrame) break;
      // The order matters: RememberRestoreRect records nothing while the child is zoomed or
      // iconic, so it runs after the restore and before WS_MINIMIZE is set. MDIIconArrange comes
      // last because it moves only children that are already iconic.
      if (IsZoomed()) m_pMDIFrame->MDIRestore(this);
      RememberRestoreRect();
      ModifyStyle(0, WS_MINIMIZE);
      m_pMDIFrame->MDIIconArrange();
      return 0;
    default: break;
  }
  return Default();
}

LRESULT CMDIChildWnd::OnMouseActivate(WPARAM, LPARAM) {
  const LRESULT answer = Default();
  if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) MDIActivate();
  return answer;
}

void CMDIChildWnd::OnDestroy() {
  // The template's menu and keys are shared: nothing of them is freed here.
  if (m_pMDIFrame) m_pMDIFrame->RemoveChild(this);
}

// The object frees itself after its window's last message, so it must be made with new and not be
// touched after its window is destroyed.
void CMDIChildWnd::PostNcDestroy() { delete this; }
