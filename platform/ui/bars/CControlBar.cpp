// Control bar basics: painting the bar's face, idle updates, and dragging
// the bar between the frame's sides and a floating window.
#include "platform/ui/bars/CControlBar.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/bars/CDockBar.h"
#include "platform/ui/bars/CDockContext.h"
#include "platform/ui/bars/CMiniDockFrameWnd.h"
#include "platform/ui/bars/FrameDocking.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/framework/CFrameWnd.h"

// Paints a bar's face, edges and gripper before DoPaint draws the contents, sends the owner what
// the bar does not handle, and turns mouse input into docking. The mouse handlers convert points
// to screen coordinates and feed them to the CDockContext, whose m_bDragging flag decides whether
// moves and releases count. EnableDocking has to come before any drag, as it makes that context.
// On destruction the bar takes itself out of its dock bar, whose rows hold plain pointers.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_CAPTURECHANGED()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
constexpr int kGripper = 8;

bool IsToolTipTextRequest(const NMHDR* header) {
  return header != nullptr && (header->code == TTN_NEEDTEXTA || header->code == TTN_NEEDTEXTW);
}

// The tip part of a command's prompt: the text after its line break.
void FillPromptTip(NMTTDISPINFOA* info) {
  const UINT id = static_cast<UINT>(info->hdr.idFrom);
  CString prompt;
  // Without a command id, a prompt string or a line break in it, the request is left as it came.
  if (id == 0 || !prompt.LoadString(id)) return;
  const int newline = prompt.Find('\n');
  if (newline < 0) return;
  // For the prompt "Open a file\nOpen" the break is at index 11, so the tip is the text from 12
  // on, "Open".
  const CString tip = prompt.Mid(newline + 1);
  // A longer tip is cut one byte short of the buffer, which leaves room for the terminator.
  const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(tip.GetLength()), sizeof info->szText - 1);
  std::memcpy(info->szText, static_cast<const char*>(tip), length);
  info->szText[length] = '\0';
  info->lpszText = info->szText;
}
}  // namespace

BOOL CControlBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  // A command without a control (a menu's, an accelerator's) stays here.
  if (lParam == 0) return FALSE;
  CWnd* owner = GetOwner();
  // A bar that is its own owner would get the command back in this method without end.
  if (owner == nullptr || owner == this) return FALSE;
  owner->SendMessage(WM_COMMAND, wParam, lParam);
  return TRUE;
}

BOOL CControlBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CWnd::OnNotify(wParam, lParam, result)) return TRUE;
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  CWnd* owner = GetOwner();
  if (owner == this) owner = nullptr;
  if (!IsToolTipTextRequest(header)) {
    if (owner == nullptr || header == nullptr) return FALSE;
    const LRESULT answer = owner->SendMessage(WM_NOTIFY, wParam, lParam);
    if (result != nullptr) *result = answer;
    return TRUE;
  }
  if (owner != nullptr) *result = owner->SendMessage(WM_NOTIFY, wParam, lParam);
  // Only the ANSI request gets the fallback, since FillPromptTip writes chars into an
  // NMTTDISPINFOA; a wide request has a different layout.
  if (header->code == TTN_NEEDTEXTA) {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    // The owner answers by pointing elsewhere or by writing into szText.
    const bool answered = info->lpszText != info->szText || info->szText[0] != '\0';
    if (!answered) FillPromptTip(info);
  }
  return TRUE;
}

CControlBar::~CControlBar() {
  // The window goes while this is still a control bar, so that its dock
  // lets go of it.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  delete m_pDockContext;
  m_pDockContext = nullptr;
}

BOOL CControlBar::CreateBar(LPCTSTR className, DWORD windowStyle, DWORD barStyle, CWnd* parent, UINT id) {
  if (!parent) return FALSE;
  m_dwStyle = barStyle & CBRS_ALL;
  CRect none(0, 0, 0, 0);
  if (!CWnd::Create(className, "", windowStyle | WS_CHILD, none, parent, id)) return FALSE;
  // A parent that is a frame becomes the dock site at once; for other parents EnableDocking looks
  // up the frame.
  if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) m_pDockSite = frame;
  return TRUE;
}

void CControlBar::SetBarStyle(DWORD style) {
  m_dwStyle = style & CBRS_ALL;
  if (m_hWnd) Invalidate();
}

void CControlBar::EnableDocking(DWORD dockStyle) {
  m_dwDockStyle = dockStyle & (CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI);
  if (!m_pDockSite) m_pDockSite = AfxGetParentFrame(this);
  // The context is made once, so calling this again only changes the allowed sides.
  if (!m_pDockContext) m_pDockContext = new CDockContext(this);
}

BOOL CControlBar::IsFloating() const { return m_pDockBar && m_pDockBar->IsFloatingDockBar(); }

BOOL CControlBar::IsVisible() const { return m_hWnd && (GetStyle() & WS_VISIBLE) != 0; }

