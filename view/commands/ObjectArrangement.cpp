// The map view's commands that arrange the selected objects as figures:
// grouping and ungrouping, deleting, Select All and the stacking order.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kGroupKind = 1;
constexpr int kGuideKind = 4;
constexpr int kMetafilePictureKind = 7;
constexpr int kCentralTheme = 1;
constexpr int kObjectArrangementLegend = 23;

int IndexOfMember(const CMapObject* group, const CMapObject* object) {
  for (int i = 0; i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == object) return i;
  return -1;
}

bool IsGuide(const CMapObject* object) { return object->GetType() == kGuideKind; }

// Topics and legends keep their members together.
bool IsDissolvable(const CMapObject* object) {
  const int type = object->GetElementType();
  const int kind = object->GetType();
  return (kind == kGroupKind || kind == kMetafilePictureKind) && !(type >= 2 && type <= 17) && type != kObjectArrangementLegend;
}

// Moves the child at index of the group to other, recording the step's
// name and what puts the child back.
void MoveChild(CPlexarDoc& document, CMapObject& group, int index, int other, UINT name) {
  CMapObject* child = group.GetMember(index);
  group.RemoveMember(index);
  group.InsertMember(other, child);
  document.AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, child, static_cast<int>(name)));
  document.AddUndoAction(std::make_unique<CUndoAction>(UndoIndexInGroup, child, index));
}

// The one-place steps of the selection: a selected group member moves one
// place (step -1 back, +1 front) inside its group at once; selected
// top-level objects are collected for the caller's pass over the page.
// False when one of those is not on the page's root.
bool StepMembers(CPlexarDoc& document, CSelectionList& selection, CMapObject& root, int step, UINT name,
                 std::vector<CMapObject*>& topLevel) {
  for (int i = 0; i < selection.GetSize(); ++i) {
    const CSelectionEntry* entry = selection[i];
    if (IsGuide(entry->m_pObject)) continue;
    CMapObject* focus = entry->m_pFocus;
    if (focus == entry->m_pObject) {
      if (IndexOfMember(&root, focus) < 0) return false;
      topLevel.push_back(focus);
      continue;
    }
    CMapObject* group = focus->GetOwningGroup();
    const int index = group != nullptr ? IndexOfMember(group, focus) : -1;
    const int other = index + step;
    if (index >= 0 && other >= 0 && other < group->GetMemberCount()) MoveChild(document, *group, index, other, name);
  }
  return true;
}

}  // namespace

// ---- Group and Ungroup ----

int CPlexarView::GroupSelection(BOOL recordUndo) {
  if (m_selection.GetSize() == 0 || m_pRootGroup == nullptr) return 0;
  CPlexarDoc* document = GetDocument();
  CMapPage* page = m_pPageContext->GetCurrentPage();
  if (document == nullptr || page == nullptr) return 0;

  std::vector<CMapObject*> taken;
  auto record = std::make_unique<CUngroupUndoRecord>();
  for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i) {
    CMapObject* child = m_pRootGroup->GetMember(i);
    const CSelectionEntry* entry = m_selection.GetEntry(FindInSelection(child));
    if (entry == nullptr || entry->m_pObject != child || entry->m_pFocus != child || IsGuide(child) ||
        child->GetElementType() != 0)
      continue;
    taken.push_back(child);
    record->m_Positions.push_back(i);
  }
  // A group of one figure would only add a frame around it.
  if (taken.size() < 2) return 0;

  auto* group = new CGroupObject;
  for (CMapObject* child : taken) {
    document->RemoveFromSelections(child);
    m_pRootGroup->RemoveMember(IndexOfMember(m_pRootGroup, child));
    group->AddChild(child);
    child->SetGroup(group);
    child->InvalidateArea();
  }
  group->SetPageContext(m_pPageContext);
  group->SetObjectId(page->NewObjectId());
  CDrawing& drawing = document->m_Drawing;
  group->SetLayer(drawing.GetCurrentLayer(), false, false);

  if (recordUndo) document->BeginUndoStep();
  for (CMapObject* child : taken) child->ReleaseTransformGuards();
  // Fitting leaves the frame at the page origin; the group's pin is where
  // the middle of its members is.
  CDoublePoint pin;
  group->FitToChildren(m_pPageContext, &pin);
  const double scale = drawing.GetScale();
  group->m_Cells.OriginX.SetDouble(pin.x * scale);
  group->m_Cells.OriginY.SetDouble(pin.y * scale);
  group->SetGroup(m_pRootGroup);
  const CPointTransform rootFrame = m_pRootGroup->GetLocalFrame();
  group->SetWorldTransform(&rootFrame);
  // Appended: the group comes to the front whatever its members' places.
  const int index = m_pRootGroup->AddChild(group);
  for (CMapObject* child : taken) {
    child->MakeSizeRelativeToGroup();
    child->MakePositionRelativeToGroup();
  }
  // The fitting worked the members' outlines out with the frame at the
  // page's origin: they are bounded where they stand only once worked out
  // again in the frame the group has now.
  group->UpdateChildrenGeometry();
  group->ComputeShadowRect();
  group->UpdateHandleState();
  group->InvalidateConnectors();

  if (recordUndo) {
    record->m_ParentHandle = m_pRootGroup->GetHandle();
    record->m_Index = index;
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoUngroupAt, nullptr, std::move(record)));
    document->EndUndoStep();
  }
  AddToSelection(group, 1, 1);
  group->InvalidateArea();
  document->RedrawAllViews(FALSE, FALSE);
  return 1;
}

