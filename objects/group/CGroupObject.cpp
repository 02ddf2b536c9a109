// The group's child list, its copies, ungrouping, drawing, picking and the
// operations it passes on to its children.
#include "objects/group/CGroupObject.h"

#include <cmath>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <typeinfo>

#include "core/BatchEditScope.h"
#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/CellStates.h"
#include "core/ElementTypes.h"
#include "core/ReadAhead.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CPaintReadAhead.h"
#include "objects/mapobject/ConnectionPointLocator.h"
#include "objects/mapobject/HandleStateScope.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "resources/resource.h"

namespace {

bool GroupObjectIsGuide(const CMapObject* object) { return object != nullptr && object->GetType() == 4; }

// What dynamic_cast<CGroupObject*> answers. Every paint asks it of each
// member of the page: groups and the map's shapes and connectors are told
// apart by the identity of their type records alone, and only other kinds
// take the cast.
CGroupObject* AsGroup(CMapObject* object) {
  const std::type_info* type = &typeid(*object);
  if (type == &typeid(CGroupObject)) return static_cast<CGroupObject*>(object);
  if (type == &typeid(CShapeObject) || type == &typeid(CConnectorObject)) return nullptr;
  return dynamic_cast<CGroupObject*>(object);
}

// Element types whose format is their own: numbers and symbols.
bool KeepsOwnFormat(int elementType) { return elementType >= 25 || elementType == 22 || elementType == 18; }

bool IsArrowBranch(int elementType) { return elementType == 12 || elementType == 17; }

bool IsTopicOrTheme(int elementType) { return elementType >= 1 && elementType <= 17; }

// Drawing for a printer, or into anything but the screen view.
bool IsOutputForPrint(const CPageContext* context) {
  if (context == nullptr) return false;
  const auto* device = dynamic_cast<const CGdiOutputDevice*>(context->GetOutputDevice());
  return (device != nullptr && device->IsPrinting()) || context->GetOutputMode() != 0;
}

double SquaredDistance(const CDoublePoint& a, const CDoublePoint& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The message for children that a layer lock kept out of a change. The
// undo list keeps the step open while the box is up, whatever the box does.
void ReportLayerLocked(CPageContext* context) {
  CUndoList* undo = nullptr;
  if (context != nullptr && context->GetDrawing() != nullptr) undo = context->GetDrawing()->GetUndoList();
  struct SuspendCommit {
    explicit SuspendCommit(CUndoList* list) : m_List(list) {
      if (m_List == nullptr) return;
      m_Was = m_List->IsCommitSuspended();
      m_List->SetCommitSuspended(TRUE);
    }
    ~SuspendCommit() {
      if (m_List != nullptr) m_List->SetCommitSuspended(m_Was);
    }
    CUndoList* m_List;
    BOOL m_Was = FALSE;
  } guard(undo);
  CString text;
  text.LoadString(IDS_LAYER_LOCKED);
  ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
}

// The line and fill setters' walk: a legend changes its frame only; other
// groups change every child that its layer does not lock and report those
// it does once. Child 1 of an arrow branch keeps its fill.
enum class FormatKind { Plain, LineWeight, ArrowKeptFill };

template <class Setter>
void PassFormat(CGroupObject& group, FormatKind kind, Setter set) {
  const int type = group.GetElementType();
  if (KeepsOwnFormat(type)) return;
  if (type == 23) {
    if (CMapObject* frame = group.GetMember(0)) set(frame);
    if (kind == FormatKind::LineWeight) group.LayoutLegend();
    return;
  }
  bool skipped = false;
  for (int i = 0; i < group.GetMemberCount(); ++i) {
    CMapObject* child = group.GetMember(i);
    if (child->IsHidden(3) != 0) {
      skipped = true;
      continue;
    }
    if (kind == FormatKind::ArrowKeptFill && i == 1 && IsArrowBranch(type)) continue;
    set(child);
  }
  if (skipped) ReportLayerLocked(group.GetPageContext());
}

// The first member of the element type among object's members.
CMapObject* GroupObjectFindMemberOfType(const CMapObject* object, int elementType) {
  if (object == nullptr) return nullptr;
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i); member != nullptr && member->GetElementType() == elementType)
      return member;
  return nullptr;
}

// A flip cell of object turned over with undo and announced.
void InvertFlip(CMapObject& object, CBoolCell& flip) {
  object.ClearCellFormula(&flip, 1);
  if (!cell_states::IsGuarded(flip)) flip.SetValue(flip.IsTrue() ? 0 : 1);
  if (CPageContext* context = object.GetPageContext()) context->CellChanged(&flip, &object);
  object.MarkCellChanged(&flip);
}

}  // namespace

CGroupObject::CGroupObject() {
  InitDblClickAction();
  NoteGroupLives(this, true);
}

CGroupObject::~CGroupObject() {
  NoteGroupLives(this, false);
  CGroupObject::Clear();
}

// ---- The child list ----

namespace {
// An object that comes into a group may carry ids that others on the page
// carry too; the page's id index must know.
void NoteArrival(const CMapObject& group, CMapObject* member) {
  CPageContext* context = group.GetPageContext();
  CMapPage* page = context != nullptr ? context->GetCurrentPage() : nullptr;
  if (page != nullptr) page->NoteArrivingObject(member);
}
}  // namespace

int CGroupObject::AddChild(CMapObject* child) {
  const int count = m_Members.GetSize();
  if (count == 0 || GroupObjectIsGuide(child)) {
    m_Members.Add(child);
    AdoptMember(child);
    NoteArrival(*this, child);
    return count;
  }
  int at = count - 1;
  while (at >= 0 && GroupObjectIsGuide(m_Members[at])) --at;
  m_Members.InsertAt(at + 1, child);
  AdoptMember(child);
  NoteArrival(*this, child);
  return at + 1;
}

void CGroupObject::AddMemberAtEnd(CMapObject* child) {
  m_Members.Add(child);
  AdoptMember(child);
}

CMapObject* CGroupObject::GetMember(int index) const {
  return index >= 0 && index < m_Members.GetSize() ? m_Members[index] : nullptr;
}

