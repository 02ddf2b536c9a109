// The drawing's font table.
#include "core/CFontTable.h"

// Holds fonts by value in an array; GetAt points into that storage, so a later Add may invalidate
// the pointer.
const CFontEntry* CFontTable::GetAt(int index) const {
  return index >= 0 && index < m_Fonts.GetSize() ? &m_Fonts[index] : nullptr;
}

CFontEntry* CFontTable::GetAt(int index) { return index >= 0 && index < m_Fonts.GetSize() ? &m_Fonts[index] : nullptr; }

int CFontTable::Add(const CFontEntry& font) { return static_cast<int>(m_Fonts.Add(font)); }
