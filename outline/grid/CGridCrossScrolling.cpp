// The grid's layout of its scroll bars and its twelve scroll commands. Line
// commands move the pixels on the screen and repaint only the uncovered
// strip; page and thumb commands repaint the whole scrolling area.
#include <algorithm>

#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossMode.h"

namespace {
// UpdateLayout compares the body with the space beside the fixed cells and sets the range, page
// size and position of both bars. The scroll commands then set m_DirtyRect for Paint, end any
// edit, change the bar position, invalidate what has to be redrawn and have it painted at once.
// Line commands first ask the current mode whether scrolling is allowed, and read the position
// back from the bar to learn how far to move the pixels. ScrollVert and ScrollHorz only pass on to
// the line commands.
constexpr int kGridHorzBar = 0;
constexpr int kGridVertBar = 1;
constexpr int kGridDefaultHorzStep = 5;
}  // namespace

void CGridCross::UpdateLayout() {
  RECT client{};
  GetClientRect(&client);
  // Set before the early return, so the next paint covers the whole client area even when no room
  // is left for the body.
  m_DirtyRect = client;
  const int fixedW = GetFixedColumnsWidth();
  const int fixedH = GetFixedRowsHeight();
  // With no room beside the fixed cells, the bars and content sizes keep their earlier values.
  if (client.left + fixedW >= client.right || client.top + fixedH >= client.bottom) return;
  const int viewWidth = client.right - fixedW;
  const int viewHeight = client.bottom - fixedH;
  const int bodyWidth = GetTotalWidth() - fixedW;
  const int bodyHeight = GetTotalHeight() - fixedH;
  // 0 means that the body fits and the bar is hidden. With a client width of 500, fixed columns of
  // 100 and a total of 900, the view is 400 and the content 800. The commands below also use this
  // value as the end of the range.
  m_ContentWidth = viewWidth < bodyWidth ? bodyWidth : 0;
  m_ContentHeight = viewHeight < bodyHeight ? bodyHeight : 0;
  m_pScrollBars->ShowScrollBar(kGridHorzBar, m_ContentWidth > 0);
  m_pScrollBars->ShowScrollBar(kGridVertBar, m_ContentHeight > 0);
  m_pScrollBars->SetHorzMin(0);
  m_pScrollBars->SetVertMin(0);
  m_pScrollBars->SetHorzMax(m_ContentWidth);
  m_pScrollBars->SetVertMax(m_ContentHeight);
  m_pScrollBars->SetHorzPage(viewWidth);
  m_pScrollBars->SetVertPage(viewHeight);
  // When the content has shrunk, a position past its new end is pulled back; content that fits
  // resets it to 0.
  if (m_pScrollBars->GetHorzPos() > m_ContentWidth) m_pScrollBars->SetHorzPos(m_ContentWidth);
  if (m_pScrollBars->GetVertPos() > m_ContentHeight) m_pScrollBars->SetVertPos(m_ContentHeight);
}

// ---- Horizontal ----

// A position at the end of the range may move by less than the step; the
// pixels move by the change the bar accepted, so the screen never shows
// columns the position does not.
int CGridCross::LineLeft(int step) {
  if (!GetMode()->CanScrollHorz()) return 0;
  const int pos = m_pScrollBars->GetHorzPos();
  if (pos <= 0) return 0;
  // A step of zero or less means the default of 5 pixels.
  const int s = step > 0 ? step : kGridDefaultHorzStep;
  RECT client{};
  GetClientRect(&client);
  m_DirtyRect = client;
  m_DirtyRect.right = client.left + s + 5;
  // Every scroll command here ends the edit before changing the position, while the cells are
  // still where the edit began.
  EndEdit();
  // From position 3 a step of 5 stops at 0, so moved becomes 3 and not 5.
  m_pScrollBars->SetHorzPos(std::max(pos - s, 0));
  const int moved = pos - m_pScrollBars->GetHorzPos();
  if (moved <= 0) return 0;
  const int fixedW = GetFixedColumnsWidth();
  RECT area = client;
  // The fixed columns stay out of the scrolled area and keep their place.
  area.left = fixedW;
  m_pScrollBars->ScrollWindow(moved, 0, &area);
  // The strip is a pixel wider on each side than the uncovered part, so the lines at its edges are
  // redrawn too.
  RECT strip = {fixedW - 1, client.top, fixedW + moved + 1, client.bottom};
  m_pHost->InvalidateRect(&strip);
  // Painting at once lets the next line command move pixels that are already up to date.
  m_pHost->UpdateWindow();
  return 0;
}

