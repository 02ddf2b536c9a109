// The id-keyed font list.
#include "core/CFontMap.h"

#include "core/ModelUtilities.h"

CFontMap::~CFontMap() { RemoveAll(); }

const CFontMapEntry* CFontMap::GetAt(int position) const {
  return position >= 0 && position < m_Entries.GetSize() ? m_Entries[position] : nullptr;
}

const CFontMapEntry* CFontMap::FindById(WORD id) const {
  for (int i = 0; i < m_Entries.GetSize(); ++i) {
    const CFontMapEntry* entry = m_Entries[i];
    if (entry->m_Id == id) return entry;
    if (entry->m_Id > id) break;
  }
  return nullptr;
}

const CFontMapEntry* CFontMap::FindByFont(const CFontEntry& font) const {
  for (int i = 0; i < m_Entries.GetSize(); ++i)
    if (m_Entries[i]->m_Font.IsSame(font)) return m_Entries[i];
  return nullptr;
}

int CFontMap::AddFont(WORD id, const CFontEntry& font) {
  const CFontMapEntry* byId = FindById(id);
  if (byId != nullptr && byId->m_Font.IsSame(font)) return id;
  if (const CFontMapEntry* byFont = FindByFont(font)) return byFont->m_Id;
  ++m_LastId;
  auto* entry = new CFontMapEntry;
  entry->m_Id = static_cast<WORD>(m_LastId);
  entry->m_Font = font;
  m_Entries.Add(entry);
  return entry->m_Id;
}

bool CFontMap::Insert(WORD id, const CFontEntry& font) {
  int position = 0;
  for (; position < m_Entries.GetSize(); ++position) {
    if (m_Entries[position]->m_Id == id) return false;
    if (m_Entries[position]->m_Id > id) break;
  }
  auto* entry = new CFontMapEntry;
  entry->m_Id = id;
  entry->m_Font = font;
  if (position == m_Entries.GetSize()) {
    m_Entries.Add(entry);
    m_LastId = id;
  } else {
    m_Entries.InsertAt(position, entry);
  }
  return true;
}

void CFontMap::RemoveAll() { DeleteAllPtrs(m_Entries, m_LastId); }
