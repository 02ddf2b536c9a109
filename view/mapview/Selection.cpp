// The selection list: adding, finding, removing and clearing entries.
#include <cstring>
#include <typeinfo>
#include <vector>

#include "app/controls/CTextNoteBar.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/IAppOptions.h"
#include "core/ReadAhead.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/HandleStateScope.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "view/mapview/CPlexarView.h"
#include "view/mapview/TopicReadAhead.h"

namespace {

// Beyond this many entries the handle drawing changes style, so crossing
// it repaints every selected object's handles.
constexpr int kSelectionHandleThreshold = 25;

constexpr int kGuideType = 4;

// The central theme (1) and the branch topics (2 to 17) are always
// selected whole.
bool IsMindMapTopic(const CMapObject* object) {
  const int type = object->GetElementType();
  return type >= 1 && type <= 17;
}

// Every kind may be selected but guide lines, which may only while boxes
// glue to guides.
bool CanSelect(const CMapObject* object) {
  if (object->GetType() != kGuideType) return true;
  const CPageContext* context = object->m_pPageContext;
  const CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  return drawing != nullptr && drawing->m_GuideGlue != 0;
}

bool SmartSelectionOn() {
  const IAppOptions* options = GetAppOptions();
  return options != nullptr && options->GetInt("SmartSelection", 0) != 0;
}

int IndexIn(const CMapObjectArray& list, const CMapObject* object) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == object) return i;
  return -1;
}

void MoveToFront(CMapObjectArray& list, int index) {
  CMapObject* object = list[index];
  list.RemoveAt(index);
  list.InsertAt(0, object);
}

// The main frame's note bar while it is created and shown; null otherwise.
CTextNoteBar* ShownTextNoteBar() {
  auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  if (frame == nullptr || frame->GetSafeHwnd() == nullptr) return nullptr;
  auto* bar = dynamic_cast<CTextNoteBar*>(frame->GetControlBar(CTextNoteBar::kBarId));
  return bar != nullptr && bar->IsCreated() && bar->IsShown() ? bar : nullptr;
}

bool DeeperThan(const CMapObject* object, int depth) { return object != nullptr && object->m_TreeLevel > depth; }

// Whether the page's shown branch depth hides the object: a branch topic
// below it, an object attached to one, or a relationship to one.
bool HiddenByDepth(const CMapObject* object, int depth) {
  const int type = object->GetElementType();
  if (type >= 2 && type <= 17) return object->m_TreeLevel > depth;
  if (type == 24) return DeeperThan(object->m_pAttachedTo, depth);
  if (type == 21) return DeeperThan(object->m_pGluedBegin, depth) || DeeperThan(object->m_pGluedEnd, depth);
  return false;
}

// How a walk over the selection reads its topics ahead: while selection
// changes keep finding handle states current, it expects to find them so.
topic_read_ahead::Walk RepaintWalk(const CHandleStateMemo& memo, const CPageContext* context) {
  return memo.IsLive(context) ? topic_read_ahead::Walk::RepaintCurrent : topic_read_ahead::Walk::Repaint;
}

// The handle extents of object and of everything below it, in the order
// of a walk.
void ExtentsBelow(CMapObject* object, std::vector<CDoubleRect>& extents) {
  extents.push_back(object->m_ExtentRect);
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i)) ExtentsBelow(member, extents);
}

bool SameExtents(const std::vector<CDoubleRect>& a, const std::vector<CDoubleRect>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

}  // namespace

void CPlexarView::InvalidateHandles(CMapObject* object) {
  // The object's repaint works out the handle state of everything below
  // it; found current by a selection change with no edit since, it is
  // taken as it stands. A page's root has no group to scope that by.
  CMapObject* group = object->m_pGroup;
  if (group != nullptr && m_handleStateMemo.Holds(object, m_pPageContext)) {
    if (CHandleStateMemo::CheckedAgainstWalk()) {
      std::vector<CDoubleRect> before;
      ExtentsBelow(object, before);
      object->InvalidateArea();
      std::vector<CDoubleRect> after;
      ExtentsBelow(object, after);
      CHandleStateMemo::NoteCheckedAnswer(SameExtents(before, after));
    } else {
      const CHandleStateCurrentBelow current(group);
      object->InvalidateArea();
    }
  } else {
    object->InvalidateArea();
    if (group != nullptr) m_handleStateMemo.Note(object, m_pPageContext);
  }
  object->AddToolHandleArea(m_pPageContext->m_DirtyRect, m_pPageContext->m_Tool);
}

