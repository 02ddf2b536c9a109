// The interface through which the grid drives the editor of a column's
// cells: it prepares the editor, hands it the grid's font, starts it on a
// cell, forwards keys, and commits or closes it.
#pragma once

#include "platform/base/WinTypes.h"

class CFont;
class CGridCross;

class CInPlaceEditor {
 public:
  virtual ~CInPlaceEditor() = default;
  // Enter ends the grid's edit and Escape cancels it, both consumed; any
  // other key, or an editor not attached to a grid, is not.
  virtual bool OnKey(int key);
  // cell is in the grid's scroll coordinates; typedChar 0 starts without a
  // first character.
  virtual int BeginEdit(RECT* cell, int row, int column, int typedChar) = 0;
  virtual int EndEdit() = 0;
  virtual int PrepareEdit() = 0;
  virtual int CommitEdit() = 0;
  virtual void SetFont(CFont* font) {}

  CGridCross* m_pGrid = nullptr;
};
