// The grid engine: construction, rows, columns, cells, the current cell,
// the in-place edit and the redraw protocol.
#include "outline/grid/CGridCross.h"

#include "outline/COutlineGridAdapter.h"
#include "outline/grid/CGridCrossMode.h"
#include "outline/grid/CGridCrossSelection.h"
#include "outline/grid/CInPlaceEditor.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiTypes.h"

// Holds the grid's rows and columns in two lists it owns, with the current cell, the open edit and
// the redraw state beside them. The current cell lives as a flag in the cells themselves;
// m_Current is only a remembered position, which row changes mark stale and GetCurrentCell then
// looks up again. Repaints go through Redraw, which invalidates the host or, while redraw is
// suspended, notes that one is due for ResumeRedraw. An edit runs through the editor of its
// column, one at a time, and deleting rows cancels it. The selection and the modes are made on
// first use.
CGridCross::CGridCross(CGridCrossHost* host, CGridCrossScrollBars* scrollBars, CGridCrossMouseSource* mouseSource,
                       CGridCrossKeySource* keySource, CGridCrossEditSource* editSource)
    : m_pAdapter(new COutlineGridAdapter),
      m_pHost(host),
      m_pScrollBars(scrollBars),
      m_pMouseSource(mouseSource),
      m_pKeySource(keySource),
      m_pEditSource(editSource) {
  m_pHost->m_pPaintSink = this;
  m_pScrollBars->m_ScrollSinks.Add(this);
  if (m_pMouseSource != nullptr) m_pMouseSource->Add(this);
  if (m_pKeySource != nullptr) m_pKeySource->Add(this);
  if (m_pEditSource != nullptr) m_pEditSource->Add(this);
  // No column exists yet, so the header row starts with a column count of 0; InsertColumn gives it
  // a cell for each column added later.
  ShowHeaderRow(true);
  m_ColumnSizing = true;
  m_RowSizing = false;
  const COLORREF windowText = m_pHost->GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF window = m_pHost->GetSysColor(COLOR_WINDOW);
  m_ReadOnlyTextColor = windowText;
  m_pFont = std::make_unique<CFont>();
  // The grid makes its own font from the host's description, so it does not depend on the host's
  // font object afterwards. When the host has none, m_pFont stays a CFont without a handle.
  if (CFont* hostFont = m_pHost->GetFont(); hostFont != nullptr && hostFont->GetSafeHandle() != nullptr) {
    LOGFONT logFont{};
    hostFont->GetLogFont(&logFont);
    m_pFont->CreateFontIndirect(&logFont);
  }
  m_TextColor = windowText;
  m_HeaderTextColor = windowText;
  m_CellBackColor = window;
  m_HeaderBackColor = window;
  UpdateLayout();
}

CGridCross::~CGridCross() {
  delete m_pAdapter;
  for (int i = 0; i < m_Rows.GetSize(); ++i) delete m_Rows[i];
  for (int i = 0; i < m_Columns.GetSize(); ++i) delete m_Columns[i];
  // m_pMode is not deleted here because it only points at a mode obtained from the factory.
  delete m_pModeFactory;
  delete m_pSelection;
}

// ---- Rows ----

int CGridCross::InsertRow(int index, CGridCrossRow* row, bool batch, bool shiftSelection) {
  if (batch) SuspendRedraw();
  // A negative index becomes 0 and one past the end appends: with 5 rows, index 9 stores the row
  // at 5 and answers 5.
  if (index < 0) index = 0;
  TakeRowMarks(row);
  // A row made for another grid, or for none, answers to this one now.
  if (row != nullptr) row->m_pGrid = this;
  m_RowTopsStale = true;
  if (index < m_Rows.GetSize()) {
    m_Rows.InsertAt(index, row);
    // Only an insertion before existing rows renumbers them, so the appending branch leaves the
    // selection alone.
    if (shiftSelection || batch) GetSelection()->ShiftAfterInsert(index);
  } else {
    m_Rows.Add(row);
    index = m_Rows.GetSize() - 1;
  }
  // This only notes that a repaint is due. In a batch ResumeRedraw turns it into one; without
  // batch the caller has to redraw or be inside a suspension of its own.
  m_RedrawPending = true;
  m_CurrentStale = true;
  if (batch) {
    // The column is refitted while redraw is still suspended, so the new row and the new width
    // appear in one repaint.
    FitTextColumn();
    ResumeRedraw();
  }
  return index;
}

