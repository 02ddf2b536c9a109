// Regions as exact integer pixel sets: y-sorted bands of x-sorted rectangles.
#include "platform/gdi/Region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

using Span = std::pair<LONG, LONG>;  // [first, second)
using Spans = std::vector<Span>;

// It stands for a boundary that does not exist: being larger than any LONG, it loses each std::min
// against a real coordinate, so an exhausted list needs no branch of its own.
constexpr std::int64_t kInfinity = std::numeric_limits<std::int64_t>::max();
// Edge crossings a polygon may compute before it is refused as too costly.
constexpr std::size_t kMaxPolygonWork = std::size_t{1} << 28;

// With coordinates held to 2^27 either way, a difference is at most 2^28, so the products in
// CrossingColumn stay near 2^57 and those in EllipseHalfSpan near 2^112, inside their integer
// types.
LONG ClampCoordinate(std::int64_t v) {
  return static_cast<LONG>(std::clamp<std::int64_t>(v, -CRegionData::kCoordinateLimit, CRegionData::kCoordinateLimit));
}

// Sorts spans and joins the overlapping and touching ones, dropping empty
// ones, so that a band holds them in canonical form.
void NormalizeSpans(Spans& spans) {
  // Empty spans go first, because the joining pass below would keep one that stands apart, such as
  // [9, 9), as a rectangle of no width.
  spans.erase(std::remove_if(spans.begin(), spans.end(), [](const Span& s) { return s.first >= s.second; }),
              spans.end());
  std::sort(spans.begin(), spans.end());
  std::size_t out = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Less-or-equal also joins spans that only touch: [1, 3), [3, 5) and [8, 9) become [1, 5) and
    // [8, 9).
    if (out > 0 && spans[i].first <= spans[out - 1].second) {
      // The larger end is kept because a span may lie wholly inside the one before: [0, 10)
      // followed by [2, 4) must still end at 10.
      spans[out - 1].second = std::max(spans[out - 1].second, spans[i].second);
    } else {
      spans[out++] = spans[i];
    }
  }
  spans.resize(out);
}

// Floor and ceiling of n / d for d > 0.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
  // Integer division truncates towards zero, so a negative quotient with a remainder is one too
  // high: -7 / 2 gives -3 with remainder -1, and the decrement makes it -4.
  std::int64_t q = n / d;
  if ((n % d != 0) && (n < 0)) --q;
  return q;
}
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return -FloorDiv(-n, d); }

bool ApplyMode(int mode, bool inA, bool inB) {
  switch (mode) {
    case RGN_AND:
      return inA && inB;
    case RGN_OR:
      return inA || inB;
    case RGN_XOR:
      return inA != inB;
    default:  // RGN_DIFF
      return inA && !inB;
  }
}

// Merges two canonical span lists of one band under a combine mode.
void CombineSpans(const RECT* a, std::size_t na, const RECT* b, std::size_t nb, int mode, Spans& out) {
  // This sweeps the boundaries of both lists from left to right, toggling inA and inB, and emits a
  // span whenever the combined state falls back to outside. For XOR of [0, 4) and [2, 6) the
  // boundaries 0, 2, 4 and 6 give [0, 2) and [4, 6).
  out.clear();
  std::size_t pa = 0;  // boundary index: 2k is rect k's left, 2k + 1 its right
  std::size_t pb = 0;
  bool inA = false;
  bool inB = false;
  bool wasIn = false;
  LONG start = 0;
  auto boundary = [](const RECT* r, std::size_t p) { return (p & 1) ? r[p / 2].right : r[p / 2].left; };
  while (pa < 2 * na || pb < 2 * nb) {
    const std::int64_t xa = pa < 2 * na ? boundary(a, pa) : kInfinity;
    const std::int64_t xb = pb < 2 * nb ? boundary(b, pb) : kInfinity;
    const std::int64_t x = std::min(xa, xb);
    // Boundaries at the same x are both taken before the mode is applied. For OR of [0, 2) and [2,
    // 4), A ends and B starts in one step, so the state stays inside and one span [0, 4) results.
    // Handling them one after the other would split it and break the canonical form.
    if (xa == x) {
      inA = !inA;
      ++pa;
    }
    if (xb == x) {
      inB = !inB;
      ++pb;
    }
    const bool in = ApplyMode(mode, inA, inB);
    if (in && !wasIn) start = static_cast<LONG>(x);
    if (!in && wasIn) out.emplace_back(start, static_cast<LONG>(x));
    wasIn = in;
  }
}