int CGridCross::LineRight(int step) {
  if (!GetMode()->CanScrollHorz()) return 0;
  const int pos = m_pScrollBars->GetHorzPos();
  if (pos >= m_ContentWidth) return 0;
  const int s = step > 0 ? step : kGridDefaultHorzStep;
  RECT client{};
  GetClientRect(&client);
  m_DirtyRect = client;
  // Wide enough for the strip below, since moved is at most s when the bar stops early.
  m_DirtyRect.left = client.right - s - 5;
  EndEdit();
  // No clamp here: the bar may accept less, and the next line reads back what it took.
  m_pScrollBars->SetHorzPos(pos + s);
  const int moved = m_pScrollBars->GetHorzPos() - pos;
  if (moved <= 0) return 0;
  RECT area = client;
  area.left = GetFixedColumnsWidth();
  // A negative distance moves the picture left and uncovers the right edge.
  m_pScrollBars->ScrollWindow(-moved, 0, &area);
  RECT strip = {client.right - moved - 1, client.top, client.right + 1, client.bottom};
  m_pHost->InvalidateRect(&strip);
  m_pHost->UpdateWindow();
  return 0;
}

int CGridCross::PageLeft(int) {
  const int pos = m_pScrollBars->GetHorzPos();
  if (pos <= 0) return 0;
  RECT client{};
  GetClientRect(&client);
  m_DirtyRect = client;
  EndEdit();
  const int fixedW = GetFixedColumnsWidth();
  // Goes back by the visible body width: with client.right 500 and fixed columns of 100, position
  // 1000 becomes 600, and 300 becomes 0.
  m_pScrollBars->SetHorzPos(std::max(pos - (client.right - fixedW), 0));
  RECT area = client;
  area.left = fixedW;
  m_pHost->InvalidateRect(&area);
  m_pHost->UpdateWindow();
  return 0;
}

int CGridCross::PageRight(int) {
  const int pos = m_pScrollBars->GetHorzPos();
  if (pos >= m_ContentWidth) return 0;
  RECT client{};
  GetClientRect(&client);
  m_DirtyRect = client;
  EndEdit();
  const int fixedW = GetFixedColumnsWidth();
  // The mirror of PageLeft, stopping at m_ContentWidth.
  m_pScrollBars->SetHorzPos(std::min(m_ContentWidth, pos + client.right - fixedW));
  RECT area = client;
  area.left = fixedW;
  m_pHost->InvalidateRect(&area);
  m_pHost->UpdateWindow();
  return 0;
}

int CGridCross::HorzThumb(int pos) {
  RECT client{};
  GetClientRect(&client);
  m_DirtyRect = client;
  EndEdit();
  // The position is passed on unchecked, and the area is repainted even if it stays the same.
  m_pScrollBars->SetHorzPos(pos);
  RECT area = client;
  area.left = GetFixedColumnsWidth();
  m_pHost->InvalidateRect(&area);
  m_pHost->UpdateWindow();
  return 0;
}

// ---- Vertical ----

namespace {
// Top of row r0 measured from the first scrolled row: what the picture
// below the header shows at its top edge.
int GridFirstRowOffset(const CGridCross& grid) {
  // If rows 1 and 4 have tops of 20 and 80 and one row is fixed, a first row of 4 gives 60. With
  // the first body row on top, the offset is 0.
  const int r0 = grid.GetFirstVisibleCell().row;
  return r0 > grid.GetFixedRowCount() ? grid.GetRowTop(r0) - grid.GetRowTop(grid.GetFixedRowCount()) : 0;
}
}  // namespace

