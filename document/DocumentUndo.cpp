// The document's front of the undo machinery: opening, filling and closing
// steps, Undo and Redo, the roll-back of the open step and the menu texts.
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/menus/CMenu.h"
#include "platform/ui/menus/MenuApi.h"
#include "resources/resource.h"

namespace {

// The Edit menu's Undo and Redo items.
constexpr UINT UndoMenuCommand = 57643;
constexpr UINT RedoMenuCommand = 57644;

// Swaps the replayed step's actions for the reverses of those that were
// applied, the reverse of the newest change last, so that the step takes
// back what the replay did. Actions that failed or were not reached go
// with what they own; the step closes up around them.
void StoreReverses(CUndoStep* step, std::vector<std::unique_ptr<CUndoAction>>& reverses) {
  const INT_PTR count = step->GetSize();
  for (INT_PTR i = 0; i < count; ++i) step->ReplaceAt(i, std::move(reverses[static_cast<size_t>(count - 1 - i)]));
  step->RemoveEmptyEntries();
}

// The object whose page an action changes: its target, or the owner of the
// cell a cell record names.
CMapObject* UndoActionSubject(const CUndoAction& action) {
  if (CMapObject* target = action.GetTarget()) return target;
  if (auto* record = dynamic_cast<CCellUndoRecord*>(action.GetRecord())) return record->GetObject();
  return nullptr;
}

}  // namespace

void CPlexarDoc::CommitPendingTextEdits() {
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
    IDocMapView* view = AsMapView(GetNextView(pos));
    if (view == nullptr || !view->IsEditingText()) continue;
    if (view->IsTextModified()) {
      view->CommitTextEdit();
      return;
    }
  }
}

CUndoStep* CPlexarDoc::BeginUndoStep() {
  CommitPendingTextEdits();
  return m_Drawing.GetUndoList()->BeginStep();
}

void CPlexarDoc::AddUndoAction(std::unique_ptr<CUndoAction> action) {
  m_Drawing.GetUndoList()->RecordAction(std::move(action));
}

BOOL CPlexarDoc::EndUndoStep() {
  if (m_Drawing.GetUndoList()->CommitStep() == 0) return FALSE;
  UpdateUndoMenuText();
  SetModifiedFlag(TRUE);
  return TRUE;
}

void CPlexarDoc::CancelUndoStep() { m_Drawing.GetUndoList()->DiscardStep(); }

void CPlexarDoc::UpdateUndoMenuText() {
  // The in-place frame of an embedded document has menus of its own.
  CWnd* main = AfxGetMainWnd();
  if (main == nullptr || std::strcmp(main->GetRuntimeClass()->m_lpszClassName, "CMainFrame") != 0) return;
  CMenu* menu = main->GetMenu();
  if (menu == nullptr) return;
  CString current;
  if (menu->GetMenuString(UndoMenuCommand, current, MF_BYCOMMAND) <= 0) return;
  const CUndoList* list = m_Drawing.GetUndoList();
  menu->ModifyMenu(UndoMenuCommand, MF_BYCOMMAND | MF_STRING, UndoMenuCommand, list->GetUndoText());
  menu->ModifyMenu(RedoMenuCommand, MF_BYCOMMAND | MF_STRING, RedoMenuCommand, list->GetRedoText());
}

// ---- Undo and Redo ----

// A step still being recorded (a drag under way, a command that has not
// ended) owns the objects its actions name; replaying another step under
// it would mix the two and leave its actions pointing at a changed model.
// Undo and Redo wait until it has ended.
BOOL CPlexarDoc::CanReplaySteps() const { return m_Drawing.GetUndoList()->GetOpenStep() == nullptr; }

void CPlexarDoc::Undo() {
  if (!CanReplaySteps()) return;
  ReplayStep(m_Drawing.GetUndoList()->StepBack(), TRUE);
}

void CPlexarDoc::Redo() {
  if (!CanReplaySteps()) return;
  ReplayStep(m_Drawing.GetUndoList()->StepForward(), FALSE);
}