int CGridCross::AddRow(int index, bool batch, bool shiftSelection) {
  return InsertRow(index, new CGridCrossRow(this, m_Columns.GetSize(), m_DefaultRowHeight), batch, shiftSelection);
}

int CGridCross::AppendRow(bool batch, bool shiftSelection) { return AddRow(m_Rows.GetSize(), batch, shiftSelection); }

void CGridCross::DeleteRow(int index, bool batch, bool renumberSelection) {
  // The edit is cancelled before the index is checked, so it closes even when the row turns out to
  // be invalid or the header.
  CancelEdit();
  if (!m_Rows.IsValidIndex(index) || m_Rows[index]->m_Header) return;
  if (batch) SuspendRedraw();
  // The mark sets hold plain row pointers, so the row must leave them before it is deleted.
  ForgetRowMarks(m_Rows[index]);
  delete m_Rows[index];
  m_Rows.RemoveAt(index);
  m_RowTopsStale = true;
  GetSelection()->Deselect(index);
  if (renumberSelection || batch) GetSelection()->ShiftAfterRemove(index);
  if (m_FixedRows > m_Rows.GetSize()) m_FixedRows = m_Rows.GetSize();
  m_RedrawPending = true;
  m_CurrentStale = true;
  if (batch) {
    FitTextColumn();
    ResumeRedraw();
  }
}

void CGridCross::DeleteRows(int first, int count) {
  if (count <= 0) return;
  CancelEdit();
  // Comparing with the rows left after first avoids the sum first + count, which could overflow.
  // With 10 rows, first 7 and count 4, 4 exceeds 3 and no row is deleted.
  if (!m_Rows.IsValidIndex(first) || count > m_Rows.GetSize() - first) return;
  // The whole range is searched for the header before the first delete, so a refused range is
  // never left half removed.
  for (int i = first; i < first + count; ++i) {
    if (m_Rows[i]->m_Header) return;
  }
  for (int i = first; i < first + count; ++i) {
    ForgetRowMarks(m_Rows[i]);
    delete m_Rows[i];
  }
  m_Rows.RemoveRange(first, count);
  m_RowTopsStale = true;
  GetSelection()->RemoveRows(first, count);
  if (m_FixedRows > m_Rows.GetSize()) m_FixedRows = m_Rows.GetSize();
  m_RedrawPending = true;
  m_CurrentStale = true;
}

void CGridCross::DeleteAllRows() {
  SuspendRedraw();
  // Going from the last row up means a removal never moves a row still to be visited; DeleteRow
  // itself passes over the header.
  for (int i = m_Rows.GetSize() - 1; i >= 0; --i) DeleteRow(i, false, false);
  GetSelection()->Clear();
  m_Current = CGridCrossCellPos();
  ResumeRedraw();
}

void CGridCross::TakeRowMarks(CGridCrossRow* row) {
  if (row == nullptr) return;
  DWORD flags = 0;
  // Flags of all cells are combined in one pass, since it matters only whether the row holds a
  // mark, not in which column.
  for (int c = 0; c < row->GetCellCount(); ++c) flags |= row->m_Cells[c].m_Flags;
  if ((flags & kGridCellCurrent) != 0) m_CurrentMarked.insert(row);
  if ((flags & kGridCellSelected) != 0) GetSelection()->LoseTrackOfMarks();
}

void CGridCross::ForgetRowMarks(CGridCrossRow* row) {
  if (!m_CurrentMarked.empty()) m_CurrentMarked.erase(row);
  // m_pSelection is used directly because GetSelection would create a selection just to forget a
  // row in it.
  if (m_pSelection != nullptr) m_pSelection->ForgetRow(row);
}