bool CGroupObject::InsertMember(int index, CMapObject* member) {
  if (index < 0 || index > m_Members.GetSize()) return false;
  m_Members.InsertAt(index, member);
  AdoptMember(member);
  NoteArrival(*this, member);
  return true;
}

bool CGroupObject::RemoveMember(int index) {
  if (index < 0 || index >= m_Members.GetSize()) return false;
  CMapObject* member = m_Members[index];
  m_Members.RemoveAt(index);
  NoteMemberLeaving(member);
  ForgetMembersExtent();
  return true;
}

bool CGroupObject::RemoveMembers(const std::vector<int>& places) {
  if (!PlacesFit(places, m_Members.GetSize())) return false;
  if (places.empty()) return true;
  std::vector<CMapObject*> leaving;
  leaving.reserve(places.size());
  for (const int place : places) leaving.push_back(m_Members[place]);
  m_Members.RemoveAtPlaces(places);
  for (CMapObject* member : leaving) NoteMemberLeaving(member);
  ForgetMembersExtent();
  return true;
}

void CGroupObject::Clear() {
  // Each child leaves the page's registry, lists and glue as it goes.
  GatherAllNextTime();
  for (int i = 0; i < m_Members.GetSize(); ++i) {
    CMapObject* child = m_Members[i];
    if (child->GetBoundsOwner() == this) child->SetBoundsOwner(nullptr);
    child->Clear();
    delete child;
  }
  m_Members.RemoveAll();
  ForgetMembersExtent();
  CMapObject::Clear();
}

CMapObject* CGroupObject::Clone() const {
  std::unique_ptr<CGroupObject> copy;
  try {
    copy = std::make_unique<CGroupObject>();
    copy->CopyFrom(this);
    for (int i = 0; i < m_Members.GetSize(); ++i) {
      CMapObject* child = m_Members[i];
      child->SetPageContext(m_pPageContext);
      std::unique_ptr<CMapObject> childCopy(child->Clone());
      // The copies made so far go with the unfinished group.
      if (childCopy == nullptr) return nullptr;
      childCopy->SetGroup(copy.get());
      copy->AddChild(childCopy.get());
      childCopy.release();
    }
  } catch (const CException&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return copy.release();
}

int CGroupObject::MoveChildrenTo(CGroupObject* target, const CArray<int, int>* indexes) {
  if (target == nullptr) return 0;
  GatherAllNextTime();
  for (int i = 0; i < m_Members.GetSize(); ++i) {
    CMapObject* child = m_Members[i];
    CShapeCellBlock& cells = *child->GetTransformCells();
    // The group's flips become the child's own.
    if (m_Cells.FlipX.IsTrue()) InvertFlip(*child, cells.FlipX);
    if (m_Cells.FlipY.IsTrue()) InvertFlip(*child, cells.FlipY);
    child->MoveToGroup(target);
    child->MakeSizeRelativeToGroup();
    child->MakePositionRelativeToGroup();
    if (indexes == nullptr) {
      target->AddChild(child);
    } else {
      // An index the target's list cannot take puts the child at its end.
      const int count = target->m_Members.GetSize();
      int at = i < indexes->GetSize() ? (*indexes)[i] : count;
      if (at < 0 || at > count) at = count;
      target->m_Members.InsertAt(at, child);
      target->AdoptMember(child);
    }
  }
  for (int i = 0; i < m_Members.GetSize(); ++i)
    if (m_Members[i]->GetBoundsOwner() == this) m_Members[i]->SetBoundsOwner(nullptr);
  m_Members.RemoveAll();
  ForgetMembersExtent();
  return 1;
}

void CGroupObject::UpdateChildrenGeometry() {
  for (int i = 0; i < m_Members.GetSize(); ++i) {
    CMapObject* child = m_Members[i];
    if (auto* group = dynamic_cast<CGroupObject*>(child))
      group->UpdateChildrenGeometry();
    else
      child->UpdateGeometry();
  }
}

// ---- Searches ----

CMapObject* CGroupObject::FindNextSelectable(int index) { return FindSelectableFrom(index, 1); }

CMapObject* CGroupObject::FindPrevSelectable(int index) { return FindSelectableFrom(index, -1); }

CMapObject* CGroupObject::FindSelectableFrom(int index, int step) {
  const int count = m_Members.GetSize();
  if (count == 0) return nullptr;
  // A start outside the list is never come back to, so the walk stops
  // after one round instead.
  const bool inList = index >= 0 && index < count;
  const int steps = inList ? count - 1 : count;
  int at = inList ? index : (step > 0 ? -1 : count);
  for (int k = 0; k < steps; ++k) {
    at = ((at + step) % count + count) % count;
    CMapObject* child = m_Members[at];
    if (child->m_LayerIndex == -1 || child->IsHidden(3) == 0) return child;
  }
  return GetMember(index);
}

CMapObject* CGroupObject::FindChildByElementType(int elementType) { return GroupObjectFindMemberOfType(this, elementType); }

void CGroupObject::CountElementTypes(const CGroupObject* group, int counters[], int (*classOf)(int elementType)) {
  if (group == nullptr || classOf == nullptr) return;
  for (int i = 0; i < group->m_Members.GetSize(); ++i) {
    const int type = group->m_Members[i]->GetElementType();
    if (type < 25) continue;
    if (const int index = classOf(type); index >= 0) ++counters[index];
  }
}

CMapObject* CGroupObject::FindCentralTopic() {
  CMapObject* plain = nullptr;
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) {
    CMapObject* child = m_Members[i];
    const int type = child->GetElementType();
    if (type == 1) return child;
    if (plain == nullptr && type == 0 && !GroupObjectIsGuide(child)) plain = child;
  }
  return plain;
}

int CGroupObject::GetMaxObjectId() {
  int highest = m_ObjectId;
  for (int i = 0; i < m_Members.GetSize(); ++i) {
    CMapObject* child = m_Members[i];
    const auto* group = dynamic_cast<CGroupObject*>(child);
    highest = std::max(highest, group != nullptr ? const_cast<CGroupObject*>(group)->GetMaxObjectId()
                                                 : child->GetObjectId());
  }
  return highest;
}

