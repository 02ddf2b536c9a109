// MDI main frame: child activation, arrangement, the Window menu and the
// per-document-type menu bar.
#include "platform/ui/framework/CMDIFrameWnd.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/FrameDocking.h"
#include "platform/ui/menus/MenuBar.h"
#include "platform/ui/menus/CMenu.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CMDIChildWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"

// Keeps the list of child frames, the active one among them and a single maximised flag, and makes
// the menu bar, title and layout agree with these. Children enter through AddChild and leave
// through RemoveChild; a change of active child goes through MDIActivate, which passes on the
// maximised state, notifies both children and refreshes the title and the window list. Commands
// and keys are offered to the active child before the frame handles them itself. The client window
// from OnCreateClient has to exist before children can be created.
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
  ON_WM_DESTROY()
  ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
  ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
  ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTileHorz)
  ON_COMMAND(ID_WINDOW_TILE_VERT, OnWindowTileVert)
  ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowArrange)
  ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
  ON_COMMAND_RANGE(AFX_IDM_FIRST_MDICHILD, AFX_IDM_FIRST_MDICHILD + kMdiWindowListMax - 1, OnWindowList)
  ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_NEW, ID_WINDOW_TILE_VERT, OnUpdateWindowCommand)
END_MESSAGE_MAP()

namespace {
constexpr int kCascadeStep = 24;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
  CRect client;
  GetClientRect(&client);
  // The area behind the children shows the workspace colour, as the
  // platform's MDI client class painted it.
  LPCSTR workspace = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW),
                                         reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1)));
  // The id matters later: RecalcLayout names AFX_IDW_MDICLIENT as the pane that gets the space the
  // bars leave.
  if (!m_wndMDIClient.CreateEx(WS_EX_CLIENTEDGE, workspace, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, this,
                               AFX_IDW_MDICLIENT)) {
    return FALSE;
  }
  // Children use this handle as their parent, and a null value tells them and RecalcLayout that
  // there is no client area yet.
  m_hWndMDIClient = m_wndMDIClient.GetSafeHwnd();
  return TRUE;
}

void CMDIFrameWnd::OnDestroy() {
  // The bar may show a template's menu, which outlives this frame.
  if (::GetMenu(m_hWnd) != m_hMenuDefault) ::SetMenu(m_hWnd, m_hMenuDefault);
  CFrameWnd::OnDestroy();
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
  // A child whose window is already gone counts as no active child, so callers need only test for
  // null.
  CMDIChildWnd* active = m_pActiveChild && ::IsWindow(m_pActiveChild->GetSafeHwnd()) ? m_pActiveChild : nullptr;
  if (maximized) *maximized = active && m_bMaximized;
  return active;
}

void CMDIFrameWnd::AddChild(CMDIChildWnd* child) {
  // A child already listed is not added twice, and a new one goes to the end, which keeps the list
  // in order of creation.
  if (child && std::find(m_children.begin(), m_children.end(), child) == m_children.end()) m_children.push_back(child);
}

void CMDIFrameWnd::RemoveChild(CMDIChildWnd* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  m_children.erase(it);
  if (m_pActiveChild != child) {
    UpdateWindowList();
    return;
  }
  // Cleared before the successor is activated, so that MDIActivate sees no old child and sends the
  // one being destroyed no deactivation. m_bMaximized stays as it is, so the successor of a
  // maximised child is maximised too.
  m_pActiveChild = nullptr;
  // The most recent of the others takes over, as closing a window does.
  if (!m_children.empty()) {
    // The last in the list is the one created latest: with A, B and C open, closing B activates C.
    MDIActivate(m_children.back());
  } else {
    m_bMaximized = FALSE;
    UpdateChildButtons();
    OnUpdateFrameMenu(nullptr);
    OnUpdateFrameTitle(TRUE);
    UpdateWindowList();
  }
}

CRect CMDIFrameWnd::NextChildRect() const {
  CRect client;
  ::GetClientRect(m_hWndMDIClient, &client);
  // The offset starts again after eight children. With nine open and a client area of 900 by 600,
  // 9 % 8 gives a step of 24 and the new child gets 600 by 400 at (24, 24).
  const int step = static_cast<int>(m_children.size() % 8) * kCascadeStep;
  const int width = std::max(1, client.Width() * 2 / 3);
  const int height = std::max(1, client.Height() * 2 / 3);
  return CRect(step, step, step + width, step + height);
}

