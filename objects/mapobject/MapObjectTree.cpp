// The topic tree of a mind map: parents, ordered children and levels, kept
// apart from the grouping that decides storage and drawing order; and the
// object's place in its owning group's member list.
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {

using topic_formulas::RecordingUndoList;
int IndexIn(const CMapObjectArray& list, const CMapObject* object) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == object) return i;
  return -1;
}

// Whether target is start or one of its ancestors. Every topic added walks
// its new parent's chain, so the walk allocates nothing; a loop in the chain
// (which a damaged file could bring) ends it through Brent's cycle check.
bool IsOrHasAncestor(const CMapObject* start, const CMapObject* target) {
  const CMapObject* mark = start;
  std::size_t power = 1;
  std::size_t steps = 0;
  for (const CMapObject* up = start; up != nullptr;) {
    if (up == target) return true;
    up = up->GetParent();
    if (up == mark) return false;
    if (++steps == power) {
      mark = up;
      power *= 2;
      steps = 0;
    }
  }
  return false;
}

}  // namespace

// ---- Place in the owning group ----

int CMapObject::GetIndexInGroup() const {
  if (m_pGroup == nullptr) return -1;
  const int hint = m_IndexHint;
  if (hint >= 0 && m_pGroup->GetMember(hint) == this) return hint;
  // One scan notes every member's place, so that a walk over a list that
  // has just changed pays for one scan, not one per member. Going from the
  // end leaves each member the first place it holds, as a search would.
  int found = -1;
  for (int i = m_pGroup->GetMemberCount() - 1; i >= 0; --i) {
    const CMapObject* member = m_pGroup->GetMember(i);
    if (member == nullptr) continue;
    member->m_IndexHint = i;
    if (member == this) found = i;
  }
  return found;
}

bool CMapObject::RemoveMembers(const std::vector<int>& places) {
  if (!PlacesFit(places, GetMemberCount())) return false;
  // From the last, so that each place still names its member.
  for (auto place = places.rbegin(); place != places.rend(); ++place) RemoveMember(*place);
  return true;
}

bool CMapObject::PlacesFit(const std::vector<int>& places, int count) {
  for (std::size_t i = 0; i < places.size(); ++i)
    if (places[i] < 0 || places[i] >= count || (i > 0 && places[i] <= places[i - 1])) return false;
  return true;
}

bool CMapObject::HasMember(const CMapObject* member) const {
  for (int i = 0; i < GetMemberCount(); ++i)
    if (GetMember(i) == member) return true;
  return false;
}

void CMapObject::SetIndexInGroup(int index) {
  if (m_pGroup == nullptr) return;
  const int current = GetIndexInGroup();
  // The index may come from undo data that no longer fits the group.
  if (current < 0 || index < 0 || index >= m_pGroup->GetMemberCount() || index == current) return;
  if (CUndoList* list = RecordingUndoList(this))
    list->RecordAction(std::make_unique<CUndoAction>(UndoIndexInGroup, this, current));
  if (m_pGroup->RemoveMember(current)) m_pGroup->InsertMember(index, this);
}

// ---- Topic tree ----

CMapObject* CMapObject::GetRoot() {
  CMapObject* root = this;
  std::unordered_set<const CMapObject*> seen{root};
  while (root->m_pParent != nullptr && seen.insert(root->m_pParent).second) root = root->m_pParent;
  return root;
}

void CMapObject::UpdateLevels() {
  // Deep trees must not exhaust the stack: the walk keeps its own.
  std::vector<CMapObject*> pending{this};
  std::unordered_set<const CMapObject*> seen;
  while (!pending.empty()) {
    CMapObject* object = pending.back();
    pending.pop_back();
    if (!seen.insert(object).second) continue;
    object->m_TreeLevel = object->m_pParent != nullptr ? object->m_pParent->m_TreeLevel + 1 : 0;
    for (int i = object->m_Children.GetSize() - 1; i >= 0; --i) pending.push_back(object->m_Children[i]);
  }
}

bool CMapObject::IsAncestorOf(const CMapObject* other) const {
  if (other == nullptr || !IsBranchTopic() || !other->IsBranchTopic()) return false;
  std::vector<const CMapObject*> pending{this};
  std::unordered_set<const CMapObject*> seen{this};
  while (!pending.empty()) {
    const CMapObject* object = pending.back();
    pending.pop_back();
    for (int i = 0; i < object->m_Children.GetSize(); ++i) {
      const CMapObject* child = object->m_Children[i];
      if (child == other) return true;
      // A child that is not a topic answers false for its own subtree.
      if (child != nullptr && child->IsBranchTopic() && seen.insert(child).second) pending.push_back(child);
    }
  }
  return false;
}

