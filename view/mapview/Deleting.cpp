// Deleting from the map view: the selection's points or objects as one undo
// step, single objects for the other commands, and the warning about what
// could not be deleted.
#include <memory>

#include "app/controls/CTextNoteBar.h"
#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/group/MemberSearch.h"
#include "objects/mapobject/LinesLeftByRemoval.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "platform/base/IPrompt.h"
#include "document/LoadText.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kCentralTheme = 1;
constexpr int kLockDeleteKind = 7;
constexpr int kOnlyMemberRefused = 2;
constexpr int kLockedRefused = 4;

// Vertices, connection points and control points: the point kinds a
// deletion can take out of an object.
bool IsDeletablePointKind(int kind) { return kind == 0 || kind == 8 || kind == 9; }

bool IsTopic(const CMapObject* object) {
  const int type = object->GetElementType();
  return type >= 1 && type <= 17;
}

bool ActionRefersTo(const CUndoAction* action, const CMapObject* object) {
  if (action == nullptr) return false;
  const CMapObject* target = action->GetTarget();
  if (target != nullptr && object->IsOrContains(target)) return true;
  const CUndoRecord* record = action->GetRecord();
  const CMapObject* former = record != nullptr ? record->GetFormerGroup() : nullptr;
  return former != nullptr && object->IsOrContains(former);
}

bool StepRefersTo(const CUndoStep* step, const CMapObject* object) {
  for (INT_PTR i = 0; i < step->GetSize(); ++i)
    if (ActionRefersTo(step->GetAt(i), object)) return true;
  return false;
}

// An object about to be destroyed without undo must leave nothing in the
// undo list that would reach it when replayed: the committed steps that name
// it go, and so do the open step's actions that do.
void DropUndoReferencesTo(CUndoList& list, const CMapObject* object) {
  for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
    CUndoStep* step = list.GetAt(i);
    if (step != nullptr && StepRefersTo(step, object)) list.RemoveStep(step);
  }
  if (CUndoStep* open = list.GetOpenStep()) {
    for (INT_PTR i = 0; i < open->GetSize(); ++i)
      if (ActionRefersTo(open->GetAt(i), object)) open->ReplaceAt(i, nullptr);
    open->RemoveEmptyEntries();
  }
}

}  // namespace

