// The id-keyed font list that documents, libraries and clipboard data carry:
// entries of a 16-bit font id and a font, in ascending id order.
#pragma once

#include "core/CFontEntry.h"
#include "platform/base/CArray.h"

struct CFontMapEntry {
  WORD m_Id = 0;
  CFontEntry m_Font;
};

class CFontMap {
 public:
  CFontMap() = default;
  ~CFontMap();
  CFontMap(const CFontMap&) = delete;
  CFontMap& operator=(const CFontMap&) = delete;

  int GetCount() const { return m_Entries.GetSize(); }
  // Position 0..count-1; null outside.
  const CFontMapEntry* GetAt(int position) const;
  int GetLastId() const { return m_LastId; }

  // The entry with that id, or null; the scan stops at the first larger id.
  const CFontMapEntry* FindById(WORD id) const;
  // The first entry holding the same font (CFontEntry::IsSame), or null.
  const CFontMapEntry* FindByFont(const CFontEntry& font) const;
  // The id under which the list holds the font: id itself when that entry
  // holds it, else the first entry holding it, else a new entry under the
  // last id plus one (low 16 bits).
  int AddFont(WORD id, const CFontEntry& font);
  // Inserts before the first larger id; false for an id already present.
  // An entry appended at the end also becomes the last id.
  bool Insert(WORD id, const CFontEntry& font);
  // Deletes every entry and resets the last id.
  void RemoveAll();

 private:
  CArray<CFontMapEntry*, CFontMapEntry*> m_Entries;
  int m_LastId = 0;
};
