// The grid engine of the outline: rows by columns of cells under a fixed
// header row, the current cell, an in-place edit, the row selection, the
// mouse modes and the scroll commands. It reaches its window only through
// CGridCrossHost and CGridCrossScrollBars and receives input only through
// its five sinks; what a row stands for is the adapter's business.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "outline/grid/GridCrossInterfaces.h"
#include "outline/grid/GridCrossRecords.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class COutlineGridAdapter;
class CGridCrossMode;
class CGridCrossModeFactory;
class CGridCrossSelection;
class CInPlaceEditor;
class CMapObject;

// A cell address; (-1, -1) is no cell.
struct CGridCrossCellPos {
  int row = -1;
  int column = -1;
  bool operator==(const CGridCrossCellPos& other) const { return row == other.row && column == other.column; }
  bool operator!=(const CGridCrossCellPos& other) const { return !(*this == other); }
};

// first row, first column, last row, last column.
struct CGridCrossRange {
  int firstRow = -1;
  int firstColumn = -1;
  int lastRow = -1;
  int lastColumn = -1;
};

class CGridCross : public CGridCrossScrollSink,
                   public CGridCrossPaintSink,
                   public CGridCrossMouseSink,
                   public CGridCrossKeySink,
                   public CGridCrossEditSink {
 public:
  CGridCross(CGridCrossHost* host, CGridCrossScrollBars* scrollBars, CGridCrossMouseSource* mouseSource,
             CGridCrossKeySource* keySource, CGridCrossEditSource* editSource);
  ~CGridCross() override;
  CGridCross(const CGridCross&) = delete;
  CGridCross& operator=(const CGridCross&) = delete;

  COutlineGridAdapter* GetAdapter() const { return m_pAdapter; }
  CGridCrossHost* GetHost() const { return m_pHost; }

  // ---- Rows ----
  // Each answers the index used; batch brackets the change with a redraw
  // suspension and refits the text column.
  int InsertRow(int index, CGridCrossRow* row, bool batch, bool shiftSelection);
  int AddRow(int index, bool batch, bool shiftSelection);
  int AppendRow(bool batch, bool shiftSelection);
  // Cancels an open edit; the header row and indexes outside are ignored.
  void DeleteRow(int index, bool batch, bool renumberSelection);
  // Keeps the header row.
  void DeleteAllRows();
  // As DeleteRow(first, false, true) count times over, moving the rows
  // after them once; a range holding the header row changes nothing.
  void DeleteRows(int first, int count);
  CGridCrossRow* GetRow(int index) const;
  int FindRow(const CGridCrossRow* row) const;
  int GetRowCount() const { return m_Rows.GetSize(); }

  // ---- Columns ----
  int InsertColumn(int index, int width, const CString& caption);
  int AppendColumn(int width, const CString& caption);
  bool IsColumnResizable(int index) const;
  void DeleteColumn(int index);
  CGridCrossColumn* GetColumn(int index) const;
  int GetColumnCount() const { return m_Columns.GetSize(); }

  // ---- Header ----
  void ShowHeaderRow(bool show);
  void RefreshHeaderRow();

  // ---- Cells ----
  bool IsValidCell(int row, int column) const;
  CGridCrossCell* GetCell(int row, int column) const;
  void SetCellText(int row, int column, const CString& text);
  CString GetCellText(int row, int column) const;
  bool SwapRows(int a, int b);
  bool IsValidRange(const CGridCrossRange& range) const;

  // ---- Current cell ----
  // Null when there is none; position may be null.
  CGridCrossCell* GetCurrentCell(CGridCrossCellPos* position);
  int GetCurrentRow();
  void SetCurrentCell(int row, int column, bool clearSelection, bool selectCell, bool notifyOutline,
                      bool endEditAndFocus);
  CGridCrossCellPos& AnchorCell() { return m_Anchor; }
  // Drops the remembered current cell but keeps the cells' current marks:
  // the next question finds none unless rows come or go first, which makes
  // the engine look for the marks again.
  void ForgetCurrentCell() {
    m_Current = CGridCrossCellPos();
    m_CurrentStale = false;
  }

  // ---- In-place edit ----
  int BeginEdit(int row, int column, int firstChar);
  void EndEdit();
  void CancelEdit();
  int EditCurrentCell(int firstChar);
  bool IsEditing() const { return m_pEditor != nullptr; }
  CGridCrossCellPos GetEditCell() const { return m_EditCell; }

  // ---- Redraw ----
  void SuspendRedraw();
  void ResumeRedraw();
  void Redraw();
  bool IsRedrawEnabled() const { return m_RedrawEnabled; }
  bool IsRedrawPending() const { return m_RedrawPending; }
  void SetFocus();
  void GetClientRect(RECT* rect) const;

  // ---- Modes and selection ----
  CGridCrossSelection* GetSelection();
  CGridCrossModeFactory* GetModeFactory();
  CGridCrossMode* GetMode();
  void SetMode(int index);
  void ClearSelection();

  // ---- Geometry and hit testing ----
  int GetFixedRowCount() const { return m_FixedRows; }
  int GetFixedColumnCount() const { return m_FixedColumns; }
  int GetFixedColumnsWidth() const;
  int GetFixedRowsHeight() const;
  int GetTotalWidth() const;
  int GetTotalHeight() const;
  int GetFirstBodyRow() const;
  // The height of the rows above row index (of them all at GetRowCount()).
  int GetRowTop(int index) const;
  // A row of the grid changed its height: the rows are laid out again when
  // next asked.
  void OnRowExtentChanged() { m_RowTopsStale = true; }
  CGridCrossCellPos GetFirstVisibleCell() const;
  // The pixels column c0 starts left of the fixed columns' right edge.
  int GetHorzRemainder() const;
  void GetVisibleRange(CGridCrossRange* range, RECT* covered) const;
  void GetFullyVisibleRange(CGridCrossRange* range) const;
  CGridCrossCellPos HitTest(int x, int y, bool includeFixed) const;
  bool GetCellOrigin(int row, int column, POINT* point) const;
  bool GetCellOrigin(const CGridCrossCellPos& cell, POINT* point) const { return GetCellOrigin(cell.row, cell.column, point); }
  bool GetCellRect(int row, int column, RECT* rect) const;
  bool GetCellRect(const CGridCrossCellPos& cell, RECT* rect) const { return GetCellRect(cell.row, cell.column, rect); }
  bool GetCellExtent(int row, int column, RECT* rect) const;
  void EnsureVisible(int row, int column);
  bool IsCellInView(int row, int column) const;
  void FitTextColumn();
  // As FitTextColumn, for a caller that measured every row after the
  // header itself: preferred is the widest PreferredTextWidth.
  void FitTextColumnTo(int preferred);
  int GetTextColumnPreferredWidth();
  // The resolution the text column measures its texts at.
  static int GetTextColumnDpi();
  // The text column's width that shows a row whose text measures textWidth.
  int PreferredTextWidth(const CGridCrossRow* row, int textWidth) const;
  int GetRowPreferredWidth(int row);
  // Width of one blank on the host's device; -1 until the first paint.
  int GetSpaceWidth() const { return m_SpaceWidth; }
  void SetSpaceWidth(int width) { m_SpaceWidth = width; }

  // ---- Scrolling ----
  void UpdateLayout();
  int GetContentWidth() const { return m_ContentWidth; }
  int GetContentHeight() const { return m_ContentHeight; }
  const RECT& GetDirtyRect() const { return m_DirtyRect; }
  void SetDirtyRect(const RECT& rect) { m_DirtyRect = rect; }
  int LineLeft(int step) override;
  int LineRight(int step) override;
  int PageLeft(int unused) override;
  int PageRight(int unused) override;
  int HorzThumb(int pos) override;
  int LineUp(int unused) override;
  int LineDown(int unused) override;
  int PageUp(int unused) override;
  int PageDown(int unused) override;
  int VertThumb(int pos) override;
  int ScrollVert(int delta) override;
  int ScrollHorz(int delta) override;

  // ---- Tree operations ----
  int ExpandRow(CGridCrossRow* row, bool expand, int* index);
  void CollapseRow(CGridCrossRow* row);
  int FindObjectRow(const CMapObject* object) const;
  int FindParentRow(int index) const;
  void SelectObjects(CMapObject* const* objects, int count, const CMapObject* focusObject);
  void AddTopic(bool asSubtopic);
  void DeleteSelectedTopics();
  // The topics DeleteSelectedTopics removes, in row order, and the row the
  // cursor goes to afterwards (-1 when none).
  int PlanTopicRemoval(std::vector<CMapObject*>& topics);
  void RunStructureCommand(int kind, int targetRow, int flag);

  // ---- Keys and mouse ----
  int OnKeyDown(int key, int mods) override;
  int OnChar(int ch, int mods) override;
  int OnLButtonUp(int mods, int x, int y) override;
  int OnLButtonDown(int mods, int x, int y) override;
  int OnMouseMove(int mods, int x, int y) override;
  int OnLButtonDblClk(int mods, int x, int y) override;
  int OnMouseLeave(int mods, int x, int y) override;
  int GetToolTipText(int x, int y);
  // Ends whatever the mouse mode was doing, as a lost mouse capture must:
  // the mode's feedback goes, mode 0 is current, repaints are on again and
  // the whole window is drawn anew.
  void CancelMouseMode();
  int OnEditReturn(NMHDR* header, LRESULT* result) override;
  int OnEditSelChange(NMHDR* header, LRESULT* result) override;
  int OnEditChange() override;
  int OnEditRequestResize(NMHDR* header, LRESULT* result) override;
  int OnEditProtected(NMHDR* header, LRESULT* result) override;

  // ---- Painting ----
  // Draws the dirty rectangle (the client area when it is empty) on the
  // host's device and empties it.
  int Paint() override;
  int DrawHeaderCell(CGdiOutputDevice* device, int row, int column, RECT rect, bool erase);
  int DrawBodyCell(CGdiOutputDevice* device, int row, int column, RECT rect, bool erase);

  // ---- Printing ----
  // Lays every body row out on one canvas in dots of dpi and answers the
  // number of pages; the pages down the canvas go to pagesDown. An empty
  // page rectangle gives 1 page and leaves pagesDown alone.
  int PaginatePrint(int dpi, const RECT& pageRect, int* pagesDown);
  // Draws page (from 1; down the first column of pages first) as laid out
  // by the last PaginatePrint; a row that straddles a page border is drawn
  // on both pages. With m_PrintingClip nothing reaches past the page.
  void PrintPage(CGdiOutputDevice* device, int page, const RECT& pageRect, int pagesDown);

  // ---- Drag feedback ----
  // Draws, or drawn again removes, the insertion marker under the text
  // cell of a row; nothing for row -1.
  void DrawInsertMarker(int row, bool asChild);

  // Sizing options read by the mouse modes.
  bool m_ColumnSizing = true;
  bool m_RowSizing = false;
  int m_DefaultRowHeight = 20;
  COLORREF m_TextColor = 0;
  COLORREF m_CellBackColor = 0;
  COLORREF m_HeaderTextColor = 0;
  COLORREF m_HeaderBackColor = 0;
  COLORREF m_ReadOnlyTextColor = 0;
  bool m_PrintingClip = false;

 private:
  // Sets the expanded flag and inserts the children (and the children of
  // expanded ones) below index, reading the arranged children once.
  int ExpandRowAt(CGridCrossRow* row, bool expand, int* index);
  int ExtentOfRow(int index) const;
  int ExtentOfColumn(int index) const;
  void ExpandOrCollapse(CGridCrossRow* row, bool expand);
  CGridCrossCellPos NextKeyRow(int key, const CGridCrossCellPos& current, int* result);
  void RefreshCurrentCellScan();
  void ClearCurrentMarks();
  // Keeps the mark sets true to the cells of a row that comes into the
  // grid already marked, and free of a row that leaves it.
  void TakeRowMarks(CGridCrossRow* row);
  void ForgetRowMarks(CGridCrossRow* row);

  COutlineGridAdapter* m_pAdapter = nullptr;
  CGridCrossHost* m_pHost;
  CGridCrossScrollBars* m_pScrollBars;
  CGridCrossMouseSource* m_pMouseSource;
  CGridCrossKeySource* m_pKeySource;
  CGridCrossEditSource* m_pEditSource;
  CGridCrossVector<CGridCrossRow*> m_Rows;
  CGridCrossVector<CGridCrossColumn*> m_Columns;
  CGridCrossModeFactory* m_pModeFactory = nullptr;
  CGridCrossMode* m_pMode = nullptr;
  CGridCrossSelection* m_pSelection = nullptr;
  int m_FixedRows = 0;
  int m_FixedColumns = 0;
  bool m_HeaderShown = false;
  bool m_RedrawEnabled = true;
  bool m_RedrawPending = false;
  CInPlaceEditor* m_pEditor = nullptr;
  CGridCrossCellPos m_EditCell;
  CGridCrossCellPos m_Current;
  CGridCrossCellPos m_Anchor;
  std::unique_ptr<CFont> m_pFont;
  int m_SpaceWidth = -1;
  int m_ContentWidth = 0;
  int m_ContentHeight = 0;
  bool m_CurrentStale = true;
  // The rows holding a cell marked current, so that moving the mark visits
  // them and not every cell: one row, or none, unless rows were handed in
  // already marked.
  std::unordered_set<CGridCrossRow*> m_CurrentMarked;
  // The top of every row and the bottom of the last, so that the row at a
  // scroll position is a search and a cell's place a difference; made
  // again in one pass after rows come, go, move or change height.
  mutable std::vector<int> m_RowTops;
  mutable bool m_RowTopsStale = true;
  RECT m_DirtyRect{};
  int m_LastHorzPos = 0;
  int m_LastVertPos = 0;
};

// Keeps the grid's redraw suspended for a scope: every path out of the
// scope resumes it, early returns included.
class CGridCrossRedrawScope {
 public:
  explicit CGridCrossRedrawScope(CGridCross& grid) : m_Grid(grid) { m_Grid.SuspendRedraw(); }
  ~CGridCrossRedrawScope() { m_Grid.ResumeRedraw(); }
  CGridCrossRedrawScope(const CGridCrossRedrawScope&) = delete;
  CGridCrossRedrawScope& operator=(const CGridCrossRedrawScope&) = delete;

 private:
  CGridCross& m_Grid;
};
