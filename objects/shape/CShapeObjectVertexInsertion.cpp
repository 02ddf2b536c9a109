// Inserting a vertex into a shape's segment and cutting a section at a
// point of its outline.
#include "geometry/CGeometryRow.h"
#include "objects/shape/CShapeObject.h"

int CShapeObject::InsertVertex(int section, int row, const CDoublePoint* pagePoint) { return 0; }

void CShapeObject::SplitSectionAt(int section, int row, const CDoublePoint* pagePoint) {}