int CPlexarView::UngroupSelection() {
  if (m_selection.GetSize() == 0) return 0;
  CPlexarDoc* document = GetDocument();
  if (document == nullptr || m_pRootGroup == nullptr) return 1;

  std::vector<CMapObject*> collected;
  bool themeSelected = false;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    const CSelectionEntry* entry = m_selection[i];
    CMapObject* object = entry->m_pObject;
    if (object->GetElementType() == kCentralTheme) themeSelected = true;
    if (entry->m_pFocus == object && IsDissolvable(object)) collected.push_back(object);
  }
  bool dissolveThemes = false;
  if (themeSelected) {
    dissolveThemes = ShowPrompt(LoadText(IDS_UNGROUP_CENTRAL_THEMES), LoadText(IDS_UNGROUP_CAPTION),
                                MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
  }

  m_pPageContext->BeginBatchEdit(nullptr);
  document->BeginUndoStep();
  for (CMapObject* object : collected) {
    if (object->GetElementType() == kCentralTheme && !dissolveThemes) continue;
    object->InvalidateArea();
    auto* group = dynamic_cast<CGroupObject*>(object);
    if (object->GetType() == kMetafilePictureKind) {
      // The picture's objects take its place (the picture leaves the page
      // in the step) and are dissolved in turn.
      group = ConvertMetafileToObjects(dynamic_cast<CVectorPictureObject*>(object));
    }
    if (group == nullptr) continue;

    auto* record = new CRegroupUndoRecord;
    auto action = std::make_unique<CUndoAction>(UndoRegroup, group, std::unique_ptr<CUndoRecord>(record));
    group->ComputeChildrenBounds();
    for (int i = 0; i < group->GetMemberCount(); ++i) {
      group->GetMember(i)->ReleaseTransformGuards();
      record->m_Objects.Add(group->GetMember(i));
    }
    record->m_ParentHandle = m_pRootGroup->GetHandle();
    record->m_Index = IndexOfMember(m_pRootGroup, group);
    record->m_Layer = group->m_LayerIndex;
    document->CloseViewsOfObject(group);
    document->CloseCollectedViews();
    for (int i = 0; i < group->GetMemberCount(); ++i) {
      CMapObject* member = group->GetMember(i);
      AddToSelection(member, 1, 0);
      member->SetPageContext(m_pPageContext);
    }
    group->MoveChildrenTo(m_pRootGroup, nullptr);
    group->DetachFromPage(false);

    // The group leaves the page before the undo action takes it over.
    document->RemoveFromSelections(group);
    group->ReleaseObjectId();
    m_pRootGroup->RemoveMember(IndexOfMember(m_pRootGroup, group));
    document->AddUndoAction(std::move(action));
  }
  m_pPageContext->EndBatchEdit();
  document->EndUndoStep();
  return 1;
}

