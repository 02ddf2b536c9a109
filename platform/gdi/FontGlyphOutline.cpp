// Glyph metrics, outlines and bitmaps of realized fonts (GetGlyphOutline).
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gdi/CRealizedFontData.h"
#include "platform/gdi/FontEngine.h"

namespace {

// Holds no start point: a segment begins where the previous one ends, or at the contour's start.
struct Segment {
  bool cubic = false;
  QPointF p[3];  // a line uses p[0]; a cubic its two controls and its end
};

struct Contour {
  QPointF start;
  std::vector<Segment> segments;
};

// The glyph's contours in device pixels, y up, through the matrix. Outlines
// come from the toolkit as cubic curves: a TrueType face's quadratics are
// exact degree elevations of them, a CFF face's are true cubics.
std::vector<Contour> Contours(const CRealizedFontData& d, quint32 glyph, const double m[4]) {
  std::vector<Contour> contours;
  if (!d.face) return contours;
  const QPainterPath path = d.face->DesignFont().pathForGlyph(glyph);
  const double sx = d.ScaleX(), sy = d.ScaleY();
  // Qt's y runs down, so it is negated while scaling, before the matrix applies. With scales of
  // 0.5 and the identity matrix, the design point (100, -200) becomes (50, 100).
  auto map = [&](const QPointF& p) {
    const double x = p.x() * sx, y = -p.y() * sy;
    return QPointF(x * m[0] + y * m[2], x * m[1] + y * m[3]);
  };
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    // A path that does not begin with a move still gets a contour, started at its first element,
    // which is then handled below as well.
    if (e.isMoveTo() || contours.empty()) {
      contours.push_back(Contour{map(e), {}});
      if (e.isMoveTo()) continue;
    }
    Contour& c = contours.back();
    const QPointF last = c.segments.empty() ? c.start : c.segments.back().p[c.segments.back().cubic ? 2 : 0];
    if (e.isLineTo()) {
      const QPointF to = map(e);
      if (to != last) c.segments.push_back(Segment{false, {to, {}, {}}});
    } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
      // Qt stores a cubic as three consecutive elements: the first control, the second control and
      // the end. The extra step over two keeps the latter from being read as elements of their
      // own.
      c.segments.push_back(Segment{true, {map(e), map(path.elementAt(i + 1)), map(path.elementAt(i + 2))}});
      i += 2;
    }
  }
  // A contour closes back to its start by itself.
  for (Contour& c : contours) {
    // Only a closing line is dropped. A cubic that ends at the start has a shape of its own and
    // must stay.
    if (!c.segments.empty() && !c.segments.back().cubic && c.segments.back().p[0] == c.start) c.segments.pop_back();
  }
  // Leaves no contour without segments, so an empty result means a blank glyph such as a space;
  // GetGlyphOutline relies on that.
  contours.erase(std::remove_if(contours.begin(), contours.end(), [](const Contour& c) { return c.segments.empty(); }),
                 contours.end());
  return contours;
}

// Quadratic pieces (control, end) for a cubic: the exact one when the cubic
// is an elevated quadratic, otherwise halves until each is within a
// hundredth of a pixel.
void AppendQuadratics(QPointF p0, QPointF c1, QPointF c2, QPointF p3, int depth, std::vector<QPointF>& out) {
  // An elevated quadratic with control q has c1 = (p0 + 2q) / 3 and c2 = (p3 + 2q) / 3, so both
  // formulas give q back. In one dimension, p0 = 0, c1 = 2, c2 = 4, p3 = 6 gives 3 from either
  // end.
  const QPointF q1 = (3 * c1 - p0) / 2, q2 = (3 * c2 - p3) / 2;
  const QPointF gap = q1 - q2;
  // The depth limit caps a cubic at 32 pieces, even where the two controls are still further apart
  // than 0.01.
  if (depth >= 5 || std::hypot(gap.x(), gap.y()) <= 0.01) {
    out.push_back((q1 + q2) / 2);
    out.push_back(p3);
    return;
  }
  // Splits the cubic at its middle by repeated averaging. Both halves share mid, and the first is
  // emitted first, so the pieces join up in drawing order.
  const QPointF a = (p0 + c1) / 2, b = (c1 + c2) / 2, c = (c2 + p3) / 2;
  const QPointF ab = (a + b) / 2, bc = (b + c) / 2, mid = (ab + bc) / 2;
  AppendQuadratics(p0, a, ab, mid, depth + 1, out);
  AppendQuadratics(mid, bc, c, p3, depth + 1, out);
}