CGridCrossRow* CGridCross::GetRow(int index) const { return m_Rows.IsValidIndex(index) ? m_Rows[index] : nullptr; }

int CGridCross::FindRow(const CGridCrossRow* row) const {
  for (int i = 0; i < m_Rows.GetSize(); ++i) {
    if (m_Rows[i] == row) return i;
  }
  return -1;
}

// ---- Columns ----

int CGridCross::InsertColumn(int index, int width, const CString& caption) {
  auto* column = new CGridCrossColumn(this);
  column->m_Caption = caption;
  column->m_Width = column->LimitWidth(width);
  if (index < 0) index = 0;
  if (index >= m_Columns.GetSize()) index = m_Columns.GetSize();
  m_Columns.InsertAt(index, column);
  // Every row, the header included, gets its cell at the same index, which keeps cell c of each
  // row under column c.
  for (int i = 0; i < m_Rows.GetSize(); ++i) m_Rows[i]->InsertCell(index);
  if (m_pSelection != nullptr) m_pSelection->LoseTrackOfMarks();
  RefreshHeaderRow();
  UpdateLayout();
  return index;
}

int CGridCross::AppendColumn(int width, const CString& caption) {
  return InsertColumn(m_Columns.GetSize(), width, caption);
}

bool CGridCross::IsColumnResizable(int index) const {
  return m_Columns.IsValidIndex(index) && m_Columns[index]->m_Resizable;
}

void CGridCross::DeleteColumn(int index) {
  if (!m_Columns.IsValidIndex(index)) return;
  for (int i = 0; i < m_Rows.GetSize(); ++i) m_Rows[i]->DeleteCell(index);
  if (m_pSelection != nullptr) m_pSelection->LoseTrackOfMarks();
  delete m_Columns[index];
  m_Columns.RemoveAt(index);
  RefreshHeaderRow();
  if (m_FixedColumns > m_Columns.GetSize()) m_FixedColumns = m_Columns.GetSize();
}

CGridCrossColumn* CGridCross::GetColumn(int index) const {
  return m_Columns.IsValidIndex(index) ? m_Columns[index] : nullptr;
}

// ---- Header ----

void CGridCross::ShowHeaderRow(bool show) {
  m_HeaderShown = show;
  if (!show) return;
  // A header already at row 0 ends the call here, so showing it twice neither adds a second one
  // nor counts m_FixedRows up again.
  if (m_Rows.GetSize() > 0 && m_Rows[0]->m_Header) return;
  const int index = AddRow(0, false, false);
  m_Rows[index]->SetHeader(true);
  ++m_FixedRows;
  UpdateLayout();
}

void CGridCross::RefreshHeaderRow() {
  if (m_Rows.GetSize() > 0 && m_Rows[0]->m_Header) m_Rows[0]->SetHeader(true);
  UpdateLayout();
  Redraw();
}

// ---- Cells ----

bool CGridCross::IsValidCell(int row, int column) const {
  return m_Rows.IsValidIndex(row) && m_Columns.IsValidIndex(column);
}

CGridCrossCell* CGridCross::GetCell(int row, int column) const {
  if (!IsValidCell(row, column)) return nullptr;
  return m_Rows[row]->GetCell(column);
}

void CGridCross::SetCellText(int row, int column, const CString& text) {
  CGridCrossCell* cell = GetCell(row, column);
  if (cell == nullptr) return;
  cell->m_Text = text;
  Redraw();
}

CString CGridCross::GetCellText(int row, int column) const {
  CGridCrossCell* cell = GetCell(row, column);
  return cell != nullptr ? cell->m_Text : CString();
}

bool CGridCross::SwapRows(int a, int b) {
  // Asking for column 0 also makes the swap fail in a grid without columns.
  if (!IsValidCell(a, 0) || !IsValidCell(b, 0) || m_Rows[a]->m_Header || m_Rows[b]->m_Header) return false;
  std::swap(m_Rows[a], m_Rows[b]);
  m_RowTopsStale = true;
  // The current flag travels with its row, so the position has to be found again: with the current
  // cell at (3, 0), swapping rows 3 and 5 makes it (5, 0), which is then scrolled into view.
  m_CurrentStale = true;
  CGridCrossCellPos current;
  GetCurrentCell(&current);
  if (current.row >= 0) EnsureVisible(current.row, current.column);
  Redraw();
  return true;
}

