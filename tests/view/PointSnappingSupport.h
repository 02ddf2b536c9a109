// A map view set up for the snapping tests: page 0 bound at zoom 1 and 96
// dpi (0.4 pixels per page unit), a grid of 100 by 100 page units through
// the page origin (40 pixels), a ruler step of 40 pixels, a snap
// sensitivity of 4 pixels (10 page units) and millimetres as the unit;
// helpers put boxes, point targets, guides and lines into the page.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "core/MeasureUnits.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/MapViewFixture.h"

namespace snapping_support {

constexpr int kSnapOn = 0;
constexpr int kSnapSubdivisions = 1;
constexpr int kSnapGrid = 2;
constexpr int kSnapGeometry = 3;
constexpr int kSnapGuides = 4;
constexpr int kSnapHandles = 5;
constexpr int kSnapVertices = 6;
constexpr int kSnapConnections = 7;

class SnapFixture : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    m_document->m_GridShown = FALSE;
    m_document->m_PageBreaksShown = FALSE;
    m_root = BindFirstPage(m_context);
    ASSERT_NE(m_root, nullptr);
    m_context->SetZoom(1.0);
    m_context->UpdateScale();
    ASSERT_DOUBLE_EQ(m_context->GetResolutionX(), 0.4);
    ASSERT_DOUBLE_EQ(m_context->GetResolutionY(), 0.4);
    m_document->m_Drawing.SnapSettings = 4.0;
    m_document->m_Drawing.SetMeasureUnit(UnitMillimeters);
    const CPointTransform identity;
    m_root->SetWorldTransform(&identity);
    ResetView();
  }
  void TearDown() override {
    m_context->ClearFocusMembers();
    m_view->ClearSelection(-1);
    m_view->m_connectorSnapshots.RemoveAll();
    m_view->m_dropObjects.RemoveAll();
    m_snapshots.clear();
    MapViewFixture::TearDown();
  }

  // The view's snap settings and drag members as a new drag finds them.
  void ResetView() {
    const int defaults[8] = {1, 0, 1, 0, 1, 0, 0, 1};
    for (int i = 0; i < 8; ++i) m_view->m_snapOptions[i] = defaults[i];
    const double spacing[4] = {40.0, 40.0, 40.0, 40.0};
    for (int i = 0; i < 4; ++i) m_view->m_gridSpacing[i] = spacing[i];
    for (double& value : m_view->m_rulerValues) value = 0.0;
    m_context->SetDragMode(0);
    m_context->m_Tool = 0;
  }

  // A filled rectangle of w by h with its top-left corner at (left, top)
  // in group's frame, its frame points and bounds set.
  CShapeObject* AddBox(CGroupObject* group, double left, double top, double w, double h) {
    auto* shape = new CShapeObject;
    Place(group, shape, left, top, w, h);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, w, h), true);
    return shape;
  }
  // A box of no size: all nine of its frame points lie at (x, y).
  CShapeObject* AddPointTarget(double x, double y) { return AddBox(m_root, x, y, 0.0, 0.0); }
  // An empty group of w by h at (left, top) on the page.
  CGroupObject* AddGroup(double left, double top, double w, double h) {
    auto* group = new CGroupObject;
    Place(m_root, group, left, top, w, h);
    return group;
  }
  CGuideObject* AddGuide(bool horizontal, double at) {
    auto* guide = new CGuideObject;
    guide->m_Orientation = horizontal ? 1 : 0;
    m_root->AddChild(guide);
    guide->SetGroup(m_root);
    guide->SetPageContext(m_context);
    shape_scene::SetPlain(horizontal ? guide->m_Cells.OriginY : guide->m_Cells.OriginX, at);
    return guide;
  }
  // A line (one-dimensional) from begin to end on the page. Its frame is
  // kept apart, as a point at frameAt, so that only the ends are near
  // anything.
  CShapeObject* AddLine(CDoublePoint begin, CDoublePoint end, CDoublePoint frameAt = CDoublePoint(30, 30)) {
    CShapeObject* line = AddBox(m_root, frameAt.x, frameAt.y, 0.0, 0.0);
    line->m_Is2D = 0;
    shape_scene::SetPlain(line->LineEnds().BeginX, begin.x);
    shape_scene::SetPlain(line->LineEnds().BeginY, begin.y);
    shape_scene::SetPlain(line->LineEnds().EndX, end.x);
    shape_scene::SetPlain(line->LineEnds().EndY, end.y);
    return line;
  }

  // Makes the objects the move's list, as the drag code does when a move
  // starts, and sets the drag count to count.
  void SetMovedObjects(const std::vector<CMapObject*>& objects, int count) {
    m_view->m_connectorSnapshots.RemoveAll();
    m_snapshots.clear();
    for (CMapObject* object : objects) {
      auto snapshot = std::make_unique<CConnectorSnapshot>();
      snapshot->object = object->GetHandle();
      m_view->m_connectorSnapshots.Add(snapshot.get());
      m_snapshots.push_back(std::move(snapshot));
    }
    m_view->m_nDragCount = count;
  }
  // A move from start to the pointer, nothing applied yet.
  void StartMove(CDoublePoint start, CDoublePoint pointer) {
    m_view->m_ptDragStart = start;
    m_view->m_ptDragCur = start;
    m_view->m_ptDragPrev = start;
    m_view->m_ptNudgeOffset = CDoublePoint();
    m_view->m_ptPointer = pointer;
  }

  void HoldAlt() { m_driver.KeyDown(m_view->GetSafeHwnd(), VK_MENU); }
  void ReleaseAlt() { m_driver.KeyUp(m_view->GetSafeHwnd(), VK_MENU); }

  CPageContext* m_context = nullptr;
  CGroupObject* m_root = nullptr;
  std::vector<std::unique_ptr<CConnectorSnapshot>> m_snapshots;

 private:
  template <class T>
  void Place(CGroupObject* group, T* object, double left, double top, double w, double h) {
    PlaceMember(group, object, left + w / 2, top + h / 2, w, h);
    object->m_LocalOffset = CDoublePoint(-w / 2, -h / 2);
    const CPointTransform frame = group->GetLocalFrame();
    object->SetWorldTransform(&frame);
    object->UpdateHandlePoints();
    CDoublePoint low;
    CDoublePoint high;
    object->LocalToWorld(&low, CDoublePoint(0, 0));
    object->LocalToWorld(&high, CDoublePoint(w, h));
    object->SetBoundsCorners(low, high);
  }
};

}  // namespace snapping_support
