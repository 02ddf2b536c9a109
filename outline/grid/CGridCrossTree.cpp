// The outline's tree operations on the grid rows: expanding and collapsing,
// finding rows, and the structure commands on the selected topics, after
// which the same topics are selected and current again.
#include <algorithm>

#include "outline/COutlineGridAdapter.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"

namespace {
constexpr int kTreeTextColumn = 3;
constexpr int kTreeNewRowHeight = 20;
}  // namespace

int CGridCross::ExpandRow(CGridCrossRow* row, bool expand, int* index) {
  if (row == nullptr) return 0;
  row->m_Expanded = expand;
  if (!expand) return 0;
  // The arranged order is taken once for the expansion: arranging sorts
  // the topic's children, and sorting once per child would cost a sort of
  // every main topic for each of them.
  std::vector<CMapObject*> children;
  m_pAdapter->GetChildren(row, children);
  for (CMapObject* child : children) {
    const int at = AddRow(*index + 1, false, true);
    CGridCrossRow* added = m_Rows[at];
    added->m_pData = child;
    added->SetHeight(kTreeNewRowHeight);
    added->m_Level = row->m_Level + 1;
    CString text;
    m_pAdapter->GetItemText(added, text);
    if (CGridCrossCell* cell = added->GetCell(kTreeTextColumn); cell != nullptr) cell->m_Text = text;
    added->SetHeight(m_pAdapter->GetItemHeight(added, 0));
    *index = at;
    // An expanded child answers whether it has children from the one
    // arrangement its expansion reads; a second arrangement just before it
    // would sort the same children again.
    if (m_pAdapter->IsExpanded(added)) {
      added->m_HasChildren = ExpandRow(added, true, index) >= 1;
    } else {
      added->m_HasChildren = m_pAdapter->GetChildCount(added) >= 1;
      added->m_Expanded = false;
    }
  }
  return static_cast<int>(children.size());
}

void CGridCross::CollapseRow(CGridCrossRow* row) {
  if (row == nullptr) return;
  row->m_Expanded = false;
  const int index = FindRow(row);
  if (index < 0) return;
  {
    CGridCrossRedrawScope redraw(*this);
    int end = index + 1;
    while (CGridCrossRow* next = GetRow(end)) {
      if (next->m_Level <= row->m_Level) break;
      ++end;
    }
    DeleteRows(index + 1, end - index - 1);
    FitTextColumn();
  }
  m_pAdapter->OnNoteRequest(nullptr);
}

int CGridCross::FindObjectRow(const CMapObject* object) const {
  if (object == nullptr) return -1;
  for (int r = 0; r < m_Rows.GetSize(); ++r) {
    if (m_Rows[r]->m_pData == object) return r;
  }
  return -1;
}

int CGridCross::FindParentRow(int index) const {
  const CGridCrossRow* row = GetRow(index);
  if (row == nullptr) return -1;
  for (int r = index - 1; r >= m_FixedRows; --r) {
    if (m_Rows[r]->m_Level < row->m_Level) return r;
  }
  return -1;
}

void CGridCross::SelectObjects(CMapObject* const* objects, int count, const CMapObject* focusObject) {
  CGridCrossSelection* selection = GetSelection();
  selection->Clear();
  for (int i = 0; i < count; ++i) {
    const int row = FindObjectRow(objects[i]);
    if (row >= 0) selection->SelectRow(row);
  }
  SetCurrentCell(FindObjectRow(focusObject), kTreeTextColumn, false, false, true, true);
  selection->ReportChanges(false);
}

void CGridCross::AddTopic(bool asSubtopic) {
  EndEdit();
  std::vector<int> selected;
  CMapObject* reference = nullptr;
  if (GetSelection()->GetSelectedRows(selected, false)) {
    reference = m_Rows[selected.front()]->m_pData;
  } else if (m_Rows.GetSize() >= 2) {
    reference = m_Rows[1]->m_pData;
  }
  if (reference == nullptr) return;
  CMapObject* added = m_pAdapter->AddTopic(reference, asSubtopic);
  if (added == nullptr) return;
  SelectObjects(&added, 1, added);
  m_pHost->UpdateWindow();
  BeginEdit(GetCurrentRow(), kTreeTextColumn, 0);
}