CMapObject* CGroupObject::FindObjectById(int id) {
  if (id == m_ObjectId) return this;
  for (int i = 0; i < m_Members.GetSize(); ++i)
    if (CMapObject* found = m_Members[i]->FindObjectById(id)) return found;
  return nullptr;
}

bool CGroupObject::IsOrContains(const CMapObject* other) const {
  if (other == this) return true;
  for (int i = 0; i < m_Members.GetSize(); ++i)
    if (m_Members[i]->IsOrContains(other)) return true;
  return false;
}

CMapObject* CGroupObject::FindOleObject(const void* key) {
  for (int i = 0; i < m_Members.GetSize(); ++i)
    if (CMapObject* found = m_Members[i]->FindOleObject(key)) return found;
  return nullptr;
}

CMapObject* CGroupObject::FindSelectable(bool backwards) {
  if (IsTopicOrTheme(GetElementType())) return this;
  const int count = m_Members.GetSize();
  for (int k = 0; k < count; ++k) {
    CMapObject* child = m_Members[backwards ? count - 1 - k : k];
    if (child->IsHidden(3) != 0) continue;
    if (CMapObject* found = child->FindSelectable(backwards)) return found;
  }
  return nullptr;
}

CMapObject* CGroupObject::GetTopicBody() {
  const int type = GetElementType();
  if (type >= 2 && type <= 11) return GetMember(0);
  // Files can hold an arrow-branch topic cut short; it has no body.
  if (type >= 12 && type <= 17) return GetMember(2);
  return nullptr;
}

CMapObject* CGroupObject::FindMemberByElementType(int type) { return GroupObjectFindMemberOfType(GetTopicBody(), type); }

CMapObject* CGroupObject::FindSymbolAt(const CDoublePoint& page) {
  if (CMapObject* self = CMapObject::FindSymbolAt(page)) return self;
  for (int i = m_Members.GetSize() - 1; i >= 0; --i)
    if (CMapObject* found = m_Members[i]->FindSymbolAt(page)) return found;
  return nullptr;
}

// ---- Drawing ----

BOOL CGroupObject::IsVisibleInView() {
  // The bounds test first: on a large page nearly every group lies apart
  // from a small repaint, and it reads only the fields beside the extent.
  if (LiesApartFromRepaint()) return FALSE;
  if (IsHidden(1) != 0) return FALSE;
  return DrawVisible();
}

bool CGroupObject::LiesApartFromRepaint() {
  // Every member draws only where its extent meets the repainted area, so
  // a group whose members' union lies apart from it has nothing to draw.
  if (m_pPageContext == nullptr) return false;
  const CDoubleRect& dirty = m_pPageContext->m_DirtyRect;
  const CDoubleRect* extent = KnownMembersExtent();
  return extent != nullptr && (extent->IsNull() || extent->IsApartFrom(dirty));
}

const CDoubleRect* CGroupObject::KnownMembersExtent() {
  if (m_MembersExtentKnown) return &m_MembersExtent;
  CDoubleRect total;
  bool any = false;
  for (int i = 0; i < m_Members.GetSize(); ++i) {
    CMapObject* child = m_Members[i];
    if (GroupObjectIsGuide(child)) continue;
    if (child->GetOwningGroup() != this) return nullptr;
    const CDoubleRect* extent = &child->m_ExtentRect;
    if (auto* group = AsGroup(child)) {
      extent = group->KnownMembersExtent();
      if (extent == nullptr) return nullptr;
    }
    // An object without an extent is never drawn; one that is not finite
    // meets every area.
    if (extent->IsNull()) continue;
    if (!std::isfinite(extent->left) || !std::isfinite(extent->right) || !std::isfinite(extent->top) ||
        !std::isfinite(extent->bottom))
      return nullptr;
    if (any) {
      total.Union(total, *extent);
    } else {
      total = *extent;
      any = true;
    }
  }
  m_MembersExtent = total;
  m_MembersExtentKnown = true;
  return &m_MembersExtent;
}

bool CGroupObject::FindMembersMeeting(const CDoubleRect& area, std::vector<int>& found) {
  if (m_Members.GetSize() < CMemberAreaIndex::kMinimumMembers && !CMemberAreaIndex::CheckedAgainstWalk()) return false;
  if (m_pAreaIndex == nullptr) m_pAreaIndex = std::make_unique<CMemberAreaIndex>();
  return m_pAreaIndex->FindMembersMeeting(*this, area, found);
}

bool CGroupObject::FindMembersMeeting(const CDoubleRect& area, CMapObjectArray& found) {
  std::vector<int> indexes;
  if (!FindMembersMeeting(area, indexes)) return false;
  found.SetSize(static_cast<int>(indexes.size()));
  for (std::size_t at = 0; at < indexes.size(); ++at) found[static_cast<int>(at)] = m_Members[indexes[at]];
  return true;
}

void CGroupObject::MemberExtentChanged(const CMapObject* member) {
  if (m_pAreaIndex != nullptr) m_pAreaIndex->NoteMemberChanged(*this, member);
}

BOOL CGroupObject::DrawVisible() {
  // Most of a large page lies outside a small repaint.
  if (LiesApartFromRepaint()) return FALSE;
  if ((m_TypeWord & NonPrinting) != 0 && IsOutputForPrint(m_pPageContext)) return FALSE;
  BOOL drawn = FALSE;
  // Reading ahead pays where every member draws; the union it is judged by
  // is the one the bounds test above has just made known.
  bool readAll = false;
  if (const CDoubleRect* extent = m_pPageContext != nullptr ? KnownMembersExtent() : nullptr) {
    const CDoubleRect& dirty = m_pPageContext->m_DirtyRect;
    readAll = !extent->IsNull() && dirty.left <= extent->left && extent->right <= dirty.right &&
              dirty.top <= extent->top && extent->bottom <= dirty.bottom;
  }
  // Where only part of a large group is repainted, only the members the
  // area holds are asked, in member order.
  CMapObjectArray nearMembers;
  if (!readAll && m_pPageContext != nullptr && FindMembersMeeting(m_pPageContext->m_DirtyRect, nearMembers)) {
    CPaintReadAhead nearAhead(nearMembers);
    for (int at = 0; at < nearMembers.GetSize(); ++at) {
      nearAhead.Before(at);
      CMapObject* child = nearMembers[at];
      if (GroupObjectIsGuide(child)) continue;
      if (child->IsVisibleInView()) drawn = TRUE;
    }
    return drawn;
  }
  CPaintReadAhead readAhead(m_Members.Items());
  for (int i = 0; i < m_Members.GetSize(); ++i) {
    if (readAll) readAhead.Before(i);
    CMapObject* child = m_Members[i];
    if (GroupObjectIsGuide(child)) continue;
    if (child->IsVisibleInView()) drawn = TRUE;
  }
  return drawn;
}

