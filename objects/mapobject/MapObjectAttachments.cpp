// Objects attached to topics: the attachment lists and drawing order,
// formulas that follow a topic's branch end, link lines, the extents that
// layout counts, and the priority and number symbols a topic carries.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/CBatchPointerSet.h"
#include "core/COutputDevice.h"
#include "core/CPageContext.h"
#include "core/KeptWalkTables.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/ISymbolTable.h"
#include "objects/mapobject/TopicBoxSpan.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using namespace topic_formulas;

namespace {
// Follows the branch end E of topic id horizontally, mirrored with the
// side its branch runs to.
CString FollowXFormula(int id, double d) {
  CString text;
  // The distance d is counted outward from the topic. With the branch end at 100 and d 20, the
  // object stands at 120 when X2 is not left of X1, and at 80 otherwise. The arguments must keep
  // this order: five ids and d for each half.
  text.Format(
      "_IF(ObjID%d.Controls.X2>=ObjID%d.Controls.X1;ObjID%d._WorldX(ObjID%d.Controls.X2;ObjID%d.Controls.Y2)+%f;"
      "ObjID%d._WorldX(ObjID%d.Controls.X2;ObjID%d.Controls.Y2)-%f)",
      id, id, id, id, id, d, id, id, id, d);
  return text;
}

CString FollowYFormula(int id, double d) {
  CString text;
  // The vertical distance is not mirrored: it keeps its sign on both sides.
  text.Format("ObjID%d._WorldY(ObjID%d.Controls.X2;ObjID%d.Controls.Y2)+%f", id, id, id, d);
  return text;
}

void FollowPoint(CMapObject* object, CCell& x, CCell& y, int id, const CDoublePoint& e, const CDoublePoint& s) {
  if (IsPlain(x)) {
    // This is the inverse of the formula, so that writing it does not shift the object. With e.x
    // 100, s.x 40 and x 130, d is 30 and 100+30 gives 130 back; mirrored, with e.x 40, s.x 100 and
    // x 10, d is 30 again and 40-30 gives 10.
    const double d = e.x >= s.x ? x.GetDouble() - e.x : e.x - x.GetDouble();
    WriteFormula(object, x, FollowXFormula(id, d));
  }
  if (IsPlain(y)) WriteFormula(object, y, FollowYFormula(id, y.GetDouble() - e.y));
}

void Widen(double* low, double* high, double lowValue, double highValue) {
  // A null bound is one the caller does not want. The others must hold a value already, since they
  // are only ever widened.
  if (low != nullptr) *low = std::min(*low, lowValue);
  if (high != nullptr) *high = std::max(*high, highValue);
}

// The Codes item of every symbol member of the topic's body, in order.
template <class Visit>
void VisitSymbolItems(CMapObject* topic, Visit visit) {
  CMapObject* body = topic->GetTopicBody();
  if (body == nullptr) return;
  for (int i = 0; i < body->GetMemberCount(); ++i) {
    const CMapObject* member = body->GetMember(i);
    if (member == nullptr || member->GetElementType() < 25) continue;
    // A visitor that returns true ends the walk, so the first matching symbol in member order
    // decides.
    if (visit(GetSymbolItemIndex(member->GetElementType()))) return;
  }
}
}  // namespace

// ---- Attachments ----

void CMapObject::SetAttachedTo(CMapObject* target, bool fixOrder) {
  // The old target lets go first, so that the object does not stay in its list after the pointer
  // has moved on.
  if (m_pAttachedTo != nullptr) m_pAttachedTo->RemoveAttached(this);
  m_pAttachedTo = target;
  if (target == nullptr) {
    // Detaching resets the element type to 0, whatever it was before.
    SetElementType(0);
    return;
  }
  SetElementType(24);
  target->AddAttached(this);
  // Indexes can only be compared within one group, so an object elsewhere keeps its place.
  if (!fixOrder || m_pGroup == nullptr || m_pGroup != target->m_pGroup) return;
  const int at = GetIndexInGroup();
  int firstTopic = -1;
  for (int i = 0; i < m_pGroup->GetMemberCount() && firstTopic < 0; ++i) {
    const CMapObject* member = m_pGroup->GetMember(i);
    if (member != nullptr && member->IsBranchTopic()) firstTopic = i;
  }
  // The object has to stand ahead of the first branch topic, and one already there is not moved.
  if (firstTopic < 0 || at < 0 || firstTopic >= at) return;
  // The old index is recorded before the move, while it is still true. Going from 5 to 2, the
  // removal shifts only members behind 5, so inserting at 2 lands just ahead of the topic.
  Record(this, std::make_unique<CUndoAction>(UndoIndexInGroup, this, at));
  if (m_pGroup->RemoveMember(at)) m_pGroup->InsertMember(firstTopic, this);
}

