// CGeometryRow: the base of every row of a geometry section, with the row
// interface that the shape computes, draws, hit-tests and edits through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "core/CCell.h"
#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "core/CPointTransform.h"
#include "core/CSlimArray.h"
#include "platform/base/CArray.h"
#include "platform/base/WinTypes.h"

class CArchive;
class CArchiveStream;
class CGeometrySection;
class CMapObject;
class CPagePointMapping;

class CGeometryRowPoints : public CSlimArray<CDoublePoint, CDoublePoint> {};
class CDevicePointArray : public CArray<POINT, POINT> {};

// What a handle hit found: part 0 the vertex, 1 the control point, 2 and 3
// further handles; kind 5 a vertex handle, 11 a control handle.
struct CHitResult {
  int part = 0;
  int kind = 0;
  CDoublePoint point;
};

// Row types.
constexpr int RowStart = 0;
constexpr int RowLineTo = 1;
constexpr int RowArcTo = 2;
constexpr int RowEllipseTo = 3;
constexpr int RowSplineKnot = 4;
constexpr int RowSplineStart = 5;
constexpr int RowSplineKnotAlt = 6;

// Archive codes by row class.
constexpr int ArchiveStartRow = 1;
constexpr int ArchiveSegmentRow = 2;
constexpr int ArchiveSplineKnotRow = 4;
constexpr int ArchiveSplineStartRow = 5;

// The first format version whose row records no longer hold the section
// and row index words.
constexpr int RowIndexWordsGoneVersion = 35;

// Device coordinates that rows produce stay within this range.
constexpr int DeviceCoordinateLimit = 32000;

// Where a circle of radius r around (cx, cy) cuts the segment (x1, y1) -
// (x2, y2); used to cut paths back for their line ends.
CDoublePoint CutSegmentWithCircle(double x1, double y1, double x2, double y2, double cx, double cy, double r);

class CGeometryRow {
 public:
  CGeometryRow();
  CGeometryRow(CMapObject* owner, int rowIndex, CGeometrySection* section, int sectionIndex);
  virtual ~CGeometryRow();
  CGeometryRow(const CGeometryRow&) = delete;
  CGeometryRow& operator=(const CGeometryRow&) = delete;

  virtual void MoveToOwner(CMapObject* newOwner);
  virtual void AdjustAngleForOwner(CMapObject* object);
  virtual void WriteEllipseFormulas();
  virtual void EmptyHookA();
  virtual void Serialize(CArchiveStream& ar, int version);
  virtual void Serialize(CArchive& ar, int version);
  virtual void ClearPoints();
  virtual void ResetFormulas();
  virtual void GetLocalBounds(CDoublePoint* min, CDoublePoint* max);
  // Cell numbers 1 X, 2 Y, 3 A, 4 B, 5 C, 6 D.
  virtual void SetCellScale(int cellNumber, double factor);
  virtual int SetLinePoint(const CDoublePoint* page);
  virtual void GetBeginDirection(double length, CDoublePoint* tip, double* angle, int* cutRow, int* cutIndex,
                                 CDoublePoint* cut, int trim);
  virtual void GetEndDirection(double length, CDoublePoint* tip, double* angle, int* cutRow, int* cutIndex,
                               CDoublePoint* cut, int trim);
  // step +1 walks forward from the begin, -1 backward from the end.
  virtual void FindLineEndCut(CDoublePoint centre, double radius, int step, double* angle, int* cutRow,
                              int* cutIndex, CDoublePoint* cut);
  virtual void UpdateSplineTangents();
  virtual void SetSectionIndex(int index);
  // A begin index of -1: the piece starts at the device's current point;
  // an end index of -1: it runs to the row's end point.
  virtual void DrawPath(const CDoublePoint* beginCut, int beginIndex, const CDoublePoint* endCut, int endIndex);
  virtual int CollectDevicePoints(CDevicePointArray* array, const CDoublePoint* page);
  virtual int GetNearestPoint(CDoublePoint page, CDoublePoint* result);
  // p in the owner's local coordinates; 1 when a handle was hit.
  virtual int HitTestHandles(CDoublePoint p, CHitResult* hit, int setActive);
  virtual void DrawHandles(int mode, int state);
  virtual int DrawControlLines();
  virtual void NearestPointOnSegment(CDoublePoint* result, double x1, double y1, double x2, double y2, double x,
                                     double y);
  virtual void CopyFrom(const CGeometryRow& source, CMapObject* newOwner);
  virtual CGeometryRow* CloneInto(CMapObject* owner, CGeometrySection* section, int sectionIndex, int rowIndex);
  virtual CGeometryRow* Clone(CMapObject* newOwner);
  virtual void ExtendBounds(const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                            int fromCells);
  virtual void AddHandleBounds(CDoubleRect* rect, int toolCode);
  virtual void UpdateDependentCells();
  virtual void UpdateScaleFactors();
  virtual void NormalizeArcKind();
  virtual void ComputeEllipseParameters(CDoublePoint* result, CDoublePoint point);
  virtual void MoveVertexTo(CDoublePoint page);
  virtual void MoveHandleBy(double dx, double dy, int handle);
  virtual void EmptyHookB();
  virtual void RebindFormulas();
  virtual void CollectCells(std::vector<CCell*>& cells);
  virtual void Offset(const CDoublePoint* offset);
  virtual void ComputePoints();
  // ComputePoints with the page mapping of the row's owner, which a section
  // sets up once for all its rows; a row whose points map otherwise
  // computes as ComputePoints does.
  virtual void ComputePagePoints(const CPagePointMapping& toPage);
  virtual int GetArchiveCode() const;
  virtual int OwnsCell(const CCell* cell) const;
  // 0 X, 1 Y, 2 A, 3 B, 4 C, 5 D; null for a cell the row lacks.
  virtual CCell* GetCell(int cellNumber);
  virtual void AddDevicePoints(CDevicePointArray* array, POINT* last, const CDoublePoint* origin,
                               const CDoublePoint* scale);
  virtual double GetSweepAngle() const;
  // pair[0]: point index in this row, pair[1]: in the other row.
  virtual int FindCrossingForward(const CGeometrySection* other, CDoublePoint* crossing, int pair[2]);
  virtual int IntersectSegmentForward(const CDoublePoint* a, const CDoublePoint* b, CDoublePoint* crossing,
                                      int pair[2]);
  virtual int FindCrossingBackward(const CGeometrySection* other, CDoublePoint* crossing, int pair[2]);
  virtual int IntersectSegmentBackward(const CDoublePoint* a, const CDoublePoint* b, CDoublePoint* crossing,
                                       int pair[2]);
  virtual void ReverseDirection();
  virtual int FitSplineControls(int first, int last, double* a, double* b);
  virtual void WriteInsetFormulas(int control);

