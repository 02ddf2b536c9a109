// Small pieces the structure operations share: a topic's control points on
// the page, the drawing's scale, the box forms, a topic's shape and text
// parts and the look a topic in another form takes over, and scoped pauses
// of the undo recording and batch edits.
#pragma once

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"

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

// The object that carries a topic's line and fill values: the topic
// itself, or for a group its last member that is a shape.
inline CMapObject* ShapePartOf(CMapObject* topic) {
  if (topic->GetType() != 1) return topic;
  for (int i = topic->GetMemberCount() - 1; i >= 0; --i)
    if (CMapObject* member = topic->GetMember(i); member != nullptr && member->GetType() == 2) return member;
  return topic;
}

// The text block of a topic's text. A group answers the block of its last
// member that has one; symbols and number marks, which have blocks of
// their own, are passed over.
inline CTextBlock* TextBlockOf(CMapObject* object) {
  const int type = object->GetElementType();
  if (type == element_type::NumberMark || type == 22 || element_type::IsSymbol(type)) return nullptr;
  if (object->GetType() != 1) return dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
  for (int i = object->GetMemberCount() - 1; i >= 0; --i)
    if (CMapObject* member = object->GetMember(i))
      if (CTextBlock* block = TextBlockOf(member)) return block;
  return nullptr;
}

// Gives copy, a fresh master of the branch form elementType, the look of
// topic: its fill (form 17 keeps a fill of its own), line, shadow and text.
// Callers pause the undo recording: none of it is a step of its own.
inline void CopyTopicLook(CMapObject* topic, CMapObject* copy, int elementType) {
  CMapObject* shape = ShapePartOf(topic);
  if (elementType == 17) {
    copy->SetFillForegnd(7);
    copy->SetFillPatColor(15);
    copy->SetFillPattern(52);
  } else {
    copy->SetFillForegnd(static_cast<BYTE>(shape->FillForegnd.GetDouble()));
    copy->SetFillPatColor(shape->m_FillPatColor);
    copy->SetFillPattern(shape->m_FillPattern);
  }
  copy->SetLineColor(shape->m_LineColor);
  copy->SetShadowColor(shape->m_ShadowColor);
  copy->SetShadowPatColor(shape->m_ShadowPatColor);
  copy->SetShadowPattern(shape->m_ShadowPattern);
  copy->SetLinePattern(shape->m_LinePattern);
  copy->SetLineWeight(shape->m_LineWeight);
  copy->SetLineBegin(shape->m_LineBegin);
  copy->SetLineEnd(shape->m_LineEnd);
  copy->SetLineEndSize(shape->m_LineEndSize);
  CTextBlock* text = TextBlockOf(topic);
  CTextBlock* copyText = TextBlockOf(copy);
  if (text != nullptr && copyText != nullptr) copyText->CopyFrom(*text, 1);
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
