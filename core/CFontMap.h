// The font table that every stored or transferred set of objects carries:
// entries of a 16-bit font id and a font, mapping the ids its runs use to
// faces and character sets.
#pragma once

#include "core/CFontEntry.h"
#include "platform/base/CArray.h"

class CArchive;
class CArchiveStream;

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
  CFontMapEntry* GetAt(int position);
  int GetLastId() const { return m_LastId; }

  // The entry with that id, or null; the scan stops at the first larger id.
  const CFontMapEntry* FindById(WORD id) const;
  CFontMapEntry* FindById(WORD id);
  // The first entry with the same face and character set (CFontEntry::IsSame),
  // or null.
  const CFontMapEntry* FindByFace(const CFontEntry& font) const;
  // The id under which the table holds the font: the hint when that entry
  // holds it, else the first entry holding it, else a new entry appended
  // under the last id plus one (low 16 bits), which becomes the last id.
  int GetOrAddId(WORD hint, const CFontEntry& font);
  // Inserts before the first larger id; false for an id already present.
  // An entry appended at the end also becomes the last id.
  bool Insert(WORD id, const CFontEntry& font);
  // Deletes every entry and resets the last id.
  void RemoveAll();

  // The table record, the same in both forms: int32 count, then per entry
  // the 16-bit id, the face (SerializeFontEntry) and the charset byte.
  // Storing writes the entries in table order. Loading appends in file
  // order to what the table holds and makes the last entry's id the last
  // id; the framework form also does so after storing. A face longer than
  // 31 bytes is read whole and cut to 31; a negative count or length is
  // damage, and one the data left cannot hold ends the data.
  void Serialize(CArchive& ar);
  void Serialize(CArchiveStream& ar);

 private:
  CArray<CFontMapEntry*, CFontMapEntry*> m_Entries;
  int m_LastId = 0;
};

// Inserts every entry of source into target under its own id; ids target
// already holds keep target's font.
void CopyFontMap(const CFontMap& source, CFontMap& target);

// One entry's face and charset as the table record holds them: int32 name
// length, the name's bytes, the charset byte.
void SerializeFontEntry(CArchiveStream& ar, CFontEntry& entry);
void SerializeFontEntry(CArchive& ar, CFontEntry& entry);
