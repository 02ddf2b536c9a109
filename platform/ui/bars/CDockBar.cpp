// Dock bars: rows of docked bars, their sizes and placement.
#include "platform/ui/bars/CDockBar.h"

#include <algorithm>

// Keeps docked bars in rows and works out their sizes and positions. InsertBar and RemoveBar
// maintain m_rows: a bar has at most one slot, slots are sorted by position and empty rows are
// dropped. CalcFixedLayout and LayoutBars both measure through BarSize and RowThickness, so the
// size asked for and the placement agree. The rows do not own their bars.
IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BOOL CDockBar::Create(CWnd* parent, DWORD align, UINT id) {
  SetBorders(0, 0, 0, 0);
  return CreateBar(nullptr, WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, align & CBRS_ALIGN_ANY, parent, id);
}

int CDockBar::GetCount() const {
  int count = 0;
  for (const auto& row : m_rows) count += static_cast<int>(row.size());
  return count;
}

BOOL CDockBar::FindBar(const CControlBar* bar, int* row, int* pos) const {
  for (size_t r = 0; r < m_rows.size(); ++r) {
    for (const Slot& slot : m_rows[r]) {
      if (slot.bar != bar) continue;
      if (row) *row = static_cast<int>(r);
      if (pos) *pos = slot.pos;
      return TRUE;
    }
  }
  return FALSE;
}

void CDockBar::InsertBar(CControlBar* bar, int row, int pos, bool newRow) {
  RemoveBar(bar);
  // Clamped only after RemoveBar, which may have closed up a row and made the list shorter.
  row = std::clamp(row, 0, static_cast<int>(m_rows.size()));
  pos = std::max(0, pos);
  if (newRow || row == static_cast<int>(m_rows.size())) {
    m_rows.insert(m_rows.begin() + row, std::vector<Slot>{});
  }
  auto& slots = m_rows[static_cast<size_t>(row)];
  slots.push_back({bar, pos});
  // The sort is stable, so a bar inserted at a position already taken goes after the one there.
  std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.pos < b.pos; });
  bar->m_pDockBar = this;
}

void CDockBar::RemoveBar(CControlBar* bar) {
  for (auto& row : m_rows) {
    row.erase(std::remove_if(row.begin(), row.end(), [bar](const Slot& s) { return s.bar == bar; }), row.end());
  }
  m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [](const auto& row) { return row.empty(); }),
               m_rows.end());
  // The bar may already belong to another dock, and that link must survive.
  if (bar->m_pDockBar == this) bar->m_pDockBar = nullptr;
}

CSize CDockBar::BarSize(CControlBar* bar) const {
  if (m_bFloating) return bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
  const BOOL horz = IsHorizontal();
  return bar->CalcDynamicLayout(-1, horz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK);
}

std::vector<int> CDockBar::RowThickness() {
  std::vector<int> thickness;
  const bool horz = IsHorizontal() || m_bFloating;
  for (const auto& row : m_rows) {
    int t = 0;
    for (const Slot& slot : row) {
      // Hidden bars keep their slots but add no thickness, so they return to the same place when
      // shown.
      if (!slot.bar->IsVisible()) continue;
      const CSize size = BarSize(slot.bar);
      t = std::max(t, static_cast<int>(horz ? size.cy : size.cx));
    }
    thickness.push_back(t);
  }
  return thickness;
}

int CDockBar::RowFromOffset(int offset) {
  const std::vector<int> thickness = RowThickness();
  int start = 0;
  for (size_t r = 0; r < thickness.size(); ++r) {
    // With thicknesses 26, 0 and 30, offset 26 falls in row 2, as a row of zero thickness cannot
    // be hit, and offset 56 answers 3, one past the last.
    if (offset < start + thickness[r]) return static_cast<int>(r);
    start += thickness[r];
  }
  return static_cast<int>(thickness.size());
}

CSize CDockBar::CalcFixedLayout(BOOL stretch, BOOL) {
  const bool horz = IsHorizontal() || m_bFloating;
  int across = 0;
  for (int t : RowThickness()) across += t;
  int along = 0;
  for (const auto& row : m_rows) {
    int end = 0;
    for (const Slot& slot : row) {
      if (!slot.bar->IsVisible()) continue;
      const CSize size = BarSize(slot.bar);
      // Bars of 80 and 60 at positions 0 and 50 end at 80, then max(80, 50) + 60 = 140.
      end = std::max(end, slot.pos) + static_cast<int>(horz ? size.cx : size.cy);
    }
    along = std::max(along, end);
  }
  if (stretch && !m_bFloating) along = 32767;
  return horz ? CSize(along, across) : CSize(across, along);
}

void CDockBar::LayoutBars() {
  const bool horz = IsHorizontal() || m_bFloating;
  const std::vector<int> thickness = RowThickness();
  CRect client;
  GetClientRect(&client);
  const int length = horz ? client.Width() : client.Height();
  int start = 0;
  for (size_t r = 0; r < m_rows.size(); ++r) {
    int cursor = 0;
    for (const Slot& slot : m_rows[r]) {
      CControlBar* bar = slot.bar;
      if (!bar->IsVisible()) continue;
      const CSize size = BarSize(bar);
      const int extent = static_cast<int>(horz ? size.cx : size.cy);
      // A bar keeps its place along the row unless the one before it, or
      // the end of the dock, pushes it back.
      int at = std::max(cursor, slot.pos);
      // In a dock 300 long, a bar of 100 at position 250 moves back to 200. If the one before it
      // ends at 230 it starts there instead and runs past the end, since bars do not overlap.
      if (at + extent > length) at = std::max(cursor, length - extent);
      if (horz) {
        bar->MoveWindow(at, start, extent, thickness[r]);
      } else {
        bar->MoveWindow(start, at, thickness[r], extent);
      }
      cursor = at + extent;
    }
    start += thickness[r];
  }
}

void CDockBar::DoPaint(CDC*) {}

void CDockBar::PostNcDestroy() {
  // Nothing may touch the object after this, so only dock bars made with new may set the flag.
  if (m_bAutoDelete) delete this;
}
