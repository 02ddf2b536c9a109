// Undo actions that move pages and objects in and out of their lists:
// objects leaving and entering groups, groups dissolved and built again,
// pages removed, inserted and put back in order, a topic's children put back
// in order, with the views following.
// Every record is checked against the model before anything changes, so
// that an action whose record no longer fits fails with its data still its
// own, and an object is always in exactly one place.
#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CellStates.h"
#include "core/PageUndoRecords.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/group/CGroupObject.h"
#include "objects/group/MemberSearch.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/ExtentRect.h"
#include "objects/mapobject/StructureUndoRecords.h"

namespace {

// The Angle bounds of a child re-expressed in its group: above -pi and up
// to pi, by the same constant the ungroup step wraps with.
constexpr double kPi = 3.1415926535;
constexpr double kDocumentUndoStructureTurn = 2 * kPi;

double WrapAngle(double angle) {
  if (angle > kPi) angle -= kDocumentUndoStructureTurn;
  if (angle <= -kPi) angle += kDocumentUndoStructureTurn;
  return angle;
}


// The page whose root group holds an object is the current page of a page
// context while the switch lives; the page current before comes back at
// the end, also when the change throws.
class PageSwitch {
 public:
  PageSwitch(const CDrawing& drawing, CMapObject* object, CPageContext* context) : m_Context(context) {
    for (int i = 0; object != nullptr && i < drawing.GetPageCount(); ++i) {
      CMapPage* page = drawing.GetPage(i);
      CMapObject* root = page != nullptr ? page->GetRootGroup() : nullptr;
      if (root != nullptr && root->IsOrContains(object)) {
        m_Page = page;
        break;
      }
    }
    if (m_Context == nullptr || m_Page == nullptr) return;
    m_Previous = m_Context->GetCurrentPage();
    if (m_Previous == m_Page) return;
    m_Context->SetCurrentPage(m_Page);
    m_Switched = true;
  }
  ~PageSwitch() {
    if (m_Switched) m_Context->SetCurrentPage(m_Previous);
  }
  PageSwitch(const PageSwitch&) = delete;
  PageSwitch& operator=(const PageSwitch&) = delete;

  // Null when no page of the document holds the object.
  CMapPage* GetPage() const { return m_Page; }
  // The page's layout is to be redone when its pending updates apply.
  void MarkLayoutPending(CMapObject* group) const {
    if (m_Page != nullptr) m_Page->SetPendingLayout(group);
  }

