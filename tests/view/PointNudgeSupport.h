// A map window whose view shows page 0 bound by hand, with helpers that put
// plain-valued objects on it and select their points, for the status
// read-out, point nudge and drag step tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/CMainStatusBar.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/bars/BarTypes.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/MapViewFixture.h"

namespace point_nudge {

// The application double with a real status bar of three panes on the
// main frame, so that the read-out's texts can be read back.
class StatusApplication : public ViewApplication {
 public:
  CMainStatusBar* GetStatusBar() override { return m_bar; }
  CMainStatusBar* m_bar = nullptr;
};

class PageFixture : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    m_root = BindFirstPage(m_context);
    ASSERT_NE(m_root, nullptr);
  }
  void TearDown() override {
    m_view->ClearSelection(-1);
    m_application.m_bar = nullptr;
    if (m_bar != nullptr) m_bar->DestroyWindow();
    MapViewFixture::TearDown();
  }

  CMapPage* Page() { return m_document->m_Drawing.GetPage(0); }

  // Zoom 1 at 0.4 pixels per tenth of a millimetre: 0.4 pixels per unit.
  void ShowAtZoomOne() {
    m_context->SetZoom(1.0);
    m_context->SetResolution(0.4, 0.4);
    m_context->UpdateScale();
  }

  // A member of group with the page's context and frame, its pin in the
  // middle and at (x, y).
  template <class T>
  T* Add(CGroupObject* group, T* object, double x, double y, double w, double h) {
    PlaceMember(group, object, x, y, w, h);
    object->ResetChildOffset();
    const CPointTransform frame = group->GetLocalFrame();
    object->SetWorldTransform(&frame);
    return object;
  }
  // A closed rectangle shape of w by h with its pin at (x, y).
  CShapeObject* AddBox(double x, double y, double w, double h) {
    CShapeObject* shape = Add(m_root, new CShapeObject, x, y, w, h);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, w, h), true);
    // The rows' derived cells, as a shape built by the editor has them.
    shape->UpdateRowSegments();
    shape->UpdateHandlePoints();
    return shape;
  }

  // The object selected with points of kind selected in it, the view
  // editing points.
  CSelectionEntry* SelectPoints(CMapObject* object, int kind, std::vector<CSelectedPoint> points) {
    m_view->AddToSelection(object, 1, 1);
    CSelectionEntry* entry = m_view->GetSelection()->GetEntry(m_view->FindInSelection(object));
    entry->m_nPointKind = kind;
    for (const CSelectedPoint& point : points) entry->m_points.Add(point);
    m_view->m_bPointEdit = 1;
    return entry;
  }

  // Creates a three-pane status bar on the main frame for the read-out.
  void ShowStatusBar() {
    m_bar = std::make_unique<CMainStatusBar>();
    ASSERT_TRUE(m_bar->Create(m_main));
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(m_bar->SetIndicators(panes, 3));
    m_application.m_bar = m_bar.get();
  }

  StatusApplication m_application;
  std::unique_ptr<CMainStatusBar> m_bar;
  CPageContext* m_context = nullptr;
  CGroupObject* m_root = nullptr;
};

}  // namespace point_nudge
