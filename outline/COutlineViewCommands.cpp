// The outline view's commands: back to the map, Export to Outline, the
// note window, the structure commands, Undo and Redo, Edit Text, the
// selection, Sort Branches and Auto Numeration, with their update rules.
#include <memory>
#include <vector>

#include "app/controls/CTextNoteBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "outline/COutlineView.h"
#include "outline/COutlineTextEditor.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"
#include "outline/grid/CGridCrossWnd.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/WebSearch.h"

namespace {

// Turns the outline window's commands into calls on three partners: the grid for rows, selection
// and the text edit, the map operations for the topic tree, and the document for its undo list.
// The On handlers act, while the OnUpdate handlers work out from the same state whether a command
// is enabled, checked or relabelled. A handler that opens an operation with BeginOperation stops
// if that is refused and otherwise closes it with EndOperation. An open text edit is treated by
// command: the structure commands do nothing during one, while sorting and numbering end it first.
constexpr int kOutlineCommandsOutdent = 0;
constexpr int kOutlineCommandsIndent = 1;
constexpr int kOutlineCommandsMoveUp = 2;
constexpr int kOutlineCommandsMoveDown = 3;

// A null object counts as type 0, which falls below the range, so callers may pass
// GetCurrentTopic() unchecked and may use the topic once this returns true. Both ends count: types
// 1 and 17 pass, 0 and 18 do not.
bool OutlineCommandsIsTopic(const CMapObject* object) {
  const int type = object != nullptr ? object->GetElementType() : 0;
  return type >= 1 && type <= 17;
}

// Keeps what stands before the first line break, so "Name\nHint" gives "Name". A string without a
// break comes back whole, and one that starts with a break comes back empty.
CString OutlineCommandsFirstLine(UINT id) {
  CString text = LoadText(id);
  const int newline = text.Find('\n');
  return newline >= 0 ? text.Left(newline) : text;
}

}  // namespace

// ---- The map, the export and the notes ----

void COutlineView::OnOutlineView() {
  CPlexarDoc* document = GetDocument();
  IDocMapView* map = document != nullptr ? document->GetFirstMapView() : nullptr;
  // A cross-cast from the map view interface to the window class. dynamic_cast turns null into
  // null, so the one test below covers a missing document, a document without a map view, and a
  // map view that is no CView.
  auto* view = dynamic_cast<CView*>(map);
  if (view == nullptr) return;
  CFrameWnd* frame = view->GetParentFrame();
  if (frame == nullptr) return;
  frame->SetActiveView(view);
  frame->ActivateFrame();
}

void COutlineView::OnUpdateOutlineView(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(1);
}

void COutlineView::OnExportOutline() {
  CMapOperations* operations = GetMapOperations();
  if (operations == nullptr || m_pRootTopic == nullptr) return;
  // The outline window's export is its own tree's.
  operations->SetPageContext(m_pRootTopic->GetPageContext());
  operations->ExportOutline(m_pRootTopic);
}

void COutlineView::OnUpdateExportOutline(CCmdUI* cmdUI) {
  cmdUI->Enable(GetMapOperations() != nullptr && m_pRootTopic != nullptr);
}

void COutlineView::OnEditTextNote() { ShowTopicNote(TRUE); }

void COutlineView::OnUpdateEditTextNote(CCmdUI* cmdUI) {
  CGridCross* grid = GetGrid();
  // On a fixed row, or with no grid, the command's state is left as the caller set it, neither
  // enabled nor disabled.
  if (grid == nullptr || grid->GetCurrentRow() < grid->GetFixedRowCount()) return;
  CMapObject* topic = GetCurrentTopic();
  if (!OutlineCommandsIsTopic(topic)) {
    cmdUI->Enable(FALSE);
    return;
  }
  cmdUI->Enable(TRUE);
  // One command carries two labels: a topic whose note is empty gets the edit label, and a topic
  // with a note gets the window label. Both strings are cut to their first line before they are
  // shown.
  cmdUI->SetText(topic->PeekExtras().m_Description.IsEmpty() ? OutlineCommandsFirstLine(IDS_EDIT_TEXT_NOTE_COMMAND)
                                                             : OutlineCommandsFirstLine(IDS_TEXT_NOTE_WINDOW));
}