 private:
  CPageContext* m_Context;
  CMapPage* m_Page = nullptr;
  CMapPage* m_Previous = nullptr;
  bool m_Switched = false;
};

void SetUnlessGuarded(CDoubleCell& cell, double value) {
  if (!cell_states::IsGuarded(cell)) cell.SetDouble(value);
}

void InvertUnlessGuarded(CBoolCell& cell) {
  if (!cell_states::IsGuarded(cell)) cell.SetValue(cell.IsTrue() ? 0 : 1);
}

// A page point pair of cells re-expressed in the group's local frame.
void MapIntoGroup(const CMapObject& group, CDoubleCell& x, CDoubleCell& y) {
  CDoublePoint local;
  group.WorldToLocal(&local, CDoublePoint(x.GetValue(), y.GetValue()));
  SetUnlessGuarded(x, local.x);
  SetUnlessGuarded(y, local.y);
}

// A child taken from the parent into the group it is gathered in: the
// group's flips become the group's again, and the child's page placement
// becomes one in the group's frame. The inverse of the ungroup step's own
// mapping, so that ungrouping and grouping again give the cells back.
void ExpressInGroup(CMapObject& group, CMapObject& child) {
  const CShapeCellBlock& g = *group.GetTransformCells();
  CShapeCellBlock& cells = *child.GetTransformCells();
  if (g.FlipX.IsTrue()) InvertUnlessGuarded(cells.FlipX);
  if (g.FlipY.IsTrue()) InvertUnlessGuarded(cells.FlipY);
  child.ReleaseTransformGuards();
  CPageContext* context = child.GetPageContext();
  if (child.Is2D() == 0) {
    MapIntoGroup(group, child.LineEnds().BeginX, child.LineEnds().BeginY);
    MapIntoGroup(group, child.LineEnds().EndX, child.LineEnds().EndY);
    if (context != nullptr) {
      for (CCell* cell : {static_cast<CCell*>(&child.LineEnds().BeginX), static_cast<CCell*>(&child.LineEnds().BeginY),
                          static_cast<CCell*>(&child.LineEnds().EndX), static_cast<CCell*>(&child.LineEnds().EndY),
                          static_cast<CCell*>(&cells.OriginX), static_cast<CCell*>(&cells.OriginY)})
        context->CellChanged(cell, &child);
    }
    return;
  }
  MapIntoGroup(group, cells.OriginX, cells.OriginY);
  if (cell_states::IsGuarded(cells.Angle)) return;
  // Ungrouping a group with exactly one flip mirrors the child's Angle
  // about the group's; taking it back mirrors it the same way.
  const bool oneFlip = g.FlipX.IsTrue() != g.FlipY.IsTrue();
  const double angle = oneFlip ? g.Angle.GetValue() - cells.Angle.GetValue()
                               : cells.Angle.GetValue() - g.Angle.GetValue();
  cells.Angle.SetDouble(WrapAngle(angle));
}

// An object back in a group: the group's frame, cells relative to the
// group's size again and compiled, and its formulas registered.
void Rebind(CMapObject& object, CMapObject& group) {
  object.SetGroup(&group);
  object.SetPageContext(group.GetPageContext());
  const CPointTransform frame = group.GetLocalFrame();
  object.SetWorldTransform(&frame);
}

void ReexpressAndCompile(CMapObject& object) {
  object.MakeSizeRelativeToGroup();
  object.MakePositionRelativeToGroup();
  object.RecompileCells();
}

// The page registry that learns the connections again is the one of the
// page holding the objects.
void RestoreRemovedGlue(const CDrawing& drawing, const CRemovedGlue& glue, CMapObject* placed) {
  if (glue.IsEmpty() || placed == nullptr) return;
  PageSwitch page(drawing, placed, placed->GetPageContext());
  glue.Restore();
}

void RefreshGroup(CMapObject& group) {
  group.RefreshGeometry();
  group.UpdateHandleState();
  // A page's root (in no group, and without an id of its own) covers its
  // bounds exactly, as its layout leaves it.
  if (group.GetOwningGroup() == nullptr && group.GetObjectId() == 0) FitPageRootExtent(group);
}

}  // namespace

int CPlexarDoc::ApplyStructureAction(CUndoAction* action, BOOL notify) {
  CMapObject* target = action->GetTarget();
  switch (action->GetCode()) {
    case UndoRegroup:
      return RegroupObjects(action, dynamic_cast<CGroupObject*>(target));
    case UndoUngroupAt: {
      auto* record = dynamic_cast<CUngroupUndoRecord*>(action->GetRecord());
      return record != nullptr ? UngroupAtIndex(*record) : 0;
    }
    case UndoRemovePage: {
      auto* record = dynamic_cast<CPageIndexUndoRecord*>(action->GetRecord());
      return record != nullptr ? RemovePageAt(*record) : 0;
    }
    case UndoInsertPage: {
      auto* record = dynamic_cast<CPageUndoRecord*>(action->GetRecord());
      return record != nullptr ? InsertPageAt(*record) : 0;
    }
    case UndoPageOrder: {
      auto* record = dynamic_cast<CPageOrderUndoRecord*>(action->GetRecord());
      return record != nullptr ? RestorePageOrder(*record) : 0;
    }
    case UndoReinsertObject: {
      auto* record = dynamic_cast<CReinsertUndoRecord*>(action->GetRecord());
      if (record == nullptr || InsertObjectAt(target, record->GetGroup(), record->m_Index) == 0) return 0;
      RestoreRemovedGlue(m_Drawing, record->m_Glue, target);
      if (notify) ShowChangedObject(target, nullptr);
      return 1;
    }
    case UndoRemoveObject: {
      auto* record = dynamic_cast<CGroupUndoRecord*>(action->GetRecord());
      return record != nullptr ? RemoveObjectFromGroup(target, record->GetGroup(), record->m_KeepsIds) : 0;
    }
    case UndoReinsertObjects: {
      auto* record = dynamic_cast<CReinsertObjectsUndoRecord*>(action->GetRecord());
      if (record == nullptr || InsertObjectsAt(record->GetFormerGroup(), *record) == 0) return 0;
      RestoreRemovedGlue(m_Drawing, record->m_Glue, record->GetFormerGroup());
      if (notify)
        for (const auto& pair : record->GetPairs()) ShowChangedObject(pair.object, nullptr);
      return 1;
    }
    case UndoRemoveObjects: {
      auto* record = dynamic_cast<CObjectSetUndoRecord*>(action->GetRecord());
      if (record == nullptr || target == nullptr) return 0;
      CMapObjectArray objects;
      // An object that is gone cannot be taken out: the record no longer
      // describes the model.
      if (!record->m_Objects.Resolve(objects)) return 0;
      return RemoveObjectsFromGroup(target, objects);
    }
    case UndoChildOrder: {
      auto* record = dynamic_cast<CChildOrderUndoRecord*>(action->GetRecord());
      if (record == nullptr || !RestoreChildOrder(target, *record)) return 0;
      // The outline lists children in this order; the map view's places
      // come back through the moves recorded beside it.
      if (notify) ShowChangedObject(target, nullptr);
      return 1;
    }
    default:
      return 0;
  }
}

