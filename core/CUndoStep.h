// The undo actions one command produced, newest first, owned by the step.
#pragma once

#include <memory>
#include <deque>

#include "platform/base/WinTypes.h"

class CUndoAction;

class CUndoStep {
 public:
  CUndoStep();
  ~CUndoStep();
  CUndoStep(const CUndoStep&) = delete;
  CUndoStep& operator=(const CUndoStep&) = delete;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_Actions.size()); }
  BOOL IsEmpty() const { return m_Actions.empty(); }
  // The action at index (0 is the newest), or nullptr outside the step or
  // for an entry left empty.
  CUndoAction* GetAt(INT_PTR index) const;

  // Puts the action before every other, so that Undo applies it first.
  void InsertAtFront(std::unique_ptr<CUndoAction> action);
  // Puts action in place of the one at index and hands that one back, so that
  // Undo and Redo can swap a step's actions for their reverses; nothing
  // happens (and action comes back) for an index outside the step.
  std::unique_ptr<CUndoAction> ReplaceAt(INT_PTR index, std::unique_ptr<CUndoAction> action);
  // Closes up the entries left empty, keeping the order of the others: a
  // replayed step keeps only the reverses of the changes that happened.
  void RemoveEmptyEntries();

 private:
  // Recording puts every action at the front.
  std::deque<std::unique_ptr<CUndoAction>> m_Actions;
};