  // No row type is larger, as each one's definition asserts: a cell that
  // lies before a row or this far past its start is none of its cells.
  static constexpr std::size_t kLargestSize = 256;
  // Whether the cell may be one of the row's, told from the addresses
  // alone, so that a search for a cell's row reads none of the rows it
  // passes.
  bool MayOwnCell(const CCell* cell) const {
    const auto at = reinterpret_cast<std::uintptr_t>(cell);
    const auto start = reinterpret_cast<std::uintptr_t>(this);
    return at >= start && at - start < kLargestSize;
  }

  // The row's end point in page coordinates.
  CDoublePoint GetLastPoint() const;
  // The start of the row's piece in local coordinates.
  CDoublePoint GetStartLocal() const;
  int GetRowIndex() const { return m_RowIndex; }
  void SetRowIndex(int index) { m_RowIndex = index; }
  int GetSectionIndex() const { return m_SectionIndex; }
  int GetRowType() const { return m_RowType; }
  void SetRowType(int type) { m_RowType = type; }
  CMapObject* GetOwner() const { return m_pOwner; }
  void SetOwner(CMapObject* owner) { m_pOwner = owner; }
  CGeometrySection* GetSection() const { return m_pSection; }
  void SetSection(CGeometrySection* section) { m_pSection = section; }
  const CGeometryRowPoints& GetPoints() const { return m_Points; }
  void MoveDeviceToVertex();

 protected:
  // The section's row next to this one (offset -1 or +1), or null.
  CGeometryRow* Neighbour(int offset) const;
  CGeometryRow* PreviousRow() const { return Neighbour(-1); }
  int SectionRowCount() const;
  // Width for X-like cells, Height for Y-like ones; 0 without an owner.
  double OwnerWidth() const;
  double OwnerHeight() const;
  CCell* OwnerWidthCell() const;
  CCell* OwnerHeightCell() const;
  // The factor that keeps a cell's value on a size: value / size, or the
  // value itself for a size of 0 so that the outline survives it.
  static double ScaleFactorFor(double value, double size);
  void RefreshScaleFactor(CCell& cell, double size);
  // The rebind rule for one cell on one size cell.
  void RebindCell(CDoubleCell& cell, CCell* sizeCell);
  // Assigns unless the cell holds a user formula.
  static void SetUnlessUser(CDoubleCell& cell, double value);
  // Moves (x, y) cell pairs by offset, each unless it holds a user formula.
  static void MovePointCells(const CDoublePoint& offset,
                             std::initializer_list<std::pair<CDoubleCell*, CDoubleCell*>> points);
  // A copy of source made for newOwner; none when copying fails part-way.
  template <class Row>
  static CGeometryRow* CopyOrNone(const Row& source, CMapObject* newOwner) {
    auto copy = std::make_unique<Row>();
    try {
      copy->CopyFrom(source, newOwner);
    } catch (...) {
      return nullptr;
    }
    return copy.release();
  }
  // Reports the cells to the owner's page context as changed.
  void ReportCellsChanged(std::initializer_list<CCell*> cells) const;
  // Moves the output device's current point to a page point.
  void MoveDeviceTo(CDoublePoint page) const;
  void LineDeviceTo(CDoublePoint page) const;
  int HitTestVertex(CDoublePoint p, CHitResult* hit) const;
  // X and Y, then the two index words that only files before version 35
  // hold, read when loading such a file and never written.
  template <class Archive>
  void SerializeBase(Archive& ar, int version);

  // What drawing a row reads, first and together beside the table pointer.
  CGeometryRowPoints m_Points;
  CMapObject* m_pOwner = nullptr;
  CGeometrySection* m_pSection = nullptr;
  int m_SectionIndex = 0;
  int m_RowIndex = 0;
  int m_RowType = 0;
  // A segment row made for a new piece of outline starts with a quarter
  // turn swept (and half of it passed); one read or copied starts with
  // none. Only segment rows use it; it lives here in the gap before the
  // cells, where it costs nothing.
  bool m_StartsAsNewRow = false;

 public:
  CDoubleCell X;
  CDoubleCell Y;
};
