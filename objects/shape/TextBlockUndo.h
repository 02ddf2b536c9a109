// The data records of the text block's undo actions. Each is owned by its
// CUndoAction and freed with it; a record that holds a removed run owns the
// run until the action hands it back to the text block. A record's context
// is the handle of the view whose editor made the change (the document's view
// handle table), 0 for none.
#pragma once

#include <memory>
#include <vector>

#include "core/CCharRun.h"
#include "core/CDoublePoint.h"
#include "core/CParaRun.h"
#include "core/CUndoAction.h"
#include "objects/shape/CTextBlock.h"

// 81: one character attribute of the runs in [start, end).
struct CCharFormatUndoRecord : CUndoRecord {
  int oldValue = 0;
  UINT mask = 0;
  int start = 0;
  int end = 0;
  int context = 0;
};

// 92 to 98: one paragraph attribute of the paragraph [start, end).
struct CParaFormatUndoRecord : CUndoRecord {
  double oldValue = 0.0;
  int start = 0;
  int end = 0;
  int context = 0;
};

// 99 to 104: one block cell.
struct CBlockPropertyUndoRecord : CUndoRecord {
  double oldValue = 0.0;
  int context = 0;
};

// 14: the text box before it was resized or re-placed.
struct CTextBoxUndoRecord : CUndoRecord {
  double originX = 0.0;
  double originY = 0.0;
  double width = 0.0;
  double height = 0.0;
  CDoublePoint offset;
};

// 12 (the old angle) and 43 (the old origin as its point).
struct CPointAngleUndoRecord : CUndoRecord {
  CDoublePoint point;
  double angle = 0.0;
  std::vector<void*> pointers;  // always empty for the text block's actions
};

// 84: a removed character run, where it stood and the end the run before
// it had. The record owns the run until TakeRun.
struct CCharRunUndoRecord : CUndoRecord {
  void ReleaseAppliedObjects() override { (void)run.release(); }
  std::unique_ptr<CCharRun> run;
  int index = 0;
  int previousEnd = 0;
};

// 85: the same for a paragraph run.
struct CParaRunUndoRecord : CUndoRecord {
  void ReleaseAppliedObjects() override { (void)run.release(); }
  std::unique_ptr<CParaRun> run;
  int index = 0;
  int previousEnd = 0;
};

// 88: a character run's end before it was moved.
struct CRunEndUndoRecord : CUndoRecord {
  int index = 0;
  int end = 0;
};

// 91: the replaced characters and the range the replacement now covers.
struct CTextRangeUndoRecord : CUndoRecord {
  CTextRangeEdit edit;
};
