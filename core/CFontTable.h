// The drawing's font table: the fonts that the text runs of a document refer
// to by their index.
#pragma once

#include "core/CFontEntry.h"
#include "platform/base/CArray.h"

class CFontTable {
 public:
  int GetCount() const { return m_Fonts.GetSize(); }
  // 0..count-1; null outside.
  const CFontEntry* GetAt(int index) const;
  CFontEntry* GetAt(int index);
  // Appends a copy and returns its index.
  int Add(const CFontEntry& font);
  void RemoveAll() { m_Fonts.RemoveAll(); }

 private:
  CArray<CFontEntry, const CFontEntry&> m_Fonts;
};
