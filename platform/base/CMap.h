// CMap, the framework's hashed dictionary walked by POSITION, and its typed
// forms.
#pragma once

#include <functional>
#include <unordered_map>
#include <utility>

#include "platform/base/CArray.h"
#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/Position.h"

// Keys are hashed with std::hash<KEY> and compared with ==, so string keys
// are case-sensitive. GetStartPosition/GetNextAssoc visit entries in the
// order their keys were first added; callers must not depend on any order,
// since the framework's differs. Removing the entry just returned by
// GetNextAssoc is safe during a walk; adding entries during a walk is not.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
  // Entries are threaded into a list through the table's nodes, whose
  // addresses the standard keeps stable across rehashing.
  struct Entry;
  using Assoc = std::pair<const KEY, Entry>;
  struct Entry {
    VALUE value{};
    Assoc* prev = nullptr;
    Assoc* next = nullptr;
  };
  using Table = std::unordered_map<KEY, Entry>;

 public:
  CMap() = default;

  int GetCount() const { return static_cast<int>(m_table.size()); }
  int GetSize() const { return GetCount(); }
  BOOL IsEmpty() const { return m_table.empty(); }

  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    auto found = m_table.find(key);
    if (found == m_table.end()) return FALSE;
    value = found->second.value;
    return TRUE;
  }

  // The value of key, added value-initialised when key is new.
  VALUE& operator[](ARG_KEY key) {
    auto [it, added] = m_table.try_emplace(key);
    if (added) Append(&*it);
    return it->second.value;
  }

  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

  BOOL RemoveKey(ARG_KEY key) {
    auto found = m_table.find(key);
    if (found == m_table.end()) return FALSE;
    Entry& entry = found->second;
    (entry.prev ? entry.prev->second.next : m_first) = entry.next;
    (entry.next ? entry.next->second.prev : m_last) = entry.prev;
    m_table.erase(found);
    return TRUE;
  }

  void RemoveAll() {
    m_table.clear();
    m_first = m_last = nullptr;
  }

  // Reserves room for about hashSize entries; the table grows as needed
  // regardless.
  void InitHashTable(UINT hashSize, BOOL allocateNow = TRUE) { m_table.reserve(hashSize); }

  POSITION GetStartPosition() const { return ToPosition(m_first); }

  // Returns the entry at position and moves position to the next entry, or
  // to nullptr after the last.
  void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const {
    if (position == nullptr) AfxThrowInvalidIndex("CMap position");
    const Assoc* assoc = reinterpret_cast<const Assoc*>(position);
    position = ToPosition(assoc->second.next);
    key = assoc->first;
    value = assoc->second.value;
  }

 private:
  static POSITION ToPosition(const Assoc* assoc) {
    return reinterpret_cast<POSITION>(const_cast<Assoc*>(assoc));
  }

  void Append(Assoc* assoc) {
    assoc->second.prev = m_last;
    (m_last ? m_last->second.next : m_first) = assoc;
    m_last = assoc;
  }

  Table m_table;
  Assoc* m_first = nullptr;
  Assoc* m_last = nullptr;
};

// The typed maps. Pointer values and keys are never owned.
class CMapStringToPtr : public CMap<CString, const CString&, void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)
};

class CMapStringToOb : public CMap<CString, const CString&, CObject*, CObject*> {
  DECLARE_DYNAMIC(CMapStringToOb)
};

class CMapStringToString : public CMap<CString, const CString&, CString, const CString&> {
  DECLARE_DYNAMIC(CMapStringToString)
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)
};

class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
  DECLARE_DYNAMIC(CMapPtrToWord)
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
  DECLARE_DYNAMIC(CMapWordToPtr)
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
  DECLARE_DYNAMIC(CMapWordToOb)
};
