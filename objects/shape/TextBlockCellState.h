// The cell states the text block's operations tell apart: guarded, plain,
// proportional to another cell, or a formula with text.
#pragma once

#include "core/CCell.h"
#include "core/CellStates.h"

namespace TextBlockCells {
// A formula that begins with "=": its value is never written here.
using cell_states::IsGuarded;
using cell_states::IsPlain;
using cell_states::SetUnlessGuarded;
inline bool IsProportional(const CCell& cell) { return cell.HasKind(CellScaledReference); }
inline bool HasFormulaText(const CCell& cell) { return cell.HasKind(CellFormula); }
// A proportional formula and none of the formula, plain or mark bits.
inline bool IsBareProportional(const CCell& cell) { return (cell.GetKind() & 0x8F) == CellScaledReference; }
}  // namespace TextBlockCells
