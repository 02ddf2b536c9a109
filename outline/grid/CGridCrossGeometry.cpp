// The grid's geometry: which cells are shown, where a cell lies, which cell
// is under a point, and how wide the topic-text column must be. Vertical
// scrolling is by whole rows, so no row shows partly at the top.
#include <algorithm>

#include "outline/COutlineGridAdapter.h"
#include "outline/grid/CGridCross.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiTypes.h"

namespace {
// Converts between grid cells and client pixels by summing row and column extents from the current
// scroll position. GetFirstVisibleCell turns the two scroll bar positions into a starting cell,
// and the range, hit-test and origin methods walk on from it, with the fixed rows and columns
// placed first. Row positions come from a cache of running tops that GetRowTop rebuilds when
// m_RowTopsStale is set, while column positions are summed afresh. The last methods measure the
// topic text and size column 3 to suit it, laying the grid out again as they do.
constexpr int kGridTextColumn = 3;
constexpr int kGridIndentPerLevel = 13;

// Falls back to 96 when there is no screen DC or the reported value is not positive, so the result
// is above zero. A DC from GetDC has to be given back with ReleaseDC.
int GridScreenDpiX() {
  HDC dc = GetDC(nullptr);
  const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc != nullptr) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}
}  // namespace

int CGridCross::GetTextColumnDpi() { return GridScreenDpiX(); }

// Level 2, an m_SpaceWidth of 4 and 100 pixels of text give 26 + 4 + 100 + 18 = 148.
// OnLButtonDblClk adds the same indent, space and 18 to find where the text starts, so the two
// sums must change together.
int CGridCross::PreferredTextWidth(const CGridCrossRow* row, int textWidth) const {
  return row->m_Level * kGridIndentPerLevel + m_SpaceWidth + textWidth + 18;
}

int CGridCross::ExtentOfRow(int index) const { return m_Rows.IsValidIndex(index) ? m_Rows[index]->GetExtent() : 0; }

int CGridCross::ExtentOfColumn(int index) const {
  return m_Columns.IsValidIndex(index) ? m_Columns[index]->GetExtent() : 0;
}

int CGridCross::GetFixedColumnsWidth() const {
  int width = 0;
  for (int c = 0; c < m_FixedColumns; ++c) width += ExtentOfColumn(c);
  return width;
}

// The cache has one entry more than there are rows: extents 20, 30 and 25 give 0, 20, 50 and 75.
// The extra entry is the total height and lets a caller take the bottom of row r as the top of r +
// 1. Code that changes an extent or the row list must set m_RowTopsStale, or old tops are
// returned.
int CGridCross::GetRowTop(int index) const {
  if (m_RowTopsStale) {
    m_RowTops.resize(static_cast<std::size_t>(m_Rows.GetSize()) + 1);
    int top = 0;
    for (int r = 0; r < m_Rows.GetSize(); ++r) {
      m_RowTops[static_cast<std::size_t>(r)] = top;
      top += m_Rows[r]->GetExtent();
    }
    m_RowTops.back() = top;
    m_RowTopsStale = false;
  }
  // An index below 0 gives 0 and one past the end gives the total height; an empty grid still
  // holds the single entry 0.
  index = std::clamp(index, 0, m_Rows.GetSize());
  return m_RowTops[static_cast<std::size_t>(index)];
}

int CGridCross::GetFixedRowsHeight() const { return GetRowTop(m_FixedRows); }

int CGridCross::GetTotalWidth() const {
  int width = 0;
  for (int c = 0; c < m_Columns.GetSize(); ++c) width += ExtentOfColumn(c);
  return width;
}

int CGridCross::GetTotalHeight() const { return GetRowTop(m_Rows.GetSize()); }

int CGridCross::GetFirstBodyRow() const {
  for (int r = 0; r < m_Rows.GetSize(); ++r) {
    if (!m_Rows[r]->m_Header) return r;
  }
  return -1;
}