// Collects the outline records as raw bytes in memory layout. Patch overwrites four bytes that
// must already have been written.
class Writer {
 public:
  size_t Size() const { return m_bytes.size(); }
  void Put(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    m_bytes.insert(m_bytes.end(), b, b + n);
  }
  void PutPoint(QPointF p) {
    const POINTFX fx{DoubleToFixed(p.x()), DoubleToFixed(p.y())};
    Put(&fx, sizeof(fx));
  }
  // The count is narrowed to a WORD, so callers must keep the number of points within that range.
  void PutCurve(WORD type, const std::vector<QPointF>& points) {
    const WORD head[2] = {type, static_cast<WORD>(points.size())};
    Put(head, sizeof(head));
    for (const QPointF& p : points) PutPoint(p);
  }
  void Patch(size_t at, DWORD value) { std::memcpy(m_bytes.data() + at, &value, sizeof(value)); }
  const std::vector<unsigned char>& Bytes() const { return m_bytes; }

 private:
  std::vector<unsigned char> m_bytes;
};

// Records of at most this many points, so cpfx always fits its WORD.
constexpr size_t kMaxRecordPoints = 0x7FFE;

// Writes each contour as a header followed by its curve records. The header's size field starts as
// 0 and is patched once the records are out: a contour of two lines takes 16 bytes of header and 4
// + 2 * 8 of record, 36 in all.
std::vector<unsigned char> Serialize(const std::vector<Contour>& contours, bool bezier) {
  Writer w;
  for (const Contour& c : contours) {
    const size_t headerAt = w.Size();
    const TTPOLYGONHEADER header{0, TT_POLYGON_TYPE, POINTFX{DoubleToFixed(c.start.x()), DoubleToFixed(c.start.y())}};
    w.Put(&header, sizeof(header));
    QPointF pen = c.start;
    std::vector<QPointF> points;
    WORD type = 0;
    auto flush = [&] {
      if (!points.empty()) w.PutCurve(type, points);
      points.clear();
    };
    for (const Segment& s : c.segments) {
      const WORD wanted = !s.cubic ? TT_PRIM_LINE : (bezier ? TT_PRIM_CSPLINE : TT_PRIM_QSPLINE);
      // Must run before type changes, because flush labels the collected points with the old type.
      // The margin of 3 leaves room for a whole cubic, so none is split between records.
      if (wanted != type || points.size() + 3 > kMaxRecordPoints || wanted == TT_PRIM_QSPLINE) flush();
      type = wanted;
      if (!s.cubic) {
        points.push_back(s.p[0]);
        pen = s.p[0];
      } else if (bezier) {
        points.insert(points.end(), {s.p[0], s.p[1], s.p[2]});
        pen = s.p[2];
      } else {
        std::vector<QPointF> quads;
        AppendQuadratics(pen, s.p[0], s.p[1], s.p[2], 0, quads);
        // Each quadratic gets a record of its own, control then end. In a longer record the ends
        // between controls would be implied as midpoints, which these pieces need not satisfy.
        for (size_t i = 0; i < quads.size(); i += 2) {
          w.PutCurve(TT_PRIM_QSPLINE, {quads[i], quads[i + 1]});
        }
        pen = s.p[2];
      }
    }
    flush();
    w.Patch(headerAt, static_cast<DWORD>(w.Size() - headerAt));
  }
  return w.Bytes();
}

QPainterPath ToPath(const std::vector<Contour>& contours) {
  QPainterPath path;
  for (const Contour& c : contours) {
    path.moveTo(c.start);
    for (const Segment& s : c.segments) {
      if (s.cubic) path.cubicTo(s.p[0], s.p[1], s.p[2]);
      else path.lineTo(s.p[0]);
    }
    path.closeSubpath();
  }
  return path;
}

}  // namespace