void CGroupObject::DrawConnectionPointsExcept(int state, const CMapObject* excluded) {
  if (m_DragPart != -1 || IsHidden(1) != 0) return;
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->DrawConnectionPointsExcept(state, excluded);
  if (excluded != this) CMapObject::DrawConnectionPointsExcept(state, excluded);
}

void CGroupObject::TraceOutline() {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->TraceOutline();
}

// ---- Picking ----

CMapObject* CGroupObject::HitTestBounds(const CDoublePoint* point, int mode) {
  CDoublePoint icon = *point;
  if (HitTestNoteIcon(icon, false) != nullptr || HitTestLinkIcon(icon, false) != nullptr) return this;
  if (CMapObject::HitTestBounds(point, mode) == nullptr) return nullptr;
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) {
    CMapObject* child = m_Members[i];
    if (GroupObjectIsGuide(child)) continue;
    if (CMapObject* hit = child->HitTestBounds(point, mode)) return hit;
  }
  return nullptr;
}

// A topic's frame is the box its master was made in: never drawn (its
// outline is the branch) and not where its parts stand, so the topics of a
// map share one invisible rectangle whose band would take a press on
// another topic's text for a press on this one. A topic is picked by its
// members and its box instead.
int CGroupObject::IsOnFrameEdge(CDoublePoint page) {
  if (IsBranchTopic()) return 0;
  return CMapObject::IsOnFrameEdge(page);
}

CMapObject* CGroupObject::HitTestChild(const CDoublePoint* point) {
  if (CMapObject::HitTestBounds(point, 3) == nullptr) return nullptr;
  if (IsBranchTopic()) return this;
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) {
    CMapObject* child = m_Members[i];
    if (GroupObjectIsGuide(child)) continue;
    if (child->HitTestBounds(point, 3) != nullptr) return child;
  }
  return nullptr;
}

CMapObject* CGroupObject::HitTestDeep(const CDoublePoint* point) {
  CDoublePoint icon = *point;
  if (HitTestNoteIcon(icon, true) != nullptr) return this;
  icon = *point;
  if (HitTestLinkIcon(icon, true) != nullptr) return this;
  if (CMapObject::HitTestBounds(point, 3) == nullptr) return nullptr;
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) {
    CMapObject* child = m_Members[i];
    if (GroupObjectIsGuide(child)) continue;
    auto* group = dynamic_cast<CGroupObject*>(child);
    if (CMapObject* hit = group != nullptr ? group->HitTestDeep(point) : child->HitTestBounds(point, 3)) return hit;
  }
  return nullptr;
}

CMapObject* CGroupObject::HitTestText(const CDoublePoint& page) {
  if (CMapObject::HitTestBounds(&page, 3) == nullptr) return nullptr;
  for (int i = m_Members.GetSize() - 1; i >= 0; --i)
    if (CMapObject* hit = m_Members[i]->HitTestText(page)) return hit;
  return nullptr;
}

int CGroupObject::IsHidden(int mode) { return m_ObjectId == 0 ? 0 : CMapObject::IsHidden(mode); }

int CGroupObject::IsLocked(int kind) {
  // Rotation, deletion and flips are refused for the group when any child
  // refuses them.
  if (kind == 1 || kind == 7 || kind == 12 || kind == 13)
    for (int i = 0; i < m_Members.GetSize(); ++i)
      if (m_Members[i]->IsLocked(kind) != 0) return 1;
  return CMapObject::IsLocked(kind);
}

// ---- Connection points ----

int CGroupObject::FindNearestSnapPoint(const CDoublePoint& page, CDoublePoint& out) {
  const double left = std::min(m_BoundsCorner1.x, m_BoundsCorner2.x);
  const double right = std::max(m_BoundsCorner1.x, m_BoundsCorner2.x);
  const double top = std::min(m_BoundsCorner1.y, m_BoundsCorner2.y);
  const double bottom = std::max(m_BoundsCorner1.y, m_BoundsCorner2.y);
  if (page.x < left || page.x > right || page.y < top || page.y > bottom) return 0;
  bool found = false;
  double best = 0.0;
  for (int i = 0; i < m_Members.GetSize(); ++i) {
    CDoublePoint candidate;
    if (m_Members[i]->FindNearestSnapPoint(page, candidate) == 0) continue;
    const double d = SquaredDistance(candidate, page);
    if (!found || d < best) {
      found = true;
      best = d;
      out = candidate;
    }
  }
  return found ? 1 : 0;
}

int CGroupObject::NearestGeometryPoint(const CDoublePoint& page, CDoublePoint& out) {
  if (IsHidden(1) != 0) return 0;
  bool found = false;
  double best = 0.0;
  auto consider = [&](CMapObject* object, bool own) {
    CDoublePoint candidate;
    const int answer = own ? object->CMapObject::NearestGeometryPoint(page, candidate)
                           : object->NearestGeometryPoint(page, candidate);
    if (answer == 0) return;
    const double d = SquaredDistance(candidate, page);
    if (!found || d < best) {
      found = true;
      best = d;
      out = candidate;
    }
  };
  consider(this, true);
  for (int i = 0; i < m_Members.GetSize(); ++i) consider(m_Members[i], false);
  return found ? 1 : 0;
}

