// The central theme the map benchmarks grow their topics from: a 200 x 100
// rectangle shape added to the page's root group.
#pragma once

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "tests/document/DocumentFakes.h"
#include "tests/support/ShapeScene.h"

inline CShapeObject* AddBenchTheme(CGroupObject* root, CPageContext* context, CMapPage* page) {
  auto* shape = docfakes::AddMember(root, new CShapeObject);
  shape->SetPageContext(context);
  shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 200, 100), true);
  shape_scene::SetPlain(shape->m_Cells.Width, 200);
  shape_scene::SetPlain(shape->m_Cells.Height, 100);
  shape->SetObjectId(page->NewObjectId());
  return shape;
}