CGridCrossCellPos CGridCross::GetFirstVisibleCell() const {
  const int h = m_pScrollBars->GetHorzPos();
  const int v = m_pScrollBars->GetVertPos();
  int c0 = m_FixedColumns;
  // Adds widths until the sum reaches the position. With no fixed columns, widths 50, 60 and 70
  // and a position of 80, the sums 50 and 110 stop at column 1. The search goes no further than
  // the last column.
  for (int sum = 0; sum < h && c0 < m_Columns.GetSize() - 1;) {
    sum += ExtentOfColumn(c0);
    if (sum < h) ++c0;
  }
  // The first row whose top is at or below the position, short of the
  // last row.
  int r0 = m_FixedRows;
  if (v > 0 && r0 < m_Rows.GetSize() - 1) {
    // GetRowTop must run before the iterators are taken, since it may resize m_RowTops. With rows
    // 20 high, one fixed row and v = 30, wanted is 50 and the search lands on row 3, whose top is
    // 60.
    const int wanted = GetRowTop(r0) + v;
    const auto begin = m_RowTops.begin() + r0;
    const auto end = m_RowTops.begin() + (m_Rows.GetSize() - 1);
    r0 = static_cast<int>(std::lower_bound(begin, end, wanted) - m_RowTops.begin());
  }
  return {r0, c0};
}

int CGridCross::GetHorzRemainder() const {
  const int h = m_pScrollBars->GetHorzPos();
  if (h <= 0) return 0;
  const int c0 = GetFirstVisibleCell().column;
  int before = 0;
  for (int c = 0; c < c0; ++c) before += ExtentOfColumn(c);
  return h - before;
}

void CGridCross::GetVisibleRange(CGridCrossRange* range, RECT* covered) const {
  RECT client{};
  GetClientRect(&client);
  const CGridCrossCellPos first = GetFirstVisibleCell();
  int y = GetFixedRowsHeight();
  int r = first.row;
  for (; r < m_Rows.GetSize(); ++r) {
    y += ExtentOfRow(r);
    if (client.bottom < y) {
      y = client.bottom;
      break;
    }
  }
  // When the rows don't fill the client the loop runs past the end; the clamp then gives the last
  // row, or -1 in an empty grid.
  r = std::min(r, m_Rows.GetSize() - 1);
  int x = GetFixedColumnsWidth() - GetHorzRemainder();
  int c = first.column;
  for (; c < m_Columns.GetSize(); ++c) {
    x += ExtentOfColumn(c);
    if (x >= client.right) {
      x = client.right;
      break;
    }
  }
  c = std::min(c, m_Columns.GetSize() - 1);
  if (range != nullptr) *range = {first.row, first.column, r, c};
  if (covered != nullptr) *covered = {0, 0, x, y};
}

void CGridCross::GetFullyVisibleRange(CGridCrossRange* range) const {
  RECT client{};
  GetClientRect(&client);
  const CGridCrossCellPos first = GetFirstVisibleCell();
  int y = GetFixedRowsHeight();
  int r = first.row;
  for (; r < m_Rows.GetSize(); ++r) {
    y += ExtentOfRow(r);
    if (y >= client.bottom) break;
  }
  r = std::min(r, m_Rows.GetSize() - 1);
  // A row crossing the bottom edge is dropped, while one ending exactly on it stays. With the
  // bottom at 100, 20 of fixed rows and body rows of 30, the sums 50, 80 and 110 stop at the third
  // body row and step back to the second.
  if (r > 0 && y > client.bottom) --r;
  int x = GetFixedColumnsWidth();
  int c = first.column;
  for (; c < m_Columns.GetSize(); ++c) {
    x += ExtentOfColumn(c);
    if (x >= client.right) break;
  }
  c = std::min(c, m_Columns.GetSize() - 1);
  if (c > 0 && x > client.right) --c;
  *range = {first.row, first.column, r, c};
}

