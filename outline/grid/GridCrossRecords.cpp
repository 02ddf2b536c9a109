// The grid's row, column and cell records.
#include "outline/grid/GridCrossRecords.h"

#include "outline/grid/CGridCross.h"

// Keeps row and column sizes within their limits and gives a row its cells, which a header row
// fills from the grid's column captions. A row without a grid changes only itself. Captions can OR
// their alignment in because centre (3) and middle (0xC) fill their whole masks.
void CGridCrossCell::SetCaption(const CString& text) {
  m_Flags |= kGridCellCaption | kGridAlignCentre | kGridAlignMiddle;
  m_Text = text;
}

int CGridCrossColumn::LimitWidth(int width) const {
  // A negative limit means unset. The maximum is tested last and so wins a conflict: minimum 20
  // with maximum 10 gives 10.
  if (m_MinWidth >= 0 && width < m_MinWidth) width = m_MinWidth;
  if (m_MaxWidth >= 0 && width > m_MaxWidth) width = m_MaxWidth;
  return width;
}

CGridCrossRow::CGridCrossRow(CGridCross* grid, int cellCount, int height) : m_pGrid(grid), m_Height(height) {
  m_Cells.Reserve(cellCount);
  for (int i = 0; i < cellCount; ++i) AppendCell();
}

void CGridCrossRow::SetHeight(int height) {
  if (m_MinHeight >= 0 && height < m_MinHeight) height = m_MinHeight;
  if (m_MaxHeight >= 0 && height > m_MaxHeight) height = m_MaxHeight;
  m_Height = height;
  if (m_pGrid != nullptr) m_pGrid->OnRowExtentChanged();
}

void CGridCrossRow::SetHeader(bool header) {
  m_Header = header;
  if (!header || m_pGrid == nullptr) return;
  for (int i = 0; i < m_Cells.GetSize(); ++i) {
    CGridCrossColumn* column = m_pGrid->GetColumn(i);
    m_Cells[i].SetCaption(column != nullptr ? column->m_Caption : CString());
  }
}

void CGridCrossRow::InsertCell(int index) { m_Cells.InsertAt(index, CGridCrossCell(this)); }

void CGridCrossRow::AppendCell() { m_Cells.Add(CGridCrossCell(this)); }

void CGridCrossRow::DeleteCell(int index) {
  // RemoveAt throws on a bad index; the test turns that into a no-op.
  if (m_Cells.IsValidIndex(index)) m_Cells.RemoveAt(index);
}
