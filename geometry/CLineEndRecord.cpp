// CLineEndRecord and the line-end table: outline points, drawing, hit tests,
// bounds and cut lengths of the arrowheads.
#include "geometry/CLineEndRecord.h"

#include <algorithm>
#include <cmath>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/COutputDevice.h"
#include "core/CPageContext.h"
#include "geometry/GeometryOwner.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CRgn.h"

namespace {

// Draws, hit-tests, measures and exports arrowheads from one table of outlines. An entry gives its
// points in a flat frame with the path's tip at the origin and x running back from it; pointCount
// says how many of the array's places are in use. A CLineEndRecord supplies tip, angle, type, size
// code and weight, which CGeometrySection::ComputePath fills in beforehand. Draw, HitTest,
// ExtendBounds and GetExportOutline first ask OutlineScale, where 0 means there is nothing to
// show, and only then index the table by type. After that each of them branches on the entry's
// kind, so a new kind needs handling in all four.
struct LineEndShape {
  int kind;
  double baseLength;
  int pointCount;
  POINT points[LineEndMaxPoints];
};

// The kind decides how the points are read: F is a filled polygon without a border, O a line
// through all points and back to the first, S a line from the first point to each other one. D and
// R are a disc and a ring, followed by a closed line through the points from index 1 on, if there
// are such.
constexpr int F = LineEndFilledPolygon;
constexpr int O = LineEndClosedOutline;
constexpr int S = LineEndSpokes;
constexpr int D = LineEndDiscOutline;
constexpr int R = LineEndRingOutline;

// Row t is type t; row 0 is the empty "none" type. For discs and rings the
// first pair is (radius, centre distance back from the tip).
constexpr LineEndShape kLineEnds[LineEndTypeCount] = {
    {0, 0, 0, {}},
    {S, 20, 3, {{0, 0}, {20, 20}, {20, -20}}},
    {F, 20, 3, {{0, 0}, {20, 20}, {20, -20}}},
    {S, 40, 3, {{0, 0}, {40, 20}, {40, -20}}},
    {F, 40, 3, {{0, 0}, {40, 20}, {40, -20}}},
    {F, 35, 4, {{0, 0}, {40, 20}, {35, 0}, {40, -20}}},
    {F, 45, 4, {{0, 0}, {40, 20}, {45, 0}, {40, -20}}},
    {O, 40, 8, {{0, 0}, {20, 7}, {40, 20}, {20, 7}, {0, 0}, {20, -7}, {40, -20}, {20, -7}}},
    {F, 35, 10, {{0, 0}, {13, 5}, {26, 10}, {40, 20}, {35, 10}, {35, 0}, {35, -10}, {40, -20}, {26, -10}, {13, -5}}},
    {S, 15, 4, {{0, 0}, {-15, 15}, {15, -15}, {15, 0}}},
    {S, 3, 3, {{3, 0}, {3, 16}, {3, -16}}},
    {S, 15, 4, {{0, 0}, {-15, -15}, {15, 15}, {15, 0}}},
    {D, 15, 1, {{15, 0}}},
    {R, 15, 1, {{15, 0}}},
    {F, 15, 6, {{-15, 0}, {-15, -15}, {15, -15}, {15, 0}, {15, 15}, {-15, 15}}},
    {O, 15, 6, {{-15, 0}, {-15, -15}, {15, -15}, {15, 0}, {15, 15}, {-15, 15}}},
    {S, 50, 3, {{0, 0}, {50, -20}, {50, 20}}},
    {F, 50, 3, {{0, 0}, {50, -20}, {50, 20}}},
    {O, 50, 3, {{0, 0}, {50, -20}, {50, 20}}},
    {O, 20, 3, {{0, 0}, {20, 20}, {20, -20}}},
    {O, 40, 3, {{0, 0}, {40, 20}, {40, -20}}},
    {O, 35, 4, {{0, 0}, {40, 20}, {35, 0}, {40, -20}}},
    {O, 45, 4, {{0, 0}, {40, 20}, {45, 0}, {40, -20}}},
    {O, 35, 10, {{0, 0}, {13, 5}, {26, 10}, {40, 20}, {35, 10}, {35, 0}, {35, -10}, {40, -20}, {26, -10}, {13, -5}}},
    {F, 22, 4, {{0, 0}, {12, 12}, {24, 0}, {12, -12}}},
    {O, 24, 4, {{0, 0}, {12, 12}, {24, 0}, {12, -12}}},
    {F, 60, 4, {{0, 0}, {30, 15}, {60, 0}, {30, -15}}},
    {O, 60, 4, {{0, 0}, {30, 15}, {60, 0}, {30, -15}}},
    {S, 40, 5, {{0, 0}, {0, 18}, {0, -18}, {40, 18}, {40, -18}}},
    {O, 40, 9, {{3, 0}, {3, 18}, {3, 0}, {3, -18}, {3, 0}, {40, 18}, {40, 0}, {40, -18}, {3, 0}}},
    {O, 20, 10, {{0, 0}, {15, 0}, {15, 10}, {0, 10}, {15, 10}, {15, 0}, {15, -10}, {0, -10}, {15, -10}, {15, 0}}},
    {S, 20, 4, {{20, 0}, {40, 15}, {0, -15}, {0, 0}}},
    {S, 20, 4, {{20, 0}, {40, -15}, {0, 15}, {0, 0}}},
    {S, 20, 4, {{20, 0}, {20, 15}, {20, -15}, {0, 0}}},
    {O, 30, 12, {{0, 0}, {20, 0}, {20, 15}, {20, 0}, {30, 0}, {30, 15}, {30, 0}, {30, -15}, {30, 0}, {20, 0}, {20, -15}, {20, 0}}},
    {O, 40, 18, {{0, 0}, {20, 0}, {20, 15}, {20, 0}, {30, 0}, {30, 15}, {30, 0}, {40, 0}, {40, 15}, {40, 0}, {40, -15}, {40, 0}, {30, 0}, {30, -15}, {30, 0}, {20, 0}, {20, -15}, {20, 0}}},
    {S, 30, 4, {{30, 0}, {0, 15}, {0, -15}, {0, 0}}},
    {S, 30, 6, {{30, 0}, {0, 15}, {0, -15}, {0, 0}, {30, 15}, {30, -15}}},
    {F, 60, 8, {{0, 0}, {30, 15}, {30, 0}, {60, 15}, {60, 0}, {60, -15}, {30, 0}, {30, -15}}},
    {O, 60, 8, {{0, 0}, {30, 15}, {30, 0}, {60, 15}, {60, 0}, {60, -15}, {30, 0}, {30, -15}}},
    {O, 30, 10, {{0, 0}, {30, 15}, {0, 0}, {30, -15}, {0, 0}, {30, 0}, {60, 15}, {30, 0}, {60, -15}, {30, 0}}},
    {O, 40, 11, {{0, 0}, {30, 15}, {0, 0}, {30, -15}, {0, 0}, {40, 0}, {40, 15}, {40, 0}, {40, -15}, {40, 0}, {30, 0}}},
    {O, 70, 16, {{0, 0}, {30, 15}, {0, 0}, {30, -15}, {0, 0}, {30, 0}, {60, 15}, {30, 0}, {60, -15}, {30, 0}, {70, 0}, {70, 15}, {70, 0}, {70, -15}, {70, 0}, {30, 0}}},
    {F, 30, 3, {{0, 0}, {15, -15}, {30, 0}}},
    {F, 30, 3, {{0, 0}, {15, 15}, {30, 0}}},
    {O, 30, 3, {{0, 0}, {15, -15}, {30, 0}}},
    {O, 30, 3, {{0, 0}, {15, 15}, {30, 0}}},
    {R, 60, 7, {{15, 45}, {0, 0}, {30, 0}, {0, -15}, {30, 0}, {0, 15}, {30, 0}}},
    {D, 60, 7, {{15, 45}, {0, 0}, {30, 0}, {0, -15}, {30, 0}, {0, 15}, {30, 0}}},
    {R, 65, 8, {{15, 50}, {0, 0}, {15, 0}, {15, -10}, {15, 0}, {15, 10}, {15, 0}, {35, 0}}},
    {D, 65, 8, {{15, 50}, {0, 0}, {15, 0}, {15, -10}, {15, 0}, {15, 10}, {15, 0}, {35, 0}}},
    {R, 45, 4, {{15, 0}, {15, 0}, {45, 15}, {45, -15}}},
    {D, 45, 4, {{15, 0}, {15, 0}, {45, 15}, {45, -15}}},
    {R, 30, 7, {{15, 0}, {15, 0}, {30, 0}, {30, -10}, {30, 0}, {30, 10}, {30, 0}}},
    {D, 30, 7, {{15, 0}, {15, 0}, {30, 0}, {30, -10}, {30, 0}, {30, 10}, {30, 0}}},
    {R, 45, 12, {{15, 0}, {15, 0}, {30, 0}, {30, -10}, {30, 0}, {30, 10}, {30, 0}, {45, 0}, {45, -10}, {45, 0}, {45, 10}, {45, 0}}},
    {D, 45, 12, {{15, 0}, {15, 0}, {30, 0}, {30, -10}, {30, 0}, {30, 10}, {30, 0}, {45, 0}, {45, -10}, {45, 0}, {45, 10}, {45, 0}}},
    {R, 60, 17, {{15, 0}, {15, 0}, {30, 0}, {30, -10}, {30, 0}, {30, 10}, {30, 0}, {45, 0}, {45, -10}, {45, 0}, {45, 10}, {45, 0}, {60, 0}, {60, -10}, {60, 0}, {60, 10}, {60, 0}}},
    {D, 60, 17, {{15, 0}, {15, 0}, {30, 0}, {30, -10}, {30, 0}, {30, 10}, {30, 0}, {45, 0}, {45, -10}, {45, 0}, {45, 10}, {45, 0}, {60, 0}, {60, -10}, {60, 0}, {60, 10}, {60, 0}}},
    {R, 45, 5, {{15, 0}, {15, 0}, {15, 15}, {45, 0}, {15, -15}}},
    {D, 45, 5, {{15, 0}, {15, 0}, {15, 15}, {45, 0}, {15, -15}}},
};

// Indexed by size code, with code 2 as the neutral size: a type of length 40 comes out as 20 at
// code 0 and 80 at code 4.
constexpr double kSizeFactors[LineEndSizeCodeCount] = {0.5, 0.75, 1.0, 1.5, 2.0};

bool IsFinitePoint(const CDoublePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

bool IsValidLineEndType(int type) { return type >= 0 && type < LineEndTypeCount; }

bool IsValidLineEndSizeCode(int sizeCode) { return sizeCode >= 0 && sizeCode < LineEndSizeCodeCount; }

// An unknown code gives 0, which makes OutlineScale 0 as well, so such a record shows nothing.
double LineEndSizeFactor(int sizeCode) { return IsValidLineEndSizeCode(sizeCode) ? kSizeFactors[sizeCode] : 0.0; }

// The base length is how far the path is to be cut back, which need not be the outline's full
// extent. Type 5 reaches back to 40 but has length 35, where its notch lies, so the line meets the
// notch; at size code 3 that is 35 * 1.5 = 52.5.
double GetLineEndSize(int type, int sizeCode) {
  if (!IsValidLineEndType(type)) return 0.0;
  return kLineEnds[type].baseLength * LineEndSizeFactor(sizeCode);
}

// The result is passed as the trim argument when the cuts are computed. Types 1, 3 and 16 are just
// two slanted spokes from the tip, so the path itself has to run up to the tip or a gap would show
// between them. Type 0 and unknown types fall under the default, but their length is 0. A new
// table entry needs a decision here too.
int LineEndShortensPath(int type) {
  switch (type) {
    case 1:
    case 3:
    case 7:
    case 16:
    case 28:
    case 43:
    case 44:
      return 0;
    default:
      return 1;
  }
}

int GetLineEndKind(int type) { return IsValidLineEndType(type) ? kLineEnds[type].kind : 0; }

// Falls back to 1 when any link from owner to scale cell is missing, so a record outside a drawing
// keeps its nominal size.
double CLineEndRecord::DrawingScale() const {
  CPageContext* context = m_pOwner != nullptr ? m_pOwner->GetPageContext() : nullptr;
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

// The common gate of the record's operations. It returns 0 for type 0, for a type outside the
// table, for an unknown size code and for a tip, angle or scale that is not finite. A non-zero
// result therefore also means that m_Type is a valid index into kLineEnds. Size code 3 in a
// drawing of scale 2 gives 1.5 * 2 = 3.
double CLineEndRecord::OutlineScale() const {
  if (m_Type == 0 || GetLineEndKind(m_Type) == 0) return 0.0;
  const double scale = LineEndSizeFactor(m_SizeCode) * DrawingScale();
  if (!std::isfinite(scale)) return 0.0;
  if (!IsFinitePoint(m_Tip) || !std::isfinite(m_Angle)) return 0.0;
  return scale;
}

// Scales the table point, turns it by the record's angle and moves it to the tip. With tip (100,
// 50), scale 2 and angle 0, point (20, -20) lands on (140, 10); at a quarter turn, point (20, 0)
// lands on (100, 90).
CDoublePoint CLineEndRecord::OutlinePoint(int x, int y, double scale) const {
  const double c = std::cos(m_Angle);
  const double s = std::sin(m_Angle);
  return CDoublePoint(m_Tip.x + scale * (x * c - y * s), m_Tip.y + scale * (x * s + y * c));
}

namespace {

// Disc and ring types keep (radius, centre distance) in their first pair.
void CircleOf(const CLineEndRecord& record, const LineEndShape& shape, double scale, CDoublePoint* centre,
              double* radius) {
  // Here y is a distance along the path and not a coordinate. A first pair of {15, 45} puts the
  // centre 45 behind the tip, so the circle covers 30 to 60; {15, 0} centres it on the tip.
  const double d = scale * shape.points[0].y;
  centre->x = record.m_Tip.x + d * std::cos(record.m_Angle);
  centre->y = record.m_Tip.y + d * std::sin(record.m_Angle);
  *radius = scale * shape.points[0].x;
}

// Gives the pen width in device pixels, rounded up so that a thin positive weight still gets one
// pixel: 1.5 becomes 2. Zero, negative and NaN widths all end as 0, since the test below is
// written as a negated comparison.
int PenWidthFor(const CLineEndRecord& record, CPageContext* context, double drawingScale) {
  double width;
  auto* gdi = AsGdiOutputDevice(context->GetOutputDevice());
  // GDI draws a pen of width 0 one pixel wide at any resolution, so under this mark a weight of 0
  // is given a tenth of a millimetre instead.
  if (record.m_LineWeight == 0 && gdi != nullptr && gdi->m_PrintingMark == 2)
    width = std::ceil(context->GetPixelsPerTenthMmX());
  else
    width = std::ceil(record.m_LineWeight * context->GetPixelsPerUnitX() * drawingScale);
  // A pen wider than any device is as good as the widest one GDI takes.
  if (!(width > 0.0)) return 0;
  // The limit is applied before the cast, because converting a double that int cannot hold is
  // undefined.
  return width >= 32767.0 ? 32767 : static_cast<int>(width);
}

}  // namespace

void CLineEndRecord::Draw(COutputDevice* device) {
  if (device == nullptr || m_pOwner == nullptr) return;
  CPageContext* context = m_pOwner->GetPageContext();
  if (context == nullptr) return;
  const double scale = OutlineScale();
  if (scale == 0.0) return;
  const LineEndShape& shape = kLineEnds[m_Type];

  // All points are computed and checked before the device is touched, so an early return leaves
  // its pen, brush and line style as they were. For discs and rings page[0] is computed like the
  // others but not drawn, since that pair holds radius and distance.
  CDoublePoint page[LineEndMaxPoints];
  for (int i = 0; i < shape.pointCount; ++i) {
    page[i] = OutlinePoint(shape.points[i].x, shape.points[i].y, scale);
    if (!IsFinitePoint(page[i])) return;
  }
  CDoublePoint centre;
  double radius = 0.0;
  const bool circle = shape.kind == LineEndDiscOutline || shape.kind == LineEndRingOutline;
  if (circle) {
    CircleOf(*this, shape, scale, &centre, &radius);
    if (!IsFinitePoint(centre) || !std::isfinite(radius)) return;
  }

  auto* gdi = AsGdiOutputDevice(device);
  if (gdi != nullptr && gdi->GetDC() == nullptr) return;
  // A GDI device keeps its own line style, which is set to 1 for the arrowhead and put back at the
  // end; other devices have none to save.
  const int savedLineStyle = gdi != nullptr ? gdi->m_LineStyle : 1;
  if (gdi != nullptr) gdi->m_LineStyle = 1;

  CPen pen(PS_SOLID, PenWidthFor(*this, context, DrawingScale()), m_Color);
  CBrush brush(m_Color);
  // Both objects are locals of this call, so the previous ones must be selected again before it
  // returns, or the device would be left holding destroyed objects.
  CGdiObject* previousPen = device->SelectObject(&pen);
  CGdiObject* previousBrush = device->SelectBrush(&brush);

  POINT points[LineEndMaxPoints];
  for (int i = 0; i < shape.pointCount; ++i) points[i] = context->PageToDevicePoint(page[i]);
  const int n = shape.pointCount;
  switch (shape.kind) {
    case LineEndFilledPolygon: {
      // With the solid pen the polygon would grow by half the line weight on every side, so it is
      // filled with no border. The solid pen goes back in before nullPen leaves its scope.
      CPen nullPen(PS_NULL, 0, COLORREF{0});
      device->SelectObject(&nullPen);
      device->Polygon(points, n);
      device->SelectObject(&pen);
      break;
    }
    case LineEndClosedOutline:
      // Drawn as lines and not with Polygon, which would fill the inside with the selected brush.
      device->MoveTo(points[0].x, points[0].y);
      for (int i = 1; i < n; ++i) device->LineTo(points[i].x, points[i].y);
      device->LineTo(points[0].x, points[0].y);
      break;
    case LineEndSpokes:
      // The first point is the hub and need not be the tip: type 33 has its hub at (20, 0) and
      // reaches the tip with its last spoke.
      for (int i = 1; i < n; ++i) {
        device->MoveTo(points[0].x, points[0].y);
        device->LineTo(points[i].x, points[i].y);
      }
      break;
    default: {
      // The device takes the circle as two opposite corners of its bounding box, each mapped from
      // page to device by itself.
      const POINT corner1 = context->PageToDevicePoint(CDoublePoint(centre.x - radius, centre.y + radius));
      const POINT corner2 = context->PageToDevicePoint(CDoublePoint(centre.x + radius, centre.y - radius));
      if (shape.kind == LineEndDiscOutline)
        device->Ellipse(corner1.x, corner1.y, corner2.x, corner2.y);
      else
        device->FrameEllipse(RECT{corner1.x, corner1.y, corner2.x, corner2.y});
      // Index 0 described the circle, so the extra line starts at index 1 and closes there.
      if (n > 1) {
        device->MoveTo(points[1].x, points[1].y);
        for (int i = 2; i < n; ++i) device->LineTo(points[i].x, points[i].y);
        device->LineTo(points[1].x, points[1].y);
      }
      break;
    }
  }

  device->SelectBrush(previousBrush);
  device->SelectObject(previousPen);
  if (gdi != nullptr) gdi->m_LineStyle = savedLineStyle;
}

// Here count is the index past the last point, not a number of points: first 1 and count 7 test
// points 1 to 6. The segment joining the last point to the first is tested at the end, to match
// the closed line that Draw makes.
int CLineEndRecord::HitTestOutline(const CDoublePoint& pagePoint, const CDoublePoint* points, int first,
                                   int count) const {
  const IGeometryOwnerServices& services = GeometryOwnerServices();
  int hit = 0;
  for (int i = first + 1; i < count; ++i) {
    hit = services.HitTestSegment(m_pOwner, pagePoint, points[i - 1], points[i]);
    if (hit != 0) return 1;
  }
  if (count - first < 2) return hit;
  return services.HitTestSegment(m_pOwner, pagePoint, points[first], points[count - 1]);
}

namespace {

// Truncation toward zero that refuses values no int can hold.
bool TruncateToInt(double value, int* result) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. Without
  // the check the cast would be undefined for such values.
  if (!(value > -2147483648.0 && value < 2147483648.0)) return false;
  *result = static_cast<int>(value);
  return true;
}

}  // namespace

// Tests the shape as Draw shows it: filled kinds by area, outlines and spokes by their segments,
// discs by area and rings by their line. A record with nothing to show is a miss.
int CLineEndRecord::HitTest(const CDoublePoint& pagePoint) {
  if (m_pOwner == nullptr || !IsFinitePoint(pagePoint)) return 0;
  if (OutlineScale() == 0.0) return 0;
  const double drawingScale = DrawingScale();
  // Rounded to single precision, so points here can differ from those of Draw in the last digits.
  // The filled kind does not use this value.
  const double scale = static_cast<float>(LineEndSizeFactor(m_SizeCode) * drawingScale);
  const LineEndShape& shape = kLineEnds[m_Type];
  const int n = shape.pointCount;

  if (shape.kind == LineEndFilledPolygon) {
    // The region test runs in whole units of the unscaled drawing.
    if (drawingScale == 0.0) return 0;
    // Tip and probe are divided by the drawing scale, so the table points need the size factor
    // alone. With tip x 200, drawing scale 2, size code 2 and angle 0, table x 20 becomes 100 + 20
    // = 120, which is page x 240 halved. Both sides are truncated the same way, as a region takes
    // whole numbers.
    const double factor = LineEndSizeFactor(m_SizeCode);
    const double c = std::cos(m_Angle);
    const double s = std::sin(m_Angle);
    POINT points[LineEndMaxPoints];
    for (int i = 0; i < n; ++i) {
      const double x = shape.points[i].x;
      const double y = shape.points[i].y;
      if (!TruncateToInt(m_Tip.x / drawingScale + factor * (x * c - y * s), &points[i].x) ||
          !TruncateToInt(m_Tip.y / drawingScale + factor * (x * s + y * c), &points[i].y))
        return 0;
    }
    POINT probe;
    if (!TruncateToInt(pagePoint.x / drawingScale, &probe.x) || !TruncateToInt(pagePoint.y / drawingScale, &probe.y))
      return 0;
    CRgn region;
    // A region that cannot be created counts as a miss.
    if (!region.CreatePolygonRgn(points, n, ALTERNATE)) return 0;
    return region.PtInRegion(probe) ? 1 : 0;
  }

  CDoublePoint page[LineEndMaxPoints];
  for (int i = 0; i < n; ++i) page[i] = OutlinePoint(shape.points[i].x, shape.points[i].y, scale);

  switch (shape.kind) {
    case LineEndClosedOutline:
      return HitTestOutline(pagePoint, page, 0, n);
    case LineEndSpokes: {
      const IGeometryOwnerServices& services = GeometryOwnerServices();
      for (int i = 1; i < n; ++i)
        if (services.HitTestSegment(m_pOwner, pagePoint, page[0], page[i]) != 0) return 1;
      return 0;
    }
    default: {
      CDoublePoint centre;
      double radius = 0.0;
      CircleOf(*this, shape, scale, &centre, &radius);
      const double distance = std::hypot(pagePoint.x - centre.x, pagePoint.y - centre.y);
      // A disc is hit anywhere inside. A ring is hit only near its line, within three
      // zoom-adjusted units plus half the line weight: with radius 15, weight 4 and a ScalePerZoom
      // of 1 the tolerance is 5, so distances between 10 and 20 hit.
      if (shape.kind == LineEndDiscOutline) {
        if (distance <= radius) return 1;
      } else if (std::fabs(distance - radius) < 3.0 * ScalePerZoom(m_pOwner) + (m_LineWeight >> 1)) {
        return 1;
      }
      // A circle without further points has nothing left to test; otherwise the closed line from
      // index 1 on decides.
      return n == 1 ? 0 : HitTestOutline(pagePoint, page, 1, n);
    }
  }
}

// Widens the caller's box and does not start one, so min and max must hold usable values
// beforehand. The box covers the outline's points and circle, without the pen's width.
void CLineEndRecord::ExtendBounds(CDoublePoint* min, CDoublePoint* max) {
  if (min == nullptr || max == nullptr) return;
  const double scale = OutlineScale();
  if (scale == 0.0) return;
  const LineEndShape& shape = kLineEnds[m_Type];
  auto widen = [&](CDoublePoint p) {
    // Such a point is left out, since one infinite coordinate would spoil the whole box.
    if (!IsFinitePoint(p)) return;
    min->x = std::min(min->x, p.x);
    min->y = std::min(min->y, p.y);
    max->x = std::max(max->x, p.x);
    max->y = std::max(max->y, p.y);
  };
  int first = 0;
  if (shape.kind == LineEndDiscOutline || shape.kind == LineEndRingOutline) {
    CDoublePoint centre;
    double radius = 0.0;
    CircleOf(*this, shape, scale, &centre, &radius);
    widen(CDoublePoint(centre.x - radius, centre.y - radius));
    widen(CDoublePoint(centre.x + radius, centre.y + radius));
    // The first pair is radius and distance; taken as a point it would stretch the box to a place
    // where nothing is drawn.
    first = 1;
  }
  for (int i = first; i < shape.pointCount; ++i) widen(OutlinePoint(shape.points[i].x, shape.points[i].y, scale));
}

// Returns the number of points written, or 0 when there is no outline or the buffer is too small.
// The code is cleared first and set only on success, so a caller can rely on it being 0 after a
// failure.
int CLineEndRecord::GetExportOutline(CDoublePoint* points, int capacity, int* code) const {
  if (code != nullptr) *code = 0;
  const double scale = OutlineScale();
  if (points == nullptr || scale == 0.0) return 0;
  const LineEndShape& shape = kLineEnds[m_Type];
  const int n = shape.pointCount;
  CDoublePoint outline[LineEndMaxPoints];
  for (int i = 0; i < n; ++i) {
    outline[i] = OutlinePoint(shape.points[i].x, shape.points[i].y, scale);
    if (!IsFinitePoint(outline[i])) return 0;
  }
  int count = 0;
  // Goes on counting past the capacity without writing, which lets the check at the end notice a
  // buffer that is too small. The buffer may then hold points although 0 is returned.
  auto put = [&](const CDoublePoint& p) {
    if (count < capacity) points[count] = p;
    ++count;
  };
  // The code tells the reader how to take the points: 1 for a filled polygon, 2 for an outline,
  // 130 for spokes, 34 for a disc and 66 for a ring.
  int written = 0;
  switch (shape.kind) {
    case LineEndFilledPolygon:
      for (int i = 0; i < n; ++i) put(outline[i]);
      written = 1;
      break;
    case LineEndClosedOutline:
      for (int i = 0; i < n; ++i) put(outline[i]);
      // The first point is repeated so that the line closes by itself: the 8 points of type 7 are
      // exported as 9.
      put(outline[0]);
      written = 2;
      break;
    case LineEndSpokes:
      // Spokes go out as pairs of hub and end, so 3 table points give 4 exported ones.
      for (int i = 1; i < n; ++i) {
        put(outline[0]);
        put(outline[i]);
      }
      written = 128 + 2;
      break;
    case LineEndDiscOutline:
    case LineEndRingOutline: {
      CDoublePoint centre;
      double radius = 0.0;
      CircleOf(*this, shape, scale, &centre, &radius);
      if (!IsFinitePoint(centre) || !std::isfinite(radius)) return 0;
      // The closed extra line comes first and the two corners of the circle's box last, so the
      // circle is found in the final two points. A ring with 7 table entries gives 6 + 1 + 2 = 9
      // points, a plain one just 2.
      if (n > 1) {
        for (int i = 1; i < n; ++i) put(outline[i]);
        put(outline[1]);
      }
      put(CDoublePoint(centre.x - radius, centre.y + radius));
      put(CDoublePoint(centre.x + radius, centre.y - radius));
      written = (shape.kind == LineEndDiscOutline ? 32 : 64) + 2;
      break;
    }
    default:
      return 0;
  }
  if (count > capacity) return 0;
  if (code != nullptr) *code = written;
  return count;
}
