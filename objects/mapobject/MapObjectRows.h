// The rows of a map object's sections: connection points, controls,
// variables and actions, each owned by its object.
#pragma once

#include "core/CCell.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Section "connect": Connect.X%d, Connect.Y%d.
struct CConnectionPointRow {
  CDoubleCell X;
  CDoubleCell Y;
};

// Section "variables".
struct CVariableRow {
  CDoubleCell X;
  CDoubleCell Y;
};

// Section "controls".
struct CControlRow {
  CDoubleCell X;
  CDoubleCell Y;
  CDoubleCell XDyn;
  CDoubleCell YDyn;
  CByteCell XBehaviour;
  CByteCell YBehaviour;
  BYTE m_RowFlag = 0;
  BYTE m_HandleShown = 1;
  CString m_Comment;
};

// Section "actions". The action cell runs commands, so formulas that other
// cells read never register it as a dependent.
struct CActionRow {
  CActionRow() { Action.AddKindMarks(CellNoReferences); }
  CDoubleCell Action;
  CStringCell Menu;
  CStringCell Prompt;
  CBoolCell Checked;
  CBoolCell Disabled;
};
