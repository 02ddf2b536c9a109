// The shape's undo primitives for geometry edits and the ownership of the
// rows and sections their records keep.
#include <memory>
#include <utility>
#include <vector>

#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/ShapeGeometryUndo.h"

RowDeletionRecord::~RowDeletionRecord() {
  if (!ownsRows) return;
  delete row;
  delete secondRow;
}

SectionRecord::~SectionRecord() {
  if (!ownsSection || section == nullptr) return;
  section->DeleteRows();
  delete section;
}

VertexRowRecord::VertexRowRecord(std::unique_ptr<CGeometryRow> removed) : row(std::move(removed)) {}

VertexRowRecord::~VertexRowRecord() = default;

void AdoptTakenRows(std::vector<std::unique_ptr<RowDeletionRecord>>& records,
                    std::vector<std::unique_ptr<CGeometryRow>>& taken) {}

void CShapeObject::SetRowType(const RowTypeRecord* r) {}

void CShapeObject::OffsetRowControl(const RowControlRecord* r) {}

CMapObject* CShapeObject::ReinsertRows(CPtrArray* records) { return this; }

CMapObject* CShapeObject::ReinsertSection(SectionRecord* r) { return this; }

std::unique_ptr<CGeometrySection> CShapeObject::RemoveSection(int index) { return nullptr; }

std::unique_ptr<CGeometryRow> CShapeObject::RemoveLastVertex(int sectionIndex) { return nullptr; }

void CShapeObject::AppendVertexRow(std::unique_ptr<CGeometryRow>& row) {}

void CShapeObject::FlattenDegenerateArcs() {}

void CShapeObject::RestoreSavedSize(double width, double height, CDoublePoint pin, CDoublePoint originOffset) {}