int CGridCross::PlanTopicRemoval(std::vector<CMapObject*>& topics) {
  topics.clear();
  std::vector<int> selected;
  if (!GetSelection()->GetSelectedRows(selected, false)) return -1;
  // The outline's own root is never removed from inside its outline: its
  // removal would close the view whose grid runs this command. The other
  // selected rows go, and the cursor is placed as if the root were not
  // selected.
  const int root = GetFirstBodyRow();
  CGridCrossSelection* selection = GetSelection();
  const bool rootSelected = root >= 0 && selection->IsSelected(root);
  if (rootSelected) selection->Deselect(root);
  for (int row : selected) {
    if (row != root || !rootSelected) topics.push_back(m_Rows[row]->m_pData);
  }
  const int current = GetCurrentRow();
  int target = current;
  auto passedOver = [&](int row) { return selection->IsSelected(row) || selection->HasSelectedAncestor(row); };
  if (current >= 0) {
    while (target < m_Rows.GetSize() && passedOver(target)) ++target;
    if (target >= m_Rows.GetSize()) {
      target = current;
      while (target >= m_FixedRows && passedOver(target)) --target;
      if (target < m_FixedRows) target = m_FixedRows < m_Rows.GetSize() ? m_FixedRows : -1;
    }
  } else {
    target = -1;
  }
  if (rootSelected) selection->SelectRow(root);
  return target;
}

void CGridCross::DeleteSelectedTopics() {
  std::vector<CMapObject*> topics;
  const int targetRow = PlanTopicRemoval(topics);
  if (topics.empty() || topics.front() == nullptr) return;
  const bool wasSelected = GetSelection()->IsSelected(GetCurrentRow());
  CGridCrossRow* target = GetRow(targetRow);
  CMapObject* targetObject = target != nullptr ? target->m_pData : nullptr;
  m_pAdapter->RemoveTopics(topics.data(), static_cast<int>(topics.size()));
  const int row = FindObjectRow(targetObject);
  CGridCrossRedrawScope redraw(*this);
  if (wasSelected) GetSelection()->SelectRow(row);
  SetCurrentCell(row, kTreeTextColumn, false, false, true, true);
}

void CGridCross::RunStructureCommand(int kind, int targetRow, int flag) {
  std::vector<int> selected;
  if (!GetSelection()->GetSelectedRows(selected, true)) return;
  CGridCrossRow* currentRow = GetRow(GetCurrentRow());
  if (currentRow == nullptr) return;
  CMapObject* remembered = currentRow->m_pData;
  std::vector<CMapObject*> topics;
  for (int row : selected) topics.push_back(m_Rows[row]->m_pData);
  const int count = static_cast<int>(topics.size());
  // The structure operations hand back the topic that now stands for each
  // moved one, which may be a new object.
  const std::vector<CMapObject*> before = topics;
  bool done = true;
  switch (kind) {
    case 0: m_pAdapter->OutdentTopics(topics.data(), count); break;
    case 1: m_pAdapter->IndentTopics(topics.data(), count); break;
    case 2: m_pAdapter->MoveTopicsUp(topics.data(), count); break;
    case 3: m_pAdapter->MoveTopicsDown(topics.data(), count); break;
    case 4: {
      CGridCrossRow* target = GetRow(targetRow);
      done = target != nullptr && target->m_pData != nullptr &&
             m_pAdapter->MoveTopicsTo(target->m_pData, flag, topics.data(), count);
      break;
    }
    default: done = false; break;
  }
  if (!done) return;
  for (int i = 0; i < count; ++i) {
    if (before[static_cast<size_t>(i)] == remembered) remembered = topics[static_cast<size_t>(i)];
  }
  SelectObjects(topics.data(), count, remembered);
}
