// Building and rearranging a shape's geometry sections: copies, joins,
// merges, deletion, new sections and rows, handle and point moves.
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/shape/CShapeObject.h"

int CShapeObject::AppendSectionsOf(CShapeObject* source) { return 0; }

void CShapeObject::AppendSectionOf(CShapeObject* source, int index) {}

int CShapeObject::JoinTouchingSections() { return 0; }

void CShapeObject::MergeSections(CGeometrySection* first, CGeometrySection* second) {}

void CShapeObject::DeleteSection(int index) {}

void CShapeObject::DeleteAllSections() {}

int CShapeObject::AddSection() { return -1; }

int CShapeObject::AppendRowToSection(int index) { return -1; }

void CShapeObject::MoveRowHandle(double dx, double dy, int section, int row, int handle) {}

void CShapeObject::OffsetRowPoint(double dx, double dy, int row, int section) {}

void CShapeObject::ReglueBeginCells() { CMapObject::ReglueBeginCells(); }

void CShapeObject::ReglueEndCells() { CMapObject::ReglueEndCells(); }