// The extent [first, last) of the band starting at index i.
std::size_t BandEnd(const std::vector<RECT>& rects, std::size_t i) {
  // The index must be valid, since the rectangle at i is read as soon as there is another one
  // after it.
  std::size_t j = i + 1;
  while (j < rects.size() && rects[j].top == rects[i].top) ++j;
  return j;
}

}  // namespace

// Appends bands from top to bottom, keeping the rectangle list canonical.
class CRegionBuilder {
 public:
  explicit CRegionBuilder(CRegionData& region) : m_region(region) { m_region.m_rects.clear(); }

  // Spans must be canonical and bands must come in order without overlap.
  // False when the region grows past the rectangle limit.
  bool AddBand(LONG top, LONG bottom, const Spans& spans) {
    // A skipped band leaves a gap: the next band's top then differs from the last bottom, so the
    // two are not coalesced across it.
    if (spans.empty() || top >= bottom) return true;
    std::vector<RECT>& rects = m_region.m_rects;
    const std::size_t lastCount = rects.size() - m_lastBand;
    // A band can extend the last one only if it starts exactly where that one ends and has the
    // same spans. Rows 0 to 1 and 1 to 2, both with span [2, 5), become one rectangle from 0 to 2.
    if (!rects.empty() && rects.back().bottom == top && lastCount == spans.size()) {
      bool same = true;
      for (std::size_t k = 0; k < spans.size() && same; ++k) {
        same = rects[m_lastBand + k].left == spans[k].first && rects[m_lastBand + k].right == spans[k].second;
      }
      if (same) {
        // The bottom moves for the whole band, since BandEnd and the searches in PtInRegion rely
        // on its rectangles sharing top and bottom.
        for (std::size_t k = m_lastBand; k < rects.size(); ++k) rects[k].bottom = bottom;
        return true;
      }
    }
    // The limit is tested before anything is appended, so a band is never stored in part.
    // Coalescing above adds no rectangle and is not limited.
    if (rects.size() + spans.size() > CRegionData::kMaxRects) return false;
    m_lastBand = rects.size();
    for (const Span& s : spans) rects.push_back(RECT{s.first, top, s.second, bottom});
    return true;
  }

  // Must be called after the last band, as AddBand leaves the bounds alone. The order of the list
  // gives top and bottom from its first and last rectangle, but left and right need the scan over
  // all of them.
  void Finish() {
    RECT& b = m_region.m_bounds;
    const std::vector<RECT>& rects = m_region.m_rects;
    if (rects.empty()) {
      b = RECT{0, 0, 0, 0};
      return;
    }
    b = RECT{rects.front().left, rects.front().top, rects.front().right, rects.back().bottom};
    for (const RECT& r : rects) {
      b.left = std::min(b.left, r.left);
      b.right = std::max(b.right, r.right);
    }
  }

 private:
  CRegionData& m_region;
  std::size_t m_lastBand = 0;
};

