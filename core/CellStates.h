// The cell states every writer of cells respects: a guarded cell holds the
// user's own formula, so no computed value is ever written into it.
#pragma once

#include "core/CCell.h"

namespace cell_states {

inline bool IsGuarded(const CCell& cell) { return cell.HasState(CellUserFormula); }
inline bool IsPlain(const CCell& cell) { return cell.HasKind(CellPlainValue); }

// Writes the value unless the cell is guarded.
inline void SetUnlessGuarded(CCell& cell, double value) {
  if (!IsGuarded(cell)) cell.SetDouble(value);
}

}  // namespace cell_states
