// Dragging bars between the frame's sides and floating windows.
#include "platform/ui/bars/CDockContext.h"

#include <cstdlib>

#include "platform/ui/Input.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/bars/FrameDocking.h"
#include "platform/ui/framework/CFrameWnd.h"

namespace {
// How far the pointer must move before a press on the bar becomes a drag.
constexpr int kDragThreshold = 4;
}  // namespace

CDockContext::CDockContext(CControlBar* bar) : m_pBar(bar) {}

void CDockContext::StartDrag(CPoint screenPoint) {
  InitLoop();
  m_ptLast = screenPoint;
  CRect rect;
  m_pBar->GetWindowRect(&rect);
  m_rectDragHorz = rect;
  m_rectDragVert = rect;
  m_rectFrameDragHorz = rect;
  m_rectFrameDragVert = rect;
  CanDock();
  Track();
}

void CDockContext::ToggleDocking() {
  if (m_pDockSite) AfxToggleDocking(m_pDockSite, m_pBar);
}

void CDockContext::StartResize(int, CPoint) {}

void CDockContext::InitLoop() {
  m_pDockSite = m_pBar->GetDockingFrame();
  m_dwDockStyle = m_pBar->GetDockStyle();
  m_dwStyle = m_pBar->GetBarStyle();
  m_bDragging = TRUE;
  m_bMoved = FALSE;
  m_ptStart = m_ptLast = CPoint(0, 0);
}

void CDockContext::CancelLoop() {
  m_bDragging = FALSE;
  if (::GetCapture() == m_pBar->GetSafeHwnd()) ::ReleaseCapture();
}

UINT CDockContext::CanDock() { return AfxDockSideAt(m_pDockSite, m_pBar, m_ptLast); }

void CDockContext::Move(CPoint screenPoint) {
  const CSize delta(screenPoint.x - m_ptLast.x, screenPoint.y - m_ptLast.y);
  m_rectDragHorz.OffsetRect(delta);
  m_rectDragVert.OffsetRect(delta);
  m_rectFrameDragHorz.OffsetRect(delta);
  m_rectFrameDragVert.OffsetRect(delta);
  m_ptLast = screenPoint;
  if (std::abs(screenPoint.x - m_ptStart.x) > kDragThreshold || std::abs(screenPoint.y - m_ptStart.y) > kDragThreshold) {
    m_bMoved = TRUE;
  }
}

BOOL CDockContext::Track() {
  if (!m_bDragging || !m_pDockSite) {
    m_bDragging = FALSE;
    return FALSE;
  }
  // The drag counts from where tracking begins.
  m_ptStart = m_ptLast;
  m_pBar->SetCapture();
  return TRUE;
}

void CDockContext::EndDrag(CPoint screenPoint) {
  if (!m_bDragging) return;
  // The outline moved with the pointer, so their distance is where the
  // bar was grabbed; the bar lands with the pointer at that place.
  Move(screenPoint);
  const CPoint offset(m_ptLast.x - m_rectFrameDragHorz.left, m_ptLast.y - m_rectFrameDragHorz.top);
  CancelLoop();
  if (m_bMoved && m_pDockSite) AfxDropControlBar(m_pDockSite, m_pBar, screenPoint, offset);
}