// ---- Objects entering and leaving groups ----

void CPlexarDoc::RefreshChangedGroup(CMapObject* group, const std::vector<CMapObject*>& entered) {
  // A root's members are placed on the page, not fitted to the root, so no
  // later action of the step reads what the refresh would compute.
  if (m_DeferRootRefresh && group->GetOwningGroup() == nullptr && group->GetObjectId() == 0) {
    auto found = std::find_if(m_DeferredRefresh.begin(), m_DeferredRefresh.end(),
                              [group](const DeferredRootRefresh& each) { return each.root == group; });
    if (found == m_DeferredRefresh.end()) found = m_DeferredRefresh.insert(m_DeferredRefresh.end(), {group, {}});
    found->entered.insert(found->entered.end(), entered.begin(), entered.end());
    return;
  }
  RefreshGroup(*group);
}

void CPlexarDoc::RefreshDeferredGroups() {
  std::vector<DeferredRootRefresh> roots;
  roots.swap(m_DeferredRefresh);
  for (DeferredRootRefresh& each : roots) {
    CMapObject& root = *each.root;
    // The members that came back are refreshed as a whole group refreshes
    // them; one that left again in the same step is not the root's to
    // refresh. The members that stayed kept their geometry, so walking
    // them all would cost the page's size for an undo of one topic.
    std::unordered_set<CMapObject*> refreshed;
    for (CMapObject* member : each.entered) {
      if (member->GetOwningGroup() != &root || !refreshed.insert(member).second) continue;
      member->RefreshGeometry();
      member->UpdateHandleState();
    }
    // The root's bounds from the members that changed, as a page's layout
    // takes them, and its extent fitted to them.
    CDoublePoint minimum;
    CDoublePoint maximum;
    bool first = true;
    root.UnionChangedBounds(minimum, maximum, first);
    FitPageRootExtent(root);
  }
}

int CPlexarDoc::InsertObjectAt(CMapObject* object, CMapObject* group, int index) {
  if (object == nullptr || group == nullptr || index < 0 || index > group->GetMemberCount()) return 0;
  PageSwitch page(m_Drawing, group, group->GetPageContext());
  if (!group->InsertMember(index, object)) return 0;
  Rebind(*object, *group);
  ReexpressAndCompile(*object);
  object->ReclaimObjectId();
  page.MarkLayoutPending(group);
  RefreshChangedGroup(group, {object});
  if (object->IsBranchTopic()) object->RestoreParentFromGlue();
  return 1;
}

int CPlexarDoc::InsertObjectsAt(CMapObject* group, const CReinsertObjectsUndoRecord& pairs) {
  if (group == nullptr) return 0;
  // Each index must fit the list as the pairs before it have grown it.
  int count = group->GetMemberCount();
  for (const auto& pair : pairs.GetPairs()) {
    if (pair.object == nullptr || pair.index < 0 || pair.index > count) return 0;
    ++count;
  }
  PageSwitch page(m_Drawing, group, group->GetPageContext());
  for (const auto& pair : pairs.GetPairs()) {
    group->InsertMember(pair.index, pair.object);
    Rebind(*pair.object, *group);
    pair.object->ReclaimObjectId();
  }
  // Only with all of them in do references between them resolve.
  for (const auto& pair : pairs.GetPairs()) {
    ReexpressAndCompile(*pair.object);
    if (pair.object->IsBranchTopic()) pair.object->RestoreParentFromGlue();
  }
  page.MarkLayoutPending(group);
  std::vector<CMapObject*> entered;
  entered.reserve(pairs.GetPairs().size());
  for (const auto& pair : pairs.GetPairs()) entered.push_back(pair.object);
  RefreshChangedGroup(group, entered);
  return 1;
}

