// CStartRow: the first row of every geometry section, its first vertex.
#pragma once

#include "geometry/CGeometryRow.h"

// Gives the opening vertex of a section the same interface as the rows after it, so drawing, hit
// tests, bounds, crossings, cloning and serializing can go through CGeometryRow without treating
// row 0 apart. An elliptical segment at index 1 asks the row before it for its last page point and
// hit-tests from there, so this vertex must be up to date before the segment after it is tested.
class CStartRow : public CGeometryRow {
 public:
  CStartRow();
  // The row index is always 0, whatever rowIndex says.
  CStartRow(CMapObject* owner, int rowIndex, CGeometrySection* section, int sectionIndex);
  ~CStartRow() override;

  void MoveToOwner(CMapObject* newOwner) override;
  void EmptyHookA() override;
  void Serialize(CArchiveStream& ar, int version) override;
  // The overloads differ in archive type; a derived class that redeclares one alone hides the
  // other for calls made through that class.
  void Serialize(CArchive& ar, int version) override;
  void DrawPath(const CDoublePoint* beginCut, int beginIndex, const CDoublePoint* endCut, int endIndex) override;
  int CollectDevicePoints(CDevicePointArray* array, const CDoublePoint* page) override;
  int HitTestHandles(CDoublePoint p, CHitResult* hit, int setActive) override;
  void DrawHandles(int mode, int state) override;
  CGeometryRow* Clone(CMapObject* newOwner) override;
  void ExtendBounds(const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                    int fromCells) override;
  void MoveVertexTo(CDoublePoint page) override;
  void MoveHandleBy(double dx, double dy, int handle) override;
  void RebindFormulas() override;
  void ComputePoints() override;
  void ComputePagePoints(const CPagePointMapping& toPage) override;
  int GetArchiveCode() const override;
  void AddDevicePoints(CDevicePointArray* array, POINT* last, const CDoublePoint* origin,
                       const CDoublePoint* scale) override;
  // The compiler does not check the 2 in pair, so the caller must supply room for two ints.
  int FindCrossingForward(const CGeometrySection* other, CDoublePoint* crossing, int pair[2]) override;
  int IntersectSegmentForward(const CDoublePoint* a, const CDoublePoint* b, CDoublePoint* crossing,
                              int pair[2]) override;
  int FindCrossingBackward(const CGeometrySection* other, CDoublePoint* crossing, int pair[2]) override;
  int IntersectSegmentBackward(const CDoublePoint* a, const CDoublePoint* b, CDoublePoint* crossing,
                               int pair[2]) override;

  void CopyFrom(const CGeometryRow& source, CMapObject* newOwner) override;
  // Moves the vertex without telling the page context.
  virtual void OffsetCells(const CDoublePoint* offset);
};
