// The map view's selection: one entry per selected object, in the order the
// objects were picked; entry 0 is the primary selection.
#pragma once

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

// The view owns the entries it holds.
class CSelectionList : public CArray<CSelectionEntry*, CSelectionEntry*> {
 public:
  CSelectionEntry* GetEntry(int index) const { return index >= 0 && index < GetSize() ? GetAt(index) : nullptr; }
};
