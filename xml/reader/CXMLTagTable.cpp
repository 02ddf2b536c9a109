// The tag table of the XML reader.
#include "xml/reader/CXMLTagTable.h"

#include <cstring>

// Keeps the reader's tag entries in a hash map that owns them, with a pointer to the entry found
// last as a shortcut for repeated lookups.
CXMLTagEntry::CXMLTagEntry(const char* name, XmlStartHandler start, XmlEndHandler end)
    : m_pStart(start), m_pEnd(end), m_Name(name != nullptr ? name : "") {
  if (m_Name.size() > MaxNameLength) m_Name.resize(MaxNameLength);
}

CXMLTagEntry* CXMLTagTable::Find(const char* name) {
  if (name == nullptr) return nullptr;
  if (m_pLastFound != nullptr && std::strcmp(m_pLastFound->Name(), name) == 0) return m_pLastFound;
  const auto found = m_Entries.find(name);
  if (found == m_Entries.end()) return nullptr;
  m_pLastFound = found->second.get();
  return m_pLastFound;
}

bool CXMLTagTable::Add(std::unique_ptr<CXMLTagEntry> entry) {
  if (entry == nullptr) return false;
  // Copied before the entry is moved from, as the order in which the arguments are evaluated is
  // not fixed.
  const std::string name = entry->Name();
  return m_Entries.emplace(name, std::move(entry)).second;
}

bool CXMLTagTable::Remove(const char* name) {
  const auto found = m_Entries.find(name != nullptr ? name : "");
  if (found == m_Entries.end()) return false;
  // The shortcut must go before its entry does, or the next Find would read freed memory.
  if (m_pLastFound == found->second.get()) m_pLastFound = nullptr;
  m_Entries.erase(found);
  return true;
}

void CXMLTagTable::DeleteAll() {
  m_pLastFound = nullptr;
  m_Entries.clear();
}