// The deep glue questions: the group's own answer first, then its
// children's in order; the first index found wins.
template <class Ask>
static int AskGroupThenChildren(CGroupObject& group, Ask ask) {
  int answer = ask(static_cast<CMapObject&>(group), true);
  for (int i = 0; answer == -1 && i < group.GetMemberCount(); ++i) answer = ask(*group.GetMember(i), false);
  return answer;
}

int CGroupObject::FindConnectionPointAtDeep(const CDoublePoint& page, CMapObject*& target, int dimension) {
  if (target == this) return -1;
  return AskGroupThenChildren(*this, [&](CMapObject& object, bool own) {
    return own ? object.CMapObject::FindConnectionPointAtDeep(page, target, dimension)
               : object.FindConnectionPointAtDeep(page, target, dimension);
  });
}

int CGroupObject::FindGluePositionDeep(const CDoublePoint& page, CMapObject*& target, int dimension) {
  if (target == this || m_DragPart != -1) return -1;
  return AskGroupThenChildren(*this, [&](CMapObject& object, bool own) {
    return own ? object.CMapObject::FindGluePositionDeep(page, target, dimension)
               : object.FindGluePositionDeep(page, target, dimension);
  });
}

int CGroupObject::HitConnectionPointDeep(CDoublePoint& page, CMapObject*& target, int dimension) {
  if (target == this || m_DragPart != -1) return -1;
  return AskGroupThenChildren(*this, [&](CMapObject& object, bool own) {
    return own ? object.CMapObject::HitConnectionPointDeep(page, target, dimension)
               : object.HitConnectionPointDeep(page, target, dimension);
  });
}

int CGroupObject::FindGlueTargetDeep(CDoublePoint& page, CMapObject*& target, int create, int dimension) {
  if (target == this || m_DragPart != -1) return -1;
  return AskGroupThenChildren(*this, [&](CMapObject& object, bool own) {
    return own ? object.CMapObject::FindGlueTargetDeep(page, target, create, dimension)
               : object.FindGlueTargetDeep(page, target, create, dimension);
  });
}

// ---- Transforms, context and flags handed down ----

void CGroupObject::SetWorldTransform(const CPointTransform* transform) {
  CMapObject::SetWorldTransform(transform);
  const CPointTransform frame = GetLocalFrame();
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SetWorldTransform(&frame);
}

namespace {
bool g_SettledContextsChecked = false;
long g_SettledContextAnswers = 0;
long g_SettledContextMismatches = 0;

bool AllDrawThrough(const CMapObject* object, const CPageContext* context) {
  if (object->GetPageContext() != context) return false;
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (!AllDrawThrough(object->GetMember(i), context)) return false;
  return true;
}
}  // namespace

void SettledContextCheck::SetCheckedAgainstWalk(bool checked) { g_SettledContextsChecked = checked; }
bool SettledContextCheck::CheckedAgainstWalk() { return g_SettledContextsChecked; }
long SettledContextCheck::CheckedAnswers() { return g_SettledContextAnswers; }
long SettledContextCheck::MismatchedAnswers() { return g_SettledContextMismatches; }
void SettledContextCheck::ResetCheckCounts() {
  g_SettledContextAnswers = 0;
  g_SettledContextMismatches = 0;
}

void CGroupObject::CheckSettledContexts(CPageContext* context) const {
  if (!g_SettledContextsChecked) return;
  ++g_SettledContextAnswers;
  if (!AllDrawThrough(this, context)) ++g_SettledContextMismatches;
}

CMapObject* CGroupObject::SetPageContext(CPageContext* context) {
  // Every undo and every repaint of a view hands its context down the whole
  // page: a large map is walked only along the groups that changed since.
  if (m_ContextsSettled && m_pPageContext == context) {
    CheckSettledContexts(context);
    return this;
  }
  CMapObject::SetPageContext(context);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SetPageContext(context);
  m_ContextsSettled = true;
  return this;
}

void CGroupObject::BindToPage(CPageContext* context, CMapObjectArray* placed) {
  CMapObject::SetPageContext(context);
  // A line end that lies on no sibling's point asks the whole page; binding
  // a whole page asks the points near it instead, with the same answer.
  ConnectionPointLocator::BindMembers(this, context, placed);
  if (GetObjectId() != 0) CMapObject::BindToPage(context, placed);
}

void CGroupObject::CollectWholeGluedLines(CMapObject* object, std::vector<CWholeGluedLine>& lines) {
  if (object == nullptr) return;
  for (int i = 0; i < object->GetMemberCount(); ++i) CollectWholeGluedLines(object->GetMember(i), lines);
  if (object->Is2D() == 0 && (object->m_ConnectTypeBegin == 1 || object->m_ConnectTypeEnd == 1))
    lines.push_back({object,
                     object->m_ConnectTypeBegin,
                     object->m_ConnectTypeEnd,
                     {object->PeekLineEnds().BeginX.GetValue(), object->PeekLineEnds().BeginY.GetValue(),
                      object->PeekLineEnds().EndX.GetValue(), object->PeekLineEnds().EndY.GetValue()}});
}

// The whole-object ends of a line let go of the targets the last binding
// gave them and stand where the file put them again, ready to be searched
// for once more.
void CGroupObject::ReleaseWholeEnds(CPageContext* context, const CWholeGluedLine& held) {
  CMapObject& line = *held.line;
  if (held.beginKind == 1) {
    if (line.m_pGluedBegin != nullptr && context != nullptr) context->RemoveConnection(&line, line.m_pGluedBegin, 1);
    line.m_pGluedBegin = nullptr;
    line.m_ConnectTypeBegin = 1;
  }
  if (held.endKind == 1) {
    if (line.m_pGluedEnd != nullptr && context != nullptr) context->RemoveConnection(&line, line.m_pGluedEnd, 2);
    line.m_pGluedEnd = nullptr;
    line.m_ConnectTypeEnd = 1;
  }
  CDoubleCell* cells[] = {&line.LineEnds().BeginX, &line.LineEnds().BeginY, &line.LineEnds().EndX,
                          &line.LineEnds().EndY};
  for (int i = 0; i < 4; ++i)
    if (cells[i]->GetFormula().IsEmpty() && cells[i]->GetValue() != held.ends[i]) cells[i]->SetDouble(held.ends[i]);
}