namespace {

struct Edge {
  std::int64_t x0, y0, x1, y1;  // y0 < y1
  int direction;                // +1 when the polygon runs downwards along it
};

// The first pixel column whose centre is at or right of the edge's crossing
// with the centre line of row y: ceil(x - 0.5) in exact arithmetic.
std::int64_t CrossingColumn(const Edge& e, std::int64_t y) {
  // The edge meets the line y + 0.5 at x0 + (2(y - y0) + 1) * dx / (2 dy); subtracting 0.5 and
  // using the common denominator 2 dy gives the formula. For an edge from (0, 0) to (4, 4), row 1
  // gives (0 + 12 - 4) / 8 = 1: the crossing is at 1.5, exactly the centre of column 1.
  const std::int64_t dy = e.y1 - e.y0;
  const std::int64_t dx = e.x1 - e.x0;
  return CeilDiv(2 * e.x0 * dy + (2 * (y - e.y0) + 1) * dx - dy, 2 * dy);
}

std::optional<CRegionData> RasterisePolygons(std::vector<Edge> edges, int fillMode) {
  CRegionData region;
  CRegionBuilder builder(region);
  if (edges.empty()) {
    builder.Finish();
    return region;
  }
  // The sort must come before any pointer is put in the active list, and the vector must not
  // change afterwards, because those pointers refer to its elements.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<const Edge*> active;
  std::vector<std::pair<std::int64_t, int>> crossings;
  Spans spans;
  std::size_t next = 0;
  std::size_t rowsDone = 0;
  std::size_t work = 0;
  std::int64_t y = edges.front().y0;
  auto buildSpans = [&](std::int64_t row, bool vertical) {
    crossings.clear();
    // For a vertical edge the crossing formula reduces to ceil(x0 - 0.5), which is x0 for an
    // integer, so the division can be skipped.
    for (const Edge* e : active) crossings.emplace_back(vertical ? e->x0 : CrossingColumn(*e, row), e->direction);
    std::sort(crossings.begin(), crossings.end());
    spans.clear();
    // Crossings are taken in pairs as entry and exit. Closed polygons cross a row an even number
    // of times, so none is left over.
    if (fillMode == ALTERNATE) {
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        spans.emplace_back(static_cast<LONG>(crossings[k].first), static_cast<LONG>(crossings[k + 1].first));
      }
    } else {
      // A span runs from where the winding number leaves zero to where it returns. Two nested
      // squares drawn the same way, [0, 10) and [3, 6), count 1, 2, 1, 0 and fill all of [0, 10),
      // where ALTERNATE leaves [3, 6) out.
      int winding = 0;
      std::int64_t start = 0;
      for (const auto& [x, direction] : crossings) {
        const int before = winding;
        winding += direction;
        if (before == 0 && winding != 0) start = x;
        if (before != 0 && winding == 0) spans.emplace_back(static_cast<LONG>(start), static_cast<LONG>(x));
      }
    }
    // Crossings that round to the same column can leave empty or touching spans, which AddBand
    // does not accept.
    NormalizeSpans(spans);
  };
  while (true) {
    while (next < edges.size() && edges[next].y0 <= y) active.push_back(&edges[next++]);
    // An edge covers rows y0 up to but not including y1. At a shared vertex the edge ending there
    // leaves just as the next one enters, so the vertex is not counted twice.
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->y1 <= y; }),
                 active.end());
    // Between polygons that lie apart vertically, the sweep jumps straight to the next edge's
    // first row instead of walking the empty ones.
    if (active.empty()) {
      if (next >= edges.size()) break;
      y = edges[next].y0;
      continue;
    }
    // This finds the next row at which the active set changes. It is always past y, because edges
    // starting at or before y were just added and those ending there removed, so the loop
    // advances.
    std::int64_t eventY = next < edges.size() ? edges[next].y0 : kInfinity;
    bool allVertical = true;
    for (const Edge* e : active) {
      eventY = std::min(eventY, e->y1);
      allVertical = allVertical && e->x0 == e->x1;
    }
    // With only vertical edges active, each row up to the event has the same spans, so one band
    // covers them all. A tall upright rectangle therefore costs one step and does not count
    // towards the row limit.
    if (allVertical) {
      buildSpans(y, true);
      if (!builder.AddBand(static_cast<LONG>(y), static_cast<LONG>(eventY), spans)) return std::nullopt;
      y = eventY;
      continue;
    }
    for (; y < eventY; ++y) {
      // Rows and crossings are limited separately: few rows with very many edges can cost as much
      // as many rows with few.
      work += active.size();
      if (++rowsDone > CRegionData::kMaxRasterRows || work > kMaxPolygonWork) return std::nullopt;
      buildSpans(y, false);
      if (!builder.AddBand(static_cast<LONG>(y), static_cast<LONG>(y + 1), spans)) return std::nullopt;
    }
  }
  builder.Finish();
  return region;
}

