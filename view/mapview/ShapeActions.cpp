// Shape actions: the Action1 to Action10 commands, the double click that
// runs an object's actions in turn, and the status-bar prompt of an action.
#include <memory>

#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/FormulaFunctions.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr UINT kFirstActionCommand = 33049;
constexpr UINT kLastActionCommand = 33058;

// The Action cell's value is the row's skip value: a row that is not 0
// is no action of its own (a separator of the context menu).
bool IsCountable(const CActionRow& row) { return row.Action.GetValue() == 0.0; }

bool IsRunnable(const CActionRow& row) { return IsCountable(row) && row.Disabled.GetValue() == 0; }

// Puts back what an action changes of the process for its time, also
// when the formula throws.
class ActionRunScope {
 public:
  explicit ActionRunScope(CPageContext* context) : m_previous(CPageContext::GetCurrent()) {
    CPageContext::SetCurrent(context);
    SetShapeActionUndo(true);
  }
  ~ActionRunScope() {
    SetShapeActionUndo(false);
    CPageContext::SetCurrent(m_previous);
  }
  ActionRunScope(const ActionRunScope&) = delete;
  ActionRunScope& operator=(const ActionRunScope&) = delete;

 private:
  CPageContext* m_previous;
};

}  // namespace

CMapObject* CPlexarView::GetActionTarget() {
  CSelectionEntry* entry = m_selection.GetEntry(0);
  if (entry == nullptr) return nullptr;
  return entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
}

int CPlexarView::FindCountableAction(CMapObject* object, int n) {
  if (object == nullptr || n < 1) return -1;
  int counted = 0;
  for (int i = 0; i < object->GetActionCount(); ++i) {
    const CActionRow* row = object->GetAction(i);
    if (row != nullptr && IsCountable(*row) && ++counted == n) return i;
  }
  return -1;
}

void CPlexarView::RunActionRow(CMapObject* object, int index) {
  CPlexarDoc* document = GetDocument();
  CActionRow* row = object->GetAction(index);
  // The step was opened by the caller; it is closed here on every path.
  auto close = [&] {
    m_pPageContext->EndBatchEdit();
    document->EndUndoStep();
    document->SetModifiedFlag();
  };
  if (auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice())) device->SetDC(nullptr);
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoActionRun, object));
  m_pPageContext->BeginBatchEdit(nullptr);
  try {
    ActionRunScope scope(m_pPageContext);
    // The action's result is no value of the row: its skip value stays.
    const double skip = row->Action.GetValue();
    row->Action.ForceEvaluate();
    row->Action.SetDouble(skip);
  } catch (...) {
    close();
    throw;
  }
  close();
}

void CPlexarView::RunShapeAction(int n) {
  CMapObject* object = GetActionTarget();
  // The command is enabled only for a row that exists; a stray run reads
  // nothing past the section and records nothing.
  const int index = FindCountableAction(object, n);
  if (index < 0) return;
  CWaitCursor wait;
  GetDocument()->BeginUndoStep();
  RunActionRow(object, index);
  RefreshPageViews();
}

void CPlexarView::RunNextAction(CMapObject* object) {
  if (object == nullptr) return;
  CWaitCursor wait;
  CPlexarDoc* document = GetDocument();
  document->BeginUndoStep();
  const int count = object->GetActionCount();
  int runnable = -1;
  if (count > 0) {
    int index = object->PeekExtras().m_NextAction;
    if (index < 0 || index >= count) index = 0;
    for (int step = 0; step < count; ++step, index = (index + 1) % count) {
      const CActionRow* row = object->GetAction(index);
      if (row != nullptr && IsRunnable(*row)) {
        runnable = index;
        break;
      }
    }
  }
  if (runnable < 0) {
    document->EndUndoStep();
    return;
  }
  object->SetExtra(&CMapObjectExtras::m_NextAction, runnable);
  RunActionRow(object, runnable);
  object->SetExtra(&CMapObjectExtras::m_NextAction, runnable + 1 < count ? runnable + 1 : 0);
  RefreshPageViews();
}

int CPlexarView::GetActionPrompt(UINT id, CString& text) {
  if (id < kFirstActionCommand || id > kLastActionCommand) return 0;
  CMapObject* object = GetActionTarget();
  if (object == nullptr) return 0;
  const int count = object->GetActionCount();
  int i = static_cast<int>(id - kFirstActionCommand);
  for (int j = 0; j <= i && j < count; ++j) {
    const CActionRow* row = object->GetAction(j);
    if (row != nullptr && !IsCountable(*row)) ++i;
  }
  if (i >= count) return 0;
  text = object->GetAction(i)->Prompt.GetText();
  return 1;
}
