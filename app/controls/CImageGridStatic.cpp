/*
 * Draws an image list as a grid of equal cells and turns clicks into a selected index.
 * SetImageList comes first: it takes the cell size, resets the scroll position and decides whether
 * a vertical scroll bar is needed. Painting and hit testing both go through GetCellRect, which
 * works from the current client width and scroll position, so what is drawn and what is clicked
 * agree. Scrolling and clicking store a new position or selection and then ask for a repaint.
 */
#include "app/controls/CImageGridStatic.h"

#include <algorithm>

#include "platform/gdi/CImageList.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/controls/CScrollBar.h"

BEGIN_MESSAGE_MAP(CImageGridStatic, CStatic)
ON_WM_LBUTTONDOWN()
ON_WM_VSCROLL()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
// Each cell keeps 3 pixels free on every side.
constexpr int kCellMargin = 3;
constexpr int kCellGap = 2 * kCellMargin;
}  // namespace

// A client 200 pixels wide with cells of 32 gives (200 + 4) / 38 = 5 columns.
int CImageGridStatic::GetColumnCount() const {
  CRect client;
  GetClientRect(&client);
  // A control narrower than one cell still shows one column.
  return std::max(1, static_cast<int>((client.Width() + 4) / (m_cellWidth + kCellGap)));
}

// With 5 columns, cells of 32 by 32 and a scroll of 10, image 7 is in column 2 of row 1: left is 2
// * 38 + 3 = 79 and top is 38 - 10 + 3 = 31.
CRect CImageGridStatic::GetCellRect(int index) const {
  const int columns = GetColumnCount();
  const int left = (index % columns) * (m_cellWidth + kCellGap) + kCellMargin;
  const int top = (index / columns) * (m_cellHeight + kCellGap) - m_scrollPosition + kCellMargin;
  return CRect(left, top, left + m_cellWidth, top + m_cellHeight);
}

int CImageGridStatic::HitTest(CPoint point) const {
  if (!m_images) return -1;
  for (int i = 0; i < m_images->GetImageCount(); ++i) {
    if (GetCellRect(i).PtInRect(point)) return i;
  }
  return -1;
}

void CImageGridStatic::SetImageList(CImageList* images) {
  m_images = images;
  m_scrollPosition = 0;
  m_scrollMaximum = 0;
  m_cellWidth = 0;
  m_cellHeight = 0;
  if (m_images) m_images->GetIconSize(&m_cellWidth, &m_cellHeight);
  const int count = m_images ? m_images->GetImageCount() : 0;
  // The scroll bar is removed first so that the fit is judged at full width. Once it is put back
  // the client is narrower, so rectangle and columns are taken again.
  ModifyStyle(WS_VSCROLL, 0, SWP_FRAMECHANGED);
  CRect client;
  GetClientRect(&client);
  if (count > 0 && GetCellRect(count - 1).bottom > client.bottom) {
    ModifyStyle(0, WS_VSCROLL, SWP_FRAMECHANGED);
    GetClientRect(&client);
    const int columns = GetColumnCount();
    // Index of the last row, rounded up for a partly filled one: 12 images in 5 columns give 16 /
    // 5 - 1 = 2.
    const int lastRow = (count + columns - 1) / columns - 1;
    const int rowHeight = m_cellHeight + kCellGap;
    m_scrollMaximum = rowHeight * (lastRow - client.Height() / rowHeight);
    SetScrollRange(SB_VERT, 0, m_scrollMaximum, FALSE);
    SetScrollPos(SB_VERT, m_scrollPosition, TRUE);
    EnableScrollBar(SB_VERT, ESB_ENABLE_BOTH);
  }
  m_selection = 0;
  Invalidate();
}

void CImageGridStatic::OnVScroll(UINT code, UINT position, CScrollBar* scrollBar) {
  // A non-null scrollBar means a separate scroll bar control sent the message, not this window's
  // own bar.
  if (scrollBar) {
    CStatic::OnVScroll(code, position, scrollBar);
    return;
  }
  switch (code) {
    case SB_LINEUP: m_scrollPosition = std::max(0, m_scrollPosition - kLineStep); break;
    case SB_PAGEUP: m_scrollPosition = std::max(0, m_scrollPosition - kPageStep); break;
    case SB_LINEDOWN: m_scrollPosition = std::min(m_scrollMaximum, m_scrollPosition + kLineStep); break;
    case SB_PAGEDOWN: m_scrollPosition = std::min(m_scrollMaximum, m_scrollPosition + kPageStep); break;
    // The grid moves when the thumb is let go, not while it is dragged.
    case SB_THUMBPOSITION: m_scrollPosition = static_cast<int>(position); break;
    // Other codes, thumb dragging among them, leave before the repaint.
    default: CStatic::OnVScroll(code, position, scrollBar); return;
  }
  // Windows does not move the thumb of a window's own bar by itself; without this it would jump
  // back.
  SetScrollPos(SB_VERT, m_scrollPosition, TRUE);
  Invalidate(TRUE);
  CStatic::OnVScroll(code, position, scrollBar);
}

void CImageGridStatic::OnLButtonDown(UINT flags, CPoint point) {
  const int cell = HitTest(point);
  if (cell >= 0) {
    m_selection = cell;
    // No erase is needed: OnPaint frames unselected cells in the face colour, which covers the old
    // red frame. Scrolling does erase, because the images move.
    Invalidate(FALSE);
  }
  CStatic::OnLButtonDown(flags, point);
}

void CImageGridStatic::OnPaint() {
  CPaintDC dc(this);
  if (!m_images) return;
  CRect client;
  GetClientRect(&client);
  const COLORREF black = RGB(0, 0, 0);
  dc.Draw3dRect(&client, black, black);
  // Keeps half-scrolled cells from painting over the black border.
  dc.IntersectClipRect(client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
  CBrush red(RGB(255, 0, 0));
  CBrush face(GetSysColor(COLOR_BTNFACE));
  for (int i = 0; i < m_images->GetImageCount(); ++i) {
    CRect cell = GetCellRect(i);
    m_images->Draw(&dc, i, cell.TopLeft(), ILD_NORMAL);
    // The frame lies one pixel outside the image, within the cell's free margin.
    cell.InflateRect(1, 1);
    dc.FrameRect(&cell, i == m_selection ? &red : &face);
  }
}