// For a row centred Y half-pixels from an ellipse's centre (in units where
// the ellipse spans A by B), the largest |X| of the same parity as A + 1
// with X^2 B^2 + Y^2 A^2 <= A^2 B^2, or -1 when there is none.
std::int64_t EllipseHalfSpan(std::int64_t A, std::int64_t B, std::int64_t Y) {
  using Wide = __int128;
  const Wide a2 = static_cast<Wide>(A) * A;
  const Wide b2 = static_cast<Wide>(B) * B;
  // The ellipse inequality is rearranged to X^2 B^2 <= A^2 (B^2 - Y^2), so each candidate X can be
  // tested exactly in integers.
  const Wide limit = a2 * (b2 - static_cast<Wide>(Y) * Y);
  if (limit < 0) return -1;
  const long double ratio = 1.0L - (static_cast<long double>(Y) * Y) / (static_cast<long double>(B) * B);
  // The floating-point root is only a first guess; the two loops below move it to the exact
  // largest value that fits, so rounding cannot shift the outline.
  std::int64_t m = static_cast<std::int64_t>(std::sqrt(std::max(ratio, 0.0L)) * A);
  auto fits = [&](std::int64_t x) { return static_cast<Wide>(x) * x * b2 <= limit; };
  while (m > 0 && !fits(m)) --m;
  while (fits(m + 1)) ++m;
  // Pixel centres, measured in half pixels from the middle, have the parity of A + 1, so a value
  // of the other parity steps inwards to the next centre. For A = B = 4 and Y = -3, the largest
  // fit is 2 and the result 1. From 0 the step gives -1, meaning no pixel.
  if (((m ^ (A + 1)) & 1) != 0) --m;
  return m;
}

// The first pixel column of the ellipse inscribed in [l, l + A) x [t, t + B)
// on row y, or l + A when the row holds none.
std::int64_t EllipseRowStart(std::int64_t l, std::int64_t t, std::int64_t A, std::int64_t B, std::int64_t y) {
  const std::int64_t Y = 2 * y + 1 - (2 * t + B);
  const std::int64_t X = EllipseHalfSpan(A, B, Y);
  // The value returned for an empty row puts the start at the right edge, so in FromEllipse the
  // mirrored end falls before it and the row is dropped.
  if (X < 0) return l + A;
  // This solves 2x + 1 - (2l + A) = -X for x, and the matching parity makes the division exact. A
  // 4 by 4 ellipse at 0 has X = 1 on row 0, so start = (-1 + 4 - 1) / 2 = 1 and the row is [1, 3).
  return (-X + 2 * l + A - 1) / 2;
}

void Normalize(std::int64_t& a, std::int64_t& b) {
  if (a > b) std::swap(a, b);
}

}  // namespace

namespace {

// True when the rectangles are non-empty bands in order, each band's
// rectangles sorted and apart: the form GetRegionData writes.
bool BandOrdered(const RECT* rects, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    if (r.left >= r.right || r.top >= r.bottom) return false;
    if (i == 0) continue;
    const RECT& p = rects[i - 1];
    if (p.top == r.top) {
      // Touching rectangles in a band are rejected too, since AddBand takes its spans as already
      // joined. Neighbouring bands with equal spans may pass, because AddBand coalesces those
      // itself.
      if (p.bottom != r.bottom || p.right >= r.left) return false;
    } else if (p.bottom > r.top) {
      return false;
    }
  }
  return true;
}

// Joins halves recursively, so that the cost stays near n log n and the
// memory near n.
bool UnionOfRange(const RECT* rects, std::size_t count, CRegionData* out) {
  if (count == 0) {
    *out = CRegionData();
    return true;
  }
  if (count == 1) {
    // The test for emptiness has to come before FromRect, which would swap the corners of an
    // inverted rectangle and give it an area.
    const RECT& r = rects[0];
    *out = (r.left < r.right && r.top < r.bottom) ? CRegionData::FromRect(r) : CRegionData();
    return true;
  }
  CRegionData first;
  CRegionData second;
  // From two rectangles up, both halves are non-empty and smaller, so the recursion ends; three
  // split into one and two.
  const std::size_t half = count / 2;
  if (!UnionOfRange(rects, half, &first) || !UnionOfRange(rects + half, count - half, &second)) return false;
  return out->Combine(first, second, RGN_OR) != ERROR;
}

}  // namespace