void CPlexarView::OnGroup() {
  EndTextEdit(TRUE, TRUE);
  AfxBeginWaitCursor();
  GroupSelection(TRUE);
  if (CPlexarDoc* document = GetDocument()) document->RedrawAllViews(FALSE, FALSE);
  AfxEndWaitCursor();
}

void CPlexarView::OnGroupItems() {
  EndTextEdit(TRUE, TRUE);
  AfxBeginWaitCursor();
  GroupSelection(TRUE);
  AfxEndWaitCursor();
}

void CPlexarView::OnUngroup() {
  EndTextEdit(TRUE, TRUE);
  AfxBeginWaitCursor();
  UngroupSelection();
  if (CPlexarDoc* document = GetDocument()) document->RedrawAllViews(FALSE, FALSE);
  AfxEndWaitCursor();
}

void CPlexarView::OnUngroupItems() {
  EndTextEdit(TRUE, TRUE);
  AfxBeginWaitCursor();
  UngroupSelection();
  AfxEndWaitCursor();
}

void CPlexarView::OnUpdateGroup(CCmdUI* cmdUI) {
  int figures = 0;
  for (int i = 0; i < m_selection.GetSize() && m_pEditedShape == nullptr; ++i) {
    const CSelectionEntry* entry = m_selection[i];
    CMapObject* object = entry->m_pObject;
    if (entry->m_pFocus == object && !IsGuide(object) && object->GetElementType() == 0) ++figures;
  }
  cmdUI->Enable(figures >= 2);
}

void CPlexarView::OnUpdateUngroup(CCmdUI* cmdUI) {
  bool any = false;
  for (int i = 0; i < m_selection.GetSize() && m_pEditedShape == nullptr && !any; ++i) {
    const CSelectionEntry* entry = m_selection[i];
    any = entry->m_pFocus == entry->m_pObject && IsDissolvable(entry->m_pObject);
  }
  cmdUI->Enable(any);
}

// ---- Delete and Backspace ----

void CPlexarView::OnEditDelete() {
  if (m_pEditedShape != nullptr) {
    m_pTextEditor->DeleteAtCaret(1);
    return;
  }
  DeleteAndRedraw();
}

void CPlexarView::OnEditBackspace() {
  if (m_pEditedShape != nullptr) {
    m_pTextEditor->DeleteAtCaret(-1);
    return;
  }
  DeleteAndRedraw();
}

void CPlexarView::DeleteAndRedraw() {
  if (m_selection.GetSize() == 0) return;
  // The views are drawn whole after a deletion, renumbered topics and all;
  // invalid from the start, this one leaves the area the deletion changed
  // to that paint rather than drawing it twice.
  Invalidate(FALSE);
  if (DeleteSelection(1, 0) != 0) GetDocument()->RedrawAllViews(FALSE, TRUE);
}

void CPlexarView::OnEditorDelete() {
  if (m_pEditedShape != nullptr) m_pTextEditor->DeleteAtCaret(1);
}

void CPlexarView::OnEditorBackspace() {
  if (m_pEditedShape != nullptr) m_pTextEditor->DeleteAtCaret(-1);
}

void CPlexarView::OnUpdateEditDelete(CCmdUI* cmdUI) {
  cmdUI->Enable(m_pEditedShape != nullptr || m_selection.GetSize() > 0);
}

// ---- Select All ----

void CPlexarView::SelectAllObjects() {
  if (m_pRootGroup == nullptr) return;
  CMapObjectArray members;
  members.SetSize(m_pRootGroup->GetMemberCount());
  for (int i = 0; i < members.GetSize(); ++i) members[i] = m_pRootGroup->GetMember(i);
  AddEachToSelection(members, 1, 1);
}

void CPlexarView::OnEditSelectAll() {
  if (m_pEditedShape != nullptr) {
    m_pTextEditor->SetSel(0, -1);
    return;
  }
  if (m_pRootGroup == nullptr) return;
  // The object selected first stays the primary selection.
  CMapObject* first = nullptr;
  if (m_selection.GetSize() > 0) {
    InvalidateView();
    first = m_selection[0]->m_pObject;
  }
  ClearSelection(-1);
  if (first != nullptr) AddToSelection(first, 1, 1);
  SelectAllObjects();
  RefreshPageViews();
}

