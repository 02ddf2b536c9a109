// Small pieces the structure operations share: a topic's control points on
// the page, the drawing's scale, the box forms, and scoped pauses of the
// undo recording and batch edits.
#pragma once

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "objects/mapobject/CMapObject.h"

// Control row index (0 the branch start, 1 the place) on the page; the
// origin for a row the object does not have.
inline CDoublePoint ControlPointOnPage(const CMapObject* topic, int index) {
  CDoublePoint page;
  const CControlRow* row = topic->GetControlRow(index);
  if (row != nullptr) topic->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
  return page;
}

// The drawing's scale value; 1 without a drawing.
inline double ScaleOf(CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

// The main-branch forms drawn as a box around their text (cloud,
// rectangle, round, star), whose children start from the box.
inline bool IsBoxForm(const CMapObject* topic) {
  const int type = topic->GetElementType();
  return type >= 13 && type <= 16;
}

// Stops the undo list recording for a stretch, and only when it was, so
// that changes a step must not list stay out of it.
class RecordingPause {
 public:
  explicit RecordingPause(CUndoList* list) : m_List(list != nullptr && list->IsRecording() ? list : nullptr) {
    if (m_List != nullptr) m_List->SetRecording(FALSE);
  }
  ~RecordingPause() {
    if (m_List != nullptr) m_List->SetRecording(TRUE);
  }
  RecordingPause(const RecordingPause&) = delete;
  RecordingPause& operator=(const RecordingPause&) = delete;

 private:
  CUndoList* m_List;
};

// One batch edit on the context's current page for the length of a scope.
class BatchEdit {
 public:
  explicit BatchEdit(CPageContext* context) : m_Context(context) {
    if (m_Context != nullptr) m_Context->BeginBatchEdit(nullptr);
  }
  ~BatchEdit() noexcept(false) {
    if (m_Context != nullptr) m_Context->EndBatchEdit();
  }
  BatchEdit(const BatchEdit&) = delete;
  BatchEdit& operator=(const BatchEdit&) = delete;

 private:
  CPageContext* m_Context;
};