void COutlineView::OnDeleteTextNote() {
  CMapObject* topic = GetCurrentTopic();
  CPlexarDoc* document = GetDocument();
  CMapOperations* operations = GetMapOperations();
  // The topic test comes first because it also rules out null; only then may PeekExtras be called.
  if (!OutlineCommandsIsTopic(topic) || topic->PeekExtras().m_Description.IsEmpty() || document == nullptr ||
      operations == nullptr || m_pRootTopic == nullptr) {
    return;
  }
  CMapObject* root = m_pRootTopic;
  // The operation takes an array of roots, here the address of a local copy with a count of one.
  // If it refuses to begin, the note stays and nothing has to be closed.
  if (!operations->BeginOperation(&root, 1, true)) return;
  // The record is built from the topic's present texts, so it has to be made before SetExtra
  // empties the description below. Built later, it would hold an empty note and undo could not
  // bring the text back. It takes the double-click text too, though only the description is
  // cleared.
  document->AddUndoAction(std::make_unique<CUndoAction>(
      UndoInformation, topic,
      std::make_unique<CInformationUndoRecord>(topic->PeekExtras().m_DblClickText, topic->PeekExtras().m_Description)));
  // A second action in the same operation carries no topic and no record, just the string id that
  // names the step.
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_REMOVE_TEXT_NOTE));
  operations->EndOperation(1, 0, 0);
  topic->InvalidateArea();
  topic->SetExtra(&CMapObjectExtras::m_Description, CString());
  IPlexarApplication* application = GetPlexarApplication();
  CTextNoteBar* bar = application != nullptr ? application->GetTextNoteBar() : nullptr;
  // The bar may not exist or may never have been created, so each is checked before asking whether
  // it is shown.
  if (bar != nullptr && bar->IsCreated() && bar->IsShown()) bar->HideBar();
  RefreshOutline(FALSE);
}

void COutlineView::OnUpdateDeleteTextNote(CCmdUI* cmdUI) {
  CGridCross* grid = GetGrid();
  if (grid == nullptr || grid->GetCurrentRow() < grid->GetFixedRowCount()) return;
  CMapObject* topic = GetCurrentTopic();
  // The && keeps PeekExtras from being reached with a null topic, as in OnDeleteTextNote.
  cmdUI->Enable(OutlineCommandsIsTopic(topic) && !topic->PeekExtras().m_Description.IsEmpty());
}

// Works as a toggle. An edit in the grid is ended first; then a bar that is on screen commits and
// hides, and in every other case, including no application or no bar yet, the current topic's note
// is shown.
void COutlineView::OnTextNoteWindow() {
  if (IsEditing()) GetGrid()->EndEdit();
  IPlexarApplication* application = GetPlexarApplication();
  CTextNoteBar* bar = application != nullptr ? application->GetTextNoteBar() : nullptr;
  if (bar != nullptr && bar->IsCreated() && bar->IsShown())
    bar->CommitAndHide();
  else
    ShowTopicNote(TRUE);
}

// ---- Structure ----

void COutlineView::OnAddTopic() {
  // The flag passed to AddTopic is all that separates this command from OnAddSubtopic, which
  // passes true.
  if (CGridCross* grid = GetGrid(); grid != nullptr && !grid->IsEditing()) grid->AddTopic(false);
}

void COutlineView::OnAddSubtopic() {
  if (CGridCross* grid = GetGrid(); grid != nullptr && !grid->IsEditing()) grid->AddTopic(true);
}

void COutlineView::OnRemoveTopic() {
  CGridCross* grid = GetGrid();
  if (grid == nullptr || grid->IsEditing()) return;
  grid->DeleteSelectedTopics();
  // UpdateWindow paints the pending area at once instead of leaving it to a later paint message.
  if (CGridCrossWnd* host = GetGridWnd()) host->UpdateWindow();
}

void COutlineView::OnUpdateRemoveTopic(CCmdUI* cmdUI) {
  CGridCross* grid = GetGrid();
  if (grid == nullptr || grid->IsEditing()) {
    cmdUI->Enable(FALSE);
    return;
  }
  std::vector<int> rows;
  grid->GetSelection()->GetSelectedRows(rows, true);
  // The empty test must come before front(), which is undefined on an empty vector. A selection
  // whose first reported row is row 0 cannot be removed.
  bool enable = !rows.empty() && rows.front() > 0;
  // The topic itself is looked at only when one row is selected: a row without a topic, or a topic
  // of element type 1, disables the command. With several rows the test above decides alone.
  if (enable && rows.size() == 1) {
    CGridCrossRow* row = grid->GetRow(rows.front());
    CMapObject* topic = row != nullptr ? row->m_pData : nullptr;
    if (topic == nullptr || topic->GetElementType() == 1) enable = false;
  }
  cmdUI->Enable(enable);
}

