// Pages for the map view's painting tests and benchmark: the view bound to
// its document's first page by hand, and filled boxes in the page's root
// group, each one group holding one rectangle shape, with bounds settled.
#pragma once

#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/support/ShapeScene.h"
#include "view/mapview/CPlexarView.h"

namespace painting_support {

// The view window's pixels, row by row, once pending paints are done.
inline std::vector<COLORREF> WindowPixels(UiTestDriver& driver, CWnd* view, int width, int height) {
  driver.Pump();
  std::vector<COLORREF> pixels;
  CDC* dc = view->GetDC();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(dc->GetPixel(x, y));
  view->ReleaseDC(dc);
  return pixels;
}

// Shows page 0 of the view's document at zoom with the page's top-left at
// (originX, originY) and nothing scrolled, as the page binding leaves it.
inline CGroupObject* ShowFirstPage(CPlexarView* view, double zoom, double originX, double originY) {
  CPlexarDoc* document = view->GetDocument();
  CPageContext* context = view->GetPageContext();
  CMapPage* page = document->m_Drawing.GetPage(0);
  context->SetDrawing(&document->m_Drawing);
  context->SetCurrentPage(page);
  context->SetZoom(zoom);
  context->UpdateScale();
  context->SetPageOrigin(originX, originY);
  context->SetWindowOrigin(0, 0);
  view->m_ptLastOrigin = CDoublePoint(0, 0);
  view->m_pRootGroup = static_cast<CGroupObject*>(page->GetRootGroup());
  view->m_pRootGroup->SetPageContext(context);
  return view->m_pRootGroup;
}

// A filled, outlined box of w by h page units at (x, y) in root, a shape
// in a group of its own; the body is a Shape (a subclass may count its
// drawing). Call Settle after adding.
template <typename Shape = CShapeObject>
Shape* AddBox(CGroupObject* root, int id, double x, double y, double w, double h) {
  auto* box = new CGroupObject;
  box->SetObjectId(2 * id + 1);
  box->SetGroup(root);
  box->SetPageContext(root->GetPageContext());
  root->AddChild(box);
  auto* body = new Shape;
  body->SetObjectId(2 * id + 2);
  body->SetGroup(box);
  body->SetPageContext(root->GetPageContext());
  shape_scene::SetPlain(body->m_Cells.Width, w);
  shape_scene::SetPlain(body->m_Cells.Height, h);
  shape_scene::SetPlain(body->m_Cells.OriginX, x);
  shape_scene::SetPlain(body->m_Cells.OriginY, y);
  body->m_FillPattern = 1;
  body->m_LineWeight = 3;
  shape_scene::AddSection(body, shape_scene::Rectangle(0, 0, w, h), true);
  box->AddChild(body);
  // The repaint extent: the box and a unit around it for its outline.
  const CDoubleRect extent(x - 1, x + w + 1, y - 1, y + h + 1);
  for (CMapObject* object : {static_cast<CMapObject*>(box), static_cast<CMapObject*>(body)}) {
    object->SetBoundsCorners(CDoublePoint(x, y), CDoublePoint(x + w, y + h));
    object->m_ExtentRect = extent;
  }
  return body;
}

// Passes the page frame down to every box.
inline void Settle(CGroupObject* root) {
  const CPointTransform identity;
  root->SetWorldTransform(&identity);
}

}  // namespace painting_support
