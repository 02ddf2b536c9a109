// Splitting a shape's closed outline along the sections of another shape:
// crossings, the two pieces of each cut and the stretches they are built of.
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/shape/CShapeObject.h"

BOOL CShapeObject::SplitBySection(CShapeObject* other, CPtrArray* newShapes) { return FALSE; }

BOOL CShapeObject::SplitSectionAlong(CGeometrySection* cuttingPath, CGeometrySection* piece, CPtrArray* results) {
  return FALSE;
}

BOOL CShapeObject::SplitRemainingSections(CGeometrySection* cuttingPath, CPtrArray* work, CPtrArray* results) {
  return FALSE;
}

void CShapeObject::BuildSplitSections(CGeometrySection* s, int i1, int i2, CGeometrySection* c, int j1, int j2,
                                      const CDoublePoint* p1, const CDoublePoint* p2, const int* q1, const int* q2,
                                      CGeometrySection* a, CGeometrySection* b) {}

CGeometryRow* CShapeObject::AppendStretchForward(CGeometrySection* source, int from, int to, const int* fromPair,
                                                 const int* toPair, const CDoublePoint* fromPoint,
                                                 const CDoublePoint* toPoint, CGeometrySection* target,
                                                 int* rowCounter, int sectionIndex) {
  return nullptr;
}

CGeometryRow* CShapeObject::AppendStretchBackward(CGeometrySection* source, int from, int to, const int* fromPair,
                                                  const int* toPair, const CDoublePoint* fromPoint,
                                                  const CDoublePoint* toPoint, CGeometrySection* target,
                                                  int* rowCounter, int sectionIndex) {
  return nullptr;
}
