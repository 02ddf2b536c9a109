// CSplineStartRow: the row that opens a spline chain at the previous row's
// end point and carries the chain's first control point.
#pragma once

#include "geometry/CGeometryRow.h"

// Starts a chain of cubic spans where the row before it ends. X/Y mirror that row's end and A/B
// steer the way the curve leaves it, while the sampled curve belongs to the rows that follow. When
// a handle is moved by an offset, number 0 stands for X/Y and 1 for A/B; cell numbers 2 and 3
// reach A and B through GetCell.
class CSplineStartRow : public CGeometryRow {
 public:
  CSplineStartRow();
  CSplineStartRow(CMapObject* owner, int rowIndex, CGeometrySection* section, int sectionIndex);
  ~CSplineStartRow() override;

  void MoveToOwner(CMapObject* newOwner) override;
  void EmptyHookA() override;
  void Serialize(CArchiveStream& ar, int version) override;
  void Serialize(CArchive& ar, int version) override;
  void GetBeginDirection(double length, CDoublePoint* tip, double* angle, int* cutRow, int* cutIndex,
                         CDoublePoint* cut, int trim) override;
  void FindLineEndCut(CDoublePoint centre, double radius, int step, double* angle, int* cutRow, int* cutIndex,
                      CDoublePoint* cut) override;
  // Needs a row on both sides; without one it changes nothing.
  void UpdateSplineTangents() override;
  void DrawPath(const CDoublePoint* beginCut, int beginIndex, const CDoublePoint* endCut, int endIndex) override;
  int HitTestHandles(CDoublePoint p, CHitResult* hit, int setActive) override;
  void DrawHandles(int mode, int state) override;
  int DrawControlLines() override;
  CGeometryRow* Clone(CMapObject* newOwner) override;
  void ExtendBounds(const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                    int fromCells) override;
  void AddHandleBounds(CDoubleRect* rect, int toolCode) override;
  // Call this after the previous row's X or Y changes and ahead of ComputePoints, which reads this
  // row's own copies.
  void UpdateDependentCells() override;
  void UpdateScaleFactors() override;
  void MoveVertexTo(CDoublePoint page) override;
  void MoveHandleBy(double dx, double dy, int handle) override;
  void RebindFormulas() override;
  void CollectCells(std::vector<CCell*>& cells) override;
  void Offset(const CDoublePoint* offset) override;
  // Also calls the next row's ComputePoints, so the first span is refreshed along with its start.
  void ComputePoints() override;
  int GetArchiveCode() const override;
  int OwnsCell(const CCell* cell) const override;
  CCell* GetCell(int cellNumber) override;
  int FindCrossingForward(const CGeometrySection* other, CDoublePoint* crossing, int pair[2]) override;
  int IntersectSegmentForward(const CDoublePoint* a, const CDoublePoint* b, CDoublePoint* crossing,
                              int pair[2]) override;
  int FindCrossingBackward(const CGeometrySection* other, CDoublePoint* crossing, int pair[2]) override;
  int IntersectSegmentBackward(const CDoublePoint* a, const CDoublePoint* b, CDoublePoint* crossing,
                               int pair[2]) override;
  void WriteInsetFormulas(int control) override;
  void CopyFrom(const CGeometryRow& source, CMapObject* newOwner) override;

  // Horizontal position of the control point in local coordinates, scaled with the owner's width.
  CDoubleCell A;
  // Vertical position of the same point, scaled with the owner's height.
  CDoubleCell B;

 private:
  template <class Archive>
  void SerializeCells(Archive& ar, int version);
  // The chain's start in local coordinates: the previous row's X/Y.
  CDoublePoint ChainStart() const;
};