CRegionData CRegionData::FromRect(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  CRegionData region;
  CRegionBuilder builder(region);
  // A zero width is caught here because a list holding one empty span is not an empty list, and
  // AddBand would store it. A zero height is left to AddBand.
  if (left < right) builder.AddBand(top, bottom, Spans{{left, right}});
  builder.Finish();
  return region;
}

std::optional<CRegionData> CRegionData::FromRects(const RECT* rects, std::size_t count) {
  if (count > 0 && rects == nullptr) return std::nullopt;
  if (count > kMaxRects) return std::nullopt;
  CRegionData region;
  if (BandOrdered(rects, count)) {
    // The usual case for stored regions: the bands go straight in.
    CRegionBuilder builder(region);
    Spans spans;
    for (std::size_t i = 0; i < count;) {
      spans.clear();
      std::size_t j = i;
      for (; j < count && rects[j].top == rects[i].top; ++j) spans.emplace_back(rects[j].left, rects[j].right);
      // The result needs no check: the bands hold at most count rectangles in total, and count was
      // tested against kMaxRects above.
      builder.AddBand(rects[i].top, rects[i].bottom, spans);
      i = j;
    }
    builder.Finish();
    return region;
  }
  if (!UnionOfRange(rects, count, &region)) return std::nullopt;
  return region;
}

std::optional<CRegionData> CRegionData::FromEllipse(int left, int top, int right, int bottom) {
  std::int64_t l = ClampCoordinate(left), t = ClampCoordinate(top);
  std::int64_t r = ClampCoordinate(right), b = ClampCoordinate(bottom);
  Normalize(l, r);
  Normalize(t, b);
  const std::int64_t A = r - l;
  const std::int64_t B = b - t;
  CRegionData region;
  CRegionBuilder builder(region);
  if (A > 0 && B > 0) {
    if (static_cast<std::uint64_t>(B) > kMaxRasterRows) return std::nullopt;
    for (std::int64_t y = t; y < b; ++y) {
      const std::int64_t start = EllipseRowStart(l, t, A, B, y);
      // The row's end is its start mirrored about the middle of the rectangle, so only the left
      // side is computed. With l = 0, r = 4 and start = 1 the end is 3.
      const Spans spans{{static_cast<LONG>(start), static_cast<LONG>(l + r - start)}};
      if (!builder.AddBand(static_cast<LONG>(y), static_cast<LONG>(y + 1), start < l + r - start ? spans : Spans{}))
        return std::nullopt;
    }
  }
  builder.Finish();
  return region;
}

std::optional<CRegionData> CRegionData::FromRoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                                                      int ellipseHeight) {
  std::int64_t l = ClampCoordinate(left), t = ClampCoordinate(top);
  std::int64_t r = ClampCoordinate(right), b = ClampCoordinate(bottom);
  Normalize(l, r);
  Normalize(t, b);
  // The absolute value is taken in 64 bits because the most negative int has no positive
  // counterpart in 32.
  const std::int64_t w = std::clamp<std::int64_t>(std::abs(static_cast<std::int64_t>(ellipseWidth)), 0, r - l);
  const std::int64_t h = std::clamp<std::int64_t>(std::abs(static_cast<std::int64_t>(ellipseHeight)), 0, b - t);
  if (w == 0 || h == 0) return FromRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r),
                                        static_cast<int>(b));
  CRegionData region;
  CRegionBuilder builder(region);
  // For an odd height the ellipse's middle row belongs to neither corner: a height of 5 gives two
  // rows at the top and two at the bottom, and the full band takes the rest.
  const std::int64_t cornerRows = h / 2;
  if (static_cast<std::uint64_t>(2 * cornerRows) > kMaxRasterRows) return std::nullopt;
  // The corner rows follow the top-left quarter of the corner ellipse and
  // are mirrored to the right and to the bottom; the rows between are full.
  auto addRow = [&](std::int64_t y, std::int64_t top, std::int64_t bottom, std::int64_t cornerRow) {
    const std::int64_t start = EllipseRowStart(l, t, w, h, cornerRow);
    const Spans spans{{static_cast<LONG>(start), static_cast<LONG>(l + r - start)}};
    return builder.AddBand(static_cast<LONG>(top), static_cast<LONG>(bottom),
                           start < l + r - start ? spans : Spans{});
  };
  for (std::int64_t y = t; y < t + cornerRows; ++y) {
    if (!addRow(y, y, y + 1, y)) return std::nullopt;
  }
  // When the corners take up the full height this band is empty and AddBand ignores it. Otherwise
  // it adds one rectangle after at most 2^21 single-rectangle rows, which cannot reach the limit.
  builder.AddBand(static_cast<LONG>(t + cornerRows), static_cast<LONG>(b - cornerRows),
                  Spans{{static_cast<LONG>(l), static_cast<LONG>(r)}});
  for (std::int64_t y = b - cornerRows; y < b; ++y) {
    // The lowest row uses the ellipse's first row and so on upwards: with t = 0 and b = 10, row 9
    // maps to 0 and row 8 to 1.
    if (!addRow(y, y, y + 1, t + (b - 1 - y))) return std::nullopt;
  }
  builder.Finish();
  return region;
}