void CGroupObject::BindPage(CPageContext* context) {
  m_WholeGluedLines.clear();
  CollectWholeGluedLines(this, m_WholeGluedLines);
  BindToPage(context, nullptr);

  // Before the page is measured a topic has no box, so an end on a topic's
  // side finds no topic there and takes the first part inside it whose
  // outline passes the point, and is then fitted to that part's sides: a
  // reopened relationship would leave the topic it was drawn between.
  // Once measured, every end glued as a whole is searched for again from
  // where the file put it.
  if (m_WholeGluedLines.empty()) return;
  UpdateChildrenGeometry();
  ComputeShadowRect();
  for (const CWholeGluedLine& held : m_WholeGluedLines) {
    ReleaseWholeEnds(context, held);
    held.line->BindLineEndsAgain();
  }
}

void CGroupObject::RefitWholeGluedEnds(CPageContext* context) {
  std::vector<CWholeGluedLine> lines;
  lines.swap(m_WholeGluedLines);
  if (lines.empty()) return;
  UpdateChildrenGeometry();
  ComputeShadowRect();
  // The ends are reported in a batch of their own, which works out what
  // reads them as it closes: reported outside one, they would wait for the
  // next batch to begin, and its beginning forgets them.
  std::optional<CBatchEditScope> batch;
  if (context != nullptr) batch.emplace(context);
  for (const CWholeGluedLine& held : lines) {
    ReleaseWholeEnds(context, held);
    held.line->BindLineEndsAgain();
    for (CCell* cell :
         {static_cast<CCell*>(&held.line->LineEnds().BeginX), static_cast<CCell*>(&held.line->LineEnds().BeginY),
          static_cast<CCell*>(&held.line->LineEnds().EndX), static_cast<CCell*>(&held.line->LineEnds().EndY)})
      if (context != nullptr) context->CellChanged(cell, held.line);
  }
  if (batch) batch->End();
}

void CGroupObject::RebindToPage(CPageContext* context) {
  CMapObject::SetPageContext(context);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->RebindToPage(context);
  CMapObject::RebindToPage(context);
}

void CGroupObject::SetGroup(CMapObject* group) {
  CMapObject::SetGroup(group);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SetGroup(this);
}

void CGroupObject::SetDragPart(int part) {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SetDragPart(part);
  CMapObject::SetDragPart(part);
}

void CGroupObject::ResetChildOffset() {
  CMapObject::ResetChildOffset();
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->ResetChildOffset();
}

void CGroupObject::ClearStateFlags(UINT bits) {
  CMapObject::ClearStateFlags(bits);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->ClearStateFlags(bits);
}

void CGroupObject::SetStateFlags(UINT bits) {
  CMapObject::SetStateFlags(bits);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SetStateFlags(bits);
}

int CGroupObject::SetLayer(int layer, bool recordUndo, bool withMembers) {
  if (withMembers)
    for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SetLayer(layer, recordUndo, true);
  return CMapObject::SetLayer(layer, recordUndo, withMembers);
}

void CGroupObject::InitDblClickAction() { m_DblClickAction = GetElementType() == 0 ? 3 : 2; }

// ---- Ids ----

void CGroupObject::CountObjectId(CArray<int, int>& counters) {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->CountObjectId(counters);
  CMapObject::CountObjectId(counters);
}

void CGroupObject::InsertObjectId(CDWordArray& ids) const {
  CMapObject::InsertObjectId(ids);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->InsertObjectId(ids);
}

void CGroupObject::AssignObjectId() {
  CMapObject::AssignObjectId();
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->AssignObjectId();
}

void CGroupObject::SetHoverMarker(int marker) {
  CMapObject::SetHoverMarker(marker);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SetHoverMarker(marker);
}

int CGroupObject::ReleaseObjectId() {
  const int position = CMapObject::ReleaseObjectId();
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->ReleaseObjectId();
  return position;
}

void CGroupObject::ReclaimObjectId() {
  CMapObject::ReclaimObjectId();
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->ReclaimObjectId();
}

void CGroupObject::CountObjects(int& count) {
  ++count;
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->CountObjects(count);
}

// ---- The page and its lists ----

void CGroupObject::DetachFromPage(bool invalidateDependents) {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->DetachFromPage(invalidateDependents);
  CMapObject::DetachFromPage(invalidateDependents);
}

void CGroupObject::RotateWithSet(double angle, const CDoublePoint& centre, const CMapObjectArray* set) {
  CMapObject::RotateWithSet(angle, centre, set);
  PlaceGluedEnds();
}

void CGroupObject::RecompileCells() {
  if (m_ObjectId != 0) CMapObject::RecompileCells();
  for (int i = 0; i < m_Members.GetSize(); ++i) {
    CMapObject* child = m_Members[i];
    child->MakeSizeRelativeToGroup();
    child->MakePositionRelativeToGroup();
    child->RecompileCells();
  }
}

void CGroupObject::CollectPageReferences(int pageId, CMapObjectArray& list) {
  if (m_ObjectId != 0) CMapObject::CollectPageReferences(pageId, list);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->CollectPageReferences(pageId, list);
}

void CGroupObject::SaveOleItemToMemory(void* document) {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SaveOleItemToMemory(document);
}

void CGroupObject::LoadOleItemFromMemory(void* document) {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->LoadOleItemFromMemory(document);
}

void CGroupObject::UpdateHandleState() {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->UpdateHandleState();
  CMapObject::UpdateHandleState();
}

void CGroupObject::UpdateGeometry() {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->UpdateGeometry();
}

bool CGroupObject::ExtendsBeyond(const CDoubleRect& area) {
  if (IsHidden(1) != 0 || (m_TypeWord & NonPrinting) != 0) return false;
  for (int i = 0; i < m_Members.GetSize(); ++i)
    if (m_Members[i] != nullptr && m_Members[i]->ExtendsBeyond(area)) return true;
  return false;
}