int CPlexarDoc::RemoveObjectFromGroup(CMapObject* object, CMapObject* group, bool keepIds) {
  if (object == nullptr || group == nullptr) return 0;
  // An object that is not in the group stays where it is: its reverse would
  // otherwise own an object the model still holds.
  const int index = FindMemberIndex(group, object);
  if (index < 0) return 0;
  CloseViewsOfObject(object);
  CloseCollectedViews();
  PageSwitch page(m_Drawing, group, group->GetPageContext());
  if (!keepIds) object->ReleaseObjectId();
  object->DetachFromPage(false);
  page.MarkLayoutPending(group);
  group->RemoveMember(index);
  RefreshChangedGroup(group);
  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    if (view == nullptr || view->GetShownObject() == nullptr) continue;
    view->ClearSecondObjectList();
    view->RemoveFromSelection(object, 1);
  }
  return 1;
}

int CPlexarDoc::RemoveObjectsFromGroup(CMapObject* group, const CMapObjectArray& objects) {
  for (int i = 0; i < objects.GetSize(); ++i)
    if (FindMemberIndex(group, objects[i]) < 0) return 0;
  for (int i = 0; i < objects.GetSize(); ++i) CloseViewsOfObject(objects[i]);
  CloseCollectedViews();
  PageSwitch page(m_Drawing, group, group->GetPageContext());
  // Each object lets go of the page in the order named, and all of them
  // then leave the list together: taken out one by one from its front, a
  // long list shifted its rest for each.
  const int members = group->GetMemberCount();
  std::vector<bool> leaving(static_cast<std::size_t>(members), false);
  std::vector<std::pair<int, CMapObject*>> places;
  places.reserve(static_cast<std::size_t>(objects.GetSize()));
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* object = objects[i];
    const int index = FindMemberIndex(group, object);
    // The same object named twice leaves once.
    if (index < 0 || index >= members || leaving[static_cast<std::size_t>(index)]) continue;
    leaving[static_cast<std::size_t>(index)] = true;
    places.emplace_back(index, object);
    object->ReleaseObjectId();
    object->DetachFromPage(false);
    for (CView* each : m_viewList) {
      IDocMapView* view = AsMapView(each);
      if (view == nullptr || view->GetShownObject() == nullptr) continue;
      view->ClearSecondObjectList();
      view->RemoveFromSelection(object, 1);
    }
  }
  // Letting go of the page leaves the list as it was; were it changed
  // after all, the objects are looked for again.
  bool placesHold = group->GetMemberCount() == members;
  for (std::size_t i = 0; placesHold && i < places.size(); ++i)
    placesHold = group->GetMember(places[i].first) == places[i].second;
  if (!placesHold)
    for (auto& place : places) place.first = FindMemberIndex(group, place.second);
  std::vector<int> rising;
  rising.reserve(places.size());
  for (const auto& place : places)
    if (place.first >= 0) rising.push_back(place.first);
  std::sort(rising.begin(), rising.end());
  rising.erase(std::unique(rising.begin(), rising.end()), rising.end());
  group->RemoveMembers(rising);
  page.MarkLayoutPending(group);
  RefreshChangedGroup(group);
  return 1;
}

// ---- Groups dissolved and built again ----