std::optional<CRegionData> CRegionData::FromPolygon(const POINT* points, int count, int fillMode) {
  const INT counts[1] = {count};
  return FromPolyPolygon(points, counts, 1, fillMode);
}

std::optional<CRegionData> CRegionData::FromPolyPolygon(const POINT* points, const INT* counts, int polygonCount,
                                                        int fillMode) {
  if (fillMode != ALTERNATE && fillMode != WINDING) return std::nullopt;
  if (polygonCount < 0 || (polygonCount > 0 && counts == nullptr)) return std::nullopt;
  std::size_t total = 0;
  for (int p = 0; p < polygonCount; ++p) {
    // Negative counts are refused before the cast, which would turn them into huge sizes, and
    // testing the limit after each addition keeps the total from overflowing.
    if (counts[p] < 0) return std::nullopt;
    total += static_cast<std::size_t>(counts[p]);
    if (total > kMaxRects) return std::nullopt;
  }
  if (total > 0 && points == nullptr) return std::nullopt;
  std::vector<Edge> edges;
  edges.reserve(total);
  std::size_t first = 0;
  for (int p = 0; p < polygonCount; ++p) {
    const std::size_t n = static_cast<std::size_t>(counts[p]);
    for (std::size_t i = 0; i < n; ++i) {
      const POINT& a = points[first + i];
      // The modulo closes the polygon by joining the last point to the first. A single point joins
      // itself and is dropped below as horizontal.
      const POINT& b = points[first + (i + 1) % n];
      Edge e{ClampCoordinate(a.x), ClampCoordinate(a.y), ClampCoordinate(b.x), ClampCoordinate(b.y), 1};
      // Horizontal edges cross no line of pixel centres, and CrossingColumn would divide by zero
      // on them.
      if (e.y0 == e.y1) continue;
      // A sloped edge is walked row by row; one taller than the row limit
      // cannot succeed, so it is refused before any work.
      if (e.x0 != e.x1 && static_cast<std::uint64_t>(std::abs(e.y1 - e.y0)) > kMaxRasterRows) return std::nullopt;
      // Storing edges top to bottom means a line yields the same columns whichever way it is
      // drawn, so polygons sharing an edge meet without gap or overlap. The original sense
      // survives in direction for the winding count.
      if (e.y0 > e.y1) {
        std::swap(e.x0, e.x1);
        std::swap(e.y0, e.y1);
        e.direction = -1;
      }
      edges.push_back(e);
    }
    first += n;
  }
  return RasterisePolygons(std::move(edges), fillMode);
}