int CGroupObject::UnionPrintableBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) {
  if ((m_TypeWord & NonPrinting) != 0) return 0;
  int any = 0;
  for (int i = 0; i < m_Members.GetSize(); ++i)
    if (m_Members[i]->UnionPrintableBounds(minimum, maximum, first) != 0) any = 1;
  return any;
}

BOOL CGroupObject::IntersectsRect(const CDoubleRect& rect) {
  if ((m_TypeWord & NonPrinting) != 0) return FALSE;
  for (int i = 0; i < m_Members.GetSize(); ++i)
    if (m_Members[i]->IntersectsRect(rect)) return TRUE;
  return FALSE;
}

void CGroupObject::ResetGeometryRows() {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->ResetGeometryRows();
}

void CGroupObject::PrepareDrag(void* arg) {
  CMapObject::PrepareDrag(arg);
  if (m_DragPart != 5) return;
  for (int i = 0; i < m_Members.GetSize(); ++i) {
    m_Members[i]->SetDragPart(5);
    m_Members[i]->PrepareDrag(nullptr);
  }
}

int CGroupObject::FinishDrag(void* reserved) {
  if (m_DragPart == 0 || m_DragPart == 3) PlaceGluedEnds();
  return CMapObject::FinishDrag(reserved);
}

void CGroupObject::InvalidateArea() {
  // The group's own repaint brings the handle state of every object below
  // it up to date; nothing changes before their own repaints, which need
  // not work it out again.
  const bool ownRepaint = RepaintsItsArea(*this);
  CMapObject::InvalidateArea();
  const CHandleStateCurrentBelow current(ownRepaint ? this : nullptr);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->InvalidateArea();
}

void CGroupObject::ReadAheadBelow() const {
  // A topic's few parts lie apart on the heap; a large group's members are
  // read ahead by the walks that visit them one at a time.
  constexpr int kMostMembers = 8;
  const int count = m_Members.GetSize();
  if (count == 0 || count > kMostMembers) return;
  CMapObject* const* members = m_Members.GetData();
  for (int i = 0; i < count; ++i) {
    ReadAheadForRepaint(*members[i]);
    if (&typeid(*members[i]) == &typeid(CGroupObject))
      read_ahead::ForRead(&static_cast<const CGroupObject*>(members[i])->m_Members);
  }
  for (int i = 0; i < count; ++i)
    if (&typeid(*members[i]) == &typeid(CGroupObject)) static_cast<const CGroupObject*>(members[i])->ReadAheadBelow();
}

void CGroupObject::ApplyPendingUpdates() {
  if (m_StateFlags != 0) ReadAheadBelow();
  // A moved or turned group hands its frame down again before its own
  // updates run, once for each of the two requests.
  constexpr UINT kFrameRequests[] = {0x20000u, 0x40000u};
  for (const UINT request : kFrameRequests) {
    if ((m_StateFlags & request) == 0) continue;
    const CPointTransform parent = m_WorldTransform;
    SetWorldTransform(&parent);
  }
  // The repaint before the group's updates adds the area of every object
  // below it, which its members' own repaints before theirs need not add
  // again.
  const bool areasAdded = (m_StateFlags & PendingUpdate::UpdateArea) != 0;
  CMapObject::ApplyPendingUpdates();
  const CAreasAddedBelow added(areasAdded ? this : nullptr);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->ApplyPendingUpdates();
}

void CGroupObject::InvalidateConnectors() {
  CMapObject::InvalidateConnectors();
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->InvalidateConnectors();
}

void CGroupObject::ReconnectEnds(int flag) {
  CMapObject::ReconnectEnds(flag);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->ReconnectEnds(1);
}

void CGroupObject::RestoreParentFromGlue() {
  if (m_ObjectId != 0) {
    CMapObject::RestoreParentFromGlue();
    for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->RestoreParentFromGlue();
    return;
  }
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->RestoreParentFromGlue();
  for (int i = 0; i < m_Members.GetSize(); ++i)
    if (m_Members[i]->GetParent() == nullptr) m_Members[i]->UpdateLevels();
}

// ---- Export and links ----

int CGroupObject::WriteImageMapArea(CString& text, const CString& baseName, void* application,
                                    const CHtmlExportOptions& options, const CDoublePoint& origin,
                                    const CDoublePoint& scale) {
  int written = 0;
  for (int i = m_Members.GetSize() - 1; i >= 0; --i)
    if (m_Members[i]->WriteImageMapArea(text, baseName, application, options, origin, scale) != 0) written = 1;
  return written;
}

void CGroupObject::AppendText(CString& text) {
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) m_Members[i]->AppendText(text);
}

void CGroupObject::CollectDocumentLinks(CMapObjectArray& list) {
  CMapObject::CollectDocumentLinks(list);
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) m_Members[i]->CollectDocumentLinks(list);
}

void CGroupObject::CopyHyperlinkFrom(const CMapObject& other) {
  CMapObject::CopyHyperlinkFrom(other);
  if (other.GetType() == 1) {
    for (int mine = GetMemberCount() - 1, theirs = other.GetMemberCount() - 1; mine >= 0 && theirs >= 0;
         --mine, --theirs) {
      if (CMapObject* source = other.GetMember(theirs)) m_Members[mine]->CopyHyperlinkFrom(*source);
    }
  }
  if (!IsBranchTopic() || !other.IsBranchTopic()) return;
  auto& source = const_cast<CMapObject&>(other);
  CMapObject* figure = GetTextFigure();
  CMapObject* sourceFigure = source.GetTextFigure();
  if (figure != nullptr && sourceFigure != nullptr) figure->CopyHyperlinkFrom(*sourceFigure);
  CMapObject* body = GetTopicBody();
  CMapObject* sourceBody = source.GetTopicBody();
  if (body != nullptr && sourceBody != nullptr) body->CopyHyperlinkFrom(*sourceBody);
}

// ---- Text and format ----

void CGroupObject::ApplyCharFormat(const CTextFormatChange& change) {
  if (KeepsOwnFormat(GetElementType())) return;
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->ApplyCharFormat(change);
  LayoutLegend();
}

void CGroupObject::ApplyParagraphFormat(int code, const CParaFormatChange& change) {
  if (KeepsOwnFormat(GetElementType())) return;
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->ApplyParagraphFormat(code, change);
}

