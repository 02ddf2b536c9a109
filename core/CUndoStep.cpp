// The undo actions one command produced, newest first, owned by the step.
#include "core/CUndoStep.h"

#include <algorithm>
#include <utility>

#include "core/CUndoAction.h"

// Keeps one command's actions in a deque with the newest at index 0; a replay can swap entries in
// place through ReplaceAt, then close the gaps with RemoveEmptyEntries.
CUndoStep::CUndoStep() = default;

CUndoStep::~CUndoStep() = default;

CUndoAction* CUndoStep::GetAt(INT_PTR index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return m_Actions[static_cast<size_t>(index)].get();
}

void CUndoStep::InsertAtFront(std::unique_ptr<CUndoAction> action) {
  m_Actions.insert(m_Actions.begin(), std::move(action));
}

std::unique_ptr<CUndoAction> CUndoStep::ReplaceAt(INT_PTR index, std::unique_ptr<CUndoAction> action) {
  if (index < 0 || index >= GetSize()) return action;
  // A null action is accepted and leaves an empty entry, which GetAt reports as nullptr.
  std::swap(m_Actions[static_cast<size_t>(index)], action);
  return action;
}

void CUndoStep::RemoveEmptyEntries() {
  m_Actions.erase(std::remove(m_Actions.begin(), m_Actions.end(), nullptr), m_Actions.end());
}
