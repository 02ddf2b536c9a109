// The line-style picker: dash patterns as solid fills along a band.
#include "app/controls/CLineStyleMenu.h"

#include <algorithm>

#include "app/controls/OwnerDrawPainters.h"
#include "platform/base/CGeometry.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CLineStyleMenu, COwnerDrawMenu)

namespace {

// One sample: dashes at offsets within a repeat, the repeats' period, and
// the divisor of the band width that bounds the number of repeats.
struct DashSample {
  int dashes;
  int offsets[3];
  int lengths[3];
  int period;
  int countDivisor;
};

constexpr DashSample kSamples[] = {
    {1, {0}, {0}, 0, 0},                        // 32939: the whole band
    {1, {0}, {19}, 26, 26},                     // 32940
    {1, {0}, {8}, 15, 15},                      // 32941
    {2, {0, 26}, {19, 8}, 41, 42},              // 32942
    {3, {0, 26, 41}, {19, 8, 8}, 56, 57},       // 32943
};

// The dashes of a sample along the band [left, left + width) x [top,
// top + 4), each cut at the band's right edge. Only the repeats that reach
// into the visible part are visited, so a band of any width costs no more
// than the pixels that can show.
void DrawSample(CDC* dc, const DashSample& sample, int left, int top, int width, COLORREF colour) {
  if (width <= 0) return;
  if (sample.period == 0) {
    dc->FillSolidRect(left, top, width, 4, colour);
    return;
  }
  CRect visible;
  dc->GetClipBox(&visible);
  const long long repeats = width / sample.countDivisor + 1;
  const int extent = sample.offsets[sample.dashes - 1] + sample.lengths[sample.dashes - 1];
  const long long first =
      std::max<long long>(0, (static_cast<long long>(visible.left) - left - extent) / sample.period);
  for (long long k = first; k < repeats; ++k) {
    const long long start = k * sample.period;
    if (left + start > visible.right) return;
    for (int d = 0; d < sample.dashes; ++d) {
      const long long x = start + sample.offsets[d];
      // No dash starts beyond the band's right edge.
      if (x >= width) return;
      const long long length = std::min<long long>(sample.lengths[d], width - x);
      dc->FillSolidRect(static_cast<int>(left + x), top, static_cast<int>(length), 4, colour);
    }
  }
}

}  // namespace

void CLineStyleMenu::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  const COwnerDrawText* text = TextOf(drawItem);
  if (text == nullptr) return;
  if (text->m_Text == "N") return DrawItemAs(drawItem, IDS_NO_LINE);
  if (text->m_Text == "M") return DrawItemAs(drawItem, IDS_MORE_LINE_STYLE);
  const int sample = static_cast<int>(drawItem->itemID) - ID_LINE_STYLE_1;
  if (sample < 0 || sample >= static_cast<int>(std::size(kSamples))) return COwnerDrawMenu::DrawItem(drawItem);
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  CItemClip clip(dc, drawItem->rcItem);
  if (!clip.IsOpen()) return;
  const CRect item(drawItem->rcItem);
  const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  dc->SetBkMode(TRANSPARENT);
  CPen framePen(PS_SOLID, 1, selected ? highlight : ::GetSysColor(COLOR_MENU));
  CPen* oldPen = dc->SelectObject(&framePen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(item.left + 1, item.top + 1, item.right - 1, item.bottom - 1);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  const int top = item.top + (item.Height() - 4) / 2;
  DrawSample(dc, kSamples[sample], item.left + 4, top, item.Width() - 8, selected ? highlight : RGB(0, 0, 0));
}
