// Shapes for the geometry-editing tests: sections of any row type whose
// cells follow the shape's size, as drawn geometry does, open or closed by
// the formulas that tie the last row to the first.
#pragma once

#include <vector>

#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "geometry/CStartRow.h"
#include "objects/shape/CShapeObject.h"
#include "tests/support/MapObjectKinds.h"
#include "tests/support/ShapeObjectKinds.h"

namespace shape_edit_kinds {

// One row: its type, its point and the control values it has cells for.
struct RowSpec {
  int type;
  double x;
  double y;
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  double d = 0.0;
};

inline void BindToSize(CShapeObject& shape, CCell* cell, int number, double value) {
  if (cell == nullptr) return;
  CCell* size = number % 2 == 0 ? static_cast<CCell*>(&shape.m_Cells.Width) : &shape.m_Cells.Height;
  cell->SetScaledReference(size, value / size->GetDouble());
  cell->SetDouble(value);
}

// Appends a section of the rows; a closed one ties its last row to its
// first and is filled.
inline CGeometrySection* AddRows(CShapeObject& shape, const std::vector<RowSpec>& rows, bool closed) {
  auto* section = new CGeometrySection(&shape);
  const int s = shape.m_Sections.GetSize();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const RowSpec& spec = rows[static_cast<std::size_t>(i)];
    CGeometryRow* row = nullptr;
    switch (spec.type) {
      case RowStart: row = new CStartRow(&shape, i, section, s); break;
      case RowSplineStart: row = new CSplineStartRow(&shape, i, section, s); break;
      case RowSplineKnot: row = new CSplineKnotRow(&shape, i, section, s); break;
      default: row = new CSegmentRow(&shape, i, section, s, spec.type); break;
    }
    double values[6] = {spec.x, spec.y, spec.a, spec.b, spec.c, spec.d};
    // A line keeps its control point at the middle of its chord.
    if (spec.type == RowLineTo && i > 0) {
      const RowSpec& previous = rows[static_cast<std::size_t>(i - 1)];
      values[2] = (spec.x + previous.x) / 2;
      values[3] = (spec.y + previous.y) / 2;
    }
    for (int n = 0; n <= 5; ++n) BindToSize(shape, row->GetCell(n), n, values[n]);
    section->AddRow(row);
  }
  shape.m_Sections.Add(section);
  if (closed) {
    CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
    CString text;
    text.Format("Geometry%d.X1", s + 1);
    last->X.SetFormula(text);
    last->X.CompileFormula(&shape);
    text.Format("Geometry%d.Y1", s + 1);
    last->Y.SetFormula(text);
    last->Y.CompileFormula(&shape);
    section->m_Closed = 1;
    section->Filled.SetValue(1);
  } else {
    section->Filled.SetValue(0);
  }
  section->ComputePath();
  return section;
}

// Brings every row to the state the shape's own passes leave it in (the
// dependent cells of arcs, their formulas), so that a test compares like
// with like.
inline void Settle(CShapeObject& shape) {
  for (int s = 0; s < shape.m_Sections.GetSize(); ++s) {
    CGeometrySection* section = shape.m_Sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) {
      section->GetRow(r)->UpdateDependentCells();
      section->GetRow(r)->WriteEllipseFormulas();
    }
  }
  shape.RecompileCells();
  shape.UpdateGeometry();
}

inline std::vector<RowSpec> Polyline(const std::vector<CDoublePoint>& points) {
  std::vector<RowSpec> rows;
  for (std::size_t i = 0; i < points.size(); ++i)
    rows.push_back({i == 0 ? RowStart : RowLineTo, points[i].x, points[i].y});
  return rows;
}

// The figures whose every vertex a property test visits, each within a
// box of 100 by 80.
struct Figure {
  const char* name;
  std::vector<RowSpec> rows;
  bool closed;
};

inline std::vector<Figure> Figures() {
  return {
      {"open polyline", Polyline({{0, 0}, {40, 0}, {60, 30}, {100, 80}, {10, 70}}), false},
      {"closed polygon", Polyline({{0, 0}, {100, 0}, {100, 80}, {50, 60}, {0, 80}, {0, 0}}), true},
      {"closed triangle", Polyline({{0, 0}, {100, 0}, {50, 80}, {0, 0}}), true},
      {"arcs",
       {{RowStart, 0, 0}, {RowArcTo, 50, 0, 25, 10}, {RowArcTo, 100, 40, 80, 10}, {RowLineTo, 60, 80}},
       false},
      {"elliptical arcs",
       {{RowStart, 0, 40}, {RowEllipseTo, 50, 0, 10, 10}, {RowEllipseTo, 100, 40, 90, 10}, {RowLineTo, 0, 40}},
       true},
      {"spline from its start",
       {{RowStart, 0, 0},
        {RowSplineStart, 0, 0, 10, 30},
        {RowSplineKnot, 40, 60, 30, 50, 50, 70},
        {RowSplineKnot, 100, 80, 90, 60, 110, 100}},
       false},
      {"closed spline",
       {{RowStart, 0, 0},
        {RowSplineStart, 0, 0, 10, 40},
        {RowSplineKnot, 50, 80, 30, 70, 70, 90},
        {RowSplineKnot, 100, 0, 90, 30, 110, -30},
        {RowLineTo, 0, 0}},
       true},
      {"splines",
       {{RowStart, 0, 0},
        {RowLineTo, 20, 0},
        {RowSplineStart, 20, 0, 30, 20},
        {RowSplineKnot, 50, 40, 40, 50, 60, 30},
        {RowSplineKnot, 80, 10, 70, 0, 90, 20},
        {RowLineTo, 100, 80}},
       false},
  };
}

// A shape of 100 by 80 on the kinds' page with its pin in the middle.
inline CShapeObject* AddEditShape(mapobject_kinds::KindsPage& page) {
  return shape_kinds::AddShape(page, 100, 80);
}

inline CDoublePoint PointAt(CShapeObject& shape, int section, int row) {
  CGeometryRow* r = shape.GetGeometryRow(section, row);
  return r != nullptr ? CDoublePoint(r->X.GetValue(), r->Y.GetValue()) : CDoublePoint(-1e9, -1e9);
}

}  // namespace shape_edit_kinds
