// The popup command list with a grid of colour swatches.
#include "app/controls/CPopupWnd.h"

#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

// The grid's 72 pixels and a margin of 2 above and below, 76 in all.
constexpr int kSwatchItemHeight = CPopupWnd::kGridWidth + 4;

}  // namespace

// The base handlers are not virtual, so these entries are what brings the two mouse messages here;
// the rest go on to the base's map.
BEGIN_MESSAGE_MAP(CPopupWnd, CPopupMenuWnd)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CPopupWnd::CPopupWnd() {
  std::fill(std::begin(m_SwatchColors), std::end(m_SwatchColors), RGB(0, 0, 0));
  m_SwatchColors[3] = RGB(255, 0, 0);
}

BOOL CPopupWnd::Popup(CWnd* owner, int x, int y, const UINT* ids, int count, UINT swatchCommand) {
  // Must be set before the base call, which measures the items and needs to know which one is the
  // grid.
  m_SwatchCommand = swatchCommand;
  const BOOL shown = CPopupMenuWnd::Popup(owner, x, y, ids, count);
  m_SwatchItem = -1;
  // Command 0 is left out of the search, or the first separator would become the grid.
  for (int i = 0; swatchCommand != 0 && i < GetItemCount(); ++i) {
    if (GetItem(i).commandId == swatchCommand) {
      m_SwatchItem = i;
      break;
    }
  }
  return shown;
}

void CPopupWnd::MeasureItem(Item& item) {
  CPopupMenuWnd::MeasureItem(item);
  // The width for separators and the grid, and for a text that cannot be measured. Other items
  // take their text width plus the 2 pixel margins that DrawItem leaves on each side.
  item.width = 96;
  if (item.commandId == 0) return;
  if (item.commandId == m_SwatchCommand) {
    item.height = kSwatchItemHeight;
    return;
  }
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return;
  dc.SelectObject(&MenuFont());
  item.width = dc.GetTextExtent(ShortName(item.commandId)).cx + 4;
}

// Centres the grid in the item. In a list 98 wide the area inside the margins runs from 2 to 96,
// so the grid runs from 13 to 85.
CRect CPopupWnd::GridRect() const {
  if (m_SwatchItem < 0) return CRect(0, 0, 0, 0);
  CRect area;
  GetItemRect(m_SwatchItem, &area);
  area.DeflateRect(2, 2);
  const int left = area.left + (area.Width() - kGridWidth) / 2;
  return CRect(left, area.top, left + kGridWidth, area.top + kGridWidth);
}

// Both coordinates must lie in the grid: the item is taller than the grid
// by its margins, and a point there belongs to no swatch.
int CPopupWnd::SwatchAt(CPoint point) const {
  const CRect grid = GridRect();
  if (grid.IsRectEmpty() || !grid.PtInRect(point)) return -1;
  // Column plus four times the row: a point 40 right and 20 down in the grid is in column 2, row
  // 1, which is swatch 6.
  return (point.x - grid.left) / kSwatchPitch + (point.y - grid.top) / kSwatchPitch * 4;
}

CRect CPopupWnd::GetSwatchRect(int swatch) const {
  const CRect grid = GridRect();
  if (grid.IsRectEmpty() || swatch < 0 || swatch >= kSwatchCount) return CRect(0, 0, 0, 0);
  const int left = grid.left + swatch % 4 * kSwatchPitch;
  const int top = grid.top + swatch / 4 * kSwatchPitch;
  return CRect(left, top, left + kSwatchPitch, top + kSwatchPitch);
}

void CPopupWnd::DrawItem(const CRect& rect, UINT commandId, CDC* dc, UINT state) {
  if (m_SwatchItem < 0 || commandId != m_SwatchCommand) {
    CPopupMenuWnd::DrawItem(rect, commandId, dc, state);
    return;
  }
  if (dc == nullptr || rect.IsRectEmpty()) return;
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
  CRect area = rect;
  area.DeflateRect(2, 2);
  // The same centring as GridRect, worked out from the rectangle passed in; the two must agree, or
  // the mouse would pick a different swatch from the one drawn.
  const int gridLeft = area.left + (area.Width() - kGridWidth) / 2;
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  for (int swatch = 0; swatch < kSwatchCount; ++swatch) {
    const int left = gridLeft + swatch % 4 * kSwatchPitch;
    const int top = area.top + swatch / 4 * kSwatchPitch;
    const CRect cell(left, top, left + kSwatchPitch, top + kSwatchPitch);
    if (swatch == m_HotSwatch) dc->Draw3dRect(&cell, highlight, shadow);
    CRect frame = cell;
    // The 18 pixel cell keeps its outer edge for the hot frame; the swatch's own frame is 12 wide
    // and the colour inside it 10.
    frame.DeflateRect(3, 3);
    dc->Draw3dRect(&frame, shadow, shadow);
    frame.DeflateRect(1, 1);
    dc->FillSolidRect(&frame, m_SwatchColors[swatch]);
  }
  dc->RestoreDC(saved);
}

void CPopupWnd::Execute() {
  // The test for a negative hot item is needed because both indexes are -1 when nothing is hot and
  // the list has no grid.
  if (m_HotItem < 0 || m_HotItem != m_SwatchItem) {
    CPopupMenuWnd::Execute();
    return;
  }
  // Between swatches there is nothing to choose.
  if (m_HotSwatch < 0) return;
  ::PostMessage(OwnerHandle(), WM_COMMAND,
                MAKEWPARAM(static_cast<WORD>(m_SwatchCommand), static_cast<WORD>(m_HotSwatch)), 0);
}

void CPopupWnd::SetHotSwatch(int swatch) {
  if (swatch == m_HotSwatch) return;
  const CRect before = GetSwatchRect(m_HotSwatch);
  const CRect after = GetSwatchRect(swatch);
  if (!before.IsRectEmpty()) InvalidateRect(&before, FALSE);
  if (!after.IsRectEmpty()) InvalidateRect(&after, FALSE);
  // Set before UpdateWindow, which paints at once and reads it in DrawItem.
  m_HotSwatch = swatch;
  UpdateWindow();
}

void CPopupWnd::OnMouseMove(UINT flags, CPoint point) {
  // The base goes first, as it brings m_HotItem up to date for the test below.
  CPopupMenuWnd::OnMouseMove(flags, point);
  SetHotSwatch(m_HotItem >= 0 && m_HotItem == m_SwatchItem ? SwatchAt(point) : -1);
}

void CPopupWnd::OnMouseLeave() {
  CPopupMenuWnd::OnMouseLeave();
  SetHotSwatch(-1);
}
