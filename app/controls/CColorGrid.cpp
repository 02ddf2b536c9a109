// The palette colour grid.
#include "app/controls/CColorGrid.h"

#include <cstdlib>

#include "core/CGdiOutputDevice.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/dialogs/CColorDialog.h"

// Paints the palette as a grid of swatches and moves a highlight frame with the mouse. Mouse
// messages that reach the grid go to the parent in the parent's coordinates, and the Choose Color
// dialog answers a move by calling TrackMouse, which updates m_HotIndex. OnPaint draws the whole
// grid, while TrackMouse redraws just the two frames that change; both use DrawCellFrame.
BEGIN_MESSAGE_MAP(CColorGrid, CStatic)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL CColorGrid::Create(int x, int y, CWnd* parent) {
  m_pParent = parent;
  return CStatic::Create("", WS_CHILD | WS_VISIBLE, CRect(x, y, x + kSize, y + kSize), parent, 0xFFFF);
}

void CColorGrid::SetSelection(int index) {
  if (index >= -1 && index < kCellCount) m_Selection = index;
}

CRect CColorGrid::GetSwatchRect(int index) {
  // Index 17 is column 1 of row 1, so left and top are 4 + 18 = 22 and right and bottom 39. The
  // swatch is 17 pixels wide, and the 18th of the pitch is left for the dividing line.
  const int left = kMargin + index % kColumns * kPitch;
  const int top = kMargin + index / kColumns * kPitch;
  return CRect(left, top, left + kPitch - 1, top + kPitch - 1);
}

COLORREF CColorGrid::HighlightOf(COLORREF colour) {
  // Each channel becomes its distance from 220, so a dark swatch gets a light frame and a light
  // one a dark frame: 0 gives 220 and 255 gives 35.
  return RGB(std::abs(220 - GetRValue(colour)), std::abs(220 - GetGValue(colour)), std::abs(220 - GetBValue(colour)));
}

// Two outlines, the second one pixel further in; a cell that is not
// highlighted gets them in its own colour, which erases an earlier frame.
void CColorGrid::DrawCellFrame(CGdiOutputDevice& device, int index, bool highlighted) const {
  if (index < 0 || index >= kCellCount) return;
  // The selected cell keeps its frame even when the mouse moves off it.
  highlighted = highlighted || index == m_Selection;
  const COLORREF colour = highlighted ? HighlightOf(m_Colors[index]) : m_Colors[index];
  CPen pen(PS_SOLID, 1, colour);
  CGdiObject* previous = device.SelectPen(&pen);
  const CRect swatch = GetSwatchRect(index);
  for (int in = 0; in < 2; ++in) {
    const int left = swatch.left + in;
    const int top = swatch.top + in;
    const int right = swatch.left + 16 - in;
    const int bottom = swatch.top + 16 - in;
    device.MoveTo(left, top);
    device.LineTo(right, top);
    device.LineTo(right, bottom);
    device.LineTo(left, bottom);
    device.LineTo(left, top);
  }
  // The pen must be out of the device before it is destroyed at the end of the scope.
  device.SelectObject(previous);
}

void CColorGrid::OnPaint() {
  CPaintDC dc(this);
  CGdiOutputDevice device;
  device.SetDC(&dc);
  CRect frame;
  GetClientRect(&frame);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF frames[4][2] = {{RGB(223, 223, 223), RGB(0, 0, 0)},
                                 {RGB(225, 225, 225), RGB(127, 127, 127)},
                                 {face, face},
                                 {RGB(0, 0, 0), RGB(0, 0, 0)}};
  // Four rings of one pixel each fill exactly kMargin, so the swatches start right inside them.
  for (const auto& colours : frames) {
    device.Draw3dRect(&frame, colours[0], colours[1]);
    frame.DeflateRect(1, 1);
  }
  for (int index = 0; index < kCellCount; ++index) {
    const CRect swatch = GetSwatchRect(index);
    CBrush brush(m_Colors[index]);
    device.FillRect(&swatch, &brush);
    // Draws the dividing lines right of and below the swatch. LineTo leaves out its end point,
    // hence left - 1 to reach the swatch's first column.
    device.MoveTo(swatch.right, swatch.top);
    device.LineTo(swatch.right, swatch.bottom);
    device.LineTo(swatch.left - 1, swatch.bottom);
    if (index == m_Selection) DrawCellFrame(device, index, true);
    if (index == m_HotIndex) DrawCellFrame(device, index, true);
  }
}

void CColorGrid::TrackMouse(int x, int y) {
  CRect inside;
  GetClientRect(&inside);
  inside.DeflateRect(kMargin, kMargin);
  if (!inside.PtInRect(CPoint(x, y))) return;
  // The point (40, 23) gives row 19 / 18 = 1 and column 36 / 18 = 2, so index 18. A dividing line
  // belongs to the swatch on its left or above it.
  const int index = (y - kMargin) / kPitch * kColumns + (x - kMargin) / kPitch;
  if (index == m_HotIndex || index < 0 || index >= kCellCount) return;
  CClientDC dc(this);
  CGdiOutputDevice device;
  device.SetDC(&dc);
  // The old frame goes before the new one is drawn, while m_HotIndex still names the old swatch.
  DrawCellFrame(device, m_HotIndex, false);
  DrawCellFrame(device, index, true);
  m_HotIndex = index;
}

void CColorGrid::EditHotColor() {
  CColorDialog dialog(RGB(0, 0, 0), 0, m_pParent);
  if (dialog.DoModal() != IDOK) return;
  // Only the grid's copy of the palette changes; nothing is repainted here.
  m_Colors[m_HotIndex] = dialog.GetColor();
}

void CColorGrid::PassToParent(UINT message, UINT flags, CPoint point) {
  if (m_pParent == nullptr || m_pParent->m_hWnd == nullptr) return;
  MapWindowPoints(m_pParent, &point, 1);
  // The casts keep the low 16 bits, so a negative coordinate survives for a receiver that reads it
  // as signed.
  m_pParent->SendMessage(message, flags, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

void CColorGrid::OnMouseMove(UINT flags, CPoint point) { PassToParent(WM_MOUSEMOVE, flags, point); }
void CColorGrid::OnLButtonDown(UINT flags, CPoint point) { PassToParent(WM_LBUTTONDOWN, flags, point); }
void CColorGrid::OnLButtonUp(UINT flags, CPoint point) { PassToParent(WM_LBUTTONUP, flags, point); }
