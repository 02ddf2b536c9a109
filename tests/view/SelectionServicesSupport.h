// A painted map window for the tests of the selection services and of the
// undo records of drags: the view shows page 0 at zoom 0.2 (0.08 pixels per
// page unit, the page's top-left at (30, 20)) and the tests put shapes and
// groups straight into the page's root.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/MapViewFixture.h"
#include "tests/view/PaintingSupport.h"

namespace services_support {

// A box that counts its drawing and what the selection asks of it to
// repaint its handles.
class TrackedBox : public CShapeObject {
 public:
  BOOL IsVisibleInView() override {
    const BOOL drawn = CShapeObject::IsVisibleInView();
    if (drawn) ++draws;
    return drawn;
  }
  void InvalidateArea() override {
    ++invalidated;
    CShapeObject::InvalidateArea();
  }
  void AddToolHandleArea(CDoubleRect& rect, int tool) override {
    tools.push_back(tool);
    CShapeObject::AddToolHandleArea(rect, tool);
  }
  int draws = 0;
  int invalidated = 0;
  std::vector<int> tools;
};

class ServicesFixture : public MapViewFixture {
 protected:
  static constexpr int kClientWidth = 240;
  static constexpr int kClientHeight = 180;

  void SetUp() override {
    MapViewFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    SetClientSize(m_view, kClientWidth, kClientHeight);
    m_document->m_GridShown = FALSE;
    m_document->m_PageBreaksShown = FALSE;
    m_document->m_Drawing.PageWidth = 2100.0;
    m_document->m_Drawing.PageHeight = 2970.0;
    m_root = painting_support::ShowFirstPage(m_view, 0.2, 30, 20);
    m_context = m_view->GetPageContext();
    m_driver.Pump();
  }
  void TearDown() override {
    m_view->ClearSelection(-1);
    MapViewFixture::TearDown();
  }

  // A member of group with the page's context, w by h with its pin at its
  // centre (x, y), and its bounds settled.
  template <class T>
  T* Add(CGroupObject* group, T* object, double x, double y, double w = 200, double h = 100) {
    PlaceMember(group, object, x, y, w, h);
    object->m_LocalOffset = CDoublePoint(-w / 2, -h / 2);
    const CPointTransform frame = group->GetLocalFrame();
    object->SetWorldTransform(&frame);
    object->SetBoundsCorners(CDoublePoint(x - w / 2, y - h / 2), CDoublePoint(x + w / 2, y + h / 2));
    object->m_ExtentRect = CDoubleRect(x - w / 2 - 1, x + w / 2 + 1, y - h / 2 - 1, y + h / 2 + 1);
    return object;
  }
  // A filled rectangle shape of w by h.
  template <class T = CShapeObject>
  T* AddBox(CGroupObject* group, double x, double y, double w = 200, double h = 100) {
    T* shape = Add(group, new T, x, y, w, h);
    shape->m_FillPattern = 1;
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, w, h), true);
    return shape;
  }

  // The codes of the open undo step's actions in the order they were
  // recorded (the step holds the newest first).
  std::vector<int> OpenStepCodes() {
    std::vector<int> codes;
    CUndoStep* step = m_document->m_Drawing.GetUndoList()->GetOpenStep();
    for (INT_PTR i = step != nullptr ? step->GetSize() - 1 : -1; i >= 0; --i)
      if (step->GetAt(i) != nullptr) codes.push_back(step->GetAt(i)->GetCode());
    return codes;
  }
  // The index-th action recorded in the open step.
  CUndoAction* OpenStepAction(INT_PTR index) {
    CUndoStep* step = m_document->m_Drawing.GetUndoList()->GetOpenStep();
    return step != nullptr && index < step->GetSize() ? step->GetAt(step->GetSize() - 1 - index) : nullptr;
  }

  CGroupObject* m_root = nullptr;
  CPageContext* m_context = nullptr;
};

}  // namespace services_support