int CPlexarDoc::RegroupObjects(CUndoAction* action, CGroupObject* group) {
  auto* record = dynamic_cast<CRegroupUndoRecord*>(action->GetRecord());
  // The reverse of an ungroup that had nothing to do has nothing to do.
  if (group == nullptr && record != nullptr && record->m_Index == -1) return 1;
  CMapObject* parent = record != nullptr ? record->GetParent() : nullptr;
  // The group comes back empty; its members are still the parent's.
  if (group == nullptr || parent == nullptr || group->GetMemberCount() != 0) return 0;
  std::vector<CMapObject*> gathered;
  for (int i = 0; i < record->m_Objects.GetSize(); ++i) {
    CMapObject* object = record->m_Objects.GetAt(i);
    if (object != nullptr && FindMemberIndex(parent, object) >= 0 &&
        std::find(gathered.begin(), gathered.end(), object) == gathered.end())
      gathered.push_back(object);
  }
  if (record->m_Index < 0 || record->m_Index > parent->GetMemberCount() - static_cast<int>(gathered.size()))
    return 0;
  auto isGathered = [&gathered](CMapObject* object) {
    return std::find(gathered.begin(), gathered.end(), object) != gathered.end();
  };

  group->SetPageContext(parent->GetPageContext());
  group->m_LayerIndex = record->m_Layer;
  PageSwitch page(m_Drawing, parent, parent->GetPageContext());

  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    if (view == nullptr || view->GetShownObject() == nullptr) continue;
    view->ClearSecondObjectList();
    CMapObject* container = view->GetShownObject();
    bool groupSelected = false;
    for (CMapObject* object : gathered) {
      if (!container->IsOrContains(object) || view->FindInSelection(object) == -1) continue;
      view->RemoveFromSelection(object, 1);
      if (!groupSelected) view->AddToSelection(group, 1, 0);
      groupSelected = true;
    }
  }

  for (int i = 0; i < parent->GetMemberCount();) {
    CMapObject* child = parent->GetMember(i);
    child->UpdateHandleState();
    if (!isGathered(child)) {
      ++i;
      continue;
    }
    parent->RemoveMember(i);
    group->AddChild(child);
    child->UpdateHandleState();
  }

  parent->InsertMember(record->m_Index, group);
  if (page.GetPage() != nullptr) page.GetPage()->RemoveFreeId(group->GetObjectId());
  group->SetGroup(parent);
  const CPointTransform parentFrame = parent->GetLocalFrame();
  group->SetWorldTransform(&parentFrame);
  // Only the group's own cells: its members are placed in it below.
  group->CMapObject::RecompileCells();

  for (int i = 0; i < group->GetMemberCount(); ++i) ExpressInGroup(*group, *group->GetMember(i));
  // The members take the group's frame for their new local placement.
  group->SetWorldTransform(&parentFrame);
  group->ComputeShadowRect();
  for (int i = 0; i < group->GetMemberCount(); ++i) {
    CMapObject* child = group->GetMember(i);
    child->MakeSizeRelativeToGroup();
    child->MakePositionRelativeToGroup();
    child->SetStateFlags(PendingUpdate::EndsFixed);
  }
  group->UpdateHandleState();
  return 1;
}

int CPlexarDoc::UngroupAtIndex(const CUngroupUndoRecord& record) {
  if (record.m_Index == -1) return 1;
  CMapObject* parent = record.GetParent();
  auto* parentGroup = dynamic_cast<CGroupObject*>(parent);
  if (parentGroup == nullptr || record.m_Index < 0 || record.m_Index >= parent->GetMemberCount()) return 0;
  auto* group = dynamic_cast<CGroupObject*>(parent->GetMember(record.m_Index));
  if (group == nullptr) return 0;
  PageSwitch page(m_Drawing, parent, parent->GetPageContext());

  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    if (view == nullptr || view->GetShownObject() == nullptr) continue;
    view->ClearSecondObjectList();
    if (!view->GetShownObject()->IsOrContains(group)) continue;
    view->RemoveFromSelection(group, 1);
    for (int i = 0; i < group->GetMemberCount(); ++i) view->AddToSelection(group->GetMember(i), 1, 0);
  }

  group->UpdateHandlePoints();
  group->UpdateHandleState();
  parent->RemoveMember(record.m_Index);
  for (int i = 0; i < group->GetMemberCount(); ++i) group->GetMember(i)->ReleaseTransformGuards();
  CArray<int, int> positions;
  for (int position : record.m_Positions) positions.Add(position);
  group->MoveChildrenTo(parentGroup, &positions);
  group->DetachFromPage(false);
  if (page.GetPage() != nullptr) page.GetPage()->AddFreeId(group->GetObjectId());
  CloseViewsOfObject(group);
  CloseCollectedViews();
  return 1;
}

// ---- Pages ----

namespace {

// The drawing's page list becomes exactly pages, in that order.
void SetPageList(CDrawing& drawing, const std::vector<CMapPage*>& pages) {
  while (drawing.GetPageCount() > 0) drawing.RemovePage(drawing.GetPage(drawing.GetPageCount() - 1));
  for (CMapPage* page : pages) drawing.AddPage(page);
}

std::vector<CMapPage*> PageList(const CDrawing& drawing) {
  std::vector<CMapPage*> pages;
  for (int i = 0; i < drawing.GetPageCount(); ++i) pages.push_back(drawing.GetPage(i));
  return pages;
}

void RenumberFrom(CDrawing& drawing, int index) {
  for (int i = index; i < drawing.GetPageCount(); ++i) drawing.GetPage(i)->SetPageValue(i);
}

}  // namespace