CMapObject* CPlexarView::AddSelectionEntry(CMapObject* object, int topLevel, bool& added) {
  added = false;
  if (object == nullptr || !CanSelect(object)) return nullptr;
  CMapObject* target = object;
  if (topLevel != 0) {
    while (target->GetOwningGroup() != m_pRootGroup) {
      target = target->GetOwningGroup();
      if (target == nullptr) {
        target = object;
        break;
      }
    }
  }
  // A topic under the shown branch depth is not selectable even without a
  // layer of its own.
  if (FindInSelection(target) == -1 && target->IsHidden(3) == 0) {
    if (m_selection.GetSize() == kSelectionHandleThreshold && m_bPointEdit == 0) {
      for (int i = 0; i < m_selection.GetSize(); ++i) InvalidateHandles(m_selection[i]->m_pFocus);
    }
    InvalidateHandles(target);
    auto* entry = new CSelectionEntry(target);
    entry->m_pFocus = IsMindMapTopic(target) ? target : object;
    m_selection.Add(entry);
    added = true;
  }
  return target;
}

void CPlexarView::RememberSelectionOrder(int count) {
  m_tempObjects.RemoveAll();
  for (int i = 0; i < count && i < m_selection.GetSize(); ++i) m_tempObjects.Add(m_selection[i]->m_pObject);
}

void CPlexarView::AddToSelection(CMapObject* object, int rememberOrder, int topLevel) {
  // Adds one after the other mostly follow the page's member list (a
  // paste, a selection made member by member): the members after this one
  // are read ahead while it is added. Only a place the object knows
  // already is used, as looking it up would cost more than the adds; the
  // next member learns its own, so that a run of adds keeps knowing.
  if (object != nullptr && m_pRootGroup != nullptr && object->m_pGroup == m_pRootGroup) {
    const int place = object->m_IndexHint;
    const int count = m_pRootGroup->GetMemberCount();
    if (place >= 0 && place < count && m_pRootGroup->GetMember(place) == object) {
      topic_read_ahead::Entries(
          [&](int ahead) { return place + ahead < count ? m_pRootGroup->GetMember(place + ahead) : nullptr; },
          RepaintWalk(m_handleStateMemo, m_pPageContext));
      if (CMapObject* next = place + 1 < count ? m_pRootGroup->GetMember(place + 1) : nullptr)
        next->m_IndexHint = place + 1;
    }
  }
  bool added = false;
  CMapObject* target = AddSelectionEntry(object, topLevel, added);
  if (target == nullptr) return;
  if (added && m_selection.GetSize() > 1 && rememberOrder != 0 && SmartSelectionOn())
    RememberSelectionOrder(m_selection.GetSize());
  if (CTextNoteBar* bar = ShownTextNoteBar()) {
    bar->CommitNote();
    if (IsMindMapTopic(target))
      UpdateTextNoteBar(0);
    else
      bar->ClearNote();
  }
}