// Computes the metrics for every accepted format before any glyph data. A null buffer or a size of
// 0 asks for the number of bytes needed; a buffer that is too small gives GDI_ERROR and is left
// untouched.
DWORD CRealizedFont::GetGlyphOutline(UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                                     const MAT2* matrix) const {
  const CRealizedFontData& d = *m_data;
  // The two flags may accompany any format, so they are removed before the comparison.
  const UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  if (kind != GGO_METRICS && kind != GGO_BITMAP && kind != GGO_NATIVE && kind != GGO_BEZIER) {
    return static_cast<DWORD>(GDI_ERROR);
  }
  if (!d.face) return static_cast<DWORD>(GDI_ERROR);
  const quint32 glyph = (format & GGO_GLYPH_INDEX) ? ch : d.GlyphFor(d.CharForCode(ch));
  double m[4] = {1, 0, 0, 1};
  if (matrix) {
    m[0] = FixedToDouble(matrix->eM11);
    m[1] = FixedToDouble(matrix->eM12);
    m[2] = FixedToDouble(matrix->eM21);
    m[3] = FixedToDouble(matrix->eM22);
  }
  const std::vector<Contour> contours = Contours(d, glyph, m);

  GLYPHMETRICS gm{};
  const QRectF bounds = ToPath(contours).boundingRect();
  if (contours.empty()) {
    gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
  } else {
    // Rounds outward so the box covers every touched pixel: from 0.3 to 5.2 becomes 0 to 6, six
    // pixels wide.
    const int left = static_cast<int>(std::floor(bounds.left()));
    const int right = static_cast<int>(std::ceil(bounds.right()));
    const int bottom = static_cast<int>(std::floor(bounds.top()));  // y up: top() is the lowest y
    const int top = static_cast<int>(std::ceil(bounds.bottom()));
    gm.gmBlackBoxX = static_cast<UINT>(std::max(1, right - left));
    gm.gmBlackBoxY = static_cast<UINT>(std::max(1, top - bottom));
    gm.gmptGlyphOrigin = POINT{left, top};
  }
  const double advance = d.DeviceAdvance(glyph);
  // The advance is a vector along x sent through the matrix, so a rotated glyph also moves in y.
  // Clamping keeps it within the short fields.
  gm.gmCellIncX = static_cast<short>(std::clamp(std::lround(advance * m[0]), -32768L, 32767L));
  gm.gmCellIncY = static_cast<short>(std::clamp(std::lround(advance * m[1]), -32768L, 32767L));
  if (metrics) *metrics = gm;
  if (kind == GGO_METRICS) return 0;

  std::vector<unsigned char> bytes;
  if (kind == GGO_BITMAP) {
    // One bit per pixel, rows padded to 32 bits, top row first.
    const size_t stride = (gm.gmBlackBoxX + 31) / 32 * 4;
    constexpr UINT kMaxSide = 16384;
    // Checked before allocating. The metrics have already been handed out by then, even though the
    // call fails.
    if (gm.gmBlackBoxX > kMaxSide || gm.gmBlackBoxY > kMaxSide) return static_cast<DWORD>(GDI_ERROR);
    // Rows are whole 32-bit units: a box 33 pixels wide takes 8 bytes per row.
    bytes.assign(stride * gm.gmBlackBoxY, 0);
    if (!contours.empty()) {
      QImage image(static_cast<int>(gm.gmBlackBoxX), static_cast<int>(gm.gmBlackBoxY), QImage::Format_Grayscale8);
      image.fill(255);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::black);
      // Flips y and moves the box's top left corner to pixel (0, 0). With the origin at (2, 10),
      // the point (5, 7) lands on column 3, row 3.
      painter.setTransform(QTransform(1, 0, 0, -1, -gm.gmptGlyphOrigin.x, gm.gmptGlyphOrigin.y));
      painter.drawPath(ToPath(contours));
      painter.end();
      for (int row = 0; row < image.height(); ++row) {
        const uchar* line = image.constScanLine(row);
        for (int col = 0; col < image.width(); ++col) {
          // The leftmost pixel is the highest bit: column 10 sets 0x20 in the row's second byte.
          if (line[col] < 128) bytes[row * stride + col / 8] |= static_cast<unsigned char>(0x80 >> (col % 8));
        }
      }
    }
  } else {
    bytes = Serialize(contours, kind == GGO_BEZIER);
  }
  if (!buffer || size == 0) return static_cast<DWORD>(bytes.size());
  if (size < bytes.size()) return static_cast<DWORD>(GDI_ERROR);
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<DWORD>(bytes.size());
}