std::optional<CRegionData> CRegionData::ExtCreateRegion(const void* data, std::size_t dataBytes) {
  if (data == nullptr || dataBytes < sizeof(RGNDATAHEADER)) return std::nullopt;
  RGNDATAHEADER header;
  // The header is copied out because the bytes need not be aligned for direct access.
  std::memcpy(&header, data, sizeof header);
  if (header.dwSize != sizeof(RGNDATAHEADER) || header.iType != RDH_RECTANGLES) return std::nullopt;
  // The subtraction cannot wrap, as the size was checked against the header above. Comparing
  // nCount with this quotient bounds it before it is multiplied or used to allocate.
  const std::size_t available = (dataBytes - sizeof(RGNDATAHEADER)) / sizeof(RECT);
  if (header.nCount > available || header.nCount > kMaxRects) return std::nullopt;
  const std::size_t rectBytes = static_cast<std::size_t>(header.nCount) * sizeof(RECT);
  // A size of zero is accepted as unspecified; any other value must cover the rectangles and fit
  // in the data. The header's rcBound is not used, since the bounds are computed afresh from the
  // rectangles.
  if (header.nRgnSize != 0 && (header.nRgnSize < rectBytes || header.nRgnSize > dataBytes - sizeof(RGNDATAHEADER)))
    return std::nullopt;
  std::vector<RECT> rects(header.nCount);
  if (rectBytes > 0) {
    std::memcpy(rects.data(), static_cast<const BYTE*>(data) + sizeof(RGNDATAHEADER), rectBytes);
  }
  return FromRects(rects.data(), rects.size());
}

int CRegionData::Combine(const CRegionData& a, const CRegionData& b, int mode) {
  if (mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    if (this != &a) *this = a;
    return Kind();
  }
  // The result is built aside, since a or b may be this region.
  CRegionData result;
  CRegionBuilder builder(result);
  const std::vector<RECT>& ra = a.m_rects;
  const std::vector<RECT>& rb = b.m_rects;
  std::size_t ia = 0, ib = 0;
  std::size_t ea = ra.empty() ? 0 : BandEnd(ra, 0);
  std::size_t eb = rb.empty() ? 0 : BandEnd(rb, 0);
  std::int64_t y = kInfinity;
  if (!ra.empty()) y = ra[0].top;
  if (!rb.empty()) y = std::min<std::int64_t>(y, rb[0].top);
  Spans spans;
  while (ia < ra.size() || ib < rb.size()) {
    // Once either list ends, AND can add nothing more, and DIFF is finished when a ends. OR and
    // XOR go on with whatever remains.
    if (mode == RGN_AND && (ia >= ra.size() || ib >= rb.size())) break;
    if (mode == RGN_DIFF && ia >= ra.size()) break;
    const bool aActive = ia < ra.size() && ra[ia].top <= y;
    const bool bActive = ib < rb.size() && rb[ib].top <= y;
    std::int64_t next = kInfinity;
    // The slab ends at the nearest top or bottom of either current band, so both span lists stay
    // constant inside it. Subtracting rows 4 to 6 from rows 0 to 10 gives the slabs 0 to 4, 4 to 6
    // and 6 to 10.
    if (ia < ra.size()) next = std::min<std::int64_t>(next, aActive ? ra[ia].bottom : ra[ia].top);
    if (ib < rb.size()) next = std::min<std::int64_t>(next, bActive ? rb[ib].bottom : rb[ib].top);
    CombineSpans(aActive ? &ra[ia] : nullptr, aActive ? ea - ia : 0, bActive ? &rb[ib] : nullptr,
                 bActive ? eb - ib : 0, mode, spans);
    if (!builder.AddBand(static_cast<LONG>(y), static_cast<LONG>(next), spans)) return ERROR;
    y = next;
    // A band is left only when the slab reaches its bottom, and both lists may advance in the same
    // step. This keeps the current bottoms below y, on which the active tests above depend.
    if (ia < ra.size() && ra[ia].bottom <= y) {
      ia = ea;
      if (ia < ra.size()) ea = BandEnd(ra, ia);
    }
    if (ib < rb.size() && rb[ib].bottom <= y) {
      ib = eb;
      if (ib < rb.size()) eb = BandEnd(rb, ib);
    }
  }
  builder.Finish();
  *this = std::move(result);
  return Kind();
}

