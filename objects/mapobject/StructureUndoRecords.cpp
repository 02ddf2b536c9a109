// The data of the undo actions that change which group holds an object, and
// of the one that puts a topic's children back in order.
#include "objects/mapobject/StructureUndoRecords.h"

#include <algorithm>
#include <unordered_set>

#include "objects/mapobject/CMapObject.h"

void CObjectHandleList::Add(CMapObject* object) { m_Handles.push_back(object != nullptr ? object->GetHandle() : 0); }

CMapObject* CObjectHandleList::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return CMapObject::FromHandle(m_Handles[static_cast<size_t>(index)]);
}

bool CObjectHandleList::Resolve(CMapObjectArray& out) const {
  bool all = true;
  for (int i = 0; i < GetSize(); ++i) {
    if (CMapObject* object = GetAt(i))
      out.Add(object);
    else
      all = false;
  }
  return all;
}

CMapObject* CRegroupUndoRecord::GetParent() const { return CMapObject::FromHandle(m_ParentHandle); }

CMapObject* CUngroupUndoRecord::GetParent() const { return CMapObject::FromHandle(m_ParentHandle); }

CMapObject* CReinsertUndoRecord::GetGroup() const { return CMapObject::FromHandle(m_GroupHandle); }

CMapObject* CGroupUndoRecord::GetGroup() const { return CMapObject::FromHandle(m_GroupHandle); }

CMapObject* CTopicUndoRecord::GetTopic() const { return CMapObject::FromHandle(m_TopicHandle); }

CReinsertObjectsUndoRecord::~CReinsertObjectsUndoRecord() {
  if (!m_Owns) return;
  CMapObject* group = GetFormerGroup();
  for (const Pair& pair : m_Pairs) DestroyRemovedObject(pair.object, group);
}

void CReinsertObjectsUndoRecord::InsertPair(CMapObject* object, int index) {
  auto at = std::upper_bound(m_Pairs.begin(), m_Pairs.end(), index,
                             [](int wanted, const Pair& pair) { return wanted < pair.index; });
  m_Pairs.insert(at, Pair{object, index});
}

CMapObject* CReinsertObjectsUndoRecord::GetFormerGroup() const { return CMapObject::FromHandle(m_GroupHandle); }

void CReinsertObjectsUndoRecord::ReleaseAppliedObjects() {
  std::vector<Pair>().swap(m_Pairs);
}

std::unique_ptr<CUndoAction> MakeChildOrderAction(CMapObject* parent) {
  if (parent == nullptr) return nullptr;
  auto record = std::make_unique<CChildOrderUndoRecord>();
  for (int i = 0; i < parent->m_Children.GetSize(); ++i) record->m_Children.Add(parent->m_Children[i]);
  return std::make_unique<CUndoAction>(UndoChildOrder, parent, std::move(record));
}

bool RestoreChildOrder(CMapObject* parent, const CChildOrderUndoRecord& record) {
  if (parent == nullptr) return false;
  CMapObjectArray& children = parent->m_Children;
  CMapObjectArray order;
  if (!record.m_Children.Resolve(order) || order.GetSize() != children.GetSize()) return false;
  std::unordered_set<const CMapObject*> present;
  for (int i = 0; i < children.GetSize(); ++i) present.insert(children[i]);
  for (int i = 0; i < order.GetSize(); ++i)
    if (present.erase(order[i]) == 0) return false;
  children.RemoveAll();
  children.Append(order);
  return true;
}
