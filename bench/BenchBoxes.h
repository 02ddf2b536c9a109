// Plain boxes for the benchmarks that need many objects of no map role.
#pragma once

#include "core/CPageContext.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "tests/support/ShapeScene.h"

// The index-th plain 40 x 20 box of rows of 100, made a member of root on
// its page with an id of its own.
inline CShapeObject* AddBenchBox(CGroupObject* root, CPageContext* context, int index) {
  auto* box = new CShapeObject;
  const double w = 40;
  const double h = 20;
  root->AddChild(box);
  box->SetGroup(root);
  box->SetPageContext(context);
  box->AssignObjectId();
  shape_scene::SetPlain(box->m_Cells.Width, w);
  shape_scene::SetPlain(box->m_Cells.Height, h);
  shape_scene::SetPlain(box->m_Cells.OriginX, 100 + 60.0 * (index % 100));
  shape_scene::SetPlain(box->m_Cells.OriginY, 100 + 40.0 * (index / 100));
  shape_scene::SetPlain(box->m_Cells.LocPinX, w / 2);
  shape_scene::SetPlain(box->m_Cells.LocPinY, h / 2);
  shape_scene::AddSection(box, shape_scene::Rectangle(0, 0, w, h), true);
  return box;
}