void CGroupObject::ApplyTextBlockProperty(int id, double value) {
  if (KeepsOwnFormat(GetElementType())) return;
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->ApplyTextBlockProperty(id, value);
}

void CGroupObject::StepFontSize(int larger) {
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) m_Members[i]->StepFontSize(larger);
  LayoutLegend();
}

void CGroupObject::LayoutText() {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->LayoutText();
}

void CGroupObject::FitSizeToText(int flag) {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->FitSizeToText(flag);
  if (m_ObjectId != 0) CMapObject::FitSizeToText(flag);
}

void CGroupObject::SetTextSizeFormulas() {
  // The children's formulas compile against this page.
  SetPageContext(m_pPageContext);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SetTextSizeFormulas();
  CMapObject::SetTextSizeFormulas();
}

// A topic's number mark, task marker and symbols come after its text in
// member order; a group's text is never theirs, so that an empty topic
// does not answer with its number.
CMapObject* CGroupObject::GetTextOwner() {
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) {
    if (element_type::IsTopicDecoration(m_Members[i]->GetElementType())) continue;
    if (CMapObject* owner = m_Members[i]->GetTextOwner()) return owner;
  }
  return nullptr;
}

IFormulaTextBlock* CGroupObject::GetTextBlock(int flag) {
  if (flag != 0) return nullptr;
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) {
    if (element_type::IsTopicDecoration(m_Members[i]->GetElementType())) continue;
    if (IFormulaTextBlock* block = m_Members[i]->GetTextBlock(flag)) return block;
  }
  return nullptr;
}

CString CGroupObject::GetText() {
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) {
    if (element_type::IsTopicDecoration(m_Members[i]->GetElementType())) continue;
    CString text = m_Members[i]->GetText();
    if (!text.IsEmpty()) return text;
  }
  return CString();
}

IFormulaTextBlock* CGroupObject::GetFormulaTextBlock() {
  for (int i = m_Members.GetSize() - 1; i >= 0; --i) {
    CMapObject* child = m_Members[i];
    if (dynamic_cast<CGroupObject*>(child) != nullptr) continue;
    IFormulaTextBlock* block = child->GetTextBlock(0);
    if (block == nullptr || child->GetShowText() == 0) continue;
    if (child->GetFormulaTextBlock() == nullptr) return nullptr;
    const auto* textBlock = dynamic_cast<const CTextBlock*>(block);
    return textBlock == nullptr || textBlock->HasDefaultTransform() != 0 ? block : nullptr;
  }
  return nullptr;
}

void CGroupObject::CollectFonts(CFontMap& target, const CFontMap& source) {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->CollectFonts(target, source);
}

void CGroupObject::CollectRunFonts(CFontMap& target, const CFontTable& source) {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->CollectRunFonts(target, source);
}

int CGroupObject::ClampRunFonts(int fontCount, int fallback) {
  int clamped = 0;
  for (int i = 0; i < m_Members.GetSize(); ++i) clamped += m_Members[i]->ClampRunFonts(fontCount, fallback);
  return clamped;
}

void CGroupObject::RemapFonts(const CSortedIntMap& map) {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->RemapFonts(map);
}

void CGroupObject::RefreshTextFormula() {
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->RefreshTextFormula();
}

CLineFormat CGroupObject::GetLineFormat() const {
  return m_Members.GetSize() > 0 ? m_Members[0]->GetLineFormat() : CMapObject::GetLineFormat();
}

// ---- The fourteen line and fill setters ----

void CGroupObject::SetLineWeight(int weight) {
  PassFormat(*this, FormatKind::LineWeight, [&](CMapObject* child) { child->SetLineWeight(weight); });
}

void CGroupObject::SetLinePattern(int pattern) {
  PassFormat(*this, FormatKind::Plain, [&](CMapObject* child) { child->SetLinePattern(pattern); });
}

void CGroupObject::SetLineColor(BYTE colour) {
  PassFormat(*this, FormatKind::Plain, [&](CMapObject* child) { child->SetLineColor(colour); });
}

void CGroupObject::SetLineBegin(int type) {
  PassFormat(*this, FormatKind::Plain, [&](CMapObject* child) { child->SetLineBegin(type); });
}

void CGroupObject::SetLineEnd(int type) {
  PassFormat(*this, FormatKind::Plain, [&](CMapObject* child) { child->SetLineEnd(type); });
}

void CGroupObject::SetLineEndSize(int size) {
  PassFormat(*this, FormatKind::Plain, [&](CMapObject* child) { child->SetLineEndSize(size); });
}

void CGroupObject::EnsureLineVisible() {
  PassFormat(*this, FormatKind::Plain, [](CMapObject* child) { child->EnsureLineVisible(); });
}

void CGroupObject::SetFillForegnd(BYTE colour) {
  PassFormat(*this, FormatKind::ArrowKeptFill, [&](CMapObject* child) { child->SetFillForegnd(colour); });
}

void CGroupObject::SetFillPatColor(BYTE colour) {
  PassFormat(*this, FormatKind::ArrowKeptFill, [&](CMapObject* child) { child->SetFillPatColor(colour); });
}

void CGroupObject::SetShadowColor(BYTE colour) {
  PassFormat(*this, FormatKind::Plain, [&](CMapObject* child) { child->SetShadowColor(colour); });
}

void CGroupObject::SetShadowPatColor(BYTE colour) {
  PassFormat(*this, FormatKind::Plain, [&](CMapObject* child) { child->SetShadowPatColor(colour); });
}

void CGroupObject::SetFillPattern(int pattern) {
  PassFormat(*this, FormatKind::ArrowKeptFill, [&](CMapObject* child) { child->SetFillPattern(pattern); });
}

void CGroupObject::SetShadowPattern(int pattern) {
  PassFormat(*this, FormatKind::Plain, [&](CMapObject* child) { child->SetShadowPattern(pattern); });
}

void CGroupObject::EnsureFillVisible() {
  PassFormat(*this, FormatKind::Plain, [](CMapObject* child) { child->EnsureFillVisible(); });
}