bool CMapObject::AddAttached(CMapObject* obj) {
  if (obj == nullptr) return false;
  if (m_pAttachedObjects == nullptr) m_pAttachedObjects = new CMapObjectArray;
  // An object is listed once at most, which is why RemoveAttached may stop at its first match.
  for (int i = 0; i < m_pAttachedObjects->GetSize(); ++i)
    if ((*m_pAttachedObjects)[i] == obj) return false;
  m_pAttachedObjects->Add(obj);
  return true;
}

bool CMapObject::RemoveAttached(CMapObject* obj) {
  if (m_pAttachedObjects == nullptr) return false;
  bool removed = false;
  for (int i = m_pAttachedObjects->GetSize() - 1; i >= 0; --i) {
    if ((*m_pAttachedObjects)[i] == obj) {
      m_pAttachedObjects->RemoveAt(i);
      removed = true;
      break;
    }
  }
  // The list is deleted with its last entry, so no caller may hold the array across this call.
  if (m_pAttachedObjects->GetSize() == 0) {
    delete m_pAttachedObjects;
    m_pAttachedObjects = nullptr;
  }
  return removed;
}

bool CMapObject::FollowAttachTarget() {
  CMapObject* target = m_pAttachedTo;
  if (target == nullptr || !target->IsIntactTopic()) return false;
  // A line glued at both ends has no free end that could follow the topic.
  if (m_Is2D == 0 && m_pGluedBegin != nullptr && m_pGluedEnd != nullptr) return false;
  const int id = target->GetObjectId();
  // Rows 0 and 1 supply the points the formulas name X1 and X2; both are taken to the page before
  // the distance is measured.
  const CControlRow* first = target->GetControlRow(0);
  const CControlRow* second = target->GetControlRow(1);
  const CDoublePoint e = PageOf(target, second->X.GetValue(), second->Y.GetValue());
  const CDoublePoint s = PageOf(target, first->X.GetValue(), first->Y.GetValue());
  if (m_Is2D != 0) {
    FollowPoint(this, m_Cells.OriginX, m_Cells.OriginY, id, e, s);
  } else {
    if (m_pGluedBegin == nullptr) FollowPoint(this, LineEnds().BeginX, LineEnds().BeginY, id, e, s);
    if (m_pGluedEnd == nullptr) FollowPoint(this, LineEnds().EndX, LineEnds().EndY, id, e, s);
  }
  // True means that there was a topic to follow, even if no cell was plain and nothing was
  // written.
  return true;
}

