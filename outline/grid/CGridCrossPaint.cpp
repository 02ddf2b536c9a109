// The grid's painting into the host's back buffer: background, body and
// header cells, the grid lines and the current row's focus frame, inside
// the dirty rectangle only.
#include "core/CGdiOutputDevice.h"
#include "outline/COutlineGridAdapter.h"
#include "outline/grid/CGridCross.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiTypes.h"

namespace {
// Paint draws the visible part of the grid in layers: background, body cells, header cells, then
// grid lines. It limits all drawing to m_DirtyRect, which the scroll commands fill in beforehand,
// and empties it at the end so that the next paint starts afresh. The cell methods check for
// missing or hidden rows and columns themselves, so Paint can pass them plain indexes.
// DrawBodyCell also stores each row's expand button rectangle on the row while drawing it.
constexpr COLORREF kPaintSelectedBack = 0xBBF8E6;
// This and the next value are indexes for the host's GetSysColor, not colours.
constexpr int kPaintHighlightText = 14;
constexpr int kPaintGridLines = 16;
constexpr int kPaintTextColumn = 3;
constexpr int kPaintIndent = 13;
constexpr int kPaintButton = 13;
}  // namespace

// Centres a 13 pixel square in the cell's height: top 0 and bottom 20 give (20 - 13) / 2 = 3, so
// the button spans 3 to 16. A row without children returns an empty rectangle, which replaces any
// button area stored on the row earlier.
RECT CGridCrossCell::DrawExpandButton(CGdiOutputDevice* device, int left, int top, int right, int bottom, int level) {
  if (m_pRow == nullptr || !m_pRow->m_HasChildren || m_pRow->m_pGrid == nullptr) return RECT{};
  const int buttonTop = top + (bottom - top - kPaintButton) / 2;
  m_pRow->m_pGrid->GetAdapter()->DrawExpandButton(device, left, buttonTop, left + kPaintButton,
                                                  buttonTop + kPaintButton, m_pRow);
  return RECT{left, buttonTop, left + kPaintButton, buttonTop + kPaintButton};
}

int CGridCross::Paint() {
  CGdiOutputDevice* device = m_pHost->m_pOutputDevice;
  if (device == nullptr) return 0;
  // -1 means not measured yet. The width is taken once and reused by later paints.
  if (m_SpaceWidth == -1) m_SpaceWidth = device->GetTextExtent(CString(" ")).cx;
  GetCurrentCell(nullptr);
  RECT client{};
  GetClientRect(&client);
  // An empty dirty rectangle means the whole client area, so a paint with no prepared rectangle
  // redraws everything.
  if (m_DirtyRect.right <= m_DirtyRect.left || m_DirtyRect.bottom <= m_DirtyRect.top) m_DirtyRect = client;
  RECT box{};
  // Leaving here keeps m_DirtyRect for the next paint and has not changed the clip.
  if (device->GetClipBox(&box) == ERROR) return 0;
  CRgn clip;
  clip.CreateRectRgnIndirect(&m_DirtyRect);
  device->SelectClipRgn(&clip);
  device->FillSolidRect(&m_DirtyRect, m_pAdapter->GetBackgroundColor());

  const int fixedH = GetFixedRowsHeight();
  const int fixedW = GetFixedColumnsWidth();
  const CGridCrossCellPos first = GetFirstVisibleCell();
  CGridCrossRange range;
  RECT covered{};
  GetVisibleRange(&range, &covered);
  // dx shifts the cells left by the hidden part of the first visible column. If column 0 is 100
  // wide, the first visible column is 1 and the bar stands at 130, dx is 100 - 130 = -30.
  int before = 0;
  for (int c = 0; c < first.column; ++c) before += ExtentOfColumn(c);
  const int dx = before - m_pScrollBars->GetHorzPos();

  auto drawRows = [&](int firstRow, int lastRow, int firstTop, bool header) {
    int top = firstTop;
    for (int r = firstRow; r <= lastRow && r < m_Rows.GetSize(); ++r) {
      // Right and bottom are inclusive: a row 20 high at top 0 ends at 19 and the next starts at
      // 20.
      const int bottom = top - 1 + ExtentOfRow(r);
      int left = fixedW;
      for (int c = first.column; c <= range.lastColumn && c < m_Columns.GetSize(); ++c) {
        const int right = left - 1 + ExtentOfColumn(c);
        RECT cell = {left + client.left + dx, top + client.top, right + client.left + dx, bottom + client.top};
        if (header) {
          DrawHeaderCell(device, r, c, cell, true);
        } else {
          DrawBodyCell(device, r, c, cell, true);
        }
        left = right + 1;
      }
      top = bottom + 1;
    }
  };
  // A negative first row means there is no body row to draw.
  if (range.firstRow >= 0) drawRows(first.row, range.lastRow, fixedH, false);
  // The header comes after the body and starts at 0 instead of below the fixed rows. With no fixed
  // rows the last index is -1 and nothing is drawn.
  drawRows(0, m_FixedRows - 1, 0, true);

  CPen pen(PS_SOLID, 1, m_pHost->GetSysColor(kPaintGridLines));
  CGdiObject* oldPen = device->SelectPen(&pen);
  int x = fixedW + client.left;
  for (int c = first.column; c <= range.lastColumn && c < m_Columns.GetSize(); ++c) {
    x += ExtentOfColumn(c);
    // The line falls on the column's last pixel, the same x as the inclusive right edge of its
    // cells.
    device->MoveTo(x - 1 + dx, fixedH + client.top);
    device->LineTo(x - 1 + dx, covered.bottom + client.top);
  }
  int y = fixedH + client.top;
  // The sum of the visible heights places one horizontal line, under the last visible row only.
  for (int r = first.row; r <= range.lastRow && r < m_Rows.GetSize(); ++r) y += ExtentOfRow(r);
  if (range.lastRow >= first.row) {
    device->MoveTo(fixedW + client.left, y - 1);
    device->LineTo(covered.right + client.left, y - 1);
  }
  // The pen must be deselected before it goes out of scope, as GDI cannot delete a selected
  // object.
  if (oldPen != nullptr) device->SelectObject(oldPen);
  device->SelectClipRgn(nullptr);
  m_DirtyRect = RECT{};
  return 1;
}

