// CSegmentRow: a row that continues the path to its end point as a line,
// a circular arc or an elliptical arc, dispatched on the row type.
#pragma once

#include <memory>

#include "geometry/CGeometryRow.h"

class CSegmentRow : public CGeometryRow {
 public:
  CSegmentRow();
  CSegmentRow(CMapObject* owner, int rowIndex, CGeometrySection* section, int sectionIndex, int type);
  ~CSegmentRow() override;

  void MoveToOwner(CMapObject* newOwner) override;
  void AdjustAngleForOwner(CMapObject* object) override;
  void WriteEllipseFormulas() override;
  void EmptyHookA() override;
  void Serialize(CArchiveStream& ar, int version) override;
  void Serialize(CArchive& ar, int version) override;
  void ResetFormulas() override;
  void GetLocalBounds(CDoublePoint* min, CDoublePoint* max) override;
  int SetLinePoint(const CDoublePoint* page) override;
  void GetBeginDirection(double length, CDoublePoint* tip, double* angle, int* cutRow, int* cutIndex,
                         CDoublePoint* cut, int trim) override;
  void GetEndDirection(double length, CDoublePoint* tip, double* angle, int* cutRow, int* cutIndex,
                       CDoublePoint* cut, int trim) override;
  void FindLineEndCut(CDoublePoint centre, double radius, int step, double* angle, int* cutRow, int* cutIndex,
                      CDoublePoint* cut) override;
  void DrawPath(const CDoublePoint* beginCut, int beginIndex, const CDoublePoint* endCut, int endIndex) override;
  int CollectDevicePoints(CDevicePointArray* array, const CDoublePoint* page) override;
  int GetNearestPoint(CDoublePoint page, CDoublePoint* result) override;
  int HitTestHandles(CDoublePoint p, CHitResult* hit, int setActive) override;
  void DrawHandles(int mode, int state) override;
  CGeometryRow* Clone(CMapObject* newOwner) override;
  void ExtendBounds(const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                    int fromCells) override;
  void UpdateDependentCells() override;
  void UpdateScaleFactors() override;
  void MoveVertexTo(CDoublePoint page) override;
  void MoveHandleBy(double dx, double dy, int handle) override;
  void RebindFormulas() override;
  void CollectCells(std::vector<CCell*>& cells) override;
  void Offset(const CDoublePoint* offset) override;
  void ComputePoints() override;
  void ComputePagePoints(const CPagePointMapping& toPage) override;
  int GetArchiveCode() const override;
  int OwnsCell(const CCell* cell) const override;
  CCell* GetCell(int cellNumber) override;
  double GetSweepAngle() const override;
  void ReverseDirection() override;
  void WriteInsetFormulas(int control) override;
  void CopyFrom(const CGeometryRow& source, CMapObject* newOwner) override;
  // Local position of one end of an elliptical arc's axis handle: end 2
  // along the axis angle D, any other end against it; a circle's ends are
  // both the control point.
  CDoublePoint GetArcControlPoint(int end) const;
  // Implemented once for every segment row by the elliptical-arc workers.
  void AddHandleBounds(CDoubleRect* rect, int toolCode) override;
  void NormalizeArcKind() override;
  void ComputeEllipseParameters(CDoublePoint* result, CDoublePoint relativeCentre) override;

  // Line workers.
  void ComputeLinePoints(const CPagePointMapping& toPage);
  void DrawLinePath(const CDoublePoint* beginCut, int beginIndex, const CDoublePoint* endCut, int endIndex);
  int CollectLineDevicePoints(CDevicePointArray* array, const CDoublePoint* page);
  int HitTestLineHandle(CDoublePoint p, CHitResult* hit);
  void ExtendLineBounds(const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max, int fromCells);
  void UpdateLineCells();
  CDoublePoint GetNearestLinePoint(CDoublePoint page);

  CDoubleCell A;
  CDoubleCell B;
  CDoubleCell C;
  CDoubleCell D;

  // Cached curve values, written by the curve workers from the cells. Only
  // arcs use them, and most rows are lines: a row holds them out of line,
  // made the first time one is written (Arc), and until then reads the
  // values a row starts with (ArcValues).
  struct CArcValues {
    CDoublePoint m_Centre;
    double m_Radius = 0.0;
    double m_SecondValue = 0.0;
    double m_StartAngle = 0.0;
    double m_Sweep = 0.0;
    double m_PassAngle = 0.0;
    double m_CentreFractionX = 0.0;
    double m_CentreFractionY = 0.0;
    double m_HandleValue1 = 0.0;
    double m_HandleValue2 = 0.0;
    // Where the grabbed axis-handle end was when its drag began.
    CDoublePoint m_DragAnchor;
  };
  const CArcValues& ArcValues() const;
  CArcValues& Arc();

 private:
  template <class Archive>
  void SerializeCells(Archive& ar, int version);
  std::unique_ptr<CArcValues> m_Arc;
  // The angle from tip toward the first earlier (or later) point that
  // differs from it, for a line end that does not shorten the path.
  double LineDirectionFrom(CDoublePoint tip, int step) const;
};
