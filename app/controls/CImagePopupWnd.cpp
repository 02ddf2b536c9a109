/*
 * Shows a column of images in a pop-up window and keeps the index of the one under the mouse. The
 * calls go in order: Create, SetImageList, then Show, which reads the image size and count to size
 * the window. After that TrackPoint and the window's own mouse moves both end in SelectAt, which
 * repaints just the cell left and the cell entered. Hiding keeps the selection, so it can still be
 * read until the next Show clears it.
 */
#include "app/controls/CImagePopupWnd.h"

#include "platform/base/ResourceException.h"
#include "platform/gdi/CImageList.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/WindowApi.h"

namespace {

constexpr char kImagePopupWndClassName[] = "PlexarImagePopup";

// The class is registered by the first pop-up and found by later ones; a failure leaves the
// constructor as an exception.
void RegisterPopupClass() {
  WNDCLASS existing{};
  if (GetClassInfo(nullptr, kImagePopupWndClassName, &existing)) return;
  WNDCLASS popupClass{};
  popupClass.lpfnWndProc = DefWindowProc;
  popupClass.lpszClassName = kImagePopupWndClassName;
  if (!RegisterClass(&popupClass)) AfxThrowResourceException();
}

}  // namespace

BEGIN_MESSAGE_MAP(CImagePopupWnd, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CImagePopupWnd::CImagePopupWnd()
    : m_shadow(GetSysColor(COLOR_BTNSHADOW)), m_highlight(GetSysColor(COLOR_BTNHIGHLIGHT)) {
  RegisterPopupClass();
}

CImagePopupWnd::~CImagePopupWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CImagePopupWnd::Create(CWnd* owner) {
  return CreateEx(WS_EX_TOOLWINDOW, kImagePopupWndClassName, "", WS_POPUP, 0, 0, 0, 0, owner ? owner->m_hWnd : nullptr, nullptr);
}

void CImagePopupWnd::SetImageList(HIMAGELIST images) { m_images = images; }

// Height comes before width in the parameters. Five images in cells 20 high and 24 wide give a
// window of 26 by 102, the extra 2 being the one-pixel border on both sides.
void CImagePopupWnd::Show(int x, int y, int cellHeight, int cellWidth) {
  m_cellHeight = cellHeight;
  m_cellWidth = cellWidth;
  m_imageWidth = 0;
  m_imageHeight = 0;
  int count = 0;
  if (m_images) {
    m_images->GetIconSize(&m_imageWidth, &m_imageHeight);
    count = m_images->GetImageCount();
  }
  // No cell is selected until the mouse moves over one, so that a button
  // released at once takes no choice the user never pointed at.
  m_selection = -1;
  // There is no SWP_NOZORDER here, so the pop-up also comes to the top of the window order.
  SetWindowPos(nullptr, x, y, cellWidth + 2, cellHeight * count + 2, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void CImagePopupWnd::Hide() {
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void CImagePopupWnd::TrackPoint(POINT screenPoint) {
  CPoint point(screenPoint);
  ScreenToClient(&point);
  SelectAt(point);
}

void CImagePopupWnd::OnMouseMove(UINT flags, CPoint point) {
  CWnd::OnMouseMove(flags, point);
  SelectAt(point);
}

void CImagePopupWnd::OnLButtonUp(UINT flags, CPoint point) {
  CWnd::OnLButtonUp(flags, point);
  Hide();
}

// The top border line counts as the first cell. The bottom border line
// lies below the last image and selects nothing.
void CImagePopupWnd::SelectAt(CPoint point) {
  CRect client;
  GetClientRect(&client);
  int cell = -1;
  if (client.PtInRect(point) && m_cellHeight > 0) {
    // The 1 takes off the top border. With five cells of 20, y = 20 gives 19 / 20 = 0, y = 21
    // gives 1, and the bottom border at y = 101 gives 5, which becomes -1.
    cell = (point.y - 1) / m_cellHeight;
    const int count = m_images ? m_images->GetImageCount() : 0;
    if (cell >= count) cell = -1;
  }
  if (cell == m_selection) return;
  InvalidateCell(m_selection);
  InvalidateCell(cell);
  // OnPaint reads m_selection, so it must change before UpdateWindow paints the two invalidated
  // rows.
  m_selection = cell;
  UpdateWindow();
}

void CImagePopupWnd::InvalidateCell(int cell) {
  if (cell < 0) return;
  // Must match the cell rectangle in OnPaint, or part of the old highlight would remain.
  const CRect row(1, cell * m_cellHeight + 1, m_cellWidth + 1, (cell + 1) * m_cellHeight + 1);
  InvalidateRect(&row, FALSE);
}

void CImagePopupWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  CBrush black(RGB(0, 0, 0));
  dc.FrameRect(&client, &black);
  if (!m_images) return;
  const int count = m_images->GetImageCount();
  for (int i = 0; i < count; ++i) {
    const CRect cell(1, 1 + i * m_cellHeight, client.right - 1, 1 + (i + 1) * m_cellHeight);
    // Centres the image: one of 16 by 16 in a cell of 24 by 20 starts 4 pixels in and 2 down.
    const CPoint at(cell.left + (cell.Width() - m_imageWidth) / 2, cell.top + (cell.Height() - m_imageHeight) / 2);
    m_images->Draw(&dc, i, at, ILD_TRANSPARENT);
    if (i == m_selection) dc.Draw3dRect(&cell, m_highlight, m_shadow);
  }
}
