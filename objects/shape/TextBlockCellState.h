// The cell states the text block's operations tell apart: guarded, plain,
// proportional to another cell, or a formula with text.
#pragma once

#include "core/CCell.h"

namespace TextBlockCells {
// A formula that begins with "=": its value is never written here.
inline bool IsGuarded(const CCell& cell) { return cell.HasState(CellUserFormula); }
inline bool IsPlain(const CCell& cell) { return cell.HasKind(CellPlainValue); }
inline bool IsProportional(const CCell& cell) { return cell.HasKind(CellScaledReference); }
inline bool HasFormulaText(const CCell& cell) { return cell.HasKind(CellFormula); }
// A proportional formula and none of the formula, plain or mark bits.
inline bool IsBareProportional(const CCell& cell) { return (cell.GetKind() & 0x8F) == CellScaledReference; }
// Writes the value unless the cell is guarded.
inline void SetUnlessGuarded(CCell& cell, double value) {
  if (!TextBlockCells::IsGuarded(cell)) cell.SetDouble(value);
}
}  // namespace TextBlockCells
