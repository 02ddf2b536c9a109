// CSplineKnotRow: a row that ends one cubic Bézier span of a spline chain
// and carries the control points on either side of its knot.
#pragma once

#include "core/CDoubleRect.h"
#include "geometry/CGeometryRow.h"

// Every span is sampled at t = k / 32, k = 0 .. 32, after a repeated start.
constexpr int SplineSpanPoints = 34;

// Evaluates points[0..degree] in place at t = b / 32 with a + b = 32;
// points[0] then holds the curve point. Degrees above 3 are refused.
void BezierDeCasteljau(CDoublePoint* points, double a, double b, unsigned short degree);
// The 34 samples of one span into out; returns 1.
int SampleBezierSpan(CGeometryRowPoints* out, const CDoublePoint control[4]);

// What spline rows read of the shape's point editing: which handle of the
// active row is dragged, which row is active and the context's hit box.
class ISplineEditState {
 public:
  virtual ~ISplineEditState() = default;
  virtual int GetActiveHandle(const CMapObject* owner) const = 0;
  virtual void SetActiveHandle(const CMapObject* owner, int handle) = 0;
  virtual const CGeometryRow* GetActiveRow(const CMapObject* owner) const = 0;
  virtual CDoubleRect GetHitRect(const CMapObject* owner) const = 0;
};

// The state in force; the default remembers one owner's active handle and
// knows no active row and an empty hit box.
ISplineEditState& SplineEditState();
// Installs another state (null restores the default); returns the previous.
ISplineEditState* SetSplineEditState(ISplineEditState* state);

// Helpers that both spline rows share.
// The page context's tool is one that edits points (5, 6, 7, 9, 14).
bool IsSplineHandleTool(const CMapObject* owner);
bool IsSplineVertexLocked(const CMapObject* owner);
// The inset formula on Width (width true) or Height for one control cell.
void WriteSplineInsetFormula(CDoubleCell& cell, int control, double size, bool width);
// The grey line between two local points on the owner's output device.
void DrawSplineControlLine(const CMapObject* owner, CDoublePoint fromLocal, CDoublePoint toLocal);
// Extends rect by the box of 1 page unit around a page point.
void ExtendSplineHandleBox(CDoubleRect* rect, CDoublePoint page);

class CSplineKnotRow : public CGeometryRow {
 public:
  CSplineKnotRow();
  CSplineKnotRow(CMapObject* owner, int rowIndex, CGeometrySection* section, int sectionIndex);
  ~CSplineKnotRow() override;

  void MoveToOwner(CMapObject* newOwner) override;
  void EmptyHookA() override;
  void Serialize(CArchiveStream& ar, int version) override;
  void Serialize(CArchive& ar, int version) override;
  void GetEndDirection(double length, CDoublePoint* tip, double* angle, int* cutRow, int* cutIndex,
                       CDoublePoint* cut, int trim) override;
  void FindLineEndCut(CDoublePoint centre, double radius, int step, double* angle, int* cutRow, int* cutIndex,
                      CDoublePoint* cut) override;
  void UpdateSplineTangents() override;
  void DrawPath(const CDoublePoint* beginCut, int beginIndex, const CDoublePoint* endCut, int endIndex) override;
  int CollectDevicePoints(CDevicePointArray* array, const CDoublePoint* page) override;
  int GetNearestPoint(CDoublePoint page, CDoublePoint* result) override;
  int HitTestHandles(CDoublePoint p, CHitResult* hit, int setActive) override;
  void DrawHandles(int mode, int state) override;
  int DrawControlLines() override;
  CGeometryRow* Clone(CMapObject* newOwner) override;
  void ExtendBounds(const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                    int fromCells) override;
  void AddHandleBounds(CDoubleRect* rect, int toolCode) override;
  void UpdateDependentCells() override;
  void UpdateScaleFactors() override;
  void MoveVertexTo(CDoublePoint page) override;
  void MoveHandleBy(double dx, double dy, int handle) override;
  void RebindFormulas() override;
  void CollectCells(std::vector<CCell*>& cells) override;
  void Offset(const CDoublePoint* offset) override;
  void ComputePoints() override;
  int GetArchiveCode() const override;
  int OwnsCell(const CCell* cell) const override;
  CCell* GetCell(int cellNumber) override;
  int FitSplineControls(int first, int last, double* a, double* b) override;
  void WriteInsetFormulas(int control) override;

  // Moves every cell without telling the page context.
  virtual void OffsetCells(const CDoublePoint* offset);
  void CopyFrom(const CGeometryRow& source, CMapObject* newOwner) override;

  // The span sampled in local coordinates.
  int ComputeLocalPoints(CGeometryRowPoints* out);
  int ArePointsComputed() const { return m_PointsComputed; }

  CDoubleCell A;
  CDoubleCell B;
  CDoubleCell C;
  CDoubleCell D;

 private:
  template <class Archive>
  void SerializeCells(Archive& ar, int version);
  // P0..P3 of this knot's span in local coordinates.
  void GetLocalSpan(CDoublePoint control[4]) const;
  bool NextIsKnot() const;

  int m_PointsComputed = 0;
};
