// A document of one page with a central theme and topic groups glued to
// their parents by the branch-start formulas, its own map-operations
// controller, and helpers to read the tree and the undo steps, for the tests
// of moving, detaching, removing and indenting topics.
#pragma once

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "tests/document/DocumentFakes.h"

namespace move_scene {

inline void SetPlain(CDoubleCell& cell, double value) {
  cell.ClearFormula();
  cell.SetDouble(value);
}

// Places a box by its left top corner in its group's frame, pin at 0, 0.
inline void PlaceBox(CMapObject& box, double left, double top, double width, double height) {
  CShapeCellBlock& cells = *box.GetTransformCells();
  SetPlain(cells.OriginX, left);
  SetPlain(cells.OriginY, top);
  SetPlain(cells.Width, width);
  SetPlain(cells.Height, height);
  SetPlain(cells.LocPinX, 0);
  SetPlain(cells.LocPinY, 0);
}

struct Scene {
  Scene() : document(std::make_unique<CPlexarDoc>()), operations(document.get()) {
    document->m_bAutoDelete = FALSE;
    document->SetMapOperations(&operations);
    CDrawing& drawing = document->m_Drawing;
    docfakes::ReplacePages(drawing, context);
    page = drawing.GetPage(0);
    // Undo and Redo replay inside the batch edit of the view's context.
    view.shown = Root();
    view.context = &context;
    view.pageIndex = 0;
    document->AddView(&view);
  }
  ~Scene() {
    document->RemoveView(&view);
    document->SetMapOperations(nullptr);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  CGroupObject* Root() { return static_cast<CGroupObject*>(page->GetRootGroup()); }
  CUndoList& Undo() { return *document->m_Drawing.GetUndoList(); }

  template <class T>
  T* Adopt(T* object, int id) {
    object->SetObjectId(id);
    Root()->AddChild(object);
    object->SetGroup(Root());
    object->SetPageContext(&context);
    const CPointTransform frame = Root()->GetLocalFrame();
    object->SetWorldTransform(&frame);
    if (page->GetHighestObjectId() < id) page->SetHighestObjectId(id);
    return object;
  }

  // A 200 x 100 shape at the page origin whose children hang on its centre.
  CShapeObject* AddTheme(int id) {
    auto* theme = Adopt(new CShapeObject, id);
    PlaceBox(*theme, 0, 0, 200, 100);
    theme->SetElementType(1);
    return theme;
  }

  // A topic group of elementType, in no group yet, whose place (control
  // row 2) is at place, with a 100 x 40 body to the right of it; its
  // children hang on the body's right middle.
  CGroupObject* MakeTopic(int id, CDoublePoint place, int elementType = 3) {
    auto* topic = new CGroupObject;
    topic->SetObjectId(id);
    topic->SetPageContext(&context);
    PlaceBox(*topic, place.x, place.y - 20, 100, 40);
    topic->SetElementType(elementType);
    auto* body = new CShapeObject;
    topic->AddChild(body);
    body->SetGroup(topic);
    body->SetPageContext(&context);
    body->SetObjectId(id + 500);
    PlaceBox(*body, 0, 0, 100, 40);
    SetPlain(body->LineEnds().EndX, 100);
    SetPlain(body->LineEnds().EndY, 20);
    for (int i = 0; i < 2; ++i) topic->AddControlRow(new CControlRow);
    SetPlain(topic->GetControlRow(0)->X, 0);
    SetPlain(topic->GetControlRow(0)->Y, 20);
    SetPlain(topic->GetControlRow(1)->X, 0);
    SetPlain(topic->GetControlRow(1)->Y, 20);
    const CPointTransform frame;
    topic->SetWorldTransform(&frame);
    return topic;
  }

  // MakeTopic on the page, glued to parent when one is given.
  CGroupObject* AddTopic(int id, CDoublePoint place, CMapObject* parent, int elementType = 3) {
    CGroupObject* topic = Adopt(MakeTopic(id, place, elementType), id);
    if (page->GetHighestObjectId() < id + 500) page->SetHighestObjectId(id + 500);
    if (parent != nullptr) topic->GlueToConnectionPoint(parent, false);
    return topic;
  }

  // Runs the undo list's position back by one step, as the Undo command does.
  void UndoStep() { document->Undo(); }

  // The newest committed step, null when there is none.
  CUndoStep* LastStep() { return Undo().GetCurrentStep(); }

  CPageContext context;
  std::unique_ptr<CPlexarDoc> document;
  CMapOperations operations;
  CMapPage* page = nullptr;
  docfakes::RecordingMapView view;
};

// A topic's children in tree order.
inline std::vector<CMapObject*> Children(CMapObject* topic) {
  std::vector<CMapObject*> out;
  for (int i = 0; i < topic->m_Children.GetSize(); ++i) out.push_back(topic->m_Children[i]);
  return out;
}

// The codes of a step's actions in the order they were recorded.
inline std::vector<int> Codes(const CUndoStep& step) {
  std::vector<int> codes;
  for (INT_PTR i = step.GetSize() - 1; i >= 0; --i) codes.push_back(step.GetAt(i)->GetCode());
  return codes;
}

inline int CountCode(const CUndoStep& step, int code) {
  const std::vector<int> codes = Codes(step);
  return static_cast<int>(std::count(codes.begin(), codes.end(), code));
}

// A topic's place (control row 2) on the page.
inline CDoublePoint Place(const CMapObject* topic) {
  const CControlRow* row = topic->GetControlRow(1);
  CDoublePoint page;
  topic->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
  return page;
}

}  // namespace move_scene
