// The drop-target bar, its forwarding target and the bar's dock context.
#include "librarybar/CDropTargetBar.h"

#include "platform/ui/SystemMetrics.h"
#include "platform/ui/bars/CMiniFrameWnd.h"
#include "platform/ui/framework/CFrameWnd.h"

// Passes the framework's drag calls for a window on to the bar's own handlers, and starts the drag
// that docks or floats a bar. The target keeps nothing between calls: it finds the bar anew from
// the window it is given, and without one it accepts nothing. EnableDocking creates the dock
// context. When a drag starts, that context works out four outlines, horizontal and vertical,
// docked and floating, shifts them to the pointer and then enters the tracking loop.
IMPLEMENT_DYNAMIC(CBarDropTarget, COleDropTarget)
IMPLEMENT_DYNAMIC(CDropTargetBar, CControlBar)

namespace {

// The bar the call is for, or null when the window is no such bar.
CDropTargetBar* DropTargetBarOf(CWnd* window) {
  if (window == nullptr || !window->IsKindOf(RUNTIME_CLASS(CControlBar))) return nullptr;
  return dynamic_cast<CDropTargetBar*>(window);
}

}  // namespace

DROPEFFECT CBarDropTarget::OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) {
  CDropTargetBar* bar = DropTargetBarOf(window);
  return bar != nullptr ? bar->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT CBarDropTarget::OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) {
  CDropTargetBar* bar = DropTargetBarOf(window);
  return bar != nullptr ? bar->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

BOOL CBarDropTarget::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) {
  CDropTargetBar* bar = DropTargetBarOf(window);
  return bar != nullptr ? bar->OnDrop(data, dropEffect, point) : FALSE;
}

void CBarDropTarget::OnDragLeave(CWnd* window) {
  if (CDropTargetBar* bar = DropTargetBarOf(window)) bar->OnDragLeave();
}

DROPEFFECT CBarDropTarget::OnDragScroll(CWnd* window, DWORD keyState, CPoint point) {
  CDropTargetBar* bar = DropTargetBarOf(window);
  if (bar == nullptr) return DROPEFFECT_NONE;
  const DROPEFFECT effect = bar->OnDragScroll(keyState, point);
  // DROPEFFECT_COPY alone becomes DROPEFFECT_NONE, while DROPEFFECT_COPY | DROPEFFECT_SCROLL
  // passes unchanged.
  return (effect & DROPEFFECT_SCROLL) != 0 ? effect : DROPEFFECT_NONE;
}

// The registration has to end before the target member is destroyed, or OLE would keep a pointer
// to a dead object.
CDropTargetBar::~CDropTargetBar() { m_DropTarget.Revoke(); }

void CDropTargetBar::EnableDocking(DWORD dockStyle) {
  m_dwDockStyle = dockStyle & (CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI);
  if (m_pDockContext == nullptr) m_pDockContext = new CBarDockContext(this);
  // A dock site set earlier stays; only a bar without one takes its parent frame.
  if (m_pDockSite == nullptr) m_pDockSite = AfxGetParentFrame(this);
}

// Each axis is handled alone, and a point already inside gives no offset. With left 10, right 50
// and a point at x 70, dx is 20 and the rect becomes 30 to 70. A point on the right or bottom edge
// counts as inside here, unlike in PtInRect.
void AdjustRectToPoint(CRect& rect, CPoint point) {
  int dx = 0;
  int dy = 0;
  if (point.x < rect.left) dx = point.x - rect.left;
  if (point.x > rect.right) dx = point.x - rect.right;
  if (point.y < rect.top) dy = point.y - rect.top;
  if (point.y > rect.bottom) dy = point.y - rect.bottom;
  rect.OffsetRect(dx, dy);
}

void CBarDockContext::StartDrag(CPoint screenPoint) {
  InitLoop();
  m_ptStart = screenPoint;
  CRect rect;
  m_pBar->GetWindowRect(&rect);
  m_ptLast = screenPoint;
  const CPoint corner = rect.TopLeft();
  if ((m_dwStyle & CBRS_SIZE_DYNAMIC) != 0) {
    const CSize horz = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK);
    const CSize vert = m_pBar->CalcDynamicLayout(0, LM_VERTDOCK);
    const CSize floating = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
    m_rectDragHorz = CRect(corner, horz);
    m_rectDragVert = CRect(corner, vert);
    m_rectFrameDragHorz = CRect(corner, floating);
    m_rectFrameDragVert = CRect(corner, floating);
  } else if ((m_dwStyle & CBRS_SIZE_FIXED) != 0) {
    const CSize horz = m_pBar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    const CSize vert = m_pBar->CalcDynamicLayout(-1, LM_VERTDOCK);
    m_rectDragHorz = m_rectFrameDragHorz = CRect(corner, horz);
    m_rectDragVert = m_rectFrameDragVert = CRect(corner, vert);
  } else {
    const bool horizontal = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    if (horizontal) {
      m_rectDragHorz = rect;
      const CSize vert = m_pBar->CalcFixedLayout(FALSE, FALSE);
      // The bar's height stands in for the width of the upright outline, which centres it on the
      // pointer: with a height of 60 and the pointer at x 200 its left edge is 170.
      m_rectDragVert = CRect(CPoint(screenPoint.x - rect.Height() / 2, rect.top), vert);
    } else {
      m_rectDragVert = rect;
      const CSize horz = m_pBar->CalcFixedLayout(FALSE, TRUE);
      m_rectDragHorz = CRect(CPoint(rect.left, screenPoint.y - rect.Width() / 2), horz);
    }
    m_rectFrameDragHorz = m_rectDragHorz;
    m_rectFrameDragVert = m_rectDragVert;
  }
  // The floating outlines are those of the small frame around the bar.
  const int doubleBorderX = ::GetSystemMetrics(SM_CXBORDER) * 2;
  const int doubleBorderY = ::GetSystemMetrics(SM_CYBORDER) * 2;
  for (CRect* frame : {&m_rectFrameDragHorz, &m_rectFrameDragVert}) {
    // CalcBorders grows the outline by the sizing frame and the caption, so this has to come
    // before the outlines are fitted to the pointer.
    CMiniFrameWnd::CalcBorders(frame, WS_THICKFRAME | WS_CAPTION);
    frame->DeflateRect(doubleBorderX, doubleBorderY);
  }
  AdjustRectToPoint(m_rectDragHorz, screenPoint);
  AdjustRectToPoint(m_rectDragVert, screenPoint);
  AdjustRectToPoint(m_rectFrameDragHorz, screenPoint);
  AdjustRectToPoint(m_rectFrameDragVert, screenPoint);
  if (!m_pBar->IsFloating()) {
    // The floating outlines come to lie around the pointer.
    for (CRect* frame : {&m_rectFrameDragHorz, &m_rectFrameDragVert}) {
      // Half the distance is taken on each axis: a pointer 40 to the right of the left edge moves
      // the outline 20 to the right.
      frame->OffsetRect((screenPoint.x - frame->left) / 2, (screenPoint.y - frame->top) / 2);
    }
  }
  if ((m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0) {
    // Only the outline of the other direction is shifted; the one that matches the bar's present
    // side keeps its place.
    m_rectDragVert.OffsetRect((screenPoint.x - m_rectDragVert.left) / 2, 0);
  } else if ((m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0) {
    m_rectDragHorz.OffsetRect(0, (screenPoint.y - m_rectDragHorz.top) / 2);
  }
  CanDock();
  // The outlines must be complete by now, because Move and Track work with them.
  Move(screenPoint);
  Track();
}