// Row and column are searched separately, so a point to the right of the last column can still
// give a row. A coordinate that meets no cell, or lies in the fixed area while includeFixed is
// false, leaves its half of the result at the default.
CGridCrossCellPos CGridCross::HitTest(int x, int y, bool includeFixed) const {
  RECT client{};
  GetClientRect(&client);
  x -= client.left;
  y -= client.top;
  const CGridCrossCellPos first = GetFirstVisibleCell();
  CGridCrossCellPos hit;
  const int fixedW = GetFixedColumnsWidth();
  if (x >= 0) {
    if (x < fixedW) {
      if (includeFixed) {
        int sum = 0;
        for (int c = 0; c < m_FixedColumns; ++c) {
          sum += ExtentOfColumn(c);
          if (sum > x) {
            hit.column = c;
            break;
          }
        }
      }
    } else {
      int sum = fixedW - GetHorzRemainder();
      for (int c = first.column; c < m_Columns.GetSize(); ++c) {
        sum += ExtentOfColumn(c);
        if (sum > x) {
          hit.column = c;
          break;
        }
      }
    }
  }
  const int fixedH = GetFixedRowsHeight();
  if (y >= 0) {
    if (y < fixedH) {
      if (includeFixed) {
        int sum = 0;
        for (int r = 0; r < m_FixedRows; ++r) {
          sum += ExtentOfRow(r);
          if (sum > y) {
            hit.row = r;
            break;
          }
        }
      }
    } else {
      int sum = fixedH;
      for (int r = first.row; r < m_Rows.GetSize(); ++r) {
        sum += ExtentOfRow(r);
        if (sum > y) {
          hit.row = r;
          break;
        }
      }
    }
  }
  return hit;
}

// Fails for a body cell scrolled off above or to the left, but not for one beyond the right or
// bottom edge, which gets an origin outside the client.
bool CGridCross::GetCellOrigin(int row, int column, POINT* point) const {
  if (!IsValidCell(row, column)) return false;
  const CGridCrossCellPos first = GetFirstVisibleCell();
  if ((row >= m_FixedRows && row < first.row) || (column >= m_FixedColumns && column < first.column)) return false;
  RECT client{};
  GetClientRect(&client);
  int x = client.left - GetHorzRemainder();
  if (column < m_FixedColumns) {
    for (int c = 0; c < column; ++c) x += ExtentOfColumn(c);
  } else {
    x += GetFixedColumnsWidth();
    for (int c = first.column; c < column; ++c) x += ExtentOfColumn(c);
  }
  int y = client.top;
  if (row < m_FixedRows) {
    y += GetRowTop(row);
  } else {
    y += GetFixedRowsHeight() + GetRowTop(row) - GetRowTop(first.row);
  }
  point->x = x;
  point->y = y;
  return true;
}

bool CGridCross::GetCellRect(int row, int column, RECT* rect) const {
  POINT origin{};
  if (!GetCellOrigin(row, column, &origin)) return false;
  rect->left = origin.x;
  rect->top = origin.y;
  // Right and bottom are the last pixels inside the cell, unlike the exclusive edges that
  // GetCellExtent returns.
  rect->right = origin.x + ExtentOfColumn(column) - 1;
  rect->bottom = origin.y + ExtentOfRow(row) - 1;
  return true;
}

bool CGridCross::GetCellExtent(int row, int column, RECT* rect) const {
  if (!IsValidCell(row, column)) return false;
  int left = 0;
  for (int c = m_FixedColumns; c < column; ++c) left += ExtentOfColumn(c);
  const int top = GetRowTop(std::max(row, m_FixedRows));
  *rect = {left, top, left + ExtentOfColumn(column), top + ExtentOfRow(row)};
  return true;
}