void CPlexarDoc::ReplayStep(CUndoStep* step, BOOL undoing) {
  if (step == nullptr) return;
  CUndoList* list = m_Drawing.GetUndoList();
  BeginWaitCursor();
  struct WaitEnd {
    CPlexarDoc* document;
    ~WaitEnd() { document->EndWaitCursor(); }
  } waitEnd{this};
  DeselectInViews(-1);

  // By the index of the action each reverses; empty where the action
  // failed or has no reverse.
  std::vector<std::unique_ptr<CUndoAction>> reverses(static_cast<size_t>(step->GetSize()));
  bool partlyFailed = false;
  try {
    // Whatever stops the replay, the step holds the reverses of what was
    // applied and never a mix of both directions; one left with nothing
    // to replay leaves the list.
    struct StepEnd {
      CUndoList* list;
      CUndoStep* step;
      std::vector<std::unique_ptr<CUndoAction>>& reverses;
      ~StepEnd() {
        StoreReverses(step, reverses);
        if (step->IsEmpty()) list->RemoveStep(step);
      }
    } stepEnd{list, step, reverses};
    BeginUndoBatch();
    // The page roots recompute once, after the last action, also when the
    // replay stops early.
    struct RootRefresh {
      CPlexarDoc* document;
      explicit RootRefresh(CPlexarDoc* d) : document(d) { document->m_DeferRootRefresh = true; }
      ~RootRefresh() {
        document->m_DeferRootRefresh = false;
        try {
          document->RefreshDeferredGroups();
        } catch (...) {
        }
      }
    };
    std::optional<RootRefresh> rootRefresh(std::in_place, this);
    struct BatchEnd {
      CPlexarDoc* document;
      bool open = true;
      ~BatchEnd() {
        if (!open) return;
        // Unwinding already: a second failure while recalculating is
        // dropped rather than ending the program.
        try {
          document->FlushPendingRecalc();
        } catch (...) {
        }
      }
    } batchEnd{this};
    for (INT_PTR i = 0; i < step->GetSize(); ++i) {
      CUndoAction* action = step->GetAt(i);
      if (action == nullptr) continue;
      std::unique_ptr<CUndoAction> reverse = MakeReverseAction(action);
      int applied = 0;
      {
        struct PageBack {
          CPlexarDoc* document;
          CMapPage* previous;
          ~PageBack() { document->LeaveUndoActionPage(previous); }
        } pageBack{this, EnterUndoActionPage(UndoActionSubject(*action))};
        applied = ApplyUndoAction(action, TRUE);
      }
      if (applied == 0) {
        // Nothing changed: the reverse only borrowed, and the action keeps
        // what it owns until the step lets it go.
        partlyFailed = true;
        continue;
      }
      if (reverse != nullptr) reverse->AdoptCapturedData();
      action->DetachAppliedData();
      reverses[static_cast<size_t>(i)] = std::move(reverse);
    }
    rootRefresh.reset();
    batchEnd.open = false;
    FlushPendingRecalc();
  } catch (...) {
    // Part of the step may have been replayed.
    SetModifiedFlag(TRUE);
    UpdateUndoMenuText();
    throw;
  }

  SetModifiedFlag(TRUE);
  RebindActiveViewContext();
  UpdateUndoMenuText();
  UpdateAllScrollBars();
  RedrawAllViews(FALSE, TRUE);
  if (partlyFailed) {
    CString text;
    text.LoadString(undoing ? IDS_UNDO_PARTLY_FAILED : IDS_REDO_PARTLY_FAILED);
    ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
  }
}

void CPlexarDoc::RebindActiveViewContext() {
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  CFrameWnd* frame = main != nullptr ? main->GetActiveFrame() : nullptr;
  CView* active = frame != nullptr ? frame->GetActiveView() : nullptr;
  if (active == nullptr || active->GetDocument() != this) return;
  IDocMapView* view = AsMapView(active);
  if (view == nullptr) return;
  // Re-inserted objects may have brought another context with them.
  if (CMapObject* shown = view->GetShownObject()) shown->SetPageContext(view->GetPageContext());
}

void CPlexarDoc::RollBackOpenStep() {
  CUndoList* list = m_Drawing.GetUndoList();
  CUndoStep* step = list->GetOpenStep();
  if (step == nullptr) return;
  const BOOL recording = list->IsRecording();
  list->SetRecording(FALSE);
  struct RecordingBack {
    CUndoList* list;
    BOOL recording;
    ~RecordingBack() { list->SetRecording(recording); }
  } recordingBack{list, recording};
  // Rolling back takes out of the model what the operation brought in. An
  // in-place action applied without notify frees the rows, runs or links
  // it takes out itself; a structural one never frees an object, group or
  // page, so its reverse captures what leaves and, going out of scope,
  // frees it, as nothing else will.
  std::vector<std::unique_ptr<CUndoAction>> reverses;
  for (INT_PTR i = 0; i < step->GetSize(); ++i) {
    CUndoAction* action = step->GetAt(i);
    if (action == nullptr) continue;
    std::unique_ptr<CUndoAction> reverse =
        IsStructuralUndoCode(action->GetCode()) ? MakeReverseAction(action) : nullptr;
    if (ApplyUndoAction(action, FALSE) == 0) continue;
    // What the model took back is no longer the step's to free when the
    // caller discards it.
    if (reverse != nullptr) {
      reverse->AdoptCapturedData();
      reverses.push_back(std::move(reverse));
    }
    action->DetachAppliedData();
  }
}
