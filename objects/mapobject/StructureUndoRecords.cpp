// The data of the undo actions that change which group holds an object, and
// of the one that puts a topic's children back in order.
#include "objects/mapobject/StructureUndoRecords.h"

#include <algorithm>
#include <unordered_set>

#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/GlueUndoRecords.h"

// Keeps objects that stay in the document as handles and looks them up again when a record is
// replayed. Glue is gathered by Capture while it still exists and put back by Restore once the
// objects are in place again. Objects waiting to go back sit in a list sorted by index, and the
// record destroys them unless it no longer owns them or has let them go. A child order is saved as
// a handle list and applied only after it matches the present children.
void CObjectHandleList::Add(CMapObject* object) { m_Handles.push_back(object != nullptr ? object->GetHandle() : 0); }

CMapObject* CObjectHandleList::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return CMapObject::FromHandle(m_Handles[static_cast<size_t>(index)]);
}

// Appends to out without clearing it. With handles A, B, C and B gone, out gets A and C and the
// result is false, so places in out then no longer match places in the list.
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

// With only null, both glued ends of the line are taken; otherwise just the ends glued to that
// object.
void CRemovedGlue::CaptureEnds(CMapObject* line, const CMapObject* only) {
  if (line == nullptr) return;
  const struct {
    CMapObject* target;
    const CLinkCell& x;
    const CLinkCell& y;
    int type;
  } ends[] = {
      {line->m_pGluedBegin, line->LineEnds().ConnectBegin, line->LineEnds().ConnectBeginY, line->m_ConnectTypeBegin},
      {line->m_pGluedEnd, line->LineEnds().ConnectEnd, line->LineEnds().ConnectEndY, line->m_ConnectTypeEnd}};
  for (int end = 0; end < 2; ++end) {
    CMapObject* target = ends[end].target;
    if (target == nullptr || (only != nullptr && target != only)) continue;
    m_Ends.push_back(End{line->GetHandle(), target->GetHandle(), ends[end].x.GetValue(), ends[end].y.GetValue(),
                         ends[end].type, end});
  }
}

void CRemovedGlue::Capture(CMapObject* object) {
  if (object == nullptr) return;
  CaptureEnds(object, nullptr);
  if (CPageContext* context = object->GetPageContext(); CPageContext::IsLive(context)) {
    CMapObjectArray lines;
    context->GetConnectorsOf(object, lines);
    // Passing object as the filter leaves out a line's other end when that is glued elsewhere. The
    // object itself is skipped because its own ends were taken above.
    for (int i = 0; i < lines.GetSize(); ++i)
      if (lines[i] != object) CaptureEnds(lines[i], object);
  }
  for (int i = 0; i < object->GetMemberCount(); ++i) Capture(object->GetMember(i));
}

void CRemovedGlue::Restore() const {
  for (const End& end : m_Ends) {
    CMapObject* line = CMapObject::FromHandle(end.line);
    CGlueUndoRecord glue;
    glue.m_LineHandle = end.line;
    glue.m_TargetHandle = end.target;
    glue.m_ConnectionXHandle = end.connectionX;
    glue.m_ConnectionYHandle = end.connectionY;
    glue.m_GlueType = end.type;
    // An end whose line or target is gone is passed over, and the other ends are still glued.
    if (line != nullptr && glue.GetTarget() != nullptr) line->RestoreGlue(&glue, end.end);
  }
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
  // With indexes 1, 3, 3, 5 in the list, a new 3 lands just before the 5.
  auto at = std::upper_bound(m_Pairs.begin(), m_Pairs.end(), index,
                             [](int wanted, const Pair& pair) { return wanted < pair.index; });
  m_Pairs.insert(at, Pair{object, index});
}

CMapObject* CReinsertObjectsUndoRecord::GetFormerGroup() const { return CMapObject::FromHandle(m_GroupHandle); }

void CReinsertObjectsUndoRecord::ReleaseAppliedObjects() {
  // Drops the pairs without destroying their objects, so the destructor finds nothing left to
  // destroy. Call it only once the objects are back in the document.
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
  // Each match uses up one present child. For children A, B, C and an order A, A, B the second A
  // is no longer found and the order is refused.
  for (int i = 0; i < order.GetSize(); ++i)
    if (present.erase(order[i]) == 0) return false;
  // Nothing is changed before this point, so every refusal above leaves the children as they were.
  children.RemoveAll();
  children.Append(order);
  return true;
}