// Rows are never shown partly at the top, so the picture moves by the
// change of the first shown row's top, which at the end of the range can
// differ from the change of the position.
int CGridCross::LineUp(int) {
  if (!GetMode()->CanScrollVert()) return 0;
  const int v = m_pScrollBars->GetVertPos();
  const int r0 = GetFirstVisibleCell().row;
  // Stopping at the first body row also keeps the row above, whose height is used next, out of the
  // header.
  if (v <= 0 || r0 <= m_FixedRows) return 0;
  const int h = ExtentOfRow(r0 - 1);
  RECT client{};
  GetClientRect(&client);
  m_DirtyRect = client;
  EndEdit();
  // Taken before the position changes, because the offset depends on the bar's current position.
  const int before = GridFirstRowOffset(*this);
  m_pScrollBars->SetVertPos(std::max(v - h, 0));
  const int moved = before - GridFirstRowOffset(*this);
  // The position can change while the same row stays first; then there are no pixels to move.
  if (moved > 0) {
    const int fixedH = GetFixedRowsHeight();
    RECT area = client;
    area.top = fixedH;
    m_pScrollBars->ScrollWindow(0, moved, &area);
    RECT strip = {client.left, fixedH - 1, client.right, fixedH + moved + 1};
    m_pHost->InvalidateRect(&strip);
  }
  m_pHost->UpdateWindow();
  // Other cells may now lie under a still mouse, so the mode is told with (-1, -1) in place of a
  // real point. This is left out during auto-scrolling.
  if (!m_pHost->IsAutoScrolling()) GetMode()->OnMouseMove(0, -1, -1);
  return 0;
}

int CGridCross::LineDown(int) {
  if (!GetMode()->CanScrollVert()) return 0;
  const int v = m_pScrollBars->GetVertPos();
  if (v >= m_ContentHeight) return 0;
  // The step is the height of the row about to leave the top, where LineUp uses the row about to
  // appear.
  const int h = ExtentOfRow(GetFirstVisibleCell().row);
  RECT client{};
  GetClientRect(&client);
  m_DirtyRect = client;
  EndEdit();
  const int before = GridFirstRowOffset(*this);
  m_pScrollBars->SetVertPos(v + h);
  // If the bar did not move, nothing is scrolled and the mode is not told.
  if (m_pScrollBars->GetVertPos() == v) return 0;
  const int moved = GridFirstRowOffset(*this) - before;
  if (moved > 0) {
    RECT area = client;
    area.top = GetFixedRowsHeight();
    m_pScrollBars->ScrollWindow(0, -moved, &area);
    RECT strip = {client.left, client.bottom - moved - 1, client.right, client.bottom + 1};
    m_pHost->InvalidateRect(&strip);
  }
  m_pHost->UpdateWindow();
  if (!m_pHost->IsAutoScrolling()) GetMode()->OnMouseMove(0, -1, -1);
  return 0;
}

int CGridCross::PageUp(int) {
  const int v = m_pScrollBars->GetVertPos();
  if (v <= 0) return 0;
  RECT client{};
  GetClientRect(&client);
  m_DirtyRect = client;
  EndEdit();
  const int fixedH = GetFixedRowsHeight();
  // Pages go by pixels, not by whole rows: a client bottom of 600 and a header of 20 give a step
  // of 580.
  m_pScrollBars->SetVertPos(std::max(v - (client.bottom - fixedH), 0));
  RECT area = client;
  area.top = fixedH;
  m_pHost->InvalidateRect(&area);
  m_pHost->UpdateWindow();
  return 0;
}

int CGridCross::PageDown(int) {
  const int v = m_pScrollBars->GetVertPos();
  if (v >= m_ContentHeight) return 0;
  RECT client{};
  GetClientRect(&client);
  m_DirtyRect = client;
  EndEdit();
  const int fixedH = GetFixedRowsHeight();
  // Near the end the step is cut short at m_ContentHeight.
  m_pScrollBars->SetVertPos(std::min(m_ContentHeight, v + client.bottom - fixedH));
  RECT area = client;
  area.top = fixedH;
  m_pHost->InvalidateRect(&area);
  m_pHost->UpdateWindow();
  return 0;
}

int CGridCross::VertThumb(int pos) {
  RECT client{};
  GetClientRect(&client);
  m_DirtyRect = client;
  EndEdit();
  // As in HorzThumb, the position is not limited here.
  m_pScrollBars->SetVertPos(pos);
  RECT area = client;
  area.top = GetFixedRowsHeight();
  m_pHost->InvalidateRect(&area);
  m_pHost->UpdateWindow();
  return 0;
}

// Only the sign counts: a delta of 3 moves one row, just as 1 does. The result is 1 even when
// nothing moved.
int CGridCross::ScrollVert(int delta) {
  if (delta > 0) LineDown(0);
  if (delta < 0) LineUp(0);
  return 1;
}

// Here the size counts as well, as a pixel step: -8 becomes LineLeft(8). Zero does nothing.
int CGridCross::ScrollHorz(int delta) {
  if (delta > 0) LineRight(delta);
  if (delta < 0) LineLeft(-delta);
  return 1;
}