void CPlexarView::OnUpdateEditSelectAll(CCmdUI* cmdUI) {
  cmdUI->Enable(m_pRootGroup != nullptr && m_pRootGroup->GetMemberCount() > 0);
}

void CPlexarView::OnShowGridLines() {}

// ---- Stacking order ----

void CPlexarView::OnSendToBack() {
  EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  if (m_selection.GetSize() == 0 || document == nullptr) return;
  document->BeginUndoStep();
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    const CSelectionEntry* entry = m_selection[i];
    if (IsGuide(entry->m_pObject)) continue;
    CMapObject* focus = entry->m_pFocus;
    CMapObject* group = focus->GetOwningGroup();
    const int index = group != nullptr ? IndexOfMember(group, focus) : -1;
    if (index >= 0) MoveChild(*document, *group, index, 0, IDS_UNDO_SEND_TO_BACK);
    focus->InvalidateArea();
  }
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnBringToFront() {
  EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  if (m_selection.GetSize() == 0 || document == nullptr) return;
  document->BeginUndoStep();
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    const CSelectionEntry* entry = m_selection[i];
    if (IsGuide(entry->m_pObject)) continue;
    CMapObject* focus = entry->m_pFocus;
    CMapObject* group = focus->GetOwningGroup();
    const int index = group != nullptr ? IndexOfMember(group, focus) : -1;
    if (index >= 0) MoveChild(*document, *group, index, group->GetMemberCount() - 1, IDS_UNDO_SEND_TO_FRONT);
    focus->InvalidateArea();
  }
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
  InvalidateView();
}

void CPlexarView::OnSendToStepBack() {
  EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  if (m_selection.GetSize() == 0 || document == nullptr || m_pRootGroup == nullptr) return;
  document->BeginUndoStep();
  std::vector<CMapObject*> topLevel;
  if (!StepMembers(*document, m_selection, *m_pRootGroup, -1, IDS_UNDO_SEND_TO_STEP_BACK, topLevel)) {
    document->EndUndoStep();
    return;
  }
  // One pass upwards: a selected object just above another selected one
  // still exchanges with it, so the two backmost swap places.
  for (int i = 1; i < m_pRootGroup->GetMemberCount(); ++i) {
    CMapObject* child = m_pRootGroup->GetMember(i);
    if (std::find(topLevel.begin(), topLevel.end(), child) != topLevel.end())
      MoveChild(*document, *m_pRootGroup, i, i - 1, IDS_UNDO_SEND_TO_STEP_BACK);
    child->InvalidateArea();
  }
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
  InvalidateView();
}

void CPlexarView::OnBringToStepFront() {
  EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  if (m_selection.GetSize() == 0 || document == nullptr || m_pRootGroup == nullptr) return;
  document->BeginUndoStep();
  std::vector<CMapObject*> topLevel;
  if (!StepMembers(*document, m_selection, *m_pRootGroup, 1, IDS_UNDO_SEND_TO_STEP_FRONT, topLevel)) {
    document->EndUndoStep();
    return;
  }
  // One pass downwards; a guide above an object keeps it where it is.
  for (int i = m_pRootGroup->GetMemberCount() - 2; i >= 0; --i) {
    CMapObject* child = m_pRootGroup->GetMember(i);
    if (std::find(topLevel.begin(), topLevel.end(), child) != topLevel.end() &&
        !IsGuide(m_pRootGroup->GetMember(i + 1)))
      MoveChild(*document, *m_pRootGroup, i, i + 1, IDS_UNDO_SEND_TO_STEP_FRONT);
    child->InvalidateArea();
  }
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
  InvalidateView();
}

void CPlexarView::OnUpdateStacking(CCmdUI* cmdUI) {
  bool any = false;
  for (int i = 0; i < m_selection.GetSize() && m_pEditedShape == nullptr && !any; ++i)
    any = !IsGuide(m_selection[i]->m_pObject);
  cmdUI->Enable(any);
}
