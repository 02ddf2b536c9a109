// The document's undo list: committed steps with a current position, the step
// being recorded, its depth and the texts of the Undo and Redo menu items.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CUndoAction;
class CUndoStep;

constexpr int DefaultUndoDepth = 30;
constexpr int MinUndoDepth = 1;
constexpr int MaxUndoDepth = 1000;

class CUndoList {
 public:
  CUndoList();
  ~CUndoList();
  CUndoList(const CUndoList&) = delete;
  CUndoList& operator=(const CUndoList&) = delete;

  // The most steps kept. Every depth that reaches the list, from a file or a
  // dialog, is brought into 1..1000; a depth below the steps already kept
  // takes effect at the next commit, which drops the oldest ones.
  int GetUndoDepth() const { return m_UndoDepth; }
  void SetUndoDepth(int depth);
  // Drops the oldest steps beyond the depth at once; the newest stay.
  void TrimToDepth();

  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_Steps.size()); }
  // The committed step at index, or nullptr outside the list.
  CUndoStep* GetAt(INT_PTR index) const;
  // The index of the step Undo would take next; -1 when there is none.
  int GetPosition() const { return m_Position; }
  CUndoStep* GetOpenStep() const { return m_OpenStep.get(); }

  // Callers create and record actions only while this is set.
  BOOL IsRecording() const { return m_Recording; }
  // Rolling back the open step applies its actions with recording off and
  // switches it back afterwards.
  void SetRecording(BOOL recording) { m_Recording = recording; }
  // While suspended, a commit leaves the open step open.
  BOOL IsCommitSuspended() const { return m_CommitSuspended; }
  void SetCommitSuspended(BOOL suspended) { m_CommitSuspended = suspended; }

  // ---- Warnings about refused edits ----
  // 1 while a warning box about a refused edit is shown, 0 otherwise.
  int GetMessageFlag() const { return m_MessageFlag; }
  void SetMessageFlag(int flag) { m_MessageFlag = flag; }

  // Opens a step and returns it. Inside an open step this only nests: the
  // outer step keeps collecting, and the matching commit is a no-op.
  CUndoStep* BeginStep();
  // Puts the action at the front of the open step. Without an open step the
  // action is destroyed and recording ends.
  void RecordAction(std::unique_ptr<CUndoAction> action);
  // Closes the open step: 1 when it joined the list, else 0 (a nested or
  // suspended commit, no open step, a step without actions).
  int CommitStep();
  // Abandons the open step and every nesting level around it.
  void DiscardStep();
  // Destroys every committed step; the open step and the switches stay.
  void Clear();

  // Undo: the step at the position, moving the position back by one.
  CUndoStep* StepBack();
  // Redo: moves the position forward by one and returns the step there.
  CUndoStep* StepForward();
  CUndoStep* GetCurrentStep() const;
  // Destroys the step at the position: 1 when there was one, else 0.
  int RemoveCurrentStep();
  // Destroys the committed step, keeping the position on the same step
  // before it: 1 when the step was in the list, else 0.
  int RemoveStep(CUndoStep* step);

  CString GetUndoText() const;
  CString GetRedoText() const;
  // The string id that names the step at index, chosen from its actions'
  // kinds; forUndo picks the name for Undo rather than for Redo.
  UINT GetStepTextId(INT_PTR index, BOOL forUndo) const;

 private:
  void DestroyStepsFrom(INT_PTR first);
  CString GetStepName(INT_PTR index, BOOL forUndo) const;

  std::vector<std::unique_ptr<CUndoStep>> m_Steps;
  int m_UndoDepth = DefaultUndoDepth;
  int m_Position = -1;
  std::unique_ptr<CUndoStep> m_OpenStep;
  BOOL m_Recording = FALSE;
  BOOL m_CommitSuspended = FALSE;
  int m_MessageFlag = 0;
  // Begins made while a step was already open, each waiting for its commit.
  int m_NestedBegins = 0;
};