void CMDIFrameWnd::MDIActivate(CWnd* window) {
  auto* child = dynamic_cast<CMDIChildWnd*>(window);
  // A window that is not a registered child is ignored, so AddChild has to come before the first
  // activation.
  if (!child || std::find(m_children.begin(), m_children.end(), child) == m_children.end()) return;
  CMDIChildWnd* old = MDIGetActive();
  if (old == child) return;
  // Set ahead of everything below, because RecalcLayout, the title, the window list and the child
  // buttons all ask MDIGetActive and must get the new child.
  m_pActiveChild = child;
  child->BringWindowToTop();
  if (m_bMaximized) {
    // The maximised state passes to the new child; the old one goes back to its own place behind it.
    child->RememberRestoreRect();
    // The style follows RememberRestoreRect, which would skip a child that is already zoomed.
    child->ModifyStyle(WS_MINIMIZE, WS_MAXIMIZE);
    if (old && old->IsZoomed()) {
      old->ModifyStyle(WS_MAXIMIZE, 0);
      if (!old->m_rectRestore.IsRectEmpty()) old->MoveWindow(&old->m_rectRestore);
    }
    RecalcLayout();
  }
  if (old) ::SendMessage(old->GetSafeHwnd(), WM_NCACTIVATE, FALSE, 0);
  ::SendMessage(child->GetSafeHwnd(), WM_NCACTIVATE, TRUE, 0);
  // The old child is told first and is given the new one as activateWnd; being non-null, it keeps
  // the old child from putting the frame's own menu back in between.
  if (old) old->OnMDIActivate(FALSE, child, old);
  child->OnMDIActivate(TRUE, child, old);
  OnUpdateFrameTitle(TRUE);
  UpdateWindowList();
  UpdateChildButtons();
}

void CMDIFrameWnd::UpdateChildButtons() {
  BOOL maximized = FALSE;
  CMDIChildWnd* active = MDIGetActive(&maximized);
  ui::SetMenuBarChildButtons(m_hWnd, active && maximized ? active->GetSafeHwnd() : nullptr);
}

void CMDIFrameWnd::MDINext() {
  if (m_children.size() < 2) return;
  auto it = std::find(m_children.begin(), m_children.end(), MDIGetActive());
  const std::size_t index = it == m_children.end() ? 0 : static_cast<std::size_t>(it - m_children.begin());
  // Wraps at the end: with three children and the last one active, (2 + 1) % 3 gives the first.
  MDIActivate(m_children[(index + 1) % m_children.size()]);
}

void CMDIFrameWnd::MDIPrev() {
  if (m_children.size() < 2) return;
  auto it = std::find(m_children.begin(), m_children.end(), MDIGetActive());
  const std::size_t index = it == m_children.end() ? 0 : static_cast<std::size_t>(it - m_children.begin());
  // The size is added before 1 is taken off because the index is unsigned. From the first of
  // three, (0 + 3 - 1) % 3 gives the last.
  MDIActivate(m_children[(index + m_children.size() - 1) % m_children.size()]);
}

void CMDIFrameWnd::MDIMaximize(CWnd* window) {
  auto* child = dynamic_cast<CMDIChildWnd*>(window);
  if (!child) return;
  // Set before MDIActivate, whose maximised branch then returns the old child to its place and
  // redoes the layout. A child that is already active would make MDIActivate return early, so the
  // layout is asked for directly in that case.
  m_bMaximized = TRUE;
  child->RememberRestoreRect();
  child->ModifyStyle(WS_MINIMIZE, WS_MAXIMIZE);
  if (MDIGetActive() != child) {
    MDIActivate(child);
  } else {
    RecalcLayout();
  }
  UpdateChildButtons();
}

void CMDIFrameWnd::MDIRestore(CWnd* window) {
  auto* child = dynamic_cast<CMDIChildWnd*>(window);
  if (!child || !m_bMaximized) return;
  // Cleared before the child is moved, so that a later RecalcLayout does not stretch it over the
  // client area again.
  m_bMaximized = FALSE;
  child->ModifyStyle(WS_MAXIMIZE, 0);
  // A child that was never anywhere else (made maximised) joins the cascade.
  if (child->m_rectRestore.IsRectEmpty()) {
    MDICascade();
  } else {
    child->MoveWindow(&child->m_rectRestore);
  }
  UpdateChildButtons();
}

// Cascade and Tile arrange the children that are not minimised in the
// client area above the row of minimised ones, which keep their place
// there, as the platform's arrangement did.
std::vector<CMDIChildWnd*> CMDIFrameWnd::ArrangeableChildren(CRect* area) {
  MDIIconArrange();
  ::GetClientRect(m_hWndMDIClient, area);
  std::vector<CMDIChildWnd*> open;
  bool icons = false;
  for (CMDIChildWnd* child : m_children) {
    if (child->IsIconic()) icons = true;
    else open.push_back(child);
  }
  // With a client height of 600 and minimised children 30 high, the others get the upper 570. The
  // lower bound leaves at least one pixel of height in a very small window.
  if (icons) area->bottom = std::max(area->top + 1, area->bottom - MinimisedChildHeight());
  return open;
}

