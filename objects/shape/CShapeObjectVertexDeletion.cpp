// Deleting a vertex row of a shape, trimming a section's end, and the
// records that describe a trim before it happens.
#include <memory>
#include <vector>

#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/ShapeGeometryUndo.h"

int CShapeObject::DeleteVertex(CGeometryRow* row, DeletedVertexRows* removed) { return 0; }

int CShapeObject::TruncateSection(int section, int side, int count, int deleteRows,
                                  std::vector<std::unique_ptr<CGeometryRow>>* taken) {
  return 0;
}

void CShapeObject::RecordRowRemovals(CPtrArray* out, const EndTrimRecord* cut) {}
