// The system's small buttons, drawn with the classic three-dimensional edges.
#include "platform/ui/FrameControls.h"

#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

// Draws two mirrored diagonals, one row per step. On a face 14 wide and 12 high the size is 6,
// starting 4 in and 3 down; row 0 has its strokes at columns 0 and 4, and both meet at column 2 in
// row 2.
void DrawCloseGlyph(CDC& dc, const RECT& face, COLORREF colour) {
  const int width = face.right - face.left;
  const int height = face.bottom - face.top;
  // The cross fills the middle half of the face, two pixels thick, so it
  // stays legible from the smallest caption size up.
  const int size = std::max(2, std::min(width, height) / 2);
  const int left = face.left + (width - size) / 2;
  const int top = face.top + (height - size) / 2;
  const int stroke = std::min(2, size);
  for (int i = 0; i < size; ++i) {
    dc.FillSolidRect(left + i, top + i, stroke, 1, colour);
    dc.FillSolidRect(left + size - i - stroke, top + i, stroke, 1, colour);
  }
}

}  // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT kind, UINT state) {
  if (!hdc || !rect || rect->right <= rect->left || rect->bottom <= rect->top) return FALSE;
  // The low byte of the state selects the caption button and the higher bits are flags. Any other
  // control or button returns FALSE with nothing drawn.
  if (kind != DFC_CAPTION || (state & 0xFF) != DFCS_CAPTIONCLOSE) return FALSE;
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return FALSE;
  const bool pushed = (state & DFCS_PUSHED) != 0;
  RECT face = *rect;
  dc->FillSolidRect(&face, GetSysColor(COLOR_BTNFACE));
  // Tested before pushed, so a flat button keeps its single-line edge when pressed and only its
  // cross moves.
  if (state & (DFCS_FLAT | DFCS_MONO)) {
    dc->Draw3dRect(&face, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  } else if (pushed) {
    dc->Draw3dRect(&face, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    InflateRect(&face, -1, -1);
    dc->Draw3dRect(&face, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
  } else {
    dc->Draw3dRect(&face, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    InflateRect(&face, -1, -1);
    dc->Draw3dRect(&face, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  }
  // The edge branches shrink the face by different amounts, so it is reset to give the cross the
  // same place in all of them. A 16 by 14 button leaves 12 by 10, hence a cross of size 5.
  face = *rect;
  InflateRect(&face, -2, -2);
  if (pushed) OffsetRect(&face, 1, 1);
  const COLORREF glyph = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  DrawCloseGlyph(*dc, face, glyph);
  return TRUE;
}