int CMDIFrameWnd::MinimisedChildHeight() {
  // A minimised child is its caption inside its frame.
  return GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
}

void CMDIFrameWnd::MDICascade() {
  m_bMaximized = FALSE;
  CRect client;
  const std::vector<CMDIChildWnd*> open = ArrangeableChildren(&client);
  const int width = std::max(1, client.Width() * 2 / 3);
  const int height = std::max(1, client.Height() * 2 / 3);
  int step = 0;
  for (CMDIChildWnd* child : open) {
    child->ModifyStyle(WS_MAXIMIZE, 0);
    child->MoveWindow(step, step, width, height);
    // The offset wraps at a third of the height, so children do not run off the bottom. At a
    // height of 600 it goes 0, 24 and so on to 192, then (192 + 24) % 200 = 16. The minimum of
    // kCascadeStep keeps the divisor above zero.
    step = (step + kCascadeStep) % std::max(kCascadeStep, client.Height() / 3);
  }
  // The cascaded windows overlap, so the active one is raised last to stay in full view.
  if (CMDIChildWnd* active = MDIGetActive()) active->BringWindowToTop();
  UpdateChildButtons();
}

void CMDIFrameWnd::MDITile(int how) {
  m_bMaximized = FALSE;
  UpdateChildButtons();
  CRect client;
  const std::vector<CMDIChildWnd*> open = ArrangeableChildren(&client);
  if (open.empty()) return;
  const int count = static_cast<int>(open.size());
  for (int i = 0; i < count; ++i) {
    CMDIChildWnd* child = open[static_cast<std::size_t>(i)];
    child->ModifyStyle(WS_MAXIMIZE, 0);
    if (how & MDITILE_HORIZONTAL) {
      // Horizontal tiling stacks full-width rows. Each edge is computed from the whole height, so
      // rounding leaves no gaps: 100 pixels for three children give tops 0, 33 and 66 and heights
      // 33, 33 and 34.
      const int top = client.Height() * i / count;
      child->MoveWindow(0, top, client.Width(), client.Height() * (i + 1) / count - top);
    } else {
      const int left = client.Width() * i / count;
      child->MoveWindow(left, 0, client.Width() * (i + 1) / count - left, client.Height());
    }
  }
}

void CMDIFrameWnd::MDIIconArrange() {
  // Minimised children line up along the bottom of the client area.
  CRect client;
  ::GetClientRect(m_hWndMDIClient, &client);
  constexpr int kIconWidth = 160;
  const int iconHeight = MinimisedChildHeight();
  int left = 0;
  for (CMDIChildWnd* child : m_children) {
    if (!child->IsIconic()) continue;
    // The minimised children form one row from the left in list order; the third one starts at x =
    // 320.
    child->MoveWindow(left, client.Height() - iconHeight, kIconWidth, iconHeight);
    left += kIconWidth;
  }
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU menuBar) const {
  if (!menuBar) return nullptr;
  const int count = ::GetMenuItemCount(menuBar);
  // The popup is recognised by its command ids and not by its caption, so a translated menu works
  // too. The search runs from the right, and a nested submenu's id of -1 falls outside the range.
  for (int i = count - 1; i >= 0; --i) {
    HMENU popup = ::GetSubMenu(menuBar, i);
    if (!popup) continue;
    const int items = ::GetMenuItemCount(popup);
    for (int j = 0; j < items; ++j) {
      const UINT id = ::GetMenuItemID(popup, j);
      if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_TILE_VERT) return popup;
    }
  }
  return nullptr;
}

