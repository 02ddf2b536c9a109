// Small steps that the shape's geometry edits and their undo share: tying a
// section's last row to its first, re-expressing a point against the size,
// and the size and placement an undo record keeps.
#pragma once

#include "core/CDoublePoint.h"

class CGeometryRow;
class CShapeObject;

namespace shape_geometry_edits {

CDoublePoint PointOf(const CGeometryRow* row);
// X and Y, each unless guarded.
void SetPoint(CGeometryRow* row, CDoublePoint point);
// Clears X and Y with undo and writes "Geometry%d.X1" and "Geometry%d.Y1"
// with the section's number, compiled; a guarded cell keeps its formula.
void TieToFirstRow(CShapeObject& shape, CGeometryRow* row, int sectionIndex);
// X against Width and Y against Height, with undo.
void MakePointProportional(CShapeObject& shape, CGeometryRow* row);

// Width, Height, pin, origin offset and where the local origin lies in the
// parent, as the deletion records keep them.
struct SavedSize {
  double width = 0.0;
  double height = 0.0;
  CDoublePoint pin;
  CDoublePoint originOffset;
  CDoublePoint originInParent;
};
SavedSize SaveSize(const CShapeObject& shape);

}  // namespace shape_geometry_edits
