// Shapes with geometry for the shape object's tests: sections built from
// local points with plain cells, on the kinds' page.
#pragma once

#include <vector>

#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/shape/CShapeObject.h"
#include "tests/support/MapObjectKinds.h"

namespace shape_kinds {

// Appends a section through local points: a Start row, then LineTo rows,
// every X and Y a plain value.
inline CGeometrySection* AddSection(CShapeObject& shape, const std::vector<CDoublePoint>& points) {
  auto* section = new CGeometrySection(&shape);
  const int index = shape.m_Sections.GetSize();
  for (std::size_t i = 0; i < points.size(); ++i) {
    CGeometryRow* row = nullptr;
    if (i == 0) {
      row = new CStartRow(&shape, 0, section, index);
    } else {
      row = new CSegmentRow(&shape, static_cast<int>(i), section, index, RowLineTo);
    }
    row->X.ClearFormula();
    row->Y.ClearFormula();
    row->X.SetDouble(points[i].x);
    row->Y.SetDouble(points[i].y);
    section->AddRow(row);
  }
  shape.m_Sections.Add(section);
  return section;
}

// A closed rectangle section from (x0, y0) to (x1, y1), local points.
inline CGeometrySection* AddRectangle(CShapeObject& shape, double x0, double y0, double x1, double y1) {
  return AddSection(shape, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// A shape of the given size with its pin in the middle, on the page.
inline CShapeObject* AddShape(mapobject_kinds::KindsPage& page, double width, double height, int id = -1) {
  auto* shape = page.root.Adopt(new CShapeObject, id);
  shape->m_Cells.Width.SetDouble(width);
  shape->m_Cells.Height.SetDouble(height);
  shape->m_Cells.OriginX.SetDouble(width / 2);
  shape->m_Cells.OriginY.SetDouble(height / 2);
  shape->m_Cells.LocPinX.SetDouble(width / 2);
  shape->m_Cells.LocPinY.SetDouble(height / 2);
  shape->ResetChildOffset();
  return shape;
}

}  // namespace shape_kinds
