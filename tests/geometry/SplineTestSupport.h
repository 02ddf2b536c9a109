// Builds spline sections in a GeometryWorld: a Start row, a spline start
// and knots with given cells, scale factors set as a shape builder would.
#pragma once

#include <vector>

#include "GeometryTestSupport.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"

// Cells of one knot row. A list of six values, as in {60, 40, 0, 0, 0, 0}, leaves the type at
// RowSplineKnot.
struct KnotCells {
  double x, y, a, b, c, d;
  int type = RowSplineKnot;
};

// Rows 0 and 1 both sit at the start point, and knots follow from row 2. The world deletes the
// section and its rows, so callers must not.
inline CGeometrySection* AddSpline(GeometryWorld& world, CDoublePoint start, CDoublePoint startControl,
                                   const std::vector<KnotCells>& knots) {
  auto* section = new CGeometrySection(&world.shape);
  const int sectionIndex = static_cast<int>(world.sections.size());
  auto* first = new CStartRow(&world.shape, 0, section, sectionIndex);
  first->X.SetDouble(start.x);
  first->Y.SetDouble(start.y);
  section->AddRow(first);
  auto* spline = new CSplineStartRow(&world.shape, 1, section, sectionIndex);
  spline->X.SetDouble(start.x);
  spline->Y.SetDouble(start.y);
  spline->A.SetDouble(startControl.x);
  spline->B.SetDouble(startControl.y);
  section->AddRow(spline);
  for (const KnotCells& k : knots) {
    // The row count before AddRow is the new row's own index: 2 for the first knot.
    auto* knot = new CSplineKnotRow(&world.shape, section->GetRowCount(), section, sectionIndex);
    knot->SetRowType(k.type);
    knot->X.SetDouble(k.x);
    knot->Y.SetDouble(k.y);
    knot->A.SetDouble(k.a);
    knot->B.SetDouble(k.b);
    knot->C.SetDouble(k.c);
    knot->D.SetDouble(k.d);
    section->AddRow(knot);
  }
  // Waits until every cell is set and every row added. Unlike AddPolyline, it does not call
  // UpdateDependentCells.
  for (int i = 0; i < section->GetRowCount(); ++i) section->GetRow(i)->UpdateScaleFactors();
  world.sections.push_back(section);
  return section;
}

// The index counts section rows, so the first knot is 2; a row of another class gives null.
inline CSplineKnotRow* Knot(CGeometrySection* section, int index) {
  return dynamic_cast<CSplineKnotRow*>(section->GetRow(index));
}