void CMapObject::DrawAttachmentLinks() {
  if (GetElementType() != 24 || m_pAttachedTo == nullptr || m_pPageContext == nullptr) return;
  COutputDevice* device = m_pPageContext->GetOutputDevice();
  if (device == nullptr) return;
  RECT bounds{};
  m_pAttachedTo->GetDeviceBounds(&bounds);
  const POINT c{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
  auto lineTo = [&](double x, double y) {
    const POINT p = m_pPageContext->PageToDevicePoint(m_WorldTransform.MapToEnclosing(CDoublePoint(x, y)));
    // Each link starts again from the target's centre, so a line with two free ends gets two
    // separate links.
    device->MoveTo(c.x, c.y);
    device->LineTo(p.x, p.y);
  };
  if (m_Is2D != 0) {
    lineTo(m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue());
  } else {
    if (m_pGluedBegin == nullptr) lineTo(PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue());
    if (m_pGluedEnd == nullptr) lineTo(PeekLineEnds().EndX.GetValue(), PeekLineEnds().EndY.GetValue());
  }
}

// ---- Extents ----

void CMapObject::ExtendTopicBounds(double* left, double* top, double* right, double* bottom) {
  const int type = GetElementType();
  // Element types 13 to 16 widen the horizontal range only, by member 1 and by a body that holds
  // more than one member.
  if (IsIntactTopic() && type >= 13 && type <= 16 && (left != nullptr || right != nullptr)) {
    if (CMapObject* outline = GetMember(1)) Widen(left, right, outline->GetBoundsCorner1()->x, outline->GetBoundsCorner2()->x);
    CMapObject* body = GetTopicBody();
    if (body != nullptr && body->GetMemberCount() > 1)
      Widen(left, right, body->GetBoundsCorner1()->x, body->GetBoundsCorner2()->x);
  }
  if (m_pAttachedObjects == nullptr) return;
  for (int i = m_pAttachedObjects->GetSize() - 1; i >= 0; --i) {
    CMapObject* attached = (*m_pAttachedObjects)[i];
    if (attached == nullptr) continue;
    Widen(left, right, attached->GetBoundsCorner1()->x, attached->GetBoundsCorner2()->x);
    Widen(top, bottom, attached->GetBoundsCorner1()->y, attached->GetBoundsCorner2()->y);
  }
}

void CMapObject::GetSubtreeExtent(double range[2], bool& first) {
  auto take = [&](double top, double bottom) {
    // The first span replaces whatever range held, so the caller need not fill it; 10 to 20
    // followed by 5 to 12 gives 5 to 20. If nothing is measured, first stays true and range is
    // untouched.
    if (first) {
      range[0] = top;
      range[1] = bottom;
      first = false;
    } else {
      range[0] = std::min(range[0], top);
      range[1] = std::max(range[1], bottom);
    }
  };
  // Pre-order with its own stack; each object once, so a ring from a file
  // ends the walk. Every edit of a topic's text measures the sub-trees of
  // its column and those above it, thousands of topics on a large map: the
  // objects seen go into one flat table, not a node each, and the stack and
  // the table are kept from one walk to the next (a walk calls nothing that
  // walks again, but one that did would get tables of its own).
  struct Tables {
    std::vector<CMapObject*> pending;
    CBatchPointerSet<CMapObject> seen;
    void Release() {
      pending.clear();
      seen.Clear();
    }
  };
  CKeptWalkTables<Tables> tables;
  std::vector<CMapObject*>& pending = tables->pending;
  CBatchPointerSet<CMapObject>& seen = tables->seen;
  pending.push_back(this);
  while (!pending.empty()) {
    CMapObject* object = pending.back();
    pending.pop_back();
    // Null and repeated entries are dropped here, so children can be pushed unchecked.
    if (object == nullptr || !seen.Insert(object)) continue;
    if (object->IsIntactTopic()) {
      // Only the heights count: the branch end's place is not worked out.
      double top = 0.0;
      double bottom = 0.0;
      TopicBoxSpan(*object, top, bottom);
      take(top, bottom);
    }
    // Attached objects count by their bounds alone and are not pushed. This step and the children
    // below are also reached when the object itself is not an intact topic.
    if (object->m_pAttachedObjects != nullptr) {
      for (int i = object->m_pAttachedObjects->GetSize() - 1; i >= 0; --i) {
        CMapObject* attached = (*object->m_pAttachedObjects)[i];
        if (attached != nullptr) take(attached->GetBoundsCorner1()->y, attached->GetBoundsCorner2()->y);
      }
    }
    // Pushed last to first, so that child 0 is popped next.
    for (int i = object->m_Children.GetSize() - 1; i >= 0; --i) pending.push_back(object->m_Children[i]);
  }
}

// ---- Symbols ----

BYTE CMapObject::GetPrioritySymbol() {
  BYTE priority = 0;
  VisitSymbolItems(this, [&](int item) {
    if (item < 8 || item > 10) return false;
    // Items 8, 9 and 10 give priorities 3, 2 and 1; 0 is left when there is no such symbol.
    priority = static_cast<BYTE>(11 - item);
    return true;
  });
  return priority;
}

int CMapObject::GetNumberSymbol() {
  // Items 37 to 45 give the numbers 1 to 9, so 10 can stand for no number symbol.
  int number = 10;
  VisitSymbolItems(this, [&](int item) {
    if (item < 37 || item > 45) return false;
    number = item - 36;
    return true;
  });
  return number;
}

bool CMapObject::CollectSymbols(CMapObject** table, int count) {
  const int type = GetElementType();
  // Such an object is left out together with all its members.
  if (GetType() == 1 && type == 23) return false;
  if (type >= 25 && type - 25 < count) {
    // The first symbol of a type keeps the slot, so the caller must pass a table filled with
    // nulls. A later one still returns true, and the members of a symbol that has a slot are not
    // searched.
    if (table[type - 25] == nullptr) table[type - 25] = this;
    return true;
  }
  bool any = false;
  // The loop goes on after a hit, because every member may fill another slot.
  for (int i = 0; i < GetMemberCount(); ++i)
    if (CMapObject* member = GetMember(i); member != nullptr && member->CollectSymbols(table, count)) any = true;
  return any;
}
