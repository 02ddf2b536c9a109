// The windows along a frame's sides (and inside a floating mini frame) that
// hold docked bars in rows.
#pragma once

#include <vector>

#include "platform/ui/bars/CControlBar.h"

class CDockBar : public CControlBar {
  DECLARE_DYNAMIC(CDockBar)

 public:
  explicit CDockBar(BOOL floating = FALSE) : m_bFloating(floating) {}

  // align is one CBRS_ALIGN_* side; id one of the AFX_IDW_DOCKBAR_* ids.
  BOOL Create(CWnd* parent, DWORD align, UINT id);
  BOOL IsDockBar() const override { return TRUE; }
  BOOL IsFloatingDockBar() const { return m_bFloating; }
  BOOL IsHorizontal() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }

  // Puts bar (already a child of this window) into row at pos along it; a
  // row past the last, or newRow, makes a new row there.
  void InsertBar(CControlBar* bar, int row, int pos, bool newRow);
  // Takes bar out of its row; empty rows close up.
  void RemoveBar(CControlBar* bar);
  BOOL FindBar(const CControlBar* bar, int* row, int* pos) const;
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetCount() const override;
  // The row a point of the client area falls in along the rows' axis; a
  // point past the last row answers GetRowCount().
  int RowFromOffset(int offset);

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  // Places the bars in their rows within the dock bar's client area.
  void LayoutBars();
  void PostNcDestroy() override;

  // Set for the dock bars a frame makes, which go with their window.
  BOOL m_bAutoDelete = FALSE;

 protected:
  void DoPaint(CDC* dc) override;

 private:
  struct Slot {
    CControlBar* bar;
    int pos;
  };
  // The thickness of each row across the rows' axis (0 for a row with no
  // visible bar).
  std::vector<int> RowThickness();
  CSize BarSize(CControlBar* bar) const;

  BOOL m_bFloating;
  std::vector<std::vector<Slot>> m_rows;
};