void COutlineView::RunStructureCommand(int kind) {
  CGridCross* grid = GetGrid();
  // While text is edited these keys belong to the editor.
  if (grid == nullptr || grid->IsEditing()) return;
  // The kind travels to the grid as a plain number, so the constants at the top cannot be
  // renumbered without changing what the grid makes of them.
  grid->RunStructureCommand(kind, -1, 0);
  if (CGridCrossWnd* host = GetGridWnd()) host->UpdateWindow();
}

void COutlineView::OnOutdent() { RunStructureCommand(kOutlineCommandsOutdent); }
void COutlineView::OnIndent() { RunStructureCommand(kOutlineCommandsIndent); }
void COutlineView::OnMoveUp() { RunStructureCommand(kOutlineCommandsMoveUp); }
void COutlineView::OnMoveDown() { RunStructureCommand(kOutlineCommandsMoveDown); }

// Gathers the topics of the selected rows and asks the map operations whether this kind of move is
// possible for them as a set. Rows without a topic are left out of the question rather than
// disabling the command.
void COutlineView::UpdateStructureCommand(CCmdUI* cmdUI, int kind) {
  CGridCross* grid = GetGrid();
  CMapOperations* operations = GetMapOperations();
  if (grid == nullptr || grid->IsEditing() || operations == nullptr || grid->GetSelection()->GetCount() == 0) {
    cmdUI->Enable(FALSE);
    return;
  }
  CMapObjectArray topics;
  std::vector<int> rows;
  grid->GetSelection()->GetSelectedRows(rows, true);
  for (int index : rows) {
    CGridCrossRow* row = grid->GetRow(index);
    if (row != nullptr && row->m_pData != nullptr) topics.Add(row->m_pData);
  }
  bool enable = false;
  switch (kind) {
    case kOutlineCommandsOutdent: enable = operations->CanOutdent(topics); break;
    case kOutlineCommandsIndent: enable = operations->CanIndent(topics); break;
    case kOutlineCommandsMoveUp: enable = operations->CanMoveUp(topics); break;
    // Move Down has no case of its own, so any kind other than the three above is also answered by
    // CanMoveDown.
    default: enable = operations->CanMoveDown(topics); break;
  }
  cmdUI->Enable(enable);
}

void COutlineView::OnUpdateOutdent(CCmdUI* cmdUI) { UpdateStructureCommand(cmdUI, kOutlineCommandsOutdent); }
void COutlineView::OnUpdateIndent(CCmdUI* cmdUI) { UpdateStructureCommand(cmdUI, kOutlineCommandsIndent); }
void COutlineView::OnUpdateMoveUp(CCmdUI* cmdUI) { UpdateStructureCommand(cmdUI, kOutlineCommandsMoveUp); }
void COutlineView::OnUpdateMoveDown(CCmdUI* cmdUI) { UpdateStructureCommand(cmdUI, kOutlineCommandsMoveDown); }

// ---- Undo and Redo ----

BOOL COutlineView::IsUndoStepOpen() const {
  CPlexarDoc* document = GetDocument();
  // No document reads as no open step, so this result alone does not permit a replay; the undo and
  // redo handlers test the document for themselves.
  if (document == nullptr) return FALSE;
  // The replay check covers the open step of a drag or a map operation.
  return document->m_Drawing.GetUndoList()->GetOpenStep() != nullptr || !document->CanReplaySteps();
}

void COutlineView::OnEditUndo() {
  CPlexarDoc* document = GetDocument();
  // A step still open would be replayed half-made.
  if (GetGrid() == nullptr || document == nullptr || IsUndoStepOpen()) return;
  document->Undo();
}

void COutlineView::OnEditRedo() {
  CPlexarDoc* document = GetDocument();
  if (GetGrid() == nullptr || document == nullptr || IsUndoStepOpen()) return;
  document->Redo();
}

void COutlineView::OnUpdateEditUndo(CCmdUI* cmdUI) {
  CPlexarDoc* document = GetDocument();
  if (GetGrid() == nullptr || document == nullptr) return;
  if (IsUndoStepOpen()) {
    cmdUI->Enable(FALSE);
    return;
  }
  CRichEditEx* control = IsEditing() ? m_pTextEditor->GetRichEdit() : nullptr;
  if (control != nullptr && control->GetModify() && control->CanUndo()) {
    cmdUI->Enable(TRUE);
    return;
  }
  // Position -1 means that no step is left to undo.
  cmdUI->Enable(document->m_Drawing.GetUndoList()->GetPosition() != -1);
}

