// CDC: lines, figures, rectangle and region fills, pixels, paths and
// clipping.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/CDCInternal.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiRaster.h"

namespace {

using Pt = GdiPathData::Point;
constexpr double kPi = 3.14159265358979323846;

// Applies the window and viewport mapping to a logical point and rounds it to device units. The
// world transform is not part of the result: PathContinue and RegionToDevice apply it afterwards
// as a step of their own.
Pt Dev(const GdiDc& d, int x, int y) { return {RoundDevice(d.ToDeviceX(x)), RoundDevice(d.ToDeviceY(y))}; }

// Edges in device units. Fills treat r and b as lying just outside the area; the outline figures
// take ExcludedEdge off them before they build a path.
struct DevRect {
  double l, t, r, b;
};

// The device rectangle of two logical corners, in order.
DevRect DevBox(const GdiDc& d, int left, int top, int right, int bottom) {
  // Sorting happens after mapping, because a negative scale swaps the edges even when the caller
  // gave them in order. With a y scale of -1 and zero origins, top 0 and bottom 10 map to 0 and
  // -10, which come back as t = -10 and b = 0.
  const Pt a = Dev(d, left, top);
  const Pt b = Dev(d, right, bottom);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// With an inside-frame pen a figure shrinks so that the whole line stays
// within its rectangle.
DevRect InsideFrame(const GdiDc& d, DevRect r) {
  // Without a pen, or with another pen style, the line stays centred on the edge and the rectangle
  // is returned as it came.
  if (!d.s.pen || d.s.pen->DashStyle() != PS_INSIDEFRAME) return r;
  const double w = std::fabs(d.s.pen->width * d.ScaleX());
  if (w <= 1) return r;
  // Half the line falls on either side of the path, so moving the path in by half the width keeps
  // the line inside. A width of 5 gives an inset of 2.
  const double inset = std::floor(w / 2);
  r.l += inset;
  r.t += inset;
  r.r -= inset;
  r.b -= inset;
  // A pen wider than the figure would turn the edges inside out, so both collapse to the middle.
  // For l = 0, r = 4 and an inset of 5 the edges become 5 and -1, and both end at 2. Callers then
  // see a width below 1 and draw nothing.
  if (r.r < r.l) r.r = r.l = (r.l + r.r) / 2;
  if (r.b < r.t) r.b = r.t = (r.t + r.b) / 2;
  return r;
}

// Figures leave out their right and bottom edges, except in the advanced
// graphics mode where rectangles include them.
double ExcludedEdge(const GdiDc& d) { return d.s.graphicsMode == GM_ADVANCED ? 0 : 1; }

// The corners are used as given and lie on the outline itself, so callers pass right and bottom
// with the excluded edge already taken off.
GdiPathData RectPath(double l, double t, double r, double b) {
  GdiPathData p;
  p.MoveTo(l, t);
  p.LineTo(r, t);
  p.LineTo(r, b);
  p.LineTo(l, b);
  p.Close();
  return p;
}

// Quarter-ellipse arcs as Bezier curves, clockwise on the screen from the
// rightmost point.
void AddEllipse(GdiPathData& p, double cx, double cy, double rx, double ry) {
  // The usual factor 4/3 * (sqrt(2) - 1), which makes one cubic Bezier follow a quarter circle
  // closely. With a radius of 100 the control points sit about 55.23 from the axis. BezierTo adds
  // one point per call, so three calls make a curve: two control points and the end point.
  const double k = 0.5522847498307936;
  p.MoveTo(cx + rx, cy);
  p.BezierTo(cx + rx, cy + ry * k);
  p.BezierTo(cx + rx * k, cy + ry);
  p.BezierTo(cx, cy + ry);
  p.BezierTo(cx - rx * k, cy + ry);
  p.BezierTo(cx - rx, cy + ry * k);
  p.BezierTo(cx - rx, cy);
  p.BezierTo(cx - rx, cy - ry * k);
  p.BezierTo(cx - rx * k, cy - ry);
  p.BezierTo(cx, cy - ry);
  p.BezierTo(cx + rx * k, cy - ry);
  p.BezierTo(cx + rx, cy - ry * k);
  p.BezierTo(cx + rx, cy);
  p.Close();
}

GdiPathData RoundRectPath(double l, double t, double r, double b, double ew, double eh) {
  // Corner radii are half the given ellipse size and at most half the side, so opposite corners
  // can meet but not overlap. A corner width of 40 on a box 20 wide gives rx = 10, and the
  // straight top and bottom edges shrink to nothing. The sign of the corner size is ignored.
  const double rx = std::min(std::fabs(ew) / 2, (r - l) / 2);
  const double ry = std::min(std::fabs(eh) / 2, (b - t) / 2);
  // With no rounding in one direction there is no curve to draw, so the figure is a plain
  // rectangle.
  if (rx <= 0 || ry <= 0) return RectPath(l, t, r, b);
  const double k = 0.5522847498307936;
  GdiPathData p;
  p.MoveTo(l + rx, t);
  // From here the outline runs clockwise on the screen, a straight edge and then a corner curve.
  // Each control point lies k times the radius from the end of its straight edge, towards the
  // corner of the box.
  p.LineTo(r - rx, t);
  p.BezierTo(r - rx + rx * k, t);
  p.BezierTo(r, t + ry - ry * k);
  p.BezierTo(r, t + ry);
  p.LineTo(r, b - ry);
  p.BezierTo(r, b - ry + ry * k);
  p.BezierTo(r - rx + rx * k, b);
  p.BezierTo(r - rx, b);
  p.LineTo(l + rx, b);
  p.BezierTo(l + rx - rx * k, b);
  p.BezierTo(l, b - ry + ry * k);
  p.BezierTo(l, b - ry);
  p.LineTo(l, t + ry);
  p.BezierTo(l, t + ry - ry * k);
  p.BezierTo(l + rx - rx * k, t);
  p.BezierTo(l + rx, t);
  p.Close();
  return p;
}

// Points along an elliptic arc from the ray through start to the ray
// through end, in the DC's arc direction (counter-clockwise on the screen
// by default). The same start and end ray give the whole ellipse.
std::vector<Pt> ArcPoints(const GdiDc& d, DevRect r, Pt start, Pt end) {
  const double cx = (r.l + r.r) / 2, cy = (r.t + r.b) / 2;
  const double rx = std::max((r.r - r.l) / 2, 0.0), ry = std::max((r.b - r.t) / 2, 0.0);
  // Dividing by the radii first turns the ellipse into a unit circle, so the angle can go straight
  // into cos and sin below and still land on the ray through p. With rx = 100 and ry = 50, the
  // point (cx + 100, cy + 50) gives 45 degrees and the arc point (cx + 70.7, cy + 35.4), on the
  // same ray. The tiny lower limit prevents division by zero for a flat box.
  auto angle = [&](Pt p) { return std::atan2((p.y - cy) / std::max(ry, 1e-9), (p.x - cx) / std::max(rx, 1e-9)); };
  const double a0 = angle(start);
  const double a1 = angle(end);
  const bool clockwise = d.s.arcDirection == AD_CLOCKWISE;
  // y grows downwards, so counter-clockwise on the screen means falling angles.
  double sweep = clockwise ? a1 - a0 : a0 - a1;
  while (sweep <= 1e-12) sweep += 2 * kPi;
  // The loop above has made sweep positive, up to a full turn, whichever way the arc runs.
  // Multiplying by the larger radius gives an upper estimate of the arc's length, and the arc gets
  // one step for every two units of it. A full circle of radius 100 is about 628 long and gets 314
  // steps.
  const double length = sweep * std::max(rx, ry);
  const int steps = std::clamp(static_cast<int>(length / 2), 8, 4096);
  std::vector<Pt> points;
  // The loop includes i == steps, so both end points are in the result, and there is one more
  // point than there are steps. The limits on steps mean the vector holds at least 9 points, so
  // callers may use its first and last elements.
  for (int i = 0; i <= steps; ++i) {
    const double a = a0 + (clockwise ? 1 : -1) * sweep * i / steps;
    points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return points;
}

// Keeps the path's current figure running from the current position.
void PathContinue(GdiDc& d) {
  // The stored path holds points that have been through the world transform, so the current
  // position has to take the same route before the two can be compared.
  const Pt start = Dev(d, d.s.currentPos.x, d.s.currentPos.y);
  GdiPathData at;
  at.MoveTo(start.x, start.y);
  d.ToWorld(at);
  const Pt cur = at.points[0];
  // A new figure starts when the path is empty, when its last point is somewhere else, or when its
  // last figure was closed. Otherwise nothing is added: LineTo(10,10) followed by LineTo(20,10)
  // stays one figure. An extra start point here would split the outline, and a later close would
  // return to the wrong place.
  if (d.path.Empty() || d.path.points.back().x != cur.x || d.path.points.back().y != cur.y ||
      (d.path.types.back() & PT_CLOSEFIGURE)) {
    d.path.MoveTo(cur.x, cur.y);
  }
}

// Continues from the current position through points, as lines or as
// Bezier control points: into the open path, or drawn as one open figure.
void ContinueFromCurrentPosition(GdiDc& d, const POINT* points, int count, BYTE kind) {
  // Kept between calls: a line after a line after a line is what most
  // drawing is, and each would otherwise allocate its two points.
  thread_local GdiPathData& figure = *new GdiPathData;
  // The object still holds the last call's points, so it must be emptied first. clear() keeps the
  // allocated storage, which is what makes the reuse worthwhile. Each thread has its own object.
  figure.points.clear();
  figure.types.clear();
  // With a path open the points go to the DC's path and nothing is drawn. Otherwise they are
  // collected in figure, which needs the current position as its start.
  if (d.pathOpen) {
    PathContinue(d);
  } else {
    const Pt start = Dev(d, d.s.currentPos.x, d.s.currentPos.y);
    figure.MoveTo(start.x, start.y);
  }
  for (int i = 0; i < count; ++i) {
    const Pt p = Dev(d, points[i].x, points[i].y);
    if (d.pathOpen) {
      d.PathAdd(p.x, p.y, kind);
    } else {
      figure.Add(p.x, p.y, kind);
    }
  }
  // The empty first path and the false flag mean there is no interior to fill, just a line.
  if (!d.pathOpen) d.Figure(GdiPathData(), figure, false);
  // A long polyline's room is not kept.
  if (figure.points.capacity() > 4096) figure = GdiPathData();
  // Needs count to be at least 1: PolylineTo returns early for 0, and PolyBezierTo demands three
  // or more. The position is stored in logical units and mapped again at each use, so a later
  // change of mapping affects where the next line starts.
  d.s.currentPos = points[count - 1];
}

// The attribute DC keeps the position that GetCurrentPosition reports.
void KeepAttributePosition(HDC output, HDC attribute, POINT position) {
  // When both handles are the same DC, the caller has already set the position.
  if (attribute == output) return;
  if (auto a = cdc::Dc(attribute)) a->s.currentPos = position;
}

// A region given in logical units, in device units.
CRegionData RegionToDevice(const GdiDc& d, const CRegionData& region) {
  // Picks one of three ways: quadrilaterals under a world transform, a plain shift when the scale
  // is 1, and otherwise a rectangle-by-rectangle mapping.
  if (d.HasWorld()) {
    // Each rectangle becomes the quadrilateral the transform makes of it.
    const GdiAffine map = d.DeviceWorld();
    std::vector<POINT> points;
    std::vector<INT> counts;
    for (const RECT& r : region.Rects()) {
      const double l = d.ToDeviceX(r.left), t = d.ToDeviceY(r.top), rt = d.ToDeviceX(r.right),
                   b = d.ToDeviceY(r.bottom);
      // The corners are listed in order around the rectangle. Any other order could cross the
      // edges and give a bow tie instead of a quadrilateral.
      for (const auto& [x, y] : {std::pair{l, t}, std::pair{rt, t}, std::pair{rt, b}, std::pair{l, b}}) {
        points.push_back({ClampDeviceInt(map.X(x, y)), ClampDeviceInt(map.Y(x, y))});
      }
      counts.push_back(4);
    }
    if (counts.empty()) return CRegionData();
    // Rounding can make neighbouring quadrilaterals overlap slightly. One affine map turns them
    // all the same way round, so WINDING joins them, while ALTERNATE would leave holes where two
    // overlap.
    auto out = CRegionData::FromPolyPolygon(points.data(), counts.data(), static_cast<int>(counts.size()), WINDING);
    // If the region cannot be built the result is an empty region, so the caller paints or clips
    // with nothing instead of handling an error.
    return out ? *out : CRegionData();
  }
  // At scale 1 the mapping is a shift, so the region keeps its shape and can be moved whole. A
  // window origin of x = 10 with a viewport origin of 0 moves it by -10.
  if (d.ScaleX() == 1 && d.ScaleY() == 1) {
    CRegionData moved = region;
    moved.Offset(d.s.viewportOrg.x - d.s.windowOrg.x, d.s.viewportOrg.y - d.s.windowOrg.y);
    return moved;
  }
  std::vector<RECT> rects;
  for (const RECT& r : region.Rects()) {
    const POINT a = d.ToDevice({r.left, r.top});
    const POINT b = d.ToDevice({r.right, r.bottom});
    // A negative scale swaps the mapped corners, so each rectangle is put back in order before the
    // region is built from them.
    rects.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  auto out = CRegionData::FromRects(rects.data(), rects.size());
  return out ? *out : CRegionData();
}

// The whole surface, which stands in as the clip area when the DC has no clip region, and as the
// default scroll area in ScrollDC.
RECT DeviceBounds(const GdiDc& d) { return {0, 0, d.Backend().width, d.Backend().height}; }

// Paints every pixel of a device region through the raster code.
void PaintRegion(GdiDc& d, const CRegionData& region, const GdiPaint& paint, DWORD rop) {
  // The clip is applied here by intersection, which is why Blt below gets no clip of its own. The
  // region must already be in device units.
  CRegionData clipped = region;
  if (d.s.clip) clipped.Combine(clipped, *d.s.clip, RGN_AND);
  for (const RECT& r : clipped.Rects()) {
    GdiBlt blt;
    blt.dst = r;
    blt.pattern = paint;
    blt.rop = rop;
    d.Backend().Blt(blt, nullptr);
  }
}

// Indexes the table by rop2 - 1, since the R2 codes run from 1 to 16. R2_COPYPEN is 13 and picks
// entry 12, 0x00F00021, which is PATCOPY. A value outside the range is also treated as PATCOPY.
DWORD RopForRop2(int rop2) {
  // The ternary code that applies the brush as SetROP2 would.
  static const DWORD kCodes[] = {0x00000042, 0x00050000, 0x000A0000, 0x000F0000, 0x00500000, 0x00550009,
                                 0x005A0049, 0x005F0000, 0x00A00000, 0x00A50000, 0x00AA0000, 0x00AF0000,
                                 0x00F00021, 0x00F50000, 0x00FA0000, 0x00FF0062};
  return (rop2 >= 1 && rop2 <= 16) ? kCodes[rop2 - 1] : PATCOPY;
}

// Turns a path into a region under the DC's polygon fill mode. The path's points are taken as
// device units without further mapping. False means the region could not be built, and *out is
// then left as it was.
bool PathToRegionData(const GdiDc& d, const GdiPathData& path, CRegionData* out) {
  std::vector<POINT> points;
  std::vector<INT> counts;
  for (const auto& f : gdi::Flatten(path)) {
    // For a closed figure the last flattened point is treated as a repeat of the first and left
    // out of the count. Figures with fewer than two remaining points enclose nothing and are
    // skipped.
    const std::size_t n = f.closed ? f.points.size() - 1 : f.points.size();
    if (n < 2) continue;
    for (std::size_t i = 0; i < n; ++i) {
      points.push_back({ClampDeviceInt(f.points[i].x), ClampDeviceInt(f.points[i].y)});
    }
    counts.push_back(static_cast<INT>(n));
  }
  // A path with no usable figure is a success with an empty region. Used as a clip with RGN_COPY,
  // that hides everything.
  if (counts.empty()) {
    *out = CRegionData();
    return true;
  }
  auto region = CRegionData::FromPolyPolygon(points.data(), counts.data(), static_cast<int>(counts.size()),
                                             d.s.polyFillMode);
  if (!region) return false;
  *out = std::move(*region);
  return true;
}

// Changes the clip of one DC and returns the kind of region that results. No clip at all and an
// empty clip are different states: the first reports SIMPLEREGION, the second NULLREGION.
int CombineClip(GdiDc& d, const CRegionData* region, int mode) {
  if (mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    // A null region is accepted in copy mode alone, where it removes the clip.
    if (region) {
      d.s.clip = *region;
    } else {
      d.s.clip.reset();
    }
  } else {
    if (!region) return ERROR;
    // Without a clip, the other modes start from the whole surface. Excluding a rectangle from an
    // unclipped DC therefore leaves the surface minus that rectangle.
    CRegionData current = d.s.clip ? *d.s.clip : CRegionData::FromRect(DeviceBounds(d));
    current.Combine(current, *region, mode);
    d.s.clip = std::move(current);
  }
  return d.s.clip ? (d.s.clip->IsEmpty() ? NULLREGION : d.s.clip->Kind()) : SIMPLEREGION;
}

}  // namespace

// Sets the position and returns the one before it, or a default CPoint when there is no DC.
// Nothing is drawn, but an open path records the start of a new figure.
CPoint CDC::MoveTo(int x, int y) {
  auto d = cdc::Dc(m_hDC);
  if (!d) return CPoint();
  cdc::Trace(*d, [&] { return cdc::Format("MoveTo(%d,%d)", x, y); });
  const CPoint old(d->s.currentPos);
  d->s.currentPos = {x, y};
  if (d->pathOpen) {
    const Pt p = Dev(*d, x, y);
    d->PathAdd(p.x, p.y, PT_MOVETO);
  }
  KeepAttributePosition(m_hDC, m_hAttribDC, {x, y});
  return old;
}

CPoint CDC::GetCurrentPosition() const {
  // Reads the attribute DC when there is one. The drawing methods write the position to the output
  // DC, so they call KeepAttributePosition to make this answer agree.
  auto d = cdc::Dc(m_hAttribDC ? m_hAttribDC : m_hDC);
  return d ? CPoint(d->s.currentPos) : CPoint();
}

BOOL CDC::LineTo(int x, int y) {
  const POINT p{x, y};
  // A line is a polyline with one point, so the path handling and the position update are shared
  // with PolylineTo.
  return PolylineTo(&p, 1);
}

BOOL CDC::PolylineTo(const POINT* points, int count) {
  auto d = cdc::Dc(m_hDC);
  if (!d || !points || count < 0) return FALSE;
  // The text can be long, so it is built when the DC is recording and skipped otherwise.
  if (cdc::Recording(*d)) {
    const std::string name = count == 1 ? cdc::Format("LineTo(%d,%d)", points[0].x, points[0].y)
                                        : "PolylineTo(" + cdc::Points(points, count) + ")";
    cdc::Trace(*d, [&] { return name + " " + cdc::PenText(*d) + cdc::ModeText(*d); });
  }
  // Has to come before the steps below, which read points[count - 1].
  if (count == 0) return TRUE;
  ContinueFromCurrentPosition(*d, points, count, PT_LINETO);
  KeepAttributePosition(m_hDC, m_hAttribDC, points[count - 1]);
  return TRUE;
}

// Stands apart from the current position: it neither starts there nor moves it, unlike PolylineTo.
// One point is not a line, so count must be at least 2.
BOOL CDC::Polyline(const POINT* points, int count) {
  auto d = cdc::Dc(m_hDC);
  if (!d || !points || count < 2) return FALSE;
  cdc::Trace(*d,
             [&] { return "Polyline(" + cdc::Points(points, count) + ") " + cdc::PenText(*d) + cdc::ModeText(*d); });
  GdiPathData outline;
  for (int i = 0; i < count; ++i) {
    const Pt p = Dev(*d, points[i].x, points[i].y);
    outline.Add(p.x, p.y, i == 0 ? PT_MOVETO : PT_LINETO);
  }
  d->Figure(GdiPathData(), outline, false);
  return TRUE;
}

BOOL CDC::PolyPolyline(const POINT* points, const DWORD* counts, int polylineCount) {
  if (!points || !counts || polylineCount <= 0) return FALSE;
  std::size_t offset = 0;
  for (int i = 0; i < polylineCount; ++i) {
    // The upper limit keeps the cast to int from turning negative. Checking and drawing happen in
    // the same pass, so a bad count returns FALSE after the polylines before it have been drawn.
    if (counts[i] < 2 || counts[i] > 0x7FFFFFFF) return FALSE;
    if (!Polyline(points + offset, static_cast<int>(counts[i]))) return FALSE;
    offset += counts[i];
  }
  return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
  const INT counts[] = {count};
  return PolyPolygon(points, counts, 1);
}

BOOL CDC::PolyPolygon(const POINT* points, const INT* counts, int polygonCount) {
  auto d = cdc::Dc(m_hDC);
  if (!d || !points || !counts || polygonCount <= 0) return FALSE;
  long long sum = 0;
  for (int i = 0; i < polygonCount; ++i) {
    if (counts[i] < 2) return FALSE;
    sum += counts[i];
    // The check runs inside the loop, so the total stays small enough for the cast to int below. A
    // total of exactly 16,777,216 points still passes.
    if (sum > (1 << 24)) return FALSE;  // no real figure has more points
  }
  const int total = static_cast<int>(sum);
  if (cdc::Recording(*d)) {
    std::string text = polygonCount == 1 ? "Polygon(" + cdc::Points(points, counts[0]) + ")"
                                         : "PolyPolygon(" + cdc::Points(points, total) + ")";
    cdc::Trace(*d, [&] {
      return text + " " + cdc::PenText(*d) + " " + cdc::BrushText(*d, d->s.brush.get()) +
             (d->s.polyFillMode == WINDING ? " winding" : "") + cdc::ModeText(*d);
    });
  }
  // The polygons go into one path instead of being drawn one by one, so that the fill mode can
  // decide about areas they share. In ALTERNATE mode a square inside another leaves a hole. k
  // counts through the points of all polygons while j restarts for each.
  GdiPathData path;
  int k = 0;
  for (int i = 0; i < polygonCount; ++i) {
    for (int j = 0; j < counts[i]; ++j, ++k) {
      const Pt p = Dev(*d, points[k].x, points[k].y);
      path.Add(p.x, p.y, j == 0 ? PT_MOVETO : PT_LINETO);
    }
    path.Close();
  }
  d->Figure(path, path, true);
  return TRUE;
}

BOOL CDC::PolyBezier(const POINT* points, int count) {
  auto d = cdc::Dc(m_hDC);
  // One start point and then three points per curve: 4 points make one curve and 7 make two.
  if (!d || !points || count < 1 || (count - 1) % 3 != 0) return FALSE;
  cdc::Trace(*d,
             [&] { return "PolyBezier(" + cdc::Points(points, count) + ") " + cdc::PenText(*d) + cdc::ModeText(*d); });
  GdiPathData outline;
  for (int i = 0; i < count; ++i) {
    const Pt p = Dev(*d, points[i].x, points[i].y);
    outline.Add(p.x, p.y, i == 0 ? PT_MOVETO : PT_BEZIERTO);
  }
  d->Figure(GdiPathData(), outline, false);
  return TRUE;
}

BOOL CDC::PolyBezierTo(const POINT* points, int count) {
  auto d = cdc::Dc(m_hDC);
  // The curve starts at the current position, so the points come in plain threes, without the
  // extra start point PolyBezier needs.
  if (!d || !points || count < 3 || count % 3 != 0) return FALSE;
  cdc::Trace(
      *d, [&] { return "PolyBezierTo(" + cdc::Points(points, count) + ") " + cdc::PenText(*d) + cdc::ModeText(*d); });
  ContinueFromCurrentPosition(*d, points, count, PT_BEZIERTO);
  KeepAttributePosition(m_hDC, m_hAttribDC, points[count - 1]);
  return TRUE;
}

BOOL CDC::PolyDraw(const POINT* points, const BYTE* types, int count) {
  auto d = cdc::Dc(m_hDC);
  if (!d || !points || !types || count <= 0 || count > (1 << 24)) return FALSE;
  // A Bezier run comes in threes; anything else draws nothing.
  for (int i = 0; i < count; ++i) {
    // The close flag can be combined with a line or curve type, so it is masked off before the
    // type is compared. The whole array is checked before anything is drawn or added to the path.
    const BYTE type = types[i] & static_cast<BYTE>(~PT_CLOSEFIGURE);
    if (type == PT_BEZIERTO) {
      if (i + 2 >= count || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
          (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO) {
        return FALSE;
      }
      // Together with the loop's own step this passes over the complete group of three. For a move
      // followed by three Bezier points, i goes from 1 to 4 and the loop ends.
      i += 2;
    } else if (type != PT_MOVETO && type != PT_LINETO) {
      return FALSE;
    }
  }
  cdc::Trace(*d,
             [&] { return "PolyDraw(" + cdc::Points(points, count) + ") " + cdc::PenText(*d) + cdc::ModeText(*d); });
  GdiPathData figure;
  auto add = [&](const POINT& p, BYTE type) {
    const Pt at = Dev(*d, p.x, p.y);
    if (d->pathOpen) {
      d->PathAdd(at.x, at.y, type);
    } else {
      figure.Add(at.x, at.y, type);
    }
  };
  // Remembers where the current figure began, for the closing line. It starts as the current
  // position and changes at each PT_MOVETO.
  POINT start = d->s.currentPos;
  if (d->pathOpen) {
    PathContinue(*d);
  } else {
    // The figure begins at the current position, so an array that starts with a line or curve has
    // something to start from.
    add(start, PT_MOVETO);
  }
  for (int i = 0; i < count; ++i) {
    const BYTE type = types[i] & static_cast<BYTE>(~PT_CLOSEFIGURE);
    if (type == PT_MOVETO) start = points[i];
    add(points[i], type);
    if (types[i] & PT_CLOSEFIGURE) {
      // The figure closes with a line back to where it started.
      if (d->pathOpen) {
        // An open path marks its last point as closing. The directly drawn figure gets a real line
        // back to start instead: after points (0,0), (10,0) and (10,10) with the close flag, a
        // line to (0,0) is added.
        d->path.Close();
      } else {
        add(start, PT_LINETO);
      }
    }
  }
  // The position becomes the last point passed in, even when that point closed its figure and the
  // drawn line went back to the start.
  d->s.currentPos = points[count - 1];
  KeepAttributePosition(m_hDC, m_hAttribDC, points[count - 1]);
  if (!d->pathOpen) d->Figure(GdiPathData(), figure, false);
  return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
  auto d = cdc::Dc(m_hDC);
  if (!d) return FALSE;
  cdc::Trace(*d, [&] {
    return cdc::Format("Rectangle(%d,%d,%d,%d) ", left, top, right, bottom) + cdc::PenText(*d) + " " +
           cdc::BrushText(*d, d->s.brush.get()) + cdc::ModeText(*d);
  });
  // Right and bottom edges are excluded: the figure covers left .. right - 1.
  DevRect r = InsideFrame(*d, DevBox(*d, left, top, right, bottom));
  // Smaller than one device unit in either direction means there is nothing to draw, which counts
  // as success.
  if (r.r - r.l < 1 || r.b - r.t < 1) return TRUE;
  const double edge = ExcludedEdge(*d);
  // At scale 1, Rectangle(0,0,10,10) has its outline at 0 and 9, so it covers ten pixels each way.
  // In the advanced graphics mode the outline runs to 10. The same path serves for the fill and
  // the line.
  const GdiPathData path = RectPath(r.l, r.t, r.r - edge, r.b - edge);
  d->Figure(path, path, true);
  return TRUE;
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height) {
  auto d = cdc::Dc(m_hDC);
  if (!d) return FALSE;
  cdc::Trace(*d, [&] {
    return cdc::Format("RoundRect(%d,%d,%d,%d,%d,%d) ", left, top, right, bottom, width, height) + cdc::PenText(*d) +
           " " + cdc::BrushText(*d, d->s.brush.get()) + cdc::ModeText(*d);
  });
  DevRect r = InsideFrame(*d, DevBox(*d, left, top, right, bottom));
  if (r.r - r.l < 1 || r.b - r.t < 1) return TRUE;
  // The corner size is scaled like the box, but without the sign of the scale, so a flipped axis
  // still gives a positive size.
  const GdiPathData path = RoundRectPath(r.l, r.t, r.r - ExcludedEdge(*d), r.b - ExcludedEdge(*d),
                                         width * std::fabs(d->ScaleX()), height * std::fabs(d->ScaleY()));
  d->Figure(path, path, true);
  return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
  auto d = cdc::Dc(m_hDC);
  if (!d) return FALSE;
  cdc::Trace(*d, [&] {
    return cdc::Format("Ellipse(%d,%d,%d,%d) ", left, top, right, bottom) + cdc::PenText(*d) + " " +
           cdc::BrushText(*d, d->s.brush.get()) + cdc::ModeText(*d);
  });
  DevRect r = InsideFrame(*d, DevBox(*d, left, top, right, bottom));
  if (r.r - r.l < 1 || r.b - r.t < 1) return TRUE;
  GdiPathData path;
  const double edge = ExcludedEdge(*d);
  // Centre and radii come from the box after the excluded edge is taken off. Ellipse(0,0,11,11) at
  // scale 1 has its centre at 5 and a radius of 5, so it spans 0 to 10.
  AddEllipse(path, (r.l + r.r - edge) / 2, (r.t + r.b - edge) / 2, (r.r - edge - r.l) / 2, (r.b - edge - r.t) / 2);
  d->Figure(path, path, true);
  return TRUE;
}

namespace {

// The values index kNames in ArcFigure, so the two lists must keep the same order.
enum class ArcKind { Arc, ArcTo, Chord, Pie };

// Common code for the four arc calls. The points (x3,y3) and (x4,y4) need not lie on the ellipse:
// ArcPoints uses them just for the direction from the centre. The curve is made of short straight
// lines, not Beziers.
BOOL ArcFigure(CDC& dc, ArcKind kind, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
  auto d = cdc::Dc(dc.m_hDC);
  if (!d) return FALSE;
  static const char* const kNames[] = {"Arc", "ArcTo", "Chord", "Pie"};
  const bool filled = kind == ArcKind::Chord || kind == ArcKind::Pie;
  cdc::Trace(*d, [&] {
    return cdc::Format("%s(%d,%d,%d,%d,%d,%d,%d,%d) ", kNames[static_cast<int>(kind)], left, top, right, bottom, x3, y3,
                       x4, y4) +
           cdc::PenText(*d) + (filled ? " " + cdc::BrushText(*d, d->s.brush.get()) : "") + cdc::ModeText(*d);
  });
  DevRect r = InsideFrame(*d, DevBox(*d, left, top, right, bottom));
  // Returns before the position is touched, so an ArcTo in a box this small leaves the current
  // position where it was.
  if (r.r - r.l < 1 || r.b - r.t < 1) return TRUE;
  r.r -= ExcludedEdge(*d);
  r.b -= ExcludedEdge(*d);
  std::vector<Pt> arc = ArcPoints(*d, r, Dev(*d, x3, y3), Dev(*d, x4, y4));
  GdiPathData path;
  if (kind == ArcKind::ArcTo) {
    const Pt cur = Dev(*d, d->s.currentPos.x, d->s.currentPos.y);
    // ArcTo joins the current position to the start of the arc. In an open path PathContinue
    // provides that starting point; otherwise it becomes the first point of the local figure.
    if (d->pathOpen) {
      PathContinue(*d);
    } else {
      path.MoveTo(cur.x, cur.y);
    }
    for (const Pt& p : arc) path.LineTo(p.x, p.y);
  } else if (kind == ArcKind::Pie) {
    // Starting at the centre and closing at the end gives the pie its two straight sides.
    path.MoveTo((r.l + r.r) / 2, (r.t + r.b) / 2);
    for (const Pt& p : arc) path.LineTo(p.x, p.y);
    path.Close();
  } else {
    // Arc and Chord hold the same points. A chord is closed, which adds the straight line between
    // the ends, and it is filled.
    for (std::size_t i = 0; i < arc.size(); ++i) path.Add(arc[i].x, arc[i].y, i == 0 ? PT_MOVETO : PT_LINETO);
    if (kind == ArcKind::Chord) path.Close();
  }
  if (kind == ArcKind::ArcTo && d->pathOpen) {
    // The local path holds nothing but arc points in this case, so they can be appended as lines
    // to the figure PathContinue prepared.
    for (std::size_t i = 0; i < path.points.size(); ++i) d->PathAdd(path.points[i].x, path.points[i].y, PT_LINETO);
  } else {
    d->Figure(path, path, filled);
  }
  // The arc ends where it meets the second ray, not at (x4,y4), so the new position is computed
  // from the last arc point and converted back to logical units.
  if (kind == ArcKind::ArcTo) d->s.currentPos = d->ToLogical({ClampDeviceInt(arc.back().x), ClampDeviceInt(arc.back().y)});
  return TRUE;
}

}  // namespace

BOOL CDC::Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
  return ArcFigure(*this, ArcKind::Arc, left, top, right, bottom, x3, y3, x4, y4);
}
BOOL CDC::ArcTo(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
  return ArcFigure(*this, ArcKind::ArcTo, left, top, right, bottom, x3, y3, x4, y4);
}
BOOL CDC::Chord(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
  return ArcFigure(*this, ArcKind::Chord, left, top, right, bottom, x3, y3, x4, y4);
}
BOOL CDC::Pie(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
  return ArcFigure(*this, ArcKind::Pie, left, top, right, bottom, x3, y3, x4, y4);
}

void CDC::FillRect(const RECT* rect, CBrush* brush) {
  auto d = cdc::Dc(m_hDC);
  if (!d || !rect) return;
  auto b = gdi::FindAs<GdiBrush>(brush ? brush->m_hObject : nullptr, OBJ_BRUSH);
  cdc::Trace(*d, [&] {
    return cdc::Format("FillRect(%d,%d,%d,%d) ", rect->left, rect->top, rect->right, rect->bottom) +
           cdc::BrushText(*d, b.get());
  });
  // A null or hollow brush paints nothing. The DC's own selected brush is not used as a
  // substitute.
  if (!b || b->style == BS_NULL) return;
  const DevRect r = DevBox(*d, rect->left, rect->top, rect->right, rect->bottom);
  GdiBlt blt;
  // Right and bottom are passed on unreduced, as the edge just outside the fill. A rectangle from
  // 0 to 10 therefore fills ten pixels, 0 to 9, without the ExcludedEdge step the outlined figures
  // need.
  blt.dst = {static_cast<LONG>(r.l), static_cast<LONG>(r.t), static_cast<LONG>(r.r), static_cast<LONG>(r.b)};
  blt.pattern = d->BrushPaint(*b);
  blt.rop = PATCOPY;
  d->Backend().Blt(blt, d->Clip());
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
  auto d = cdc::Dc(m_hDC);
  if (!d || !rect) return;
  cdc::Trace(*d, [&] {
    return cdc::Format("FillSolidRect(%d,%d,%d,%d,", rect->left, rect->top, rect->right, rect->bottom) +
           cdc::Color(color) + ")";
  });
  // The framework fills through the background colour and leaves it set.
  d->s.bkColor = color;
  const DevRect r = DevBox(*d, rect->left, rect->top, rect->right, rect->bottom);
  GdiBlt blt;
  blt.dst = {static_cast<LONG>(r.l), static_cast<LONG>(r.t), static_cast<LONG>(r.r), static_cast<LONG>(r.b)};
  GdiPaint paint;
  // The colour is resolved through the DC and painted directly, so neither the selected brush nor
  // its style matters here.
  paint.color = d->Resolve(color);
  blt.pattern = paint;
  blt.rop = PATCOPY;
  d->Backend().Blt(blt, d->Clip());
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  const RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) {
  auto d = cdc::Dc(m_hDC);
  if (!d || !rect) return;
  auto b = gdi::FindAs<GdiBrush>(brush ? brush->m_hObject : nullptr, OBJ_BRUSH);
  cdc::Trace(*d, [&] {
    return cdc::Format("FrameRect(%d,%d,%d,%d) ", rect->left, rect->top, rect->right, rect->bottom) +
           cdc::BrushText(*d, b.get());
  });
  if (!b || b->style == BS_NULL) return;
  const DevRect r = DevBox(*d, rect->left, rect->top, rect->right, rect->bottom);
  if (r.r <= r.l || r.b <= r.t) return;
  // The frame is the rectangle minus the same rectangle shrunk by one pixel on each side, so it is
  // one device pixel thick at any scale. A 4 by 4 box loses its inner 2 by 2 and leaves 12 pixels.
  const auto outer = CRegionData::FromRect(static_cast<int>(r.l), static_cast<int>(r.t), static_cast<int>(r.r),
                                           static_cast<int>(r.b));
  CRegionData frame = outer;
  frame.Combine(outer, CRegionData::FromRect(static_cast<int>(r.l) + 1, static_cast<int>(r.t) + 1,
                                             static_cast<int>(r.r) - 1, static_cast<int>(r.b) - 1),
                RGN_DIFF);
  PaintRegion(*d, frame, d->BrushPaint(*b), PATCOPY);
}

void CDC::InvertRect(const RECT* rect) {
  auto d = cdc::Dc(m_hDC);
  if (!d || !rect) return;
  cdc::Trace(*d,
             [&] { return cdc::Format("InvertRect(%d,%d,%d,%d)", rect->left, rect->top, rect->right, rect->bottom); });
  const DevRect r = DevBox(*d, rect->left, rect->top, rect->right, rect->bottom);
  GdiBlt blt;
  blt.dst = {static_cast<LONG>(r.l), static_cast<LONG>(r.t), static_cast<LONG>(r.r), static_cast<LONG>(r.b)};
  // DSTINVERT works on the destination alone, so no pattern is set. Inverting the same rectangle
  // twice gives back the earlier picture.
  blt.rop = DSTINVERT;
  d->Backend().Blt(blt, d->Clip());
}

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight) {
  if (!rect) return;
  Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  // Top and left edges in one colour, bottom and right in the other; the
  // corners at top-right and bottom-left go to the second.
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  // For a 10 by 10 box the first two strips stop at 8, and the next two cover the whole of column
  // 9 and row 9, which is how the shared corners get the second colour. The strips go through
  // FillSolidRect, so the background colour ends up as bottomRight.
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

void CDC::DrawFocusRect(const RECT* rect) {
  auto d = cdc::Dc(m_hDC);
  if (!d || !rect) return;
  cdc::Trace(
      *d, [&] { return cdc::Format("DrawFocusRect(%d,%d,%d,%d)", rect->left, rect->top, rect->right, rect->bottom); });
  const DevRect r = DevBox(*d, rect->left, rect->top, rect->right, rect->bottom);
  // Here rr and b are the last column and row inside the rectangle, not the edges beyond it, so
  // the loops below include them.
  const int l = static_cast<int>(r.l), t = static_cast<int>(r.t), rr = static_cast<int>(r.r) - 1,
            b = static_cast<int>(r.b) - 1;
  if (rr < l || b < t) return;
  // Every other pixel of the outline is inverted, so drawing it twice
  // restores the picture.
  std::vector<RECT> dots;
  auto dot = [&](int x, int y) {
    // The pattern is counted from the rectangle's own corner, so its top-left pixel is always
    // inverted and the dots move with the rectangle.
    if (((x - l) + (y - t)) % 2 == 0) dots.push_back({x, y, x + 1, y + 1});
  };
  for (int x = l; x <= rr; ++x) {
    dot(x, t);
    // In a rectangle one row high, top and bottom are the same line, and its dots are listed once.
    // The test on rr below does the same for a single column.
    if (b != t) dot(x, b);
  }
  // The loop over x has already handled the corners, so the sides start one row below the top and
  // stop before the bottom.
  for (int y = t + 1; y < b; ++y) {
    dot(l, y);
    if (rr != l) dot(rr, y);
  }
  auto region = CRegionData::FromRects(dots.data(), dots.size());
  if (region) PaintRegion(*d, *region, GdiPaint(), DSTINVERT);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
  auto d = cdc::Dc(m_hDC);
  auto r = gdi::FindAs<GdiRegion>(region ? region->m_hObject : nullptr, OBJ_REGION);
  auto b = gdi::FindAs<GdiBrush>(brush ? brush->m_hObject : nullptr, OBJ_BRUSH);
  if (!d || !r || !b) return FALSE;
  RECT box{};
  r->region.GetRgnBox(&box);
  cdc::Trace(*d, [&] {
    return cdc::Format("FillRgn(%d,%d,%d,%d) ", box.left, box.top, box.right, box.bottom) + cdc::BrushText(*d, b.get());
  });
  // The brush replaces what is there, whatever the DC's drawing mode. A hollow brush still counts
  // as success.
  if (b->style != BS_NULL) PaintRegion(*d, RegionToDevice(*d, r->region), d->BrushPaint(*b), PATCOPY);
  return TRUE;
}

BOOL CDC::PaintRgn(CRgn* region) {
  auto d = cdc::Dc(m_hDC);
  auto r = gdi::FindAs<GdiRegion>(region ? region->m_hObject : nullptr, OBJ_REGION);
  if (!d || !r) return FALSE;
  RECT box{};
  r->region.GetRgnBox(&box);
  cdc::Trace(*d, [&] {
    return cdc::Format("PaintRgn(%d,%d,%d,%d) ", box.left, box.top, box.right, box.bottom) +
           cdc::BrushText(*d, d->s.brush.get()) + cdc::ModeText(*d);
  });
  if (d->s.brush && d->s.brush->style != BS_NULL) {
    // Unlike FillRgn, this uses the DC's selected brush and follows its drawing mode, which
    // RopForRop2 translates for the blit.
    PaintRegion(*d, RegionToDevice(*d, r->region), d->BrushPaint(*d->s.brush), RopForRop2(d->s.rop2));
  }
  return TRUE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
  auto d = cdc::Dc(m_hDC);
  auto r = gdi::FindAs<GdiRegion>(region ? region->m_hObject : nullptr, OBJ_REGION);
  auto b = gdi::FindAs<GdiBrush>(brush ? brush->m_hObject : nullptr, OBJ_BRUSH);
  if (!d || !r || !b || width < 0 || height < 0) return FALSE;
  cdc::Trace(*d, [&] { return cdc::Format("FrameRgn(%d,%d) ", width, height) + cdc::BrushText(*d, b.get()); });
  const CRegionData device = RegionToDevice(*d, r->region);
  // The frame is at least one device pixel thick, however small the scale: a width of 3 at scale
  // 0.1 rounds to 0 and is raised to 1.
  const int w = std::max(1, static_cast<int>(std::lround(width * std::fabs(d->ScaleX()))));
  const int h = std::max(1, static_cast<int>(std::lround(height * std::fabs(d->ScaleY()))));
  // The frame is what erosion by the brush size takes away.
  CRegionData inner = device;
  // A pixel stays in inner if the pixels w to either side and h above and below it are in the
  // region too. For a 10 by 10 square with w = h = 1, inner is the middle 8 by 8, and the frame is
  // the remaining 36 pixels.
  for (const auto& [dx, dy] : {std::pair{w, 0}, std::pair{-w, 0}, std::pair{0, h}, std::pair{0, -h}}) {
    CRegionData moved = device;
    moved.Offset(dx, dy);
    inner.Combine(inner, moved, RGN_AND);
  }
  CRegionData frame;
  frame.Combine(device, inner, RGN_DIFF);
  if (b->style != BS_NULL) PaintRegion(*d, frame, d->BrushPaint(*b), PATCOPY);
  return TRUE;
}

BOOL CDC::InvertRgn(CRgn* region) {
  auto d = cdc::Dc(m_hDC);
  auto r = gdi::FindAs<GdiRegion>(region ? region->m_hObject : nullptr, OBJ_REGION);
  if (!d || !r) return FALSE;
  cdc::Trace(*d, [&] { return "InvertRgn()"; });
  PaintRegion(*d, RegionToDevice(*d, r->region), GdiPaint(), DSTINVERT);
  return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  auto d = cdc::Dc(m_hDC);
  if (!d) return CLR_INVALID;
  cdc::Trace(*d, [&] { return cdc::Format("SetPixel(%d,%d,", x, y) + cdc::Color(color) + ")"; });
  const POINT p = d->ToDevice({x, y});
  // While recording, the surface is left alone and the answer is the resolved colour.
  if (cdc::Recording(*d)) return d->Resolve(color);
  return d->Backend().SetPixel(p.x, p.y, d->Resolve(color), d->Clip());
}

COLORREF CDC::GetPixel(int x, int y) const {
  auto d = cdc::Dc(m_hDC);
  if (!d) return CLR_INVALID;
  const POINT p = d->ToDevice({x, y});
  // A point outside the clip gives CLR_INVALID, even where the surface has a pixel.
  if (d->s.clip && !d->s.clip->PtInRegion(p.x, p.y)) return CLR_INVALID;
  return d->Backend().GetPixel(p.x, p.y);
}

BOOL CDC::ExtFloodFill(int x, int y, COLORREF color, UINT fillType) {
  auto d = cdc::Dc(m_hDC);
  if (!d || (fillType != FLOODFILLBORDER && fillType != FLOODFILLSURFACE)) return FALSE;
  cdc::Trace(*d, [&] {
    return cdc::Format("ExtFloodFill(%d,%d,%s,%u) ", x, y, cdc::Color(color).c_str(), fillType) +
           cdc::BrushText(*d, d->s.brush.get());
  });
  // The fill has to read pixels, so it fails on a backend that offers no surface.
  const GdiSurface* surface = d->Backend().Surface();
  if (!surface || !d->s.brush || d->s.brush->style == BS_NULL) return FALSE;
  const POINT seed = d->ToDevice({x, y});
  const int w = surface->width, h = surface->height;
  const CRegionData* clip = d->Clip();
  // The seed must be on the surface before fillable reads its row, and inside the clip.
  if (seed.x < 0 || seed.y < 0 || seed.x >= w || seed.y >= h || (clip && !clip->PtInRegion(seed.x, seed.y))) {
    return FALSE;
  }
  const std::uint32_t target = gdi::ToPixel(d->Resolve(color));
  auto fillable = [&](int px, int py) {
    // The top byte of the stored pixel is masked off, so the comparison is on the 24 colour bits
    // alone. In surface mode the fill spreads over pixels of the target colour; in border mode it
    // spreads until it meets that colour.
    const bool same = (surface->Row(py)[px] & 0xFFFFFF) == target;
    return fillType == FLOODFILLSURFACE ? same : !same;
  };
  if (!fillable(seed.x, seed.y)) return FALSE;
  // Row spans, grown from a stack of seeds; each pixel is visited once, so
  // the walk ends within the surface's size.
  std::vector<BYTE> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  auto at = [&](int px, int py) -> BYTE& { return seen[static_cast<std::size_t>(py) * w + px]; };
  // A pixel is open if it has not been taken yet, suits the fill and lies within the clip. There
  // is no bounds check here, so callers test the coordinates first.
  auto open = [&](int px, int py) { return !at(px, py) && fillable(px, py) && (!clip || clip->PtInRegion(px, py)); };
  std::vector<RECT> spans;
  std::vector<POINT> stack{seed};
  while (!stack.empty()) {
    const POINT p = stack.back();
    stack.pop_back();
    // A seed may have been covered by another span since it was pushed, so it is checked again
    // when it comes off the stack.
    if (!open(p.x, p.y)) continue;
    int l = p.x, r = p.x;
    while (l > 0 && open(l - 1, p.y)) --l;
    while (r + 1 < w && open(r + 1, p.y)) ++r;
    // Marking the whole span at once is what stops the rows above and below from leading back into
    // it.
    for (int i = l; i <= r; ++i) at(i, p.y) = 1;
    spans.push_back({l, p.y, r + 1, p.y + 1});
    for (int ny : {p.y - 1, p.y + 1}) {
      if (ny < 0 || ny >= h) continue;
      for (int i = l; i <= r; ++i) {
        // Pushes just the first pixel of each open run in the neighbouring row. Under a span from
        // 0 to 9 with pixels 3 to 7 open, one seed at 3 is enough, because its span then grows to
        // both sides.
        if (open(i, ny) && (i == l || !open(i - 1, ny))) stack.push_back({i, ny});
      }
    }
  }
  auto region = CRegionData::FromRects(spans.data(), spans.size());
  if (!region) return FALSE;
  // Painting waits until the search is over. Done earlier, it would change the very pixels that
  // fillable reads.
  PaintRegion(*d, *region, d->BrushPaint(*d->s.brush), RopForRop2(d->s.rop2));
  return TRUE;
}

BOOL CDC::BeginPath() {
  auto d = cdc::Dc(m_hDC);
  if (!d) return FALSE;
  cdc::Trace(*d, [&] { return "BeginPath()"; });
  // Any earlier path is dropped, finished or not. Two flags track the state: pathOpen while points
  // are being collected, pathReady once EndPath has finished the path. The path methods here do
  // not leave both set.
  d->path = GdiPathData();
  d->pathOpen = true;
  d->pathReady = false;
  return TRUE;
}

BOOL CDC::EndPath() {
  auto d = cdc::Dc(m_hDC);
  if (!d || !d->pathOpen) return FALSE;
  cdc::Trace(*d, [&] { return "EndPath()"; });
  // The points are kept. From now on drawing calls draw again, and the path waits for one of the
  // methods that need pathReady.
  d->pathOpen = false;
  d->pathReady = true;
  return TRUE;
}

BOOL CDC::AbortPath() {
  auto d = cdc::Dc(m_hDC);
  if (!d) return FALSE;
  cdc::Trace(*d, [&] { return "AbortPath()"; });
  d->path = GdiPathData();
  // Works in any state, so it also discards a path that was finished but not used.
  d->pathOpen = d->pathReady = false;
  return TRUE;
}

BOOL CDC::CloseFigure() {
  auto d = cdc::Dc(m_hDC);
  if (!d || !d->pathOpen || d->path.Empty()) return FALSE;
  cdc::Trace(*d, [&] { return "CloseFigure()"; });
  // Marks the last point and leaves the current position alone. PathContinue sees the mark, so the
  // next line starts a new figure at the current position.
  d->path.Close();
  return TRUE;
}

namespace {

// Uses up the closed path: fills and/or strokes it.
BOOL UsePath(CDC& dc, const char* name, bool fill, bool stroke) {
  auto d = cdc::Dc(dc.m_hDC);
  if (!d || !d->pathReady) return FALSE;
  cdc::Trace(*d, [&] {
    return std::string(name) + "() " + (stroke ? cdc::PenText(*d) : "") + (fill && stroke ? " " : "") +
           (fill ? cdc::BrushText(*d, d->s.brush.get()) : "") + cdc::ModeText(*d);
  });
  // The path is taken out of the DC and the ready flag cleared, so a second FillPath or StrokePath
  // fails until another path has been built.
  GdiPathData path = std::move(d->path);
  d->path = GdiPathData();
  d->pathReady = false;
  // A separate copy, because closing figures for the fill must not add closing lines to the
  // stroked outline.
  GdiPathData filled = path;
  if (fill) {
    // Filling closes every open figure.
    for (std::size_t i = 0; i < filled.types.size(); ++i) {
      // A point is the last of its figure if the array ends there or the next point is a
      // PT_MOVETO.
      const bool last = i + 1 == filled.types.size() || (filled.types[i + 1] & ~PT_CLOSEFIGURE) == PT_MOVETO;
      if (last) filled.types[i] |= PT_CLOSEFIGURE;
    }
  }
  std::optional<GdiPaint> brush;
  if (fill && d->s.brush && d->s.brush->style != BS_NULL) brush = d->BrushPaint(*d->s.brush);
  std::optional<GdiStroke> pen = stroke ? d->PenStroke() : std::nullopt;
  std::optional<GdiPaint> penPaint;
  if (pen) {
    penPaint.emplace();
    penPaint->rop2 = d->s.rop2;
    penPaint->color = d->Resolve(d->s.pen->color);
  }
  // Fill and line go out in one call, with a null pointer for whichever part is not wanted. Thus
  // FillPath passes no pen, and StrokePath no brush.
  d->Backend().Shape(filled, d->s.polyFillMode, brush ? &*brush : nullptr, path, pen ? &*pen : nullptr,
                     penPaint ? &*penPaint : nullptr, d->Clip());
  return TRUE;
}

}  // namespace

BOOL CDC::FillPath() { return UsePath(*this, "FillPath", true, false); }
BOOL CDC::StrokePath() { return UsePath(*this, "StrokePath", false, true); }
BOOL CDC::StrokeAndFillPath() { return UsePath(*this, "StrokeAndFillPath", true, true); }

BOOL CDC::FlattenPath() {
  auto d = cdc::Dc(m_hDC);
  if (!d || !d->pathReady) return FALSE;
  // The path stays ready, so it can still be filled, stroked, read or turned into a region.
  d->path = gdi::FlattenToPath(d->path);
  return TRUE;
}

int CDC::GetPath(LPPOINT points, LPBYTE types, int count) const {
  auto d = cdc::Dc(m_hDC);
  if (!d || !d->pathReady) return -1;
  const int n = static_cast<int>(d->path.points.size());
  // A count of 0 asks for the number of points, so a caller can make room and call again. An array
  // that is too small gives -1 and nothing is written.
  if (count == 0) return n;
  if (count < n || !points || !types) return -1;
  // Stored points already include the world transform, so it is undone first and the window and
  // viewport mapping after that, the reverse of how they were added. If the transform has no
  // inverse, the first step is skipped.
  const auto unturn = d->DeviceWorld().Inverse();
  for (int i = 0; i < n; ++i) {
    double x = d->path.points[i].x, y = d->path.points[i].y;
    if (unturn) {
      // The new x goes into a separate variable because the y calculation still needs the old one.
      const double ux = unturn->X(x, y);
      y = unturn->Y(x, y);
      x = ux;
    }
    const POINT device{ClampDeviceInt(x), ClampDeviceInt(y)};
    points[i] = d->ToLogical(device);
    types[i] = d->path.types[i];
  }
  return n;
}

BOOL CDC::SelectClipPath(int mode) {
  auto d = cdc::Dc(m_hDC);
  if (!d || !d->pathReady || mode < RGN_AND || mode > RGN_COPY) return FALSE;
  cdc::Trace(*d, [&] { return cdc::Format("SelectClipPath(%d)", mode); });
  // The path is used up at this point, even if making a region from it fails below.
  GdiPathData path = std::move(d->path);
  d->path = GdiPathData();
  d->pathReady = false;
  CRegionData region;
  if (!PathToRegionData(*d, path, &region)) return FALSE;
  CombineClip(*d, &region, mode);
  // The attribute DC gets the same region, so clip queries on either DC agree with what is drawn.
  if (m_hAttribDC != m_hDC) {
    if (auto a = cdc::Dc(m_hAttribDC)) CombineClip(*a, &region, mode);
  }
  return TRUE;
}

HRGN PathToRegion(HDC dc) {
  auto d = gdi::FindDc(dc);
  if (!d || !d->pathReady) return nullptr;
  // As in SelectClipPath, the path is gone afterwards whether or not a region comes out. On
  // success the region becomes a new object with its own handle.
  GdiPathData path = std::move(d->path);
  d->path = GdiPathData();
  d->pathReady = false;
  CRegionData region;
  if (!PathToRegionData(*d, path, &region)) return nullptr;
  auto object = std::make_shared<GdiRegion>();
  object->region = std::move(region);
  return static_cast<HRGN>(gdi::Insert(object));
}

int CDC::SelectClipRgn(CRgn* region) { return SelectClipRgn(region, RGN_COPY); }

int CDC::SelectClipRgn(CRgn* region, int mode) {
  auto r = gdi::FindAs<GdiRegion>(region ? region->m_hObject : nullptr, OBJ_REGION);
  // A CRgn whose handle is not a region is an error. Passing it on as null would remove the clip
  // in copy mode.
  if (region && region->m_hObject && !r) return ERROR;
  if (auto out = cdc::Dc(m_hDC)) {
    if (r) {
      RECT box{};
      r->region.GetRgnBox(&box);
      cdc::Trace(*out, [&] {
        return cdc::Format("SelectClipRgn(%d,%d,%d,%d,%d)", box.left, box.top, box.right, box.bottom, mode);
      });
    } else {
      cdc::Trace(*out, [&] { return cdc::Format("SelectClipRgn(null,%d)", mode); });
    }
  }
  // The region is used as it is, in device units, while FillRgn and PaintRgn map theirs from
  // logical units.
  return OnBothClip(r ? &r->region : nullptr, mode);
}

int CDC::OnBothClip(const CRegionData* region, int mode) {
  int result = ERROR;
  if (m_hAttribDC != m_hDC) {
    if (auto a = cdc::Dc(m_hAttribDC)) result = CombineClip(*a, region, mode);
  }
  // The output DC comes second so that its result is the one returned. ERROR remains if neither DC
  // exists.
  if (auto d = cdc::Dc(m_hDC)) result = CombineClip(*d, region, mode);
  return result;
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  auto d = cdc::Dc(m_hDC);
  if (!d) return ERROR;
  cdc::Trace(*d, [&] { return cdc::Format("IntersectClipRect(%d,%d,%d,%d)", left, top, right, bottom); });
  const DevRect r = DevBox(*d, left, top, right, bottom);
  // Under a world transform the rectangle may turn into a quadrilateral, so it goes to
  // RegionToDevice in logical units, sorted but not yet mapped. Otherwise the mapped box is
  // enough.
  const CRegionData rect = d->HasWorld()
                               ? RegionToDevice(*d, CRegionData::FromRect(std::min(left, right), std::min(top, bottom),
                                                                          std::max(left, right), std::max(top, bottom)))
                               : CRegionData::FromRect(static_cast<int>(r.l), static_cast<int>(r.t),
                                                       static_cast<int>(r.r), static_cast<int>(r.b));
  return OnBothClip(&rect, RGN_AND);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
  auto d = cdc::Dc(m_hDC);
  if (!d) return ERROR;
  cdc::Trace(*d, [&] { return cdc::Format("ExcludeClipRect(%d,%d,%d,%d)", left, top, right, bottom); });
  const DevRect r = DevBox(*d, left, top, right, bottom);
  const CRegionData rect = d->HasWorld()
                               ? RegionToDevice(*d, CRegionData::FromRect(std::min(left, right), std::min(top, bottom),
                                                                          std::max(left, right), std::max(top, bottom)))
                               : CRegionData::FromRect(static_cast<int>(r.l), static_cast<int>(r.t),
                                                       static_cast<int>(r.r), static_cast<int>(r.b));
  // RGN_DIFF on a DC without a clip starts from the whole surface, so this call leaves a clip
  // region set even if there was none.
  return OnBothClip(&rect, RGN_DIFF);
}

int CDC::OffsetClipRgn(int dx, int dy) {
  auto d = cdc::Dc(m_hDC);
  if (!d) return ERROR;
  // A distance is scaled but takes no origin: 10 logical units at scale 2 move the clip by 20
  // pixels.
  const int ddx = ClampDeviceInt(dx * d->ScaleX());
  const int ddy = ClampDeviceInt(dy * d->ScaleY());
  for (HDC h : {m_hAttribDC, m_hDC}) {
    auto x = cdc::Dc(h);
    if (x && x->s.clip) x->s.clip->Offset(ddx, ddy);
    // Stops after the first pass when both handles are the same DC, which would otherwise be
    // shifted twice.
    if (h == m_hDC || m_hAttribDC == m_hDC) break;
  }
  return d->s.clip ? d->s.clip->Kind() : SIMPLEREGION;
}

int CDC::GetClipBox(LPRECT rect) const {
  auto d = cdc::Dc(m_hDC);
  if (!d || !rect) return ERROR;
  RECT box = DeviceBounds(*d);
  int kind = SIMPLEREGION;
  if (d->s.clip) {
    CRegionData visible = *d->s.clip;
    kind = visible.GetRgnBox(&box);
  }
  // The box is converted back to logical units, and the corners are sorted again because a
  // negative scale swaps them.
  POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
  for (POINT& p : corners) p = d->ToLogical(p);
  rect->left = std::min(corners[0].x, corners[1].x);
  rect->right = std::max(corners[0].x, corners[1].x);
  rect->top = std::min(corners[0].y, corners[1].y);
  rect->bottom = std::max(corners[0].y, corners[1].y);
  return kind;
}

BOOL CDC::PtVisible(int x, int y) const {
  auto d = cdc::Dc(m_hDC);
  if (!d) return FALSE;
  const POINT p = d->ToDevice({x, y});
  return (!d->s.clip || d->s.clip->PtInRegion(p.x, p.y)) ? TRUE : FALSE;
}

BOOL CDC::RectVisible(const RECT* rect) const {
  auto d = cdc::Dc(m_hDC);
  if (!d || !rect) return FALSE;
  const DevRect r = DevBox(*d, rect->left, rect->top, rect->right, rect->bottom);
  const RECT device{static_cast<LONG>(r.l), static_cast<LONG>(r.t), static_cast<LONG>(r.r), static_cast<LONG>(r.b)};
  // Without a clip, any rectangle that is not empty counts as visible. With one, it has to touch
  // the clip region.
  if (!d->s.clip) return (device.right > device.left && device.bottom > device.top) ? TRUE : FALSE;
  return d->s.clip->RectInRegion(device) ? TRUE : FALSE;
}

int CDC::GetClipRgn(CRgn* region) const {
  auto d = cdc::Dc(m_hDC);
  auto r = gdi::FindAs<GdiRegion>(region ? region->m_hObject : nullptr, OBJ_REGION);
  if (!d || !r) return -1;
  // Returns 0 for no clip and 1 when a copy was made, so a caller can tell an unclipped DC from
  // one with an empty clip. The copy is in device units.
  if (!d->s.clip) return 0;
  r->region = *d->s.clip;
  return 1;
}

BOOL CDC::ScrollDC(int dx, int dy, const RECT* scrollRect, const RECT* clipRect, CRgn* updateRegion,
                   LPRECT updateRect) {
  auto d = cdc::Dc(m_hDC);
  if (!d) return FALSE;
  cdc::Trace(*d, [&] { return cdc::Format("ScrollDC(%d,%d)", dx, dy); });
  // A null rectangle means the whole surface.
  auto deviceRect = [&](const RECT* r) {
    if (!r) return DeviceBounds(*d);
    const DevRect b = DevBox(*d, r->left, r->top, r->right, r->bottom);
    return RECT{static_cast<LONG>(b.l), static_cast<LONG>(b.t), static_cast<LONG>(b.r), static_cast<LONG>(b.b)};
  };
  RECT area = deviceRect(scrollRect);
  if (clipRect) {
    const RECT c = deviceRect(clipRect);
    IntersectRect(&area, &area, &c);
  }
  const int ddx = ClampDeviceInt(dx * d->ScaleX());
  const int ddy = ClampDeviceInt(dy * d->ScaleY());
  // The pixels move first; the rest works out by geometry what needs repainting.
  d->Backend().Scroll(area, ddx, ddy, d->Clip());
  // What the move left uncovered: the area without its moved copy.
  CRegionData whole = CRegionData::FromRect(area);
  CRegionData moved = whole;
  // For an area 100 wide and a shift of 10 to the right, the copy covers 10 to 110, and the strip
  // from 0 to 10 is left uncovered. The update region stays in device units, while updateRect is
  // converted to logical ones.
  moved.Offset(ddx, ddy);
  CRegionData uncovered;
  uncovered.Combine(whole, moved, RGN_DIFF);
  if (auto r = gdi::FindAs<GdiRegion>(updateRegion ? updateRegion->m_hObject : nullptr, OBJ_REGION)) {
    r->region = uncovered;
  }
  if (updateRect) {
    RECT box{};
    uncovered.GetRgnBox(&box);
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    // An empty box is not converted, since a shifted origin would turn its zeros into some other
    // position.
    if (!uncovered.IsEmpty()) {
      for (POINT& p : corners) p = d->ToLogical(p);
    }
    *updateRect = {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                   std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
  }
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  cdc::TempDC d(dc);
  // Checked here because CDC::MoveTo returns a point and cannot report a failure.
  if (!cdc::Dc(dc)) return FALSE;
  const CPoint old = d.MoveTo(x, y);
  if (previous) *previous = old;
  return TRUE;
}
BOOL LineTo(HDC dc, int x, int y) { return cdc::TempDC(dc).LineTo(x, y); }
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return cdc::TempDC(dc).Rectangle(left, top, right, bottom);
}
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  return cdc::TempDC(dc).Ellipse(left, top, right, bottom);
}
BOOL Polygon(HDC dc, const POINT* points, int count) { return cdc::TempDC(dc).Polygon(points, count); }
BOOL Polyline(HDC dc, const POINT* points, int count) { return cdc::TempDC(dc).Polyline(points, count); }
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  cdc::TempDC d(dc);
  // CDC::FillRect returns nothing, so the DC and the brush are tested here to give the caller a
  // result.
  if (!cdc::Dc(dc) || !gdi::Find(brush, OBJ_BRUSH)) return 0;
  cdc::Borrowed<CBrush> b(brush);
  d.FillRect(rect, &b);
  return 1;
}
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  cdc::TempDC d(dc);
  if (!cdc::Dc(dc) || !gdi::Find(brush, OBJ_BRUSH)) return 0;
  cdc::Borrowed<CBrush> b(brush);
  d.FrameRect(rect, &b);
  return 1;
}
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  cdc::Borrowed<CRgn> r(region);
  cdc::Borrowed<CBrush> b(brush);
  return cdc::TempDC(dc).FillRgn(&r, &b);
}
int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }
// Wraps the plain handles and hands over to CDC::SelectClipRgn, so a region that cannot be found
// and the different modes are treated as they are there.
int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  cdc::Borrowed<CRgn> r(region);
  return cdc::TempDC(dc).SelectClipRgn(r.Get(), mode);
}
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return cdc::TempDC(dc).IntersectClipRect(left, top, right, bottom);
}
int GetClipBox(HDC dc, LPRECT rect) { return cdc::TempDC(dc).GetClipBox(rect); }