int CGridCross::DrawHeaderCell(CGdiOutputDevice* device, int row, int column, RECT rect, bool erase) {
  CGridCrossRow* record = GetRow(row);
  CGridCrossColumn* col = GetColumn(column);
  CGridCrossCell* cell = GetCell(row, column);
  if (record == nullptr || col == nullptr || cell == nullptr || !record->IsVisible() || !col->m_Visible) return 1;
  if (erase) device->FillSolidRect(&rect, m_HeaderBackColor);
  device->SetTextColor(m_HeaderTextColor);
  // The raised header frame: face, black outline, light and shadow edges.
  device->DrawButtonFace(rect, FALSE);
  CFont font;
  LOGFONT logFont{};
  // Without a usable font the LOGFONT stays zeroed, which asks for default font properties.
  if (m_pFont != nullptr && m_pFont->GetSafeHandle() != nullptr) m_pFont->GetLogFont(&logFont);
  font.CreateFontIndirect(&logFont);
  CFont* oldFont = device->SelectFont(&font);
  RECT text = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  device->SetBkMode(TRANSPARENT);
  // Together with the one pixel inset, a space width of 4 puts the text 5 pixels inside each side.
  text.left += m_SpaceWidth;
  text.right -= m_SpaceWidth;
  // DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE.
  UINT format = DT_SINGLELINE;
  const DWORD horizontal = cell->m_Flags & kGridAlignHorzMask;
  const DWORD vertical = cell->m_Flags & kGridAlignVertMask;
  format |= horizontal == kGridAlignRight ? DT_RIGHT : horizontal == kGridAlignCentre ? DT_CENTER : DT_LEFT;
  format |= vertical == kGridAlignBottom ? DT_BOTTOM : vertical == kGridAlignMiddle ? DT_VCENTER : DT_TOP;
  device->DrawText(cell->m_Text, &text, format);
  device->SelectFont(oldFont);
  return 1;
}

int CGridCross::DrawBodyCell(CGdiOutputDevice* device, int row, int column, RECT rect, bool erase) {
  CGridCrossRow* record = GetRow(row);
  CGridCrossColumn* col = GetColumn(column);
  CGridCrossCell* cell = GetCell(row, column);
  if (record == nullptr || col == nullptr || cell == nullptr || !record->IsVisible() || !col->m_Visible) return 1;
  // Keeps the full cell for the focus frame, because rect.left moves right as the parts are drawn.
  const RECT frame = rect;
  device->SetBkMode(TRANSPARENT);
  const bool selected = (cell->m_Flags & kGridCellSelected) != 0;
  const COLORREF back = selected ? kPaintSelectedBack : m_CellBackColor;
  const COLORREF textColor = selected ? m_pHost->GetSysColor(kPaintHighlightText) : m_TextColor;
  if (erase || selected) {
    // FillSolidRect leaves out the bottom edge while rect.bottom is inclusive, hence the extra
    // pixel. The right edge is not extended, as Paint draws the grid line on that pixel column.
    RECT fill = {rect.left, rect.top, rect.right, rect.bottom + 1};
    device->FillSolidRect(&fill, back);
  }
  device->SetTextColor(textColor);
  m_pAdapter->DrawIndicator(record, column, device, rect.left, rect.top, rect.right, rect.bottom);
  // With left 100, level 2 and a space width of 4, the button starts at 100 + 5 + 26 = 131 and the
  // text at 131 + 13 + 4 = 148.
  rect.left += 5 + record->m_Level * kPaintIndent;
  if (column == kPaintTextColumn) {
    record->m_ExpandButton = cell->DrawExpandButton(device, rect.left, rect.top, rect.right, rect.bottom,
                                                    record->m_Level);
  }
  rect.left += kPaintButton + m_SpaceWidth;
  // A selected cell keeps the highlight text colour even when it is read-only.
  if (cell->IsReadOnly() && !selected) device->SetTextColor(m_ReadOnlyTextColor);
  if (column == kPaintTextColumn) {
    // The number gets the rectangle by pointer and must come first: the item text is drawn in
    // whatever rectangle it leaves.
    m_pAdapter->DrawAutoNumber(record, device, &rect, m_pHost->GetLogPixelsY());
    m_pAdapter->DrawItemText(record, device, rect);
    if (row == m_Current.row) {
      // In OPAQUE mode the gaps of the dotted pen are filled with the background colour, so the
      // frame shows on any fill. Mode and colour are put back afterwards.
      const int oldMode = device->SetBkMode(OPAQUE);
      const COLORREF oldBack = device->SetBkColor(m_CellBackColor);
      CPen dotted(PS_DOT, 1, m_TextColor);
      CGdiObject* oldPen = device->SelectPen(&dotted);
      device->MoveTo(frame.right - 1, frame.top);
      device->LineTo(frame.left, frame.top);
      device->LineTo(frame.left, frame.bottom);
      device->LineTo(frame.right - 1, frame.bottom);
      device->LineTo(frame.right - 1, frame.top);
      if (oldPen != nullptr) device->SelectObject(oldPen);
      device->SetBkColor(oldBack);
      device->SetBkMode(oldMode);
    }
  }
  return 1;
}