int CPlexarDoc::InsertPageAt(const CPageUndoRecord& record) {
  CMapPage* page = record.m_pPage;
  const int index = record.m_Index;
  if (page == nullptr || index < 0 || index > m_Drawing.GetPageCount() || m_Drawing.IndexOfPage(page) >= 0) return 0;
  // The page comes back with the id allocator it left with: nothing on it
  // changed while it was out of the list. Rebuilding it would raise the id
  // mark over the ids that undone steps on the page gave up, so that a redo
  // of one that makes new objects (numbering's marks) gave them other ids
  // than it did when it was played.
  std::vector<CMapPage*> pages = PageList(m_Drawing);
  pages.insert(pages.begin() + index, page);
  SetPageList(m_Drawing, pages);
  if (record.m_Renumber != 0) RenumberFrom(m_Drawing, index);

  if (CMapObject* root = page->GetRootGroup()) {
    if (CPageContext* context = root->GetPageContext()) context->SetCurrentPage(page);
    root->LayoutText();
    root->UpdateHandleState();
    FitPageRootExtent(*root);
    if (auto* group = dynamic_cast<CGroupObject*>(root)) group->UpdateChildrenGeometry();
    page->SetPendingViewUpdate(1);
  }

  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    if (view == nullptr) continue;
    view->GoToPage(index);
    ILayerBar* bar = GetLayerBar(view);
    if (bar == nullptr) continue;
    bar->AddTab(GetPageName(index), index, FALSE);
    for (int i = 0; i < m_Drawing.GetPageCount(); ++i) bar->RenameTab(i, GetPageName(i));
    bar->SelectTab(index);
  }
  return 1;
}

int CPlexarDoc::RemovePageAt(const CPageIndexUndoRecord& record) {
  const int index = record.m_Index;
  CMapPage* page = m_Drawing.GetPage(index);
  if (page == nullptr) return 0;
  if (CMapObject* root = page->GetRootGroup()) {
    for (int i = 0; i < root->GetMemberCount(); ++i) CloseViewsOfObject(root->GetMember(i));
    CloseCollectedViews();
  }
  ForgetPageInViews(page);
  m_Drawing.RemovePage(page);
  if (record.m_Renumber != 0) RenumberFrom(m_Drawing, index);

  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    if (view == nullptr) continue;
    int shown = view->GetPageIndex();
    if (shown >= index && shown > 0) --shown;
    view->GoToPage(shown);
    ILayerBar* bar = GetLayerBar(view);
    if (bar == nullptr) continue;
    bar->RemoveTab(index);
    bar->SelectTab(shown);
    for (int i = 0; i < m_Drawing.GetPageCount(); ++i) bar->RenameTab(i, GetPageName(i));
  }
  return 1;
}

int CPlexarDoc::RestorePageOrder(const CPageOrderUndoRecord& record) {
  // Only the document's own pages, each once, can be put in order: a page
  // added or deleted since the record was made leaves everything as it is.
  const int count = m_Drawing.GetPageCount();
  if (static_cast<int>(record.m_Pages.size()) != count || static_cast<int>(record.m_Numbers.size()) != count)
    return 0;
  std::vector<CMapPage*> sorted = record.m_Pages;
  std::vector<CMapPage*> current = PageList(m_Drawing);
  std::sort(sorted.begin(), sorted.end());
  std::sort(current.begin(), current.end());
  if (sorted != current) return 0;

  const std::vector<CMapPage*> previous = PageList(m_Drawing);
  SetPageList(m_Drawing, record.m_Pages);
  for (int i = count - 1; i >= 0; --i) {
    const auto at = static_cast<size_t>(i);
    record.m_Pages[at]->SetPageValue(record.m_Numbers[at]);
  }

  for (CView* each : m_viewList) {
    IDocMapView* view = AsMapView(each);
    ILayerBar* bar = view != nullptr ? GetLayerBar(view) : nullptr;
    if (bar == nullptr) continue;
    for (int i = count - 1; i >= 0; --i) bar->RenameTab(i, GetPageName(i));
    const int shown = view->GetPageIndex();
    if (shown < 0 || shown >= count) continue;
    int now = count - 1;
    while (now >= 0 && m_Drawing.GetPage(now) != previous[static_cast<size_t>(shown)]) --now;
    if (now >= 0 && now != shown) {
      view->GoToPage(now);
      bar->SelectTab(now);
    }
  }
  return 1;
}