void CGridCross::EnsureVisible(int row, int column) {
  RECT extent{};
  if (!GetCellExtent(row, column, &extent)) return;
  CGridCrossRange range;
  GetVisibleRange(&range, nullptr);
  RECT client{};
  GetClientRect(&client);
  const int fixedH = GetFixedRowsHeight();
  extent.top -= fixedH;
  extent.bottom -= fixedH;
  const int current = m_pScrollBars->GetVertPos();
  int wanted = current;
  if (row > range.lastRow) {
    // Brings the row's bottom to the client's bottom. With rows 20 high, one fixed row and a
    // client 100 high, row 10 ends 200 below the fixed area, so the position becomes 200 - 80 =
    // 120 and rows 7 to 10 fill the view.
    wanted = extent.bottom - ((client.bottom - client.top) - fixedH);
  } else if (row < range.firstRow) {
    wanted = extent.top;
  }
  if (wanted != current) m_pScrollBars->SetVertPos(wanted);
}

bool CGridCross::IsCellInView(int row, int column) const {
  if (!IsValidCell(row, column) || !m_Rows[row]->IsVisible() || !m_Columns[column]->m_Visible) return false;
  const CGridCrossCellPos first = GetFirstVisibleCell();
  if ((row >= m_FixedRows && row < first.row) || (column >= m_FixedColumns && column < first.column)) return false;
  RECT client{};
  GetClientRect(&client);
  int x = 0;
  if (column < m_FixedColumns) {
    for (int c = 0; c <= column; ++c) x += ExtentOfColumn(c);
  } else {
    x = GetFixedColumnsWidth();
    for (int c = first.column; c <= column; ++c) x += ExtentOfColumn(c);
  }
  if (x >= client.right) return false;
  int y = 0;
  if (row < m_FixedRows) {
    y = GetRowTop(row + 1);
  } else {
    y = GetFixedRowsHeight() + GetRowTop(row + 1) - GetRowTop(first.row);
  }
  // The comparison is strict, so a cell that ends exactly on the bottom edge is refused, though
  // GetFullyVisibleRange would count its row.
  return y < client.bottom;
}

int CGridCross::GetTextColumnPreferredWidth() {
  const int dpi = GetTextColumnDpi();
  int widest = 0;
  for (int r = 1; r < m_Rows.GetSize(); ++r) {
    CGridCrossRow* row = m_Rows[r];
    widest = std::max(widest, PreferredTextWidth(row, m_pAdapter->GetItemTextWidth(row, dpi)));
  }
  return widest;
}

void CGridCross::FitTextColumn() {
  if (m_Columns.GetSize() <= kGridTextColumn) return;
  FitTextColumnTo(GetTextColumnPreferredWidth());
}

void CGridCross::FitTextColumnTo(int preferred) {
  if (m_Columns.GetSize() <= kGridTextColumn) return;
  const int fixed = ExtentOfColumn(0) + ExtentOfColumn(1) + ExtentOfColumn(2);
  CGridCrossColumn* text = m_Columns[kGridTextColumn];
  RECT client{};
  GetClientRect(&client);
  // UpdateLayout can change the client area, for instance when a scroll bar appears, and the width
  // depends on that area. The second pass works with the new size; stopping at two keeps a layout
  // that switches back and forth from looping.
  for (int pass = 0; pass < 2; ++pass) {
    // With a client 500 wide and 60 in the first three columns this is max(preferred, 439): the
    // column takes up the free space and asks for more when the text is longer.
    const int width = std::max(preferred, (client.right - client.left) - fixed - 1);
    text->m_Width = text->LimitWidth(width);
    UpdateLayout();
    RECT after{};
    GetClientRect(&after);
    if (after.left == client.left && after.top == client.top && after.right == client.right &&
        after.bottom == client.bottom) {
      break;
    }
    client = after;
  }
}

int CGridCross::GetRowPreferredWidth(int row) {
  int width = GetFixedColumnsWidth();
  for (int c = 0; c + 1 < m_Columns.GetSize(); ++c) width += ExtentOfColumn(c);
  if (CGridCrossRow* record = GetRow(row); record != nullptr) {
    width += m_pAdapter->GetItemTextWidth(record, GetTextColumnDpi());
  }
  return width;
}