bool CGridCross::IsValidRange(const CGridCrossRange& range) const {
  // Both ends are inclusive, so a single cell has equal first and last values; a default range of
  // -1s is invalid.
  return range.firstRow >= 0 && range.firstColumn >= 0 && range.lastRow >= 0 && range.lastColumn >= 0 &&
         range.lastRow < m_Rows.GetSize() && range.lastColumn < m_Columns.GetSize() &&
         range.lastRow >= range.firstRow && range.lastColumn >= range.firstColumn;
}

// ---- Current cell ----

// The first marked cell in row order; only the marked rows are looked at.
void CGridCross::RefreshCurrentCellScan() {
  m_Current = CGridCrossCellPos();
  for (int r = 0; r < m_Rows.GetSize() && !m_CurrentMarked.empty(); ++r) {
    CGridCrossRow* row = m_Rows[r];
    if (m_CurrentMarked.count(row) == 0) continue;
    for (int c = 0; c < row->GetCellCount(); ++c) {
      if ((row->m_Cells[c].m_Flags & kGridCellCurrent) != 0) {
        m_Current = {r, c};
        break;
      }
    }
    if (m_Current.row >= 0) break;
  }
  // The result counts as fresh even when no mark was found, so repeated questions do not scan
  // again until rows change.
  m_CurrentStale = false;
}

void CGridCross::ClearCurrentMarks() {
  // This relies on m_CurrentMarked naming each row that holds a mark. m_Current is left to the
  // caller.
  for (CGridCrossRow* row : m_CurrentMarked) {
    for (int c = 0; c < row->GetCellCount(); ++c) row->m_Cells[c].m_Flags &= ~kGridCellCurrent;
  }
  m_CurrentMarked.clear();
}

CGridCrossCell* CGridCross::GetCurrentCell(CGridCrossCellPos* position) {
  if (m_CurrentStale) RefreshCurrentCellScan();
  // Without a current cell the position is still written, as (-1, -1), and GetCell then answers
  // null for it.
  if (position != nullptr) *position = m_Current;
  return GetCell(m_Current.row, m_Current.column);
}

int CGridCross::GetCurrentRow() {
  CGridCrossCellPos position;
  GetCurrentCell(&position);
  return position.row;
}

void CGridCross::SetCurrentCell(int row, int column, bool clearSelection, bool selectCell, bool notifyOutline,
                                bool endEditAndFocus) {
  // An invalid, hidden or header target leaves the grid with no current cell and does not touch
  // the selection; the edit, focus and notification flags below still apply.
  if (IsValidCell(row, column) && m_Rows[row]->IsVisible() && m_Columns[column]->m_Visible && !m_Rows[row]->m_Header) {
    if (clearSelection) {
      GetSelection()->Clear();
      GetSelection()->ReportChanges(false);
    }
    ClearCurrentMarks();
    if (CGridCrossCell* cell = GetCell(row, column); cell != nullptr) {
      cell->m_Flags |= kGridCellCurrent;
      m_CurrentMarked.insert(m_Rows[row]);
    }
    if (selectCell) GetSelection()->SelectCell(row, column);
    m_Current = {row, column};
    // The position was just set along with its mark, so no scan is needed.
    m_CurrentStale = false;
    GetSelection()->ReportChanges(false);
    EnsureVisible(row, column);
  } else {
    m_Current = CGridCrossCellPos();
    ClearCurrentMarks();
    m_CurrentStale = false;
  }
  if (endEditAndFocus) {
    EndEdit();
    SetFocus();
  }
  Redraw();
  if (notifyOutline) m_pAdapter->OnNoteRequest(nullptr);
}

// ---- In-place edit ----