void CMDIFrameWnd::UpdateWindowList() {
  HMENU popup = GetWindowMenuPopup(::GetMenu(m_hWnd));
  if (!popup) return;
  // The list is rebuilt from nothing: each id it could have used is deleted, whatever number of
  // children was shown last time. The entries must go first, so that the separator is the popup's
  // last item when it is looked for.
  for (UINT i = 0; i < static_cast<UINT>(kMdiWindowListMax); ++i) {
    ::DeleteMenu(popup, AFX_IDM_FIRST_MDICHILD + i, MF_BYCOMMAND);
  }
  // The separator before the list goes with it.
  const int count = ::GetMenuItemCount(popup);
  if (count > 0 && ::GetMenuItemID(popup, count - 1) == 0) ::DeleteMenu(popup, static_cast<UINT>(count - 1), MF_BYPOSITION);
  if (m_children.empty()) return;
  ::AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
  const CMDIChildWnd* active = MDIGetActive();
  const std::size_t shown = std::min<std::size_t>(m_children.size(), kMdiWindowListMax);
  for (std::size_t i = 0; i < shown; ++i) {
    CString title;
    m_children[i]->GetWindowText(title);
    // A single ampersand would turn into a mnemonic: "R&D" becomes "R&&D" and shows as written.
    // The prefix is added afterwards, so its own ampersand still underlines the digit.
    title.Replace("&", "&&");
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "&%u ", static_cast<unsigned>(i + 1));
    const UINT flags = MF_STRING | (m_children[i] == active ? MF_CHECKED : MF_UNCHECKED);
    ::AppendMenu(popup, flags, AFX_IDM_FIRST_MDICHILD + static_cast<UINT>(i), CString(prefix) + title);
  }
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU alternate) {
  HMENU menu = alternate ? alternate : m_hMenuDefault;
  // A document type without a menu of its own falls back to the frame's. The bar is replaced only
  // when it differs, but the window list is refreshed regardless, as it lives inside whichever
  // menu is showing.
  if (menu && ::GetMenu(m_hWnd) != menu) {
    ::SetMenu(m_hWnd, menu);
    ::DrawMenuBar(m_hWnd);
  }
  UpdateWindowList();
}

LRESULT CMDIFrameWnd::OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
  // Rebuilt as the popup opens, which picks up child titles changed since the last activation.
  if (reinterpret_cast<HMENU>(wParam) == GetWindowMenuPopup(::GetMenu(m_hWnd))) UpdateWindowList();
  return CFrameWnd::OnInitMenuPopup(wParam, lParam);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? child->GetActiveDocument() : nullptr;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CMDIChildWnd* child = MDIGetActive();
  CDocument* document = child ? child->GetActiveDocument() : nullptr;
  // The document's name appears only if the caller asks for it, the frame has FWS_ADDTOTITLE and
  // the active child has a document.
  if (addToTitle && (m_dwFrameStyle & FWS_ADDTOTITLE) && document) {
    UpdateFrameTitleForDocument(document->GetTitle());
  } else {
    UpdateFrameTitleForDocument(nullptr);
  }
}

void CMDIFrameWnd::RecalcLayout(BOOL) {
  // A layout may be asked for before OnCreateClient has made the client window.
  if (!m_hWndMDIClient) return;
  m_layoutPending = false;
  // The bars along the sides, and the MDI client in the rest.
  AfxRepositionFrameBars(this, AFX_IDW_MDICLIENT);
  if (CMDIChildWnd* child = MDIGetActive(); child && m_bMaximized) {
    // A maximised child fills the MDI client inside its sunken edge.
    CRect area;
    ::GetClientRect(m_hWndMDIClient, &area);
    // The position is relative to the client window, so a maximised child starts at its origin,
    // not at the frame's.
    child->MoveWindow(0, 0, area.Width(), area.Height());
  }
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // The active child comes first, so a handler in its view takes precedence over the main frame's
  // for the same command.
  if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(nID, nCode, extra, handlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, extra, handlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
  if (CMDIChildWnd* child = MDIGetActive(); child && child->PreTranslateMessage(msg)) return TRUE;
  return CFrameWnd::PreTranslateMessage(msg);
}

void CMDIFrameWnd::OnWindowCascade() { MDICascade(); }
void CMDIFrameWnd::OnWindowTileHorz() { MDITile(MDITILE_HORIZONTAL); }
void CMDIFrameWnd::OnWindowTileVert() { MDITile(MDITILE_VERTICAL); }
void CMDIFrameWnd::OnWindowArrange() { MDIIconArrange(); }

void CMDIFrameWnd::OnWindowNew() {
  CMDIChildWnd* active = MDIGetActive();
  CDocument* document = active ? active->GetActiveDocument() : nullptr;
  CDocTemplate* docTemplate = document ? document->GetDocTemplate() : nullptr;
  // Without an active child, a document or its template there is nothing to open a second window
  // on, and the command does nothing.
  if (!docTemplate) return;
  CFrameWnd* frame = docTemplate->CreateNewFrame(document, active);
  if (frame) docTemplate->InitialUpdateFrame(frame, document);
}

void CMDIFrameWnd::OnWindowList(UINT id) {
  const std::size_t index = id - AFX_IDM_FIRST_MDICHILD;
  // The command range has room for kMdiWindowListMax entries whatever the number of children, so
  // the index is checked against the list.
  if (index < m_children.size()) MDIActivate(m_children[index]);
}

void CMDIFrameWnd::OnUpdateWindowCommand(CCmdUI* cmdUI) { cmdUI->Enable(!m_children.empty()); }