bool CMapObject::AddChild(CMapObject* child, bool fixOrder, CMapObject* after) {
  if (child == nullptr) return false;
  // A link that would make an object its own ancestor is refused.
  if (IsOrHasAncestor(this, child)) return false;

  const int existing = IndexIn(m_Children, child);
  if (existing >= 0) m_Children.RemoveAt(existing);
  if (child->m_pParent != nullptr && child->m_pParent != this) child->m_pParent->RemoveChild(child);
  child->m_pParent = this;
  int at = m_Children.GetSize();
  if (after == this) {
    at = 0;
  } else if (const int behind = IndexIn(m_Children, after); after != nullptr && behind >= 0) {
    at = behind + 1;
  }
  m_Children.InsertAt(at, child);

  if (!fixOrder || child->m_pGroup != m_pGroup || m_pGroup == nullptr) return true;
  const int childIndex = child->GetIndexInGroup();
  const int ownIndex = GetIndexInGroup();
  if (childIndex > ownIndex && ownIndex >= 0) {
    // Drawn above its parent: it goes just beneath it.
    if (CUndoList* list = RecordingUndoList(this))
      list->RecordAction(std::make_unique<CUndoAction>(UndoIndexInGroup, child, childIndex));
    if (m_pGroup->RemoveMember(childIndex)) m_pGroup->InsertMember(ownIndex, child);
  }
  child->UpdateLevels();
  return true;
}

void CMapObject::RemoveChild(CMapObject* child) {
  if (child == nullptr) return;
  if (child->m_pParent == this) child->m_pParent = nullptr;
  const int at = IndexIn(m_Children, child);
  if (at >= 0) m_Children.RemoveAt(at);
}

void CMapObject::DetachFromTree() {
  if (m_pParent != nullptr) m_pParent->RemoveChild(this);
  m_pParent = nullptr;
  for (int i = m_Children.GetSize() - 1; i >= 0; --i) {
    if (CMapObject* child = m_Children[i]; child != nullptr && child->m_pParent == this) child->m_pParent = nullptr;
  }
  m_Children.RemoveAll();
}

void CMapObject::CollectDescendants(CMapObjectArray& out) const {
  // Pre-order, depth first, with an explicit stack of (object, next child).
  std::vector<std::pair<const CMapObject*, int>> pending{{this, 0}};
  std::unordered_set<const CMapObject*> seen{this};
  while (!pending.empty()) {
    auto& [object, next] = pending.back();
    if (next >= object->m_Children.GetSize()) {
      pending.pop_back();
      continue;
    }
    CMapObject* child = object->m_Children[next++];
    if (child == nullptr || !seen.insert(child).second) continue;
    out.Add(child);
    pending.emplace_back(child, 0);
  }
}

CMapObject* CMapObject::GetSibling(CMapObject* top, bool backwards) {
  CMapObject* group = m_pGroup;
  if (group == nullptr) return this;
  const int i = GetIndexInGroup();
  if (i < 0) return group->FindSelectable(backwards);
  const int count = group->GetMemberCount();
  auto visit = [&](int index) -> CMapObject* {
    CMapObject* member = group->GetMember(index);
    if (member == nullptr || member->IsHidden(3)) return nullptr;
    return member->FindSelectable(backwards);
  };
  if (!backwards) {
    for (int k = i + 1; k < count; ++k)
      if (CMapObject* found = visit(k)) return found;
  } else {
    for (int k = i - 1; k >= 0; --k)
      if (CMapObject* found = visit(k)) return found;
  }
  if (group->m_pGroup == top) {
    if (!backwards) {
      for (int k = 0; k < i; ++k)
        if (CMapObject* found = visit(k)) return found;
    } else {
      for (int k = count - 1; k > i; --k)
        if (CMapObject* found = visit(k)) return found;
    }
    return this;
  }
  return group->GetSibling(top, backwards);
}

CMapObject* CMapObject::GetTopLevelGroup() const {
  CMapObject* group = m_pGroup;
  if (group == nullptr || group->m_pGroup == nullptr) return nullptr;
  while (group->m_pGroup != nullptr && group->m_pGroup->m_pGroup != nullptr) group = group->m_pGroup;
  return group;
}
