// The line-end picker: shafts with filled, open, outlined or round ends.
#include "app/controls/CLineEndMenu.h"

#include <algorithm>

#include "app/controls/OwnerDrawPainters.h"
#include "platform/base/CGeometry.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CLineEndMenu, COwnerDrawMenu)

namespace {

enum class EndFigure { Filled, Open, Outline, Circle };

// One end's figure with its tip at (tip, mid), reaching 10 pixels along
// the shaft in direction d.
void DrawEnd(CDC* dc, EndFigure figure, int tip, int mid, int d) {
  const int back = tip + 10 * d;
  switch (figure) {
    case EndFigure::Filled:
      dc->BeginPath();
      dc->MoveTo(tip, mid);
      dc->LineTo(back, mid + 5);
      dc->LineTo(back, mid - 5);
      dc->CloseFigure();
      dc->EndPath();
      dc->StrokeAndFillPath();
      break;
    case EndFigure::Open:
      dc->MoveTo(tip, mid);
      dc->LineTo(back, mid + 5);
      dc->MoveTo(tip, mid);
      dc->LineTo(back, mid - 5);
      break;
    case EndFigure::Outline:
      dc->MoveTo(tip, mid);
      dc->LineTo(back, mid + 5);
      dc->LineTo(back, mid - 5);
      dc->LineTo(tip, mid);
      break;
    case EndFigure::Circle:
      dc->Ellipse(std::min(tip, back), mid - 5, std::max(tip, back), mid + 5);
      break;
  }
}

}  // namespace

void CLineEndMenu::MeasureItem(LPMEASUREITEMSTRUCT measureItem) {
  if (measureItem == nullptr) return;
  measureItem->itemWidth = 100;
  measureItem->itemHeight = static_cast<UINT>(m_ItemHeight - 4);
}

void CLineEndMenu::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  if (TextOf(drawItem) == nullptr) return;
  const UINT id = drawItem->itemID;
  if (id == ID_LINE_END_NONE) return DrawItemAs(drawItem, IDS_NO_ARROWS);
  if (id == ID_LINE_END_MORE) return DrawItemAs(drawItem, IDS_MORE_ARROWS);
  // Which figure, and at which ends: the first nine items cycle through
  // left, right and both for each figure; the last three are the dots.
  const int t = static_cast<int>(id) - ID_LINE_END_1;
  EndFigure figure;
  int ends;  // 0 left, 1 right, 2 both
  if (t >= 0 && t < 9) {
    figure = t < 3 ? EndFigure::Filled : t < 6 ? EndFigure::Open : EndFigure::Outline;
    ends = t % 3;
  } else if (t >= 85 && t < 88) {
    figure = EndFigure::Circle;
    ends = t - 85;
  } else {
    return COwnerDrawMenu::DrawItem(drawItem);
  }
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  CItemClip clip(dc, drawItem->rcItem);
  if (!clip.IsOpen()) return;
  const CRect item(drawItem->rcItem);
  const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF colour = selected ? highlight : RGB(0, 0, 0);
  dc->SetBkMode(TRANSPARENT);

  CPen framePen(PS_SOLID, 1, selected ? highlight : ::GetSysColor(COLOR_MENU));
  CPen* oldPen = dc->SelectObject(&framePen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(item.left + 1, item.top + 1, item.right - 1, item.bottom - 1);

  const int bandTop = item.top + (item.Height() - 4) / 2;
  const int mid = bandTop + 2;
  const int left = item.left + 4;
  const int right = item.right - 4;
  CPen pen(PS_SOLID, 1, colour);
  CBrush brush(colour);
  dc->SelectObject(&pen);
  dc->SelectObject(&brush);
  const bool atLeft = ends != 1;
  const bool atRight = ends != 0;
  // Open arrows let the shaft run into the tip; the others stop it at the
  // figure's back.
  const int reach = figure == EndFigure::Open ? 0 : 10;
  if (atLeft) DrawEnd(dc, figure, left, mid, 1);
  if (atRight) DrawEnd(dc, figure, right, mid, -1);
  dc->MoveTo(atLeft ? left + reach : left, mid);
  dc->LineTo(atRight ? right - reach : right, mid);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}