CFrameWnd* CControlBar::GetDockingFrame() const {
  if (m_pDockSite) return m_pDockSite;
  return AfxGetParentFrame(this);
}

void CControlBar::SetBorders(int left, int top, int right, int bottom) {
  m_cxLeftBorder = left;
  m_cyTopBorder = top;
  m_cxRightBorder = right;
  m_cyBottomBorder = bottom;
}

// A floating bar has no gripper even with CBRS_GRIPPER set, so its contents start right after the
// border.
int CControlBar::GripperSize() const { return (m_dwStyle & CBRS_GRIPPER) && !IsFloating() ? kGripper : 0; }

CRect CControlBar::ContentRect() const {
  CRect r;
  GetClientRect(&r);
  const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || IsFloating();
  // The gripper takes space at the left of a horizontal bar and at the top of a vertical one. With
  // the default borders, a gripper bar docked at the top with a 200 by 30 client area gets left 6
  // + 8 = 14, top 2, right 194 and bottom 28.
  r.left += m_cxLeftBorder + (horz ? GripperSize() : 0);
  r.top += m_cyTopBorder + (horz ? 0 : GripperSize());
  r.right -= m_cxRightBorder;
  r.bottom -= m_cyBottomBorder;
  return r;
}

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  CSize size(m_cxLeftBorder + m_cxRightBorder, m_cyTopBorder + m_cyBottomBorder);
  if (stretch) {
    // The stretched axis answers 32767 instead of a measured length. The other keeps the sum of
    // its borders, so a default bar stretched horizontally answers 32767 by 4.
    if (horz) size.cx = 32767;
    else size.cy = 32767;
  }
  return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD mode) {
  return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CControlBar::DoPaint(CDC*) {}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL CControlBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CControlBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  // The edges of the bar toward the frame's view, as its border styles ask.
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  if (m_dwStyle & CBRS_BORDER_TOP) dc.FillSolidRect(client.left, client.top, client.Width(), 1, shadow);
  if (m_dwStyle & CBRS_BORDER_BOTTOM) dc.FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, shadow);
  if (m_dwStyle & CBRS_BORDER_LEFT) dc.FillSolidRect(client.left, client.top, 1, client.Height(), shadow);
  if (m_dwStyle & CBRS_BORDER_RIGHT) dc.FillSolidRect(client.right - 1, client.top, 1, client.Height(), shadow);
  if (const int grip = GripperSize()) {
    if (m_dwStyle & CBRS_ORIENT_HORZ) {
      dc.Draw3dRect(client.left + 2, client.top + 2, 3, client.Height() - 4, light, shadow);
    } else {
      dc.Draw3dRect(client.left + 2, client.top + 2, client.Width() - 4, 3, light, shadow);
    }
    (void)grip;
  }
  DoPaint(&dc);
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (auto* dock = dynamic_cast<CDockBar*>(this)) AfxIdleUpdateFloatingBars(dock, static_cast<BOOL>(wParam));
  // A hidden bar skips the update, but a dock bar goes on whether it is visible or not.
  if (!IsVisible() && !IsDockBar()) return 0;
  CFrameWnd* target = GetDockingFrame();
  if (target) OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
  return 0;
}

BOOL CControlBar::IsDragging() const { return m_pDockContext && m_pDockContext->m_bDragging; }

void CControlBar::OnLButtonDown(UINT, CPoint point) {
  // A bar with no allowed side can still be dragged while it floats. Double-clicking is stricter
  // and needs a dock style in either case.
  if (IsDockBar() || !m_pDockContext || !m_pDockSite || (!m_dwDockStyle && !IsFloating())) return;
  ClientToScreen(&point);
  m_pDockContext->StartDrag(point);
}

void CControlBar::OnMouseMove(UINT, CPoint point) {
  if (!IsDragging()) return;
  ClientToScreen(&point);
  m_pDockContext->Move(point);
}

void CControlBar::OnLButtonUp(UINT, CPoint point) {
  if (!IsDragging()) return;
  ClientToScreen(&point);
  m_pDockContext->EndDrag(point);
}

void CControlBar::OnLButtonDblClk(UINT, CPoint) {
  if (IsDockBar() || !m_pDockContext || !m_pDockSite || !m_dwDockStyle) return;
  m_pDockContext->ToggleDocking();
}

void CControlBar::OnCaptureChanged(CWnd* window) {
  // Losing the capture to another window drops the drag without docking the bar. A normal end does
  // not get past this test, because CancelLoop clears the flag before it releases the capture.
  if (window != this && IsDragging()) m_pDockContext->m_bDragging = FALSE;
}

void CControlBar::OnDestroy() {
  // The bar must leave the rows before its window goes, or the next layout would use a dead
  // pointer.
  if (m_pDockBar && !IsDockBar()) {
    m_pDockBar->RemoveBar(this);
    m_pDockBar = nullptr;
  }
  CWnd::OnDestroy();
}
