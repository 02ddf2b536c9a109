// The installed symbol table and the bounds-checked lookup through it.
#include "objects/mapobject/ISymbolTable.h"

namespace {
ISymbolTable* g_SymbolTable = nullptr;
}  // namespace

ISymbolTable* GetSymbolTable() { return g_SymbolTable; }

void SetSymbolTable(ISymbolTable* table) { g_SymbolTable = table; }

int GetSymbolItemIndex(int elementType) {
  const ISymbolTable* table = g_SymbolTable;
  if (table == nullptr) return -1;
  // In 64 bits: a damaged element type and base must not overflow.
  const long long index = static_cast<long long>(elementType) - 50 - table->GetBaseCount();
  if (index < 0 || index >= table->GetEntryCount()) return -1;
  const int item = table->GetEntry(static_cast<int>(index));
  return item >= 0 ? item : -1;
}