void CPlexarView::AddEachToSelection(const CMapObjectArray& objects, int rememberOrder, int topLevel) {
  // One by one, every offer would commit the note window and show it again,
  // and rebuild the remembered order from the whole selection: quadratic in
  // what is selected. Only the first commit can store anything (the note
  // shown after it is unmodified) and only the last showing stays.
  CTextNoteBar* bar = ShownTextNoteBar();
  const bool remember = rememberOrder != 0 && SmartSelectionOn();
  int rememberedCount = 0;
  bool offered = false;
  const auto walk = RepaintWalk(m_handleStateMemo, m_pPageContext);
  bool lastWasTopic = false;
  bool anyOther = false;
  for (int i = 0; i < objects.GetSize(); ++i) {
    topic_read_ahead::Entries([&](int ahead) { return i + ahead < objects.GetSize() ? objects[i + ahead] : nullptr; },
                              walk);
    bool added = false;
    CMapObject* target = AddSelectionEntry(objects[i], topLevel, added);
    if (target == nullptr) continue;
    if (added && remember && m_selection.GetSize() > 1) {
      // The commit below may change the remembered order; one by one, the
      // first offer remembers before it and every later one after it.
      if (offered)
        rememberedCount = m_selection.GetSize();
      else
        RememberSelectionOrder(m_selection.GetSize());
    }
    if (bar != nullptr && !offered) bar->CommitNote();
    offered = true;
    lastWasTopic = IsMindMapTopic(target);
    if (!lastWasTopic) anyOther = true;
  }
  if (rememberedCount > 0) RememberSelectionOrder(rememberedCount);
  if (bar == nullptr || !offered) return;
  // A topic's offer shows the first selected topic's note, and leaves the
  // window as it was while no topic is selected.
  if (!lastWasTopic)
    bar->ClearNote();
  else if (GetFirstSelectedTopic() != nullptr)
    UpdateTextNoteBar(0);
  else if (anyOther)
    bar->ClearNote();
}

void CPlexarView::RemoveFromSelection(CMapObject* object, int alsoFromOrder) {
  if (object == nullptr) return;
  if (alsoFromOrder != 0) RemoveFromSelectionOrder(object);
  const int index = FindInSelection(object);
  object->m_HitIndex = -1;
  if (index < 0) return;
  InvalidateHandles(object);
  CSelectionEntry* entry = m_selection[index];
  m_selection.RemoveAt(index);
  delete entry;
  if (m_selection.GetSize() == kSelectionHandleThreshold && m_bPointEdit == 0) {
    for (int i = 0; i < m_selection.GetSize(); ++i) InvalidateHandles(m_selection[i]->m_pFocus);
  }
}

int CPlexarView::FindInSelection(CMapObject* object) {
  const int naming = m_selection.CountNaming(object);
  if (naming == 0) return -1;
  auto names = [object](const CSelectionEntry* entry) {
    return entry->m_pObject == object || entry->m_pFocus == object;
  };
  // A single entry may be looked for from the end, where clearing the
  // selection removes them; with more, the first one counts.
  if (naming == 1) {
    for (int i = m_selection.GetSize() - 1; i >= 0; --i)
      if (names(m_selection[i])) return i;
  }
  for (int i = 0; i < m_selection.GetSize(); ++i)
    if (names(m_selection[i])) return i;
  return -1;
}

CMapObject* CPlexarView::GetSelectionFocus(CMapObject* object) {
  const int index = FindInSelection(object);
  return index < 0 ? nullptr : m_selection[index]->m_pFocus;
}

int CPlexarView::SetSelectionFocus(CMapObject* group, CMapObject* member) {
  const int index = FindInSelection(group);
  if (index < 0 || group->GetType() != 1) return 0;
  CSelectionEntry* entry = m_selection[index];
  m_selection.SetObjects(entry, entry->m_pObject, IsMindMapTopic(group) ? group : member);
  member->InvalidateArea();
  return 1;
}

int CPlexarView::HitTestFocus(CMapObject* object, const CDoublePoint& point) {
  const int index = FindInSelection(object);
  if (index >= 0 && m_selection[index]->m_pFocus != object) return 0;
  return object->IsOnFrameEdge(point);
}

int CPlexarView::ClearSelection(int code) {
  if (m_pEditedShape != nullptr) EndTextEdit(1, 1);
  if (m_selection.GetSize() == 0) return 0;
  const CMapPage* page = m_pPageContext->GetCurrentPage();
  const int depth = page != nullptr ? page->GetTopicLevelLimit() : -1;
  const auto walk = RepaintWalk(m_handleStateMemo, m_pPageContext);
  for (int i = m_selection.GetSize() - 1; i >= 0; --i) {
    // A removal through a focus match may take an entry other than i.
    if (i >= m_selection.GetSize()) continue;
    if (code == -1) {
      // The entries go from the last.
      if (i - topic_read_ahead::kStages >= 0) read_ahead::ForRead(m_selection[i - topic_read_ahead::kStages]);
      topic_read_ahead::Entries([&](int ahead) { return i - ahead >= 0 ? m_selection[i - ahead]->m_pObject : nullptr; },
                                walk);
    }
    CMapObject* object = m_selection[i]->m_pObject;
    if (code == -1 || (code == -2 && object->GetType() == kGuideType))
      RemoveFromSelection(object, 0);
    else if (code == -3)
      object->m_HitIndex = -1;
    else if (code == -4 && depth != -1 && HiddenByDepth(object, depth))
      RemoveFromSelection(object, 0);
  }
  m_bPointEdit = 0;
  return 0;
}

