// The hatch-pattern picker: swatches of white and of the six hatches.
#include "app/controls/CSwatchMenu.h"

#include "app/controls/OwnerDrawPainters.h"
#include "platform/base/CGeometry.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "resources/resource.h"

// Paints a menu item according to its text: "N" and "M" become resource strings, "1" to "7" become
// swatches, and anything else goes to the base class.
IMPLEMENT_DYNAMIC(CSwatchMenu, COwnerDrawMenu)

void CSwatchMenu::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  const COwnerDrawText* text = TextOf(drawItem);
  if (text == nullptr) return;
  if (text->m_Text == "N") return DrawItemAs(drawItem, IDS_NO_PATTERN);
  if (text->m_Text == "M") return DrawItemAs(drawItem, IDS_MORE_PATTERN);
  const CString& digits = text->m_Text;
  // Only a single digit from 1 to 7 counts; "12" or "8" gives 0.
  const int n = digits.GetLength() == 1 && digits[0] >= '1' && digits[0] <= '7' ? digits[0] - '0' : 0;
  if (n == 0) return COwnerDrawMenu::DrawItem(drawItem);
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  CItemClip clip(dc, drawItem->rcItem);
  if (!clip.IsOpen()) return;
  CRect rect(drawItem->rcItem);
  dc->DPtoLP(&rect);
  CRect swatch = rect;
  swatch.DeflateRect(2, 2);
  CBrush brush;
  if (n == 1) {
    brush.CreateSolidBrush(RGB(255, 255, 255));
  } else {
    // Hatch styles run from 0 to 5, so "2" gives HS_HORIZONTAL and "7" gives HS_DIAGCROSS.
    brush.CreateHatchBrush(n - 2, RGB(0, 0, 0));
  }
  dc->FillRect(&swatch, &brush);
  const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
  // The frame is drawn for unselected items too, in the menu colour, which wipes out the highlight
  // left when the selection moves on.
  CPen pen(PS_SOLID, 2, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  CPen* oldPen = dc->SelectObject(&pen);
  dc->MoveTo(rect.right - 1, rect.top + 1);
  dc->LineTo(rect.left + 1, rect.top + 1);
  dc->LineTo(rect.left + 1, rect.bottom - 1);
  dc->LineTo(rect.right - 1, rect.bottom - 1);
  dc->LineTo(rect.right - 1, rect.top + 1);
  dc->SelectObject(oldPen);
}
