// The grid's mouse modes: idle, hovering over and dragging a row border or
// a column border, extending the selection by dragging, and dragging rows
// to move their topics. The factory makes each mode once per grid.
#pragma once

#include <map>

// Each mode answers the same set of mouse calls for its grid, and also tells which cursor to show
// and whether line scrolling is allowed. The grid's LineLeft and LineRight ask CanScrollHorz, and
// LineUp and LineDown ask CanScrollVert, before they move anything; page and thumb commands do not
// ask. The modes keep only a pointer back to the grid, and the press and last points of a drag
// live in one state shared by all grids. CGridCrossModeFactory keeps the mode objects by index, so
// a mode's own fields outlast a single drag.
class CGridCross;

class CGridCrossMode {
 public:
  // The pointer is kept, not owned, so the grid must outlive its modes.
  explicit CGridCrossMode(CGridCross* grid) : m_pGrid(grid) {}
  // LineUp and LineDown also call this with (-1, -1) after a scroll, so an override must cope with
  // a point that is not a real mouse position.
  virtual int OnMouseMove(int flags, int x, int y) = 0;
  virtual int OnLButtonUp(int flags, int x, int y) = 0;
  virtual int OnLButtonDown(int flags, int x, int y) = 0;
  // The second button falls through to the left button's handlers by virtual call. No mode below
  // overrides it, so changing a mode's OnLButtonDown changes both buttons.
  virtual int OnSecondButtonDown(int flags, int x, int y) { return OnLButtonDown(flags, x, y); }
  virtual int OnSecondButtonUp(int flags, int x, int y) { return OnLButtonUp(flags, x, y); }
  virtual int OnLButtonDblClk(int flags, int x, int y) { return 0; }
  virtual int OnMouseLeave(int flags, int x, int y) { return 0; }
  virtual int GetCursor() = 0;
  // When this is false, LineLeft and LineRight return before ending an edit or touching the bar.
  virtual bool CanScrollHorz() = 0;
  virtual bool CanScrollVert() = 0;
  // Virtual because the modes are held through base pointers in the factory's map.
  virtual ~CGridCrossMode() = default;

 protected:
  bool IsInClient(int x, int y) const;
  CGridCross* m_pGrid;
};

class CGridCrossIdleMode : public CGridCrossMode {
 public:
  using CGridCrossMode::CGridCrossMode;
  int OnMouseMove(int flags, int x, int y) override;
  int OnLButtonUp(int flags, int x, int y) override;
  int OnLButtonDown(int flags, int x, int y) override;
  int OnLButtonDblClk(int flags, int x, int y) override;
  int GetCursor() override { return 1; }
  bool CanScrollHorz() override { return false; }
  bool CanScrollVert() override { return false; }
};

// Uses the same cursor number as CGridCrossRowSizeMode, so the pointer keeps its shape when one
// follows the other.
class CGridCrossRowBorderMode : public CGridCrossMode {
 public:
  using CGridCrossMode::CGridCrossMode;
  int OnMouseMove(int flags, int x, int y) override;
  int OnLButtonUp(int flags, int x, int y) override { return 1; }
  int OnLButtonDown(int flags, int x, int y) override;
  int GetCursor() override { return 3; }
  bool CanScrollHorz() override { return false; }
  bool CanScrollVert() override { return true; }
};

class CGridCrossRowSizeMode : public CGridCrossMode {
 public:
  using CGridCrossMode::CGridCrossMode;
  int OnMouseMove(int flags, int x, int y) override;
  int OnLButtonUp(int flags, int x, int y) override;
  // A press of either button does nothing here, since the second button's press is forwarded to
  // this method.
  int OnLButtonDown(int flags, int x, int y) override { return 1; }
  int GetCursor() override { return 3; }
  bool CanScrollHorz() override { return false; }
  bool CanScrollVert() override { return true; }
};

class CGridCrossColumnBorderMode : public CGridCrossMode {
 public:
  using CGridCrossMode::CGridCrossMode;
  int OnMouseMove(int flags, int x, int y) override;
  int OnLButtonUp(int flags, int x, int y) override { return 1; }
  int OnLButtonDown(int flags, int x, int y) override;
  int GetCursor() override { return 2; }
  bool CanScrollHorz() override { return true; }
  bool CanScrollVert() override { return false; }
};

class CGridCrossColumnSizeMode : public CGridCrossMode {
 public:
  using CGridCrossMode::CGridCrossMode;
  int OnMouseMove(int flags, int x, int y) override;
  int OnLButtonUp(int flags, int x, int y) override;
  int OnLButtonDown(int flags, int x, int y) override;
  int GetCursor() override { return 2; }
  bool CanScrollHorz() override { return true; }
  bool CanScrollVert() override { return false; }
};

// Allows scrolling both ways, so a selection can grow past the visible cells.
class CGridCrossSelectMode : public CGridCrossMode {
 public:
  using CGridCrossMode::CGridCrossMode;
  int OnMouseMove(int flags, int x, int y) override;
  int OnLButtonUp(int flags, int x, int y) override;
  int OnLButtonDown(int flags, int x, int y) override;
  int GetCursor() override { return 1; }
  bool CanScrollHorz() override { return true; }
  bool CanScrollVert() override { return true; }
};

class CGridCrossRowDragMode : public CGridCrossMode {
 public:
  using CGridCrossMode::CGridCrossMode;
  int OnMouseMove(int flags, int x, int y) override;
  int OnLButtonUp(int flags, int x, int y) override;
  int OnLButtonDown(int flags, int x, int y) override;
  int OnMouseLeave(int flags, int x, int y) override;
  int GetCursor() override { return 1; }
  bool CanScrollHorz() override { return true; }
  bool CanScrollVert() override { return true; }

  int GetDropRow() const { return m_DropRow; }
  bool GetDropAsChild() const { return m_DropAsChild != 0; }

 private:
  void RemoveMarker();
  bool IsDropAsChild(int x, int y) const;

  // Row indexes start at 0, so -1 stands for no drop row.
  int m_DropRow = -1;
  unsigned char m_DropAsChild = 0;
  unsigned char m_Moved = 0;
};

class CGridCrossModeFactory {
 public:
  explicit CGridCrossModeFactory(CGridCross* grid) : m_pGrid(grid) {}
  ~CGridCrossModeFactory();
  // A copy would hold the same raw mode pointers as the original.
  CGridCrossModeFactory(const CGridCrossModeFactory&) = delete;
  CGridCrossModeFactory& operator=(const CGridCrossModeFactory&) = delete;
  // Modes 0 to 6, each made once; null for any other index.
  CGridCrossMode* GetMode(int index);

 private:
  CGridCross* m_pGrid;
  std::map<int, CGridCrossMode*> m_Modes;
};

// The drag state every grid of the program shares: only one grid holds the
// mouse capture at a time.
struct CGridCrossDragState {
  int pressX = 0;
  int pressY = 0;
  // -1 marks that no cell has been pressed; 0 would be a real row.
  int pressRow = -1;
  int pressColumn = -1;
  int lastX = 0;
  int lastY = 0;
};
// Returns a reference, so callers change the one shared state and not a copy.
CGridCrossDragState& GridCrossDragState();