void COutlineView::OnUpdateEditRedo(CCmdUI* cmdUI) {
  CPlexarDoc* document = GetDocument();
  if (GetGrid() == nullptr || document == nullptr) return;
  const CUndoList* list = document->m_Drawing.GetUndoList();
  // The position is the index of the last step done, so redo is possible while steps lie beyond
  // it. With 5 steps and position 4, 5 equals 4 + 1 and the command is off; after one undo to
  // position 3 it is on. An empty list has size 0 and position -1, which also gives off.
  cmdUI->Enable(!IsUndoStepOpen() && list->GetSize() != list->GetPosition() + 1);
}

// ---- Edit Text and the selection ----

void COutlineView::OnEditText() {
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return;
  const int current = grid->GetCurrentRow();
  // Row 0 and a negative row cannot be edited here, and they stop the command before it chooses
  // between ending and beginning an edit.
  if (current <= 0) return;
  if (grid->IsEditing())
    grid->EndEdit();
  else
    grid->BeginEdit(current, kTopicsColumn, 0);
}

void COutlineView::OnUpdateEditText(CCmdUI* cmdUI) {
  CGridCross* grid = GetGrid();
  cmdUI->Enable(grid != nullptr && (grid->GetCurrentRow() > 0 || grid->IsEditing()));
}

void COutlineView::OnSelectAll() {
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return;
  if (IsEditing()) {
    // In a rich edit control the range 0 to -1 stands for the whole text.
    if (CRichEditEx* control = m_pTextEditor->GetRichEdit()) control->SetSel(0, -1);
    return;
  }
  CGridCrossSelection* selection = grid->GetSelection();
  // Clearing first drops any fixed row that was selected, since the loop adds rows only from the
  // first one that is not fixed. With 1 fixed row and 4 rows in all, rows 1, 2 and 3 end up
  // selected.
  selection->Clear();
  const int first = grid->GetFixedRowCount();
  for (int row = first; row < grid->GetRowCount(); ++row) selection->SelectRow(row);
  grid->SetCurrentCell(first, kTopicsColumn, false, false, false, false);
  grid->Redraw();
}

void COutlineView::OnDeselectAll() {
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return;
  grid->GetSelection()->Clear();
  grid->GetSelection()->ReportChanges(true);
  grid->Redraw();
}

void COutlineView::OnUpdateDeselectAll(CCmdUI* cmdUI) {
  CGridCross* grid = GetGrid();
  cmdUI->Enable(grid != nullptr && !grid->IsEditing() && grid->GetSelection()->GetCount() != 0);
}

// ---- Search the Internet ----

void COutlineView::OnSearchInternet() { SearchTheInternet(); }

// ---- Sort Branches and Auto Numeration ----

void COutlineView::OnSortBranches() {
  CGridCross* grid = GetGrid();
  // The edit is closed before the branches move, because it belongs to a row whose topic may
  // change place.
  if (IsEditing()) grid->EndEdit();
  CMapOperations* operations = GetMapOperations();
  if (operations == nullptr || m_pRootTopic == nullptr) return;
  // SortBranches is given no topic, unlike ExportOutline, so the page context is set from this
  // window's root before the call.
  operations->SetPageContext(m_pRootTopic->GetPageContext());
  operations->SortBranches();
  // Sorting can put other topics on the old row numbers, so the current cell goes to a fixed
  // place, row 1, instead of staying where it was.
  if (grid != nullptr) grid->SetCurrentCell(1, 0, false, false, false, false);
}

// Switches numbering on or off according to the drawing's own flag, the same one
// OnUpdateAutoNumeration shows as the check mark. Either change runs inside one operation on the
// root topic.
void COutlineView::OnAutoNumeration() {
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return;
  if (IsEditing()) grid->EndEdit();
  CPlexarDoc* document = GetDocument();
  CMapOperations* operations = GetMapOperations();
  if (document == nullptr || operations == nullptr || m_pRootTopic == nullptr) return;
  CMapObject* root = m_pRootTopic;
  if (!operations->BeginOperation(&root, 1, true)) return;
  if (document->m_Drawing.IsAutoNumbering())
    operations->RemoveAutoNumbering(1);
  else
    operations->UpdateAutoNumbering(1);
  operations->EndOperation(1, 0, 0);
}

void COutlineView::OnUpdateAutoNumeration(CCmdUI* cmdUI) {
  CPlexarDoc* document = GetDocument();
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(document != nullptr && document->m_Drawing.IsAutoNumbering() ? 1 : 0);
}