int CRegionData::Offset(int dx, int dy) {
  if (!m_rects.empty()) {
    constexpr std::int64_t lo = std::numeric_limits<LONG>::min();
    constexpr std::int64_t hi = std::numeric_limits<LONG>::max();
    // The shifted bounds are checked in 64 bits before any rectangle moves. All rectangles lie
    // within them, so this one test covers each addition below and a failure leaves the region
    // untouched.
    const std::int64_t l = std::int64_t{m_bounds.left} + dx, r = std::int64_t{m_bounds.right} + dx;
    const std::int64_t t = std::int64_t{m_bounds.top} + dy, b = std::int64_t{m_bounds.bottom} + dy;
    if (l < lo || r > hi || t < lo || b > hi) return ERROR;
    for (RECT& rc : m_rects) {
      rc.left += dx;
      rc.right += dx;
      rc.top += dy;
      rc.bottom += dy;
    }
    m_bounds = RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
  }
  return Kind();
}

bool CRegionData::PtInRegion(int x, int y) const {
  // The first rectangle whose band reaches below y; bands do not overlap,
  // so bottoms rise with the index.
  auto it = std::partition_point(m_rects.begin(), m_rects.end(), [y](const RECT& r) { return r.bottom <= y; });
  // A top beyond y means the point falls in a gap between two bands.
  if (it == m_rects.end() || it->top > y) return false;
  const LONG bandTop = it->top;
  auto bandEnd = std::partition_point(it, m_rects.end(), [bandTop](const RECT& r) { return r.top == bandTop; });
  // Rights rise within a band, so this finds the first span ending after x; the point is inside if
  // that span has already started. For [0, 2) and [5, 8), x = 3 finds the second, whose left of 5
  // rules it out.
  auto span = std::partition_point(it, bandEnd, [x](const RECT& r) { return r.right <= x; });
  return span != bandEnd && span->left <= x;
}

bool CRegionData::RectInRegion(const RECT& rect) const {
  const LONG l = std::min(rect.left, rect.right), r = std::max(rect.left, rect.right);
  const LONG t = std::min(rect.top, rect.bottom), b = std::max(rect.top, rect.bottom);
  if (l == r || t == b) return false;
  auto it = std::partition_point(m_rects.begin(), m_rects.end(), [t](const RECT& rc) { return rc.bottom <= t; });
  for (; it != m_rects.end() && it->top < b; ++it) {
    // The comparisons are strict because edges are exclusive: rectangles that merely touch share
    // no pixel.
    if (it->left < r && it->right > l) return true;
  }
  return false;
}

int CRegionData::GetRgnBox(RECT* box) const {
  if (box != nullptr) *box = m_bounds;
  return Kind();
}

bool CRegionData::Equal(const CRegionData& other) const {
  // The form with both end iterators also returns false for lists of different length. The bounds
  // follow from the rectangles and need no comparison.
  return std::equal(m_rects.begin(), m_rects.end(), other.m_rects.begin(), other.m_rects.end(),
                    [](const RECT& a, const RECT& b) {
                      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
                    });
}

int CRegionData::Kind() const {
  if (m_rects.empty()) return NULLREGION;
  return m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

DWORD CRegionData::GetRegionData(DWORD bufferSize, RGNDATA* data) const {
  const std::size_t rectBytes = m_rects.size() * sizeof(RECT);
  const std::size_t needed = sizeof(RGNDATAHEADER) + rectBytes;
  // This check precedes the casts to DWORD below, which would otherwise cut the size short.
  if (needed > std::numeric_limits<DWORD>::max()) return 0;
  if (data == nullptr || bufferSize < needed) return static_cast<DWORD>(needed);
  RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(m_rects.size()),
                       static_cast<DWORD>(rectBytes), m_bounds};
  auto* out = reinterpret_cast<BYTE*>(data);
  std::memcpy(out, &header, sizeof header);
  // The rectangles start right after the 32-byte header; three of them make a block of 32 + 48 =
  // 80 bytes, which ExtCreateRegion can read back.
  if (rectBytes > 0) std::memcpy(out + sizeof header, m_rects.data(), rectBytes);
  return static_cast<DWORD>(needed);
}
