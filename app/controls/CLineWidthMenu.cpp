// The line-width picker: each width as a band of its size on the screen,
// labelled with its number.
#include "app/controls/CLineWidthMenu.h"

#include <algorithm>
#include <cstdlib>

#include "app/controls/OwnerDrawPainters.h"
#include "platform/base/CGeometry.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "resources/resource.h"

// Paints a menu whose item texts carry the data: a number becomes a label followed by a line of
// that thickness, while "N" and "M" become resource strings. Text that does not parse as a width
// goes to the base class. Measuring gives each item the same size, so thick samples do not enlarge
// their rows.
IMPLEMENT_DYNAMIC(CLineWidthMenu, COwnerDrawMenu)

void CLineWidthMenu::MeasureItem(LPMEASUREITEMSTRUCT measureItem) {
  if (measureItem == nullptr) return;
  measureItem->itemWidth = 120;
  measureItem->itemHeight = static_cast<UINT>(m_ItemHeight - 4);
}

void CLineWidthMenu::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  const COwnerDrawText* text = TextOf(drawItem);
  if (text == nullptr) return;
  if (text->m_Text == "N") return DrawItemAs(drawItem, IDS_NO_LINE);
  if (text->m_Text == "M") return DrawItemAs(drawItem, IDS_MORE_LINE_WIDTH);
  // The width in tenths of a millimetre; a text that is not a number is
  // drawn as text.
  const char* digits = text->m_Text;
  char* end = nullptr;
  const long n = std::strtol(digits, &end, 10);
  // Rejects empty text, trailing characters as in "12a", and negatives. The upper bound also
  // catches the LONG_MAX that strtol returns on overflow, and keeps the pixel product below within
  // a 32-bit long.
  if (end == digits || *end != '\0' || n < 0 || n > 100000) return COwnerDrawMenu::DrawItem(drawItem);
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  CItemClip clip(dc, drawItem->rcItem);
  if (!clip.IsOpen()) return;
  const CRect item(drawItem->rcItem);
  const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF colour = selected ? highlight : RGB(0, 0, 0);
  dc->SetBkMode(TRANSPARENT);

  CString label;
  label.Format("%ld:", n);
  // A fixed sample text sets the column, so the bands of all items start at the same x; DrawText
  // cuts a longer label at the column's edge.
  const int labelWidth = dc->GetTextExtent(CString("20: ")).cx;
  CRect labelRect(item.left + 1, item.top, std::min<int>(item.left + labelWidth, item.right), item.bottom);
  dc->DrawText(label, &labelRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);

  // n hundredths of a millimetre at 96 pixels per inch.
  const int height = static_cast<int>(n * 10 * 96 / 2540);
  const int left = item.left + labelWidth;
  const int right = item.right - 4;
  if (right > left) {
    // Below n = 3 the height truncates to 0 (n = 2 gives 1920 / 2540), so a one-pixel line stands
    // in for the band.
    if (n * 10 >= 30) {
      dc->FillSolidRect(left, item.top + (item.Height() - height) / 2, right - left, height, colour);
    } else {
      CPen pen(PS_SOLID, 1, colour);
      CPen* oldPen = dc->SelectObject(&pen);
      const int middle = item.top + item.Height() / 2;
      dc->MoveTo(left, middle);
      dc->LineTo(right, middle);
      dc->SelectObject(oldPen);
    }
  }
  CPen framePen(PS_SOLID, 1, selected ? highlight : ::GetSysColor(COLOR_MENU));
  CPen* oldPen = dc->SelectObject(&framePen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(&item);
  // The old objects go back before framePen is destroyed, as GDI does not delete a pen still
  // selected into a device context.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}
