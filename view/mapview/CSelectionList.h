// The map view's selection: one entry per selected object, in the order the
// objects were picked; entry 0 is the primary selection.
#pragma once

#include <unordered_map>

#include "core/CPodArray.h"
#include "platform/base/CArray.h"

class CMapObject;

class CSelectionEntry {
 public:
  explicit CSelectionEntry(CMapObject* object) : m_pObject(object), m_pFocus(object) {}

  // The selected object, normally one that lies directly in the page's root.
  CMapObject* m_pObject;
  // m_pObject itself, or the member of the group m_pObject that the user
  // picked; a mind-map topic is always its own focus.
  CMapObject* m_pFocus;
  CPodArray m_points;
  // The handle kind of m_points; -1 while none is selected.
  int m_nPointKind = -1;
};

// The view owns the entries it holds. Beside the entries it keeps which
// objects they name (as object or focus), so that asking whether an object is
// selected does not walk the list: selecting all of a large page stays
// linear. Entries change their objects only through SetObjects.
class CSelectionList : private CArray<CSelectionEntry*, CSelectionEntry*> {
  using Base = CArray<CSelectionEntry*, CSelectionEntry*>;

 public:
  using Base::GetSize;
  CSelectionEntry* operator[](int index) const { return Base::GetAt(index); }
  CSelectionEntry* GetAt(int index) const { return Base::GetAt(index); }
  CSelectionEntry* GetEntry(int index) const { return index >= 0 && index < GetSize() ? GetAt(index) : nullptr; }

  void Add(CSelectionEntry* entry) {
    Base::Add(entry);
    Count(entry, 1);
  }
  void InsertAt(int index, CSelectionEntry* entry) {
    Base::InsertAt(index, entry);
    Count(entry, 1);
  }
  void RemoveAt(int index) {
    Count(GetAt(index), -1);
    Base::RemoveAt(index);
  }
  void RemoveAll() {
    Base::RemoveAll();
    m_named.clear();
  }
  // Gives an entry of this list another object and focus.
  void SetObjects(CSelectionEntry* entry, CMapObject* object, CMapObject* focus) {
    Count(entry, -1);
    entry->m_pObject = object;
    entry->m_pFocus = focus;
    Count(entry, 1);
  }
  // How many entries name the object as their object or focus.
  int CountNaming(const CMapObject* object) const {
    const auto found = m_named.find(object);
    return found == m_named.end() ? 0 : found->second;
  }

 private:
  void Count(const CSelectionEntry* entry, int step) {
    Step(entry->m_pObject, step);
    if (entry->m_pFocus != entry->m_pObject) Step(entry->m_pFocus, step);
  }
  void Step(const CMapObject* object, int step) {
    if (object == nullptr) return;
    const int count = (m_named[object] += step);
    if (count <= 0) m_named.erase(object);
  }

  std::unordered_map<const CMapObject*, int> m_named;
};