int CGridCross::BeginEdit(int row, int column, int firstChar) {
  // An edit already open is committed first, even if the new cell then cannot be edited.
  EndEdit();
  if (!IsValidCell(row, column) || !m_Rows[row]->IsVisible() || !m_Columns[column]->m_Visible) return 0;
  CGridCrossCell* cell = GetCell(row, column);
  CInPlaceEditor* editor = m_Columns[column]->m_pEditor;
  // Answers 1 although no editor opens, whereas an invalid or hidden cell answers 0; IsEditing
  // tells whether an edit is really open.
  if (m_Rows[row]->m_Header || cell == nullptr || cell->IsReadOnly() || editor == nullptr) return 1;
  RECT rect{};
  GetCellExtent(row, column, &rect);
  // Set before the editor is called, so that IsEditing and GetEditCell already answer for this
  // cell while it opens.
  m_pEditor = editor;
  m_EditCell = {row, column};
  editor->PrepareEdit();
  editor->SetFont(m_pFont.get());
  const int opened = editor->BeginEdit(&rect, row, column, firstChar);
  // An editor that refused the cell leaves the grid idle: otherwise the
  // next end of the edit would be taken for this one.
  if (opened == 0 && m_pEditor == editor) {
    m_pEditor = nullptr;
    m_EditCell = CGridCrossCellPos();
  }
  return opened;
}

void CGridCross::EndEdit() {
  if (m_pEditor == nullptr) return;
  CInPlaceEditor* editor = m_pEditor;
  // The commit must come before EndEdit closes the editor; CancelEdit differs only in leaving it
  // out.
  editor->CommitEdit();
  editor->EndEdit();
  m_pEditor = nullptr;
  m_EditCell = CGridCrossCellPos();
  Redraw();
}

void CGridCross::CancelEdit() {
  if (m_pEditor == nullptr) return;
  CInPlaceEditor* editor = m_pEditor;
  editor->EndEdit();
  m_pEditor = nullptr;
  m_EditCell = CGridCrossCellPos();
  Redraw();
}

int CGridCross::EditCurrentCell(int firstChar) {
  CGridCrossCellPos current;
  GetCurrentCell(&current);
  return BeginEdit(current.row, current.column, firstChar);
}

// ---- Redraw ----

void CGridCross::SuspendRedraw() {
  // Suspension is a flag, not a count: the first ResumeRedraw ends it, however many calls
  // suspended it. An inner batch therefore also ends an outer suspension.
  m_RedrawEnabled = false;
  m_RedrawPending = false;
}

void CGridCross::ResumeRedraw() {
  // Enabled first, because Redraw would otherwise only set the pending flag again and nothing
  // would reach the host.
  m_RedrawEnabled = true;
  GetSelection()->ReportChanges(false);
  if (m_RedrawPending) {
    Redraw();
    m_RedrawPending = false;
  }
}

void CGridCross::Redraw() {
  if (m_RedrawEnabled) {
    m_pHost->Invalidate();
  } else {
    m_RedrawPending = true;
  }
}

void CGridCross::SetFocus() { m_pHost->SetFocus(); }

void CGridCross::GetClientRect(RECT* rect) const { m_pHost->GetClientRect(rect); }

// ---- Modes and selection ----

CGridCrossSelection* CGridCross::GetSelection() {
  if (m_pSelection == nullptr) m_pSelection = new CGridCrossSelection(this);
  return m_pSelection;
}

CGridCrossModeFactory* CGridCross::GetModeFactory() {
  if (m_pModeFactory == nullptr) m_pModeFactory = new CGridCrossModeFactory(this);
  return m_pModeFactory;
}

CGridCrossMode* CGridCross::GetMode() {
  // Mode 0 is the default until SetMode chooses another.
  if (m_pMode == nullptr) m_pMode = GetModeFactory()->GetMode(0);
  return m_pMode;
}

void CGridCross::SetMode(int index) {
  CGridCrossMode* mode = GetModeFactory()->GetMode(index);
  // An index the factory has no mode for keeps both the current mode and its cursor.
  if (mode == nullptr) return;
  m_pMode = mode;
  m_pHost->SetCursor(mode->GetCursor());
}

void CGridCross::ClearSelection() {
  GetSelection()->Clear();
  GetSelection()->ReportChanges(false);
}