int CPlexarView::DeleteSelection(int withUndo, int objectsOnly) {
  if (m_selection.GetSize() == 0) return 0;
  CPlexarDoc* document = GetDocument();
  AfxBeginWaitCursor();
  bool deletedPoints = false;
  int result = 0;
  bool themesConfirmed = false;

  // Asked at most once, for the first central theme selected as itself.
  for (int i = m_selection.GetSize() - 1; i >= 0; --i) {
    const CSelectionEntry* entry = m_selection[i];
    if (entry->m_pFocus != entry->m_pObject || IsDeletablePointKind(entry->m_nPointKind) ||
        entry->m_pObject->GetElementType() != kCentralTheme)
      continue;
    themesConfirmed = ShowPrompt(LoadText(IDS_DELETE_CENTRAL_THEMES), LoadText(IDS_DELETE_OBJECT_CAPTION),
                                 MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    break;
  }

  if (withUndo != 0) document->BeginUndoStep();
  document->RecalcSelectionBounds();
  m_pPageContext->BeginBatchEdit(nullptr);

  if (objectsOnly == 0) {
    for (int i = m_selection.GetSize() - 1; i >= 0; --i) {
      // A deletion may take more than entry i with it.
      if (i >= m_selection.GetSize()) continue;
      CSelectionEntry* entry = m_selection[i];
      CMapObject* object = entry->m_pObject;
      object->SetPageContext(m_pPageContext);
      if (object->GetGeometryEditMode() != -1 || (object->m_Protection & LockDelete) != 0 ||
          entry->m_pFocus != object)
        continue;
      const int kind = entry->m_nPointKind;
      CPodArray points;
      if (IsDeletablePointKind(kind)) points.Copy(entry->m_points);
      const int deleted = object->DeletePoints(points, kind);
      if (deleted != 0 || points.GetSize() > 0) deletedPoints = true;
      if (deleted != 0 && IsDeletablePointKind(kind)) {
        entry->m_points.RemoveAll();
        entry->m_nPointKind = -1;
      } else if (points.GetSize() > 0) {
        // The object refused to lose those points: it goes as a whole.
        const int code = DeleteObject(object, withUndo);
        if (code != 0) {
          result |= code;
          entry->m_points.RemoveAll();
          entry->m_nPointKind = -1;
        }
      }
    }
  }

  // A Delete that removed points never removes whole objects as well.
  if (!deletedPoints) {
    for (int i = m_selection.GetSize() - 1; i >= 0; --i) {
      if (i >= m_selection.GetSize()) continue;
      const CSelectionEntry* entry = m_selection[i];
      CMapObject* object = entry->m_pObject;
      if (entry->m_pFocus != object) continue;
      if (object->GetElementType() == kCentralTheme && !themesConfirmed) continue;
      result |= DeleteObject(object, withUndo);
    }
  }

  if (withUndo != 0) document->EndUndoStep();
  m_pPageContext->SetPendingLayout(m_pRootGroup);
  m_pPageContext->EndBatchEdit();
  EndPointEditCheck();

  if (CDC* dc = GetSafeHwnd() != nullptr ? GetDC() : nullptr) {
    OnPrepareDC(dc);
    auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
    if (device == nullptr) {
      m_pPageContext->SetOutputDevice(std::make_unique<CGdiOutputDevice>());
      device = static_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
    }
    device->SetDC(dc);
    SetCursorForHit(0, m_ptPointer, 0);
    DrawTargetFrame(dc);
    device->SetDC(nullptr);
    ReleaseDC(dc);
  }

  RefreshPageViews();
  AfxEndWaitCursor();
  document->UpdateAllScrollBars();
  if (result != 0) ShowDeleteMessage(result);

  if (CTextNoteBar* bar = GetShownTextNoteBar()) {
    bool topicLeft = false;
    for (int i = 0; i < m_selection.GetSize() && !topicLeft; ++i) topicLeft = IsTopic(m_selection[i]->m_pObject);
    if (!topicLeft) bar->ClearNote();
  }
  return 1;
}

int CPlexarView::DeleteObject(CMapObject* object, int withUndo) {
  CMapObject* group = object->GetOwningGroup();
  // A page's root group has id 0: the last object of a page may go.
  if (group != nullptr && group->GetMemberCount() == 1 && group->GetObjectId() != 0) return kOnlyMemberRefused;
  if (object->IsLocked(kLockDeleteKind) != 0) return kLockedRefused;
  if (object->GetGeometryEditMode() != -1) return 0;

  CPlexarDoc* document = GetDocument();
  object->SetPageContext(m_pPageContext);
  document->CloseViewsOfObject(object);
  document->CloseCollectedViews();
  const int index = group != nullptr ? FindMemberIndex(group, object) : -1;
  if (index >= 0) group->RemoveMember(index);
  object->InvalidateArea();
  document->RemoveFromSelections(object);
  CMapObjectArray lines;
  if (m_pPageContext != nullptr) lines_left_by_removal::CollectLinesGluedInto(m_pPageContext, object, lines);
  object->DetachFromPage(true);
  for (int i = 0; i < lines.GetSize(); ++i)
    if (lines[i] != nullptr && lines[i]->GetPageContext() == m_pPageContext && lines[i]->GetOwningGroup() != nullptr)
      lines_left_by_removal::FitEndsLeftByRemoval(lines[i], document->m_Drawing.GetUndoList());
  DetachAttachedObjects(object);

  if (withUndo != 0) {
    auto record = std::make_unique<CReinsertUndoRecord>();
    record->m_Index = index;
    record->m_GroupHandle = group != nullptr ? group->GetHandle() : 0;
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoReinsertObject, object, std::move(record)));
  }
  object->ReleaseObjectId();
  if (withUndo == 0) {
    DropUndoReferencesTo(*document->m_Drawing.GetUndoList(), object);
    document->UpdateUndoMenuText();
    DestroyRemovedObject(object, group);
  }
  return 0;
}

void CPlexarView::ShowDeleteMessage(int code) {
  // Only the two refusals are reported; a command that met both (6) names
  // both, each once.
  if (code == 0 || (code & ~(kOnlyMemberRefused | kLockedRefused)) != 0) return;
  const CString caption = LoadText(IDS_DELETE_OBJECT_CAPTION);
  if ((code & kOnlyMemberRefused) != 0) ShowPrompt(LoadText(IDS_DELETE_ONLY_MEMBER), caption, MB_ICONEXCLAMATION);
  if ((code & kLockedRefused) != 0) ShowPrompt(LoadText(IDS_DELETE_LOCKED), caption, MB_ICONEXCLAMATION);
}