int CPlexarView::CountSelectedNonGuides(int* firstIndex) {
  int first = -1;
  int count = 0;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    if (m_selection[i]->m_pObject->GetType() == kGuideType) continue;
    if (first < 0) first = i;
    ++count;
  }
  if (firstIndex != nullptr) *firstIndex = first;
  return count;
}

void CPlexarView::ReplaceInSelection(CMapObject* oldObject, CMapObject* newObject) {
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CSelectionEntry* entry = m_selection[i];
    if (entry->m_pObject == oldObject || entry->m_pFocus == oldObject) {
      m_selection.SetObjects(entry, entry->m_pObject == oldObject ? newObject : entry->m_pObject,
                             entry->m_pFocus == oldObject ? newObject : entry->m_pFocus);
    }
  }
  const int index = IndexIn(m_tempObjects, oldObject);
  if (index >= 0) m_tempObjects[index] = newObject;
}

void CPlexarView::ReplaceSelectionEntry(CMapObject* oldObject, CMapObject* newObject) {
  const int index = FindInSelection(oldObject);
  if (index < 0) return;
  CSelectionEntry* entry = m_selection[index];
  m_selection.SetObjects(entry, newObject, newObject);
  entry->m_points.RemoveAll();
  entry->m_nPointKind = -1;
}

void CPlexarView::RemoveFromSelectionOrder(CMapObject* object) {
  const int index = IndexIn(m_tempObjects, object);
  if (index >= 0) m_tempObjects.RemoveAt(index);
}

void CPlexarView::SmartSelect(CMapObject* object) {
  if (SmartSelectionOn() && m_selection.GetSize() == 0 && IndexIn(m_tempObjects, object) >= 0) {
    // The adds below may let the note bar write a note, which may change
    // the remembered order under us.
    CMapObjectArray remembered;
    remembered.Copy(m_tempObjects);
    AddToSelection(object, 1, 1);
    for (int i = 0; i < remembered.GetSize(); ++i)
      if (remembered[i] != object) AddToSelection(remembered[i], 0, 1);
    return;
  }
  AddToSelection(object, 1, 1);
}

void CPlexarView::MakePrimarySelection(CMapObject* object) {
  const int index = FindInSelection(object);
  if (index < 0) return;
  if (index > 0) {
    CSelectionEntry* entry = m_selection[index];
    m_selection.RemoveAt(index);
    entry->m_pFocus = entry->m_pObject;
    m_selection.InsertAt(0, entry);
    const int position = IndexIn(m_tempObjects, object);
    if (position > 0) MoveToFront(m_tempObjects, position);
    return;
  }
  const int position = IndexIn(m_tempObjects, object);
  if (position > 0) MoveToFront(m_tempObjects, position);
  if (m_tempObjects.GetSize() == 0 || m_tempObjects[0] != object) return;
  // Clicking the primary object again toggles between it alone and its
  // remembered group.
  CMapObjectArray others;
  for (int i = 1; i < m_tempObjects.GetSize(); ++i)
    if (m_tempObjects[i] != object) others.Add(m_tempObjects[i]);
  if (m_selection.GetSize() > 1) {
    for (int i = 0; i < others.GetSize(); ++i) RemoveFromSelection(others[i], 0);
  } else {
    for (int i = 0; i < others.GetSize(); ++i) AddToSelection(others[i], 0, 1);
  }
}

CMapObject* CPlexarView::GetPrimarySelection() {
  return m_selection.GetSize() > 0 ? m_selection[0]->m_pObject : nullptr;
}
