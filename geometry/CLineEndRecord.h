// CLineEndRecord and the line-end table: arrowhead outlines at the ends of a
// geometry section, their drawing, hit test, bounds and the path cut lengths.
#pragma once

#include "core/CDoublePoint.h"
#include "platform/gdi/GdiTypes.h"

class CMapObject;
class COutputDevice;

constexpr int LineEndTypeCount = 61;  // 0 (none) .. 60
constexpr int LineEndSizeCodeCount = 5;

// How the outline points of a line-end type are used.
enum LineEndKind {
  LineEndFilledPolygon = 1,
  LineEndClosedOutline = 2,
  LineEndSpokes = 3,
  LineEndDiscOutline = 4,
  LineEndRingOutline = 5,
};

// True for a type 0..60 and a size code 0..4; values from files outside these
// ranges have no table row and are treated as "no line end".
bool IsValidLineEndType(int type);
bool IsValidLineEndSizeCode(int sizeCode);

// The factor of a size code (0.5, 0.75, 1, 1.5, 2); 0 for an invalid code.
double LineEndSizeFactor(int sizeCode);

// The type's base length times the size factor; 0 for type 0 and for invalid
// types or size codes, so that nothing is cut.
double GetLineEndSize(int type, int sizeCode);

// 0 for the types drawn over the path's own end, 1 for all others.
int LineEndShortensPath(int type);

// The kind of a type 1..60, 0 otherwise.
int GetLineEndKind(int type);

// The most outline points any type has.
constexpr int LineEndMaxPoints = 20;

class CLineEndRecord {
 public:
  CLineEndRecord() = default;
  explicit CLineEndRecord(CMapObject* owner) : m_pOwner(owner) {}

  void Draw(COutputDevice* device);
  int HitTest(const CDoublePoint& pagePoint);
  void ExtendBounds(CDoublePoint* min, CDoublePoint* max);
  // The outline in page units as the vector exports draw it, and its code:
  // 1 filled polygon, 2 closed stroked outline, 130 separate stroked
  // segments (point pairs), 34 and 66 a stroked outline (the table points
  // after the first, closed) followed by a filled (34) or stroked (66)
  // circle given as two corners of its square. Answers the number of
  // points, 0 for no line end or when capacity is too small.
  int GetExportOutline(CDoublePoint* points, int capacity, int* code) const;

  // Fields kept in this order; the shape's path computation fills them.
  int m_LineWeight = 0;
  int m_Type = 0;
  int m_SizeCode = 2;
  CMapObject* m_pOwner = nullptr;
  CDoublePoint m_Tip;
  double m_Angle = 0.0;
  COLORREF m_Color = 0;

 private:
  // Size factor times the drawing scale; 0 when the record cannot be drawn.
  double OutlineScale() const;
  double DrawingScale() const;
  CDoublePoint OutlinePoint(int x, int y, double scale) const;
  int HitTestOutline(const CDoublePoint& pagePoint, const CDoublePoint* points, int first, int count) const;
};
