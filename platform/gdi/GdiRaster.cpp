// The raster backend: figures become coverage masks (drawn by QPainter with
// antialiasing off, or by our own line stepping for one-pixel pens) and the
// masks are applied pixel by pixel through the raster operation.
#include "platform/gdi/GdiRaster.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/GdiQtPath.h"
#include "platform/gdi/ScratchMask.h"

namespace gdi {

bool PaintPixel(const GdiPaint& paint, int x, int y, std::uint32_t* pixel) {
  switch (paint.kind) {
    case GdiPaint::Kind::Solid:
      *pixel = ToPixel(paint.color);
      return true;
    case GdiPaint::Kind::Hatch: {
      const int hx = ((x - paint.origin.x) % 8 + 8) % 8;
      const int hy = ((y - paint.origin.y) % 8 + 8) % 8;
      bool on = false;
      switch (paint.hatch) {
        case HS_HORIZONTAL: on = hy == 7; break;
        case HS_VERTICAL: on = hx == 7; break;
        case HS_FDIAGONAL: on = hx == hy; break;
        case HS_BDIAGONAL: on = hx + hy == 7; break;
        case HS_CROSS: on = hx == 7 || hy == 7; break;
        case HS_DIAGCROSS: on = hx == hy || hx + hy == 7; break;
        default: on = true; break;
      }
      if (on) {
        *pixel = ToPixel(paint.color);
        return true;
      }
      if (!paint.opaqueBackground) return false;
      *pixel = ToPixel(paint.bkColor);
      return true;
    }
    case GdiPaint::Kind::Pattern: {
      const GdiSurface& p = *paint.pattern;
      const int px = ((x - paint.origin.x) % p.width + p.width) % p.width;
      const int py = ((y - paint.origin.y) % p.height + p.height) % p.height;
      const std::uint32_t v = p.Row(py)[px] & 0xFFFFFF;
      if (p.monochrome) {
        *pixel = ToPixel(v == 0 ? paint.textColor : paint.bkColor);
      } else {
        *pixel = v;
      }
      return true;
    }
  }
  return false;
}

namespace {

void FlattenBezier(GdiPathData::Point p0, GdiPathData::Point p1, GdiPathData::Point p2, GdiPathData::Point p3,
                   std::vector<GdiPathData::Point>& out) {
  const double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                        std::hypot(p3.x - p2.x, p3.y - p2.y);
  const int steps = std::clamp(static_cast<int>(length / 3), 2, 256);
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double u = 1 - t;
    out.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                   u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
  }
}

}  // namespace

std::vector<FlatFigure> Flatten(const GdiPathData& path) {
  std::vector<FlatFigure> figures;
  const std::size_t n = std::min(path.points.size(), path.types.size());
  for (std::size_t i = 0; i < n; ++i) {
    const BYTE type = path.types[i] & ~PT_CLOSEFIGURE;
    if (type == PT_MOVETO || figures.empty()) {
      figures.emplace_back();
      figures.back().points.push_back(path.points[i]);
    } else if (type == PT_BEZIERTO && i + 2 < n) {
      FlattenBezier(figures.back().points.back(), path.points[i], path.points[i + 1], path.points[i + 2],
                    figures.back().points);
      i += 2;
    } else {
      figures.back().points.push_back(path.points[i]);
    }
    if (path.types[i] & PT_CLOSEFIGURE) {
      FlatFigure& f = figures.back();
      f.closed = true;
      const GdiPathData::Point start = f.points.front();
      f.points.push_back(start);
      // Drawing after a closed figure starts again from its first point.
      figures.emplace_back();
      figures.back().points.push_back(start);
    }
  }
  // A figure left as only the start point of a closed one draws nothing.
  figures.erase(std::remove_if(figures.begin(), figures.end(),
                               [](const FlatFigure& f) { return f.points.size() < 2 && !f.closed; }),
                figures.end());
  return figures;
}

GdiPathData FlattenToPath(const GdiPathData& path) {
  GdiPathData out;
  for (const FlatFigure& f : Flatten(path)) {
    const std::size_t count = f.closed ? f.points.size() - 1 : f.points.size();
    for (std::size_t i = 0; i < count; ++i) out.Add(f.points[i].x, f.points[i].y, i == 0 ? PT_MOVETO : PT_LINETO);
    if (f.closed) out.Close();
  }
  return out;
}

namespace {

int Round(double v) { return FloorToInt(v + 0.5); }

// What QRect::operator& answers, worked out here for two rectangles of
// some size (the toolkit's answer for the rest): every span of every glyph
// and figure is cut so, and the toolkit's call costs more than the cut.
inline QRect Meet(const QRect& a, const QRect& b) {
  if (a.isEmpty() || b.isEmpty()) return a & b;
  const int left = std::max(a.left(), b.left());
  const int right = std::min(a.right(), b.right());
  const int top = std::max(a.top(), b.top());
  const int bottom = std::min(a.bottom(), b.bottom());
  if (left > right || top > bottom) return QRect();
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A coverage mask over a device rectangle, one byte per pixel.
struct Mask {
  QRect box;
  MaskArea area;

  Mask(MaskArea::Slot slot, QRect b) : box(b), area(slot, b.width(), b.height()) {}
  Mask(QRect b, const uchar* bits, qsizetype stride) : box(b), area(bits, stride, b.width(), b.height()) {}
  uchar* Row(int y) { return area.Row(y - box.top()); }
  const uchar* Row(int y) const { return area.Row(y - box.top()); }
  void Set(int x, int y) {
    if (box.contains(x, y)) Row(y)[x - box.left()] = 255;
  }
};

// Steps a one-pixel line from (x0, y0) towards (x1, y1), leaving out the end
// point as GDI does, only over the part inside the mask; dashes continue
// from *phase.
template <class Plot>
void StepCosmeticSegment(const QRect& box, Plot&& plot, int x0, int y0, int x1, int y1, const std::vector<int>& dashes,
                         int period, long long* phase) {
  const long long dx = static_cast<long long>(x1) - x0;
  const long long dy = static_cast<long long>(y1) - y0;
  const long long steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int sign = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const long long minorDelta = xMajor ? dy : dx;
  const long long major0 = xMajor ? x0 : y0;
  const long long lo = xMajor ? box.left() : box.top();
  const long long hi = xMajor ? box.right() + 1 : box.bottom() + 1;
  long long first;
  long long last;  // exclusive
  if (sign > 0) {
    first = std::max(0LL, lo - major0);
    last = std::min(steps, hi - major0);
  } else {
    first = std::max(0LL, major0 - hi + 1);
    last = std::min(steps, major0 - lo + 1);
  }
  for (long long i = first; i < last; ++i) {
    if (period > 0) {
      long long pos = (*phase + i) % period;
      bool on = true;
      for (std::size_t k = 0; k < dashes.size(); ++k) {
        if (pos < dashes[k]) {
          on = (k % 2) == 0;
          break;
        }
        pos -= dashes[k];
      }
      if (!on) continue;
    }
    // Level and upright lines, most of what is drawn, stay on their row or
    // column (num is then steps, a half step) and need no division.
    const long long num = 2 * i * minorDelta + steps;
    const long long minor =
        minorDelta == 0 ? 0 : (num >= 0 ? num / (2 * steps) : -((-num + 2 * steps - 1) / (2 * steps)));
    const long long major = major0 + sign * i;
    const long long x = xMajor ? major : x0 + minor;
    const long long y = xMajor ? y0 + minor : major;
    if (x >= box.left() && x <= box.right() && y >= box.top() && y <= box.bottom()) {
      plot(static_cast<int>(x), static_cast<int>(y));
    }
  }
  *phase += steps;
}

void CosmeticSegment(const QRect& box, std::vector<QPoint>& out, int x0, int y0, int x1, int y1,
                     const std::vector<int>& dashes, int period, long long* phase) {
  StepCosmeticSegment(box, [&out](int x, int y) { out.emplace_back(x, y); }, x0, y0, x1, y1, dashes, period, phase);
}

class RasterBackend : public GdiBackend {
 public:
  explicit RasterBackend(std::shared_ptr<GdiSurface> surface) { SetSurface(std::move(surface)); }

  GdiSurface* Surface() override { return m_surface.get(); }
  void SetSurface(std::shared_ptr<GdiSurface> surface) override {
    m_surface = surface ? std::move(surface) : std::make_shared<GdiSurface>(1, 1, true, 0xFFFFFF);
    width = m_surface->width;
    height = m_surface->height;
    bitsPixel = m_surface->monochrome ? 1 : 32;
  }
  bool Antialiased() const override { return m_antialiased; }
  void SetAntialiased(bool on) override { m_antialiased = on; }

  void Shape(const GdiPathData& fill, int fillMode, const GdiPaint* brush, const GdiPathData& outline,
             const GdiStroke* pen, const GdiPaint* penPaint, const CRegionData* clip) override;
  bool Blt(const GdiBlt& blt, const CRegionData* clip) override;
  COLORREF GetPixel(int x, int y) const override {
    if (x < 0 || y < 0 || x >= m_surface->width || y >= m_surface->height) return CLR_INVALID;
    return ToColorRef(m_surface->Row(y)[x]);
  }
  COLORREF SetPixel(int x, int y, COLORREF color, const CRegionData* clip) override {
    if (x < 0 || y < 0 || x >= m_surface->width || y >= m_surface->height) return CLR_INVALID;
    if (clip && !clip->PtInRegion(x, y)) return CLR_INVALID;
    m_surface->Row(y)[x] = ToPixel(color);
    return color;
  }
  void Coverage(const BYTE* alpha, std::ptrdiff_t stride, int w, int h, int x, int y, COLORREF color,
                const CRegionData* clip) override;
  void Scroll(const RECT& area, int dx, int dy, const CRegionData* clip) override;

 private:
  bool Blend(const GdiBlt& blt, const GdiSurface& source, const RECT& dst, const CRegionData* clip);
  // The device rectangles a figure may touch: clip rectangles, or the
  // whole surface, cut to box; each goes to visit in turn, which spares a
  // list for every line and run of text.
  template <class Visit>
  void ForEachSpan(const QRect& box, const CRegionData* clip, Visit&& visit) const {
    const QRect bounds = Meet(box, QRect(0, 0, m_surface->width, m_surface->height));
    if (bounds.isEmpty()) return;
    if (!clip) {
      visit(bounds);
      return;
    }
    for (const RECT& r : clip->Rects()) {
      const QRect q = Meet(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), bounds);
      if (!q.isEmpty()) visit(q);
    }
  }
  std::vector<QRect> Spans(const QRect& box, const CRegionData* clip) const;
  void Apply(const Mask& mask, const GdiPaint& paint, const Mask* except, const CRegionData* clip);
  void RenderFill(Mask& mask, const GdiPathData& path, int fillMode);
  void RenderStroke(Mask& mask, const GdiPathData& path, const GdiStroke& pen);
  static void CosmeticPixels(const QRect& box, const GdiPathData& path, const GdiStroke& pen,
                             std::vector<QPoint>& pixels);
  void ApplyPixels(const std::vector<QPoint>& pixels, const GdiPaint& paint, const CRegionData* clip);
  bool StrokeLoneSegment(const GdiPathData& outline, const GdiStroke& pen, const GdiPaint& paint,
                         const CRegionData* clip);
  bool StrokeCosmeticSegment(const GdiPathData& outline, const GdiStroke& pen, const GdiPaint& paint,
                             const CRegionData* clip);

  std::shared_ptr<GdiSurface> m_surface;
  bool m_antialiased = false;
  std::vector<QPoint> m_pixels;  // kept between figures: most are a line of a few pixels
};

std::vector<QRect> RasterBackend::Spans(const QRect& box, const CRegionData* clip) const {
  std::vector<QRect> spans;
  ForEachSpan(box, clip, [&spans](const QRect& span) { spans.push_back(span); });
  return spans;
}

namespace {

// The first covered byte of cover at or after x, or end. Masks are mostly
// empty, so eight bytes are passed at once where they can be.
int NextCovered(const uchar* cover, int x, int end) {
  for (std::uint64_t eight = 0; x + 8 <= end; x += 8) {
    std::memcpy(&eight, cover + x, sizeof eight);
    if (eight != 0) break;
  }
  while (x < end && cover[x] == 0) ++x;
  return x;
}

}  // namespace

void RasterBackend::Apply(const Mask& mask, const GdiPaint& paint, const Mask* except, const CRegionData* clip) {
  if (paint.rop2 == R2_NOP) return;
  // Text and most fills put down one colour, blended where partly covered:
  // each row goes from one run of covered pixels to the next.
  const bool copySolid =
      except == nullptr && paint.kind == GdiPaint::Kind::Solid && paint.rop2 == R2_COPYPEN && !m_surface->monochrome;
  const std::uint32_t solid = ToPixel(paint.color);
  if (copySolid) {
    ForEachSpan(mask.box, clip, [&](const QRect& span) {
      const int end = span.right() + 1;
      for (int y = span.top(); y <= span.bottom(); ++y) {
        std::uint32_t* row = m_surface->Row(y);
        const uchar* cover = mask.Row(y) - mask.box.left();
        for (int x = NextCovered(cover, span.left(), end); x < end; x = NextCovered(cover, x, end)) {
          for (; x < end && cover[x] != 0; ++x) {
            const uchar a = cover[x];
            row[x] = a == 255 ? solid : BlendPixel(solid, row[x], a);
          }
        }
      }
    });
    return;
  }
  ForEachSpan(mask.box, clip, [&](const QRect& span) {
    for (int y = span.top(); y <= span.bottom(); ++y) {
      std::uint32_t* row = m_surface->Row(y);
      const uchar* cover = mask.Row(y) - mask.box.left();
      const uchar* skip = except && except->box.contains(except->box.left(), y)
                              ? except->Row(y) - except->box.left()
                              : nullptr;
      const int end = span.right() + 1;
      for (int x = NextCovered(cover, span.left(), end); x < end; x = NextCovered(cover, x + 1, end)) {
        const uchar a = cover[x];
        if (skip && x >= except->box.left() && x <= except->box.right() && skip[x] != 0) continue;
        std::uint32_t p;
        if (!PaintPixel(paint, x, y, &p)) continue;
        const std::uint32_t d = row[x] & 0xFFFFFF;
        std::uint32_t r;
        if (a == 255 || paint.rop2 != R2_COPYPEN) {
          if (a < 128) continue;
          r = Rop2(paint.rop2, p, d);
        } else {
          r = BlendPixel(p, d, a);
        }
        if (m_surface->monochrome) r = (r & 0xFFFFFF) ? 0xFFFFFF : 0;
        row[x] = r;
      }
    }
  });
}

void RasterBackend::RenderFill(Mask& mask, const GdiPathData& path, int fillMode) {
  QPainterPath q = ToQPath(FlattenToPath(path));
  q.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  QPainter& painter = mask.area.Painter();
  painter.setRenderHint(QPainter::Antialiasing, m_antialiased);
  // Pixel centres lie on integer coordinates, as they do for the outline,
  // so a slanted edge meets the pixels its outline covers; the shift stops
  // short of half a pixel (by two steps of the rasterizer's 1/64 grid) so
  // that edges on whole coordinates keep excluding the right and bottom.
  constexpr double kCentre = 0.5 - 2.0 / 64;
  painter.translate(kCentre - mask.box.left(), kCentre - mask.box.top());
  painter.fillPath(q, QColor(0, 0, 0, 255));
}

void RasterBackend::CosmeticPixels(const QRect& box, const GdiPathData& path, const GdiStroke& pen,
                                   std::vector<QPoint>& pixels) {
  std::vector<int> dashes;
  int period = 0;
  for (double d : pen.dashes) {
    dashes.push_back(std::max(1, Round(d)));
    period += dashes.back();
  }
  long long phase = 0;
  for (const FlatFigure& f : Flatten(path)) {
    for (std::size_t i = 0; i + 1 < f.points.size(); ++i) {
      CosmeticSegment(box, pixels, Round(f.points[i].x), Round(f.points[i].y), Round(f.points[i + 1].x),
                      Round(f.points[i + 1].y), dashes, period, &phase);
    }
  }
  // A pixel the outline passes twice is painted once, so XOR stays exact.
  std::sort(pixels.begin(), pixels.end(), [](const QPoint& a, const QPoint& b) {
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
  });
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
}

void RasterBackend::ApplyPixels(const std::vector<QPoint>& pixels, const GdiPaint& paint, const CRegionData* clip) {
  if (paint.rop2 == R2_NOP || pixels.empty()) return;
  const QRect bounds(0, 0, m_surface->width, m_surface->height);
  for (const QPoint& p : pixels) {
    if (!bounds.contains(p) || (clip && !clip->PtInRegion(p.x(), p.y()))) continue;
    std::uint32_t color;
    if (!PaintPixel(paint, p.x(), p.y(), &color)) continue;
    std::uint32_t& d = m_surface->Row(p.y())[p.x()];
    std::uint32_t r = Rop2(paint.rop2, color, d & 0xFFFFFF);
    if (m_surface->monochrome) r = r ? 0xFFFFFF : 0;
    d = r;
  }
}

namespace {

// More dashes than any drawing on a real surface shows.
constexpr double kMaxDashes = 200000.0;
// A path may hold this many dashes, or as many as would run sixteen times
// round the surface, before it is dashed only where it can be seen: a
// path in a file can run far past a small surface.
constexpr double kSurfaceDashes = 2000.0;
constexpr double kSurfaceRounds = 16.0;

// Liang–Barsky: narrows [t0, t1] to the part of a→b inside box; false when
// nothing of it is.
bool ClipSegment(const QRectF& box, QPointF a, QPointF b, double* t0, double* t1) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) {
      if (r > *t1) return false;
      *t0 = std::max(*t0, r);
    } else {
      if (r < *t0) return false;
      *t1 = std::min(*t1, r);
    }
  }
  return *t0 < *t1;
}

}  // namespace

void RasterBackend::RenderStroke(Mask& mask, const GdiPathData& path, const GdiStroke& pen) {
  QPainterPathStroker stroker;
  stroker.setWidth(pen.width);
  switch (pen.style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: stroker.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: stroker.setCapStyle(Qt::FlatCap); break;
    default: stroker.setCapStyle(Qt::RoundCap); break;
  }
  switch (pen.style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: stroker.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: stroker.setJoinStyle(Qt::MiterJoin); break;
    default: stroker.setJoinStyle(Qt::RoundJoin); break;
  }
  if (!pen.dashes.empty()) {
    QVector<qreal> pattern;
    for (double d : pen.dashes) pattern.push_back(std::max(0.1, d / pen.width));
    if (pattern.size() % 2) pattern.push_back(pattern.back());
    stroker.setDashPattern(pattern);
  }
  QPainter& painter = mask.area.Painter();
  painter.setRenderHint(QPainter::Antialiasing, m_antialiased);
  painter.translate(-mask.box.left(), -mask.box.top());
  // A pen under a world transform is laid out before the transform and
  // its outline taken through it.
  const QTransform shape(pen.shape.m11, pen.shape.m12, pen.shape.m21, pen.shape.m22, 0, 0);
  const bool turned = !pen.shape.IsIdentity() && shape.isInvertible();
  const QTransform unshape = turned ? shape.inverted() : QTransform();
  auto fill = [&](const QPainterPath& figure) {
    // Pixel centres of a one-pixel-wide figure lie on integer coordinates,
    // so the outline is drawn half a pixel further on to cover them.
    QPainterPath outline = turned ? shape.map(stroker.createStroke(unshape.map(figure))).translated(0.5, 0.5)
                                  : stroker.createStroke(figure.translated(0.5, 0.5));
    outline.setFillRule(Qt::WindingFill);
    painter.fillPath(outline, QColor(0, 0, 0, 255));
  };
  double period = 0.0;
  for (double d : stroker.dashPattern()) period += d * pen.width;
  const std::vector<FlatFigure> figures = pen.dashes.empty() ? std::vector<FlatFigure>() : Flatten(path);
  double length = 0.0;
  for (const FlatFigure& f : figures) {
    for (std::size_t i = 0; i + 1 < f.points.size(); ++i)
      length += std::hypot(f.points[i + 1].x - f.points[i].x, f.points[i + 1].y - f.points[i].y);
  }
  // Dashing builds every dash of the whole path, so a path far longer than
  // the surface (a stray coordinate in a file) could take gigabytes. Such a
  // path is dashed only where it can be seen, each visible piece starting
  // at its own place in the pattern; joins between pieces are not drawn.
  const double surfaceDashes =
      period > 0.0 ? kSurfaceRounds * 2.0 * (mask.box.width() + mask.box.height()) / period : 0.0;
  const double dashLimit = std::min(kMaxDashes, std::max(kSurfaceDashes, surfaceDashes));
  if (period > 0.0 && length / period > dashLimit) {
    const double margin = pen.width + 2.0;
    const QRectF view = QRectF(mask.box).adjusted(-margin, -margin, margin, margin);
    for (const FlatFigure& f : figures) {
      double walked = 0.0;
      for (std::size_t i = 0; i + 1 < f.points.size(); ++i) {
        const QPointF a(f.points[i].x, f.points[i].y), b(f.points[i + 1].x, f.points[i + 1].y);
        const double segment = std::hypot(b.x() - a.x(), b.y() - a.y());
        double t0 = 0.0, t1 = 1.0;
        if (ClipSegment(view, a, b, &t0, &t1)) {
          QPainterPath piece(a + (b - a) * t0);
          piece.lineTo(a + (b - a) * t1);
          stroker.setDashOffset(std::fmod(walked + t0 * segment, period) / pen.width);
          fill(piece);
        }
        walked += segment;
      }
    }
    return;
  }
  fill(ToQPath(path));
}

QRect PathBox(const GdiPathData& path, double margin) {
  if (path.Empty()) return {};
  double x0 = path.points[0].x, x1 = x0, y0 = path.points[0].y, y1 = y0;
  for (const auto& p : path.points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return QRect(QPoint(FloorToInt(x0 - margin), FloorToInt(y0 - margin)),
               QPoint(CeilToInt(x1 + margin), CeilToInt(y1 + margin)));
}

namespace {

// A figure of one straight line, as each LineTo makes: its ends.
bool IsLoneSegment(const GdiPathData& outline) {
  return outline.points.size() == 2 && outline.types[0] == PT_MOVETO && outline.types[1] == PT_LINETO;
}

// Device coordinates beyond this are left to the general path, which
// bounds its work by the surface.
constexpr double kMostSegmentCoordinate = 1.0e7;

bool IsSmall(const GdiPathData::Point& p) {
  return std::fabs(p.x) < kMostSegmentCoordinate && std::fabs(p.y) < kMostSegmentCoordinate;
}

// Narrows [*lo, *hi] to the x for which min <= slope * x + offset <= max.
void NarrowLinear(double slope, double offset, double min, double max, double* lo, double* hi) {
  if (std::fabs(slope) < 1e-12) {
    if (offset < min || offset > max) {
      *lo = 1.0;
      *hi = 0.0;
    }
    return;
  }
  double a = (min - offset) / slope;
  double b = (max - offset) / slope;
  if (a > b) std::swap(a, b);
  *lo = std::max(*lo, a);
  *hi = std::min(*hi, b);
}

}  // namespace

// The sweep of a solid wide pen along one line, row by row, without a mask:
// a pixel is covered when its centre lies in the sweep (a band of the pen's
// width along the line, with half discs for round ends or half a width more
// for square ones). Centres are taken a hair above and left of where they
// are, so that an edge on whole coordinates keeps the pixels below and right
// of it, as the general outline filler does, and a line of even width
// covers as many rows as its width.
bool RasterBackend::StrokeLoneSegment(const GdiPathData& outline, const GdiStroke& pen, const GdiPaint& paint,
                                      const CRegionData* clip) {
  const DWORD cap = pen.style & PS_ENDCAP_MASK;
  if (pen.cosmetic || m_antialiased || !pen.dashes.empty() || !pen.shape.IsIdentity() || !IsLoneSegment(outline) ||
      (cap != PS_ENDCAP_ROUND && cap != PS_ENDCAP_FLAT && cap != PS_ENDCAP_SQUARE)) {
    return false;
  }
  const GdiPathData::Point a = outline.points[0];
  const GdiPathData::Point b = outline.points[1];
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  const double r = pen.width / 2;
  if (!IsSmall(a) || !IsSmall(b) || !(length > 0.0) || !(r > 0.0) || !(r < kMostSegmentCoordinate)) return false;
  const double ux = (b.x - a.x) / length;
  const double uy = (b.y - a.y) / length;
  const double from = cap == PS_ENDCAP_SQUARE ? -r : 0.0;
  const double to = cap == PS_ENDCAP_SQUARE ? length + r : length;
  const QRect reach = QRect(QPoint(FloorToInt(std::min(a.x, b.x) - r - 1), FloorToInt(std::min(a.y, b.y) - r - 1)),
                            QPoint(CeilToInt(std::max(a.x, b.x) + r + 1), CeilToInt(std::max(a.y, b.y) + r + 1)));
  constexpr double kHair = 1.0 / 128;
  // A centre as far from a round end as the pen's half width stays out, as
  // the curves that draw the ends elsewhere pass just inside it.
  const double disc = std::max(r - 2 * kHair, 0.0);
  const bool copySolid =
      paint.kind == GdiPaint::Kind::Solid && paint.rop2 == R2_COPYPEN && !m_surface->monochrome;
  const std::uint32_t solidPixel = ToPixel(paint.color);
  ForEachSpan(reach, clip, [&](const QRect& span) {
    for (int y = span.top(); y <= span.bottom(); ++y) {
      const double row = y - kHair;
      double lo = -1e300;
      double hi = 1e300;
      // Along the line from `from` to `to`, across it within r.
      NarrowLinear(ux, (row - a.y) * uy - a.x * ux, from, to, &lo, &hi);
      NarrowLinear(-uy, (row - a.y) * ux + a.x * uy, -r, r, &lo, &hi);
      if (cap == PS_ENDCAP_ROUND) {
        for (const GdiPathData::Point& end : {a, b}) {
          const double dy = row - end.y;
          if (std::fabs(dy) > disc) continue;
          const double half = std::sqrt(disc * disc - dy * dy);
          if (lo > hi) {
            lo = end.x - half;
            hi = end.x + half;
          } else {
            lo = std::min(lo, end.x - half);
            hi = std::max(hi, end.x + half);
          }
        }
      }
      if (lo > hi) continue;
      const int first = std::max(span.left(), CeilToInt(lo + kHair));
      const int last = std::min(span.right(), FloorToInt(hi + kHair));
      std::uint32_t* line = m_surface->Row(y);
      if (copySolid) {
        if (last >= first) std::fill_n(line + first, last - first + 1, solidPixel);
        continue;
      }
      for (int x = first; x <= last; ++x) {
        std::uint32_t color;
        if (!PaintPixel(paint, x, y, &color)) continue;
        std::uint32_t result = Rop2(paint.rop2, color, line[x] & 0xFFFFFF);
        if (m_surface->monochrome) result = result ? 0xFFFFFF : 0;
        line[x] = result;
      }
    }
  });
  return true;
}

// One solid one-pixel line, as each LineTo makes, straight onto the surface:
// the pixels the general outline code would list and then paint one by one,
// stepped over only the part of the surface (and of a one-rectangle clip)
// the line may reach.
bool RasterBackend::StrokeCosmeticSegment(const GdiPathData& outline, const GdiStroke& pen, const GdiPaint& paint,
                                          const CRegionData* clip) {
  if (!pen.cosmetic || m_antialiased || !pen.dashes.empty() || !IsLoneSegment(outline) ||
      !IsSmall(outline.points[0]) || !IsSmall(outline.points[1])) {
    return false;
  }
  // The reach of the line, the surface and a one-rectangle clip meet in
  // whole pixels, inclusive: two points need no walk over a path, and the
  // sides stay inline.
  const GdiPathData::Point& a = outline.points[0];
  const GdiPathData::Point& b = outline.points[1];
  const double margin = pen.width + 2;
  int left = std::max(FloorToInt(std::min(a.x, b.x) - margin), 0);
  int top = std::max(FloorToInt(std::min(a.y, b.y) - margin), 0);
  int right = std::min(CeilToInt(std::max(a.x, b.x) + margin), m_surface->width - 1);
  int bottom = std::min(CeilToInt(std::max(a.y, b.y) + margin), m_surface->height - 1);
  const CRegionData* pointClip = clip;
  if (clip && clip->Rects().size() <= 1) {
    if (clip->Rects().empty()) return true;
    const RECT& r = clip->Rects().front();
    left = std::max(left, static_cast<int>(r.left));
    top = std::max(top, static_cast<int>(r.top));
    right = std::min(right, static_cast<int>(r.right) - 1);
    bottom = std::min(bottom, static_cast<int>(r.bottom) - 1);
    pointClip = nullptr;
  }
  if (left > right || top > bottom) return true;
  const QRect box(QPoint(left, top), QPoint(right, bottom));
  const bool copySolid =
      paint.kind == GdiPaint::Kind::Solid && paint.rop2 == R2_COPYPEN && !m_surface->monochrome;
  const std::uint32_t solidPixel = ToPixel(paint.color);
  GdiSurface& surface = *m_surface;
  // A single line passes no pixel twice, so each is painted as it is reached.
  auto plot = [&](int x, int y) {
    if (pointClip && !pointClip->PtInRegion(x, y)) return;
    std::uint32_t& d = surface.Row(y)[x];
    if (copySolid) {
      d = solidPixel;
      return;
    }
    std::uint32_t color;
    if (!PaintPixel(paint, x, y, &color)) return;
    std::uint32_t r = Rop2(paint.rop2, color, d & 0xFFFFFF);
    if (surface.monochrome) r = r ? 0xFFFFFF : 0;
    d = r;
  };
  long long phase = 0;
  StepCosmeticSegment(box, plot, Round(outline.points[0].x), Round(outline.points[0].y), Round(outline.points[1].x),
                      Round(outline.points[1].y), {}, 0, &phase);
  return true;
}

void RasterBackend::Shape(const GdiPathData& fill, int fillMode, const GdiPaint* brush, const GdiPathData& outline,
                          const GdiStroke* pen, const GdiPaint* penPaint, const CRegionData* clip) {
  const QRect surfaceBox(0, 0, m_surface->width, m_surface->height);
  const bool filled = brush && !fill.Empty();
  if (!filled && pen && penPaint && penPaint->rop2 != R2_NOP &&
      (StrokeLoneSegment(outline, *pen, *penPaint, clip) || StrokeCosmeticSegment(outline, *pen, *penPaint, clip))) {
    return;
  }
  std::optional<Mask> strokeMask;
  std::vector<QPoint>& strokePixels = m_pixels;
  strokePixels.clear();
  bool pixelStroke = false;
  if (pen && penPaint && !outline.Empty()) {
    const QRect box = PathBox(outline, pen->width + 2) & surfaceBox;
    if (!box.isEmpty()) {
      if (pen->cosmetic && !m_antialiased) {
        // One-pixel outlines go pixel by pixel; a mask is made only to keep
        // the fill off them.
        pixelStroke = true;
        if (IsLoneSegment(outline) && pen->dashes.empty() && IsSmall(outline.points[0]) && IsSmall(outline.points[1])) {
          // A single line passes no pixel twice: nothing to sort or merge.
          long long phase = 0;
          CosmeticSegment(box, strokePixels, Round(outline.points[0].x), Round(outline.points[0].y),
                          Round(outline.points[1].x), Round(outline.points[1].y), {}, 0, &phase);
        } else {
          CosmeticPixels(box, outline, *pen, strokePixels);
        }
        if (brush && !fill.Empty()) {
          strokeMask.emplace(MaskArea::kOutline, box);
          for (const QPoint& p : strokePixels) strokeMask->Set(p.x(), p.y());
        }
      } else {
        strokeMask.emplace(MaskArea::kOutline, box);
        RenderStroke(*strokeMask, outline, *pen);
      }
    }
  }
  if (brush && !fill.Empty()) {
    const QRect box = PathBox(fill, 1) & surfaceBox;
    if (!box.isEmpty()) {
      Mask fillMask(MaskArea::kFill, box);
      RenderFill(fillMask, fill, fillMode);
      Apply(fillMask, *brush, strokeMask ? &*strokeMask : nullptr, clip);
    }
  }
  if (pixelStroke) {
    ApplyPixels(strokePixels, *penPaint, clip);
  } else if (strokeMask) {
    Apply(*strokeMask, *penPaint, nullptr, clip);
  }
}

void RasterBackend::Coverage(const BYTE* alpha, std::ptrdiff_t stride, int w, int h, int x, int y, COLORREF color,
                             const CRegionData* clip) {
  if (alpha == nullptr || w <= 0 || h <= 0 || stride < w) return;
  const QRect box(x, y, w, h);
  if (!m_surface->monochrome) {
    // Glyphs are small and their coverage scattered, so deciding pixel by
    // pixel whether and how to paint mispredicts often: every pixel of the
    // box is blended and the blend kept where it is covered. A full cover
    // blends to the colour itself, whose top byte is clear as any painted
    // pixel's. The coverage is read in place: glyphs far from the eye are
    // a pixel or two, and a mask around them would cost more than they do.
    const std::uint32_t solid = ToPixel(color);
    ForEachSpan(box, clip, [&](const QRect& span) {
      const int end = span.right() + 1;
      for (int row = span.top(); row <= span.bottom(); ++row) {
        std::uint32_t* out = m_surface->Row(row);
        const uchar* cover = alpha + static_cast<std::ptrdiff_t>(row - y) * stride - x;
        for (int at = span.left(); at < end; ++at) {
          const unsigned a = cover[at];
          const std::uint32_t d = out[at];
          const std::uint32_t blended = BlendPixel(solid, d, a);
          out[at] = a != 0 ? blended : d;
        }
      }
    });
    return;
  }
  const Mask mask(box, alpha, stride);
  GdiPaint paint;
  paint.color = color;
  Apply(mask, paint, nullptr, clip);
}

void RasterBackend::Scroll(const RECT& area, int dx, int dy, const CRegionData* clip) {
  const QRect box = QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1)) &
                    QRect(0, 0, m_surface->width, m_surface->height);
  if (box.isEmpty()) return;
  const std::vector<QRect> spans = Spans(box, clip);
  // Rows are taken in the order that reads every source row before it is
  // written; each source row is copied aside first, since spans of one row
  // may read what another span of it has just written.
  std::vector<std::uint32_t> source(static_cast<std::size_t>(box.width()));
  for (int step = 0; step < box.height(); ++step) {
    const int y = dy > 0 ? box.bottom() - step : box.top() + step;
    const int sy = y - dy;
    if (sy < box.top() || sy > box.bottom()) continue;
    bool copied = false;
    for (const QRect& span : spans) {
      if (y < span.top() || y > span.bottom()) continue;
      // The part of the span whose source lies inside the box.
      const int from = std::max(span.left(), box.left() + dx);
      const int to = std::min(span.right(), box.right() + dx);
      if (from > to) continue;
      if (!copied) {
        std::copy_n(m_surface->Row(sy) + box.left(), box.width(), source.data());
        copied = true;
      }
      std::copy_n(source.data() + (from - dx - box.left()), to - from + 1, m_surface->Row(y) + from);
    }
  }
}

// The source pixel for destination (x, y) of a blit, combined over the
// covered source block when shrinking with an averaging or AND/OR mode.
std::uint32_t SourceAt(const GdiSurface& src, const RECT& dst, const RECT& srcRect, int stretchMode, int x, int y,
                       bool* inside) {
  const int dw = dst.right - dst.left;
  const int dh = dst.bottom - dst.top;
  const int sw = srcRect.right - srcRect.left;
  const int sh = srcRect.bottom - srcRect.top;
  auto mapLo = [](int d, int dExtent, int sExtent, int sOrigin) {
    return sOrigin + static_cast<int>(std::floor(static_cast<double>(d) * sExtent / dExtent));
  };
  const int sx0 = mapLo(x - dst.left, dw, sw, srcRect.left);
  const int sy0 = mapLo(y - dst.top, dh, sh, srcRect.top);
  const bool shrinking = std::abs(sw) > std::abs(dw) || std::abs(sh) > std::abs(dh);
  if (!shrinking || stretchMode == COLORONCOLOR) {
    *inside = sx0 >= 0 && sy0 >= 0 && sx0 < src.width && sy0 < src.height;
    return *inside ? src.Row(sy0)[sx0] & 0xFFFFFF : 0;
  }
  int sx1 = mapLo(x - dst.left + 1, dw, sw, srcRect.left);
  int sy1 = mapLo(y - dst.top + 1, dh, sh, srcRect.top);
  int ax = std::min(sx0, sx1), bx = std::max(sx0, sx1);
  int ay = std::min(sy0, sy1), by = std::max(sy0, sy1);
  if (ax == bx) ++bx;
  if (ay == by) ++by;
  ax = std::max(ax, 0);
  ay = std::max(ay, 0);
  bx = std::min(bx, src.width);
  by = std::min(by, src.height);
  *inside = ax < bx && ay < by;
  if (!*inside) return 0;
  std::uint32_t andAll = 0xFFFFFF, orAll = 0;
  std::uint64_t r = 0, g = 0, b = 0, n = 0;
  for (int sy = ay; sy < by; ++sy) {
    for (int sx = ax; sx < bx; ++sx) {
      const std::uint32_t v = src.Row(sy)[sx] & 0xFFFFFF;
      andAll &= v;
      orAll |= v;
      r += (v >> 16) & 0xFF;
      g += (v >> 8) & 0xFF;
      b += v & 0xFF;
      ++n;
    }
  }
  switch (stretchMode) {
    case BLACKONWHITE: return andAll;
    case WHITEONBLACK: return orAll;
    default:
      return static_cast<std::uint32_t>(((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n));
  }
}

bool RasterBackend::Blt(const GdiBlt& blt, const CRegionData* clip) {
  const int dw = blt.dst.right - blt.dst.left;
  const int dh = blt.dst.bottom - blt.dst.top;
  if (dw == 0 || dh == 0) return true;
  // A negative extent mirrors: the block runs from left back to right + 1.
  const int boxLeft = dw < 0 ? blt.dst.right + 1 : blt.dst.left;
  const int boxTop = dh < 0 ? blt.dst.bottom + 1 : blt.dst.top;
  const QRect box(boxLeft, boxTop, std::abs(dw), std::abs(dh));
  const bool useSource = RopUsesSource(blt.rop) || ((blt.rop >> 24) && blt.mask) || blt.transparent;
  if (useSource && (!blt.source || blt.src.right == blt.src.left || blt.src.bottom == blt.src.top)) return false;
  const bool usePattern = RopUsesPattern(blt.rop) || (blt.mask && RopUsesPattern(blt.rop << 8));
  // A source on the destination itself is read from a copy so overlapping
  // moves come out right.
  std::optional<GdiSurface> sourceCopy;
  const GdiSurface* source = blt.source;
  if (useSource && source == m_surface.get()) {
    sourceCopy = *m_surface;
    source = &*sourceCopy;
  }
  const RECT dstOrdered{boxLeft, boxTop, boxLeft + std::abs(dw), boxTop + std::abs(dh)};
  if (blt.constantAlpha) return Blend(blt, *source, dstOrdered, clip);
  // The common cases (back-buffer copies, solid fills) go row by row.
  if (!blt.mask && !blt.transparent && dw > 0 && dh > 0) {
    if (blt.rop == SRCCOPY && source && source->monochrome == m_surface->monochrome &&
        blt.src.right - blt.src.left == dw && blt.src.bottom - blt.src.top == dh) {
      const QRect readable = QRect(0, 0, source->width, source->height).translated(blt.dst.left - blt.src.left,
                                                                                     blt.dst.top - blt.src.top);
      ForEachSpan(box & readable, clip, [&](const QRect& span) {
        for (int y = span.top(); y <= span.bottom(); ++y) {
          const std::uint32_t* in = source->Row(y - blt.dst.top + blt.src.top) + (span.left() - blt.dst.left + blt.src.left);
          std::copy_n(in, span.width(), m_surface->Row(y) + span.left());
        }
      });
      return true;
    }
    const bool sourceOnly = blt.rop == SRCAND || blt.rop == SRCPAINT || blt.rop == SRCINVERT;
    if (sourceOnly && source && blt.src.right - blt.src.left == dw && blt.src.bottom - blt.src.top == dh) {
      // Masked images (an AND then an OR of small cells) come this way.
      const std::uint32_t text = ToPixel(blt.textColor);
      const std::uint32_t back = ToPixel(blt.bkColor);
      const std::uint32_t sourceBack = ToPixel(blt.sourceBkColor);
      const QRect readable = QRect(0, 0, source->width, source->height).translated(blt.dst.left - blt.src.left,
                                                                                     blt.dst.top - blt.src.top);
      ForEachSpan(box & readable, clip, [&](const QRect& span) {
        for (int y = span.top(); y <= span.bottom(); ++y) {
          const std::uint32_t* in = source->Row(y - blt.dst.top + blt.src.top) + (span.left() - blt.dst.left + blt.src.left);
          std::uint32_t* out = m_surface->Row(y) + span.left();
          for (int i = 0; i < span.width(); ++i) {
            std::uint32_t s = in[i] & 0xFFFFFF;
            if (source->monochrome && !m_surface->monochrome) {
              s = s ? back : text;
            } else if (!source->monochrome && m_surface->monochrome) {
              s = s == sourceBack ? 0xFFFFFF : 0;
            }
            const std::uint32_t d = out[i] & 0xFFFFFF;
            std::uint32_t r = blt.rop == SRCAND ? (s & d) : blt.rop == SRCPAINT ? (s | d) : (s ^ d);
            if (m_surface->monochrome) r = r ? 0xFFFFFF : 0;
            out[i] = r;
          }
        }
      });
      return true;
    }
    if (blt.rop == PATCOPY && blt.pattern && blt.pattern->kind == GdiPaint::Kind::Solid) {
      std::uint32_t p = ToPixel(blt.pattern->color);
      if (m_surface->monochrome) p = p ? 0xFFFFFF : 0;
      // The first row is filled word by word; the others copy it, which
      // the library does in wide strides (a back buffer is cleared so).
      ForEachSpan(box, clip, [&](const QRect& span) {
        const std::uint32_t* first = m_surface->Row(span.top()) + span.left();
        std::fill_n(m_surface->Row(span.top()) + span.left(), span.width(), p);
        for (int y = span.top() + 1; y <= span.bottom(); ++y) std::copy_n(first, span.width(), m_surface->Row(y) + span.left());
      });
      return true;
    }
  }
  const std::uint32_t textPixel = ToPixel(blt.textColor);
  const std::uint32_t bkPixel = ToPixel(blt.bkColor);
  const std::uint32_t sourceBk = ToPixel(blt.sourceBkColor);
  ForEachSpan(box, clip, [&](const QRect& span) {
    for (int y = span.top(); y <= span.bottom(); ++y) {
      std::uint32_t* row = m_surface->Row(y);
      for (int x = span.left(); x <= span.right(); ++x) {
        // Mirrored blits run the destination from its far edge.
        const int mx = dw < 0 ? boxLeft + (blt.dst.left - x) : x;
        const int my = dh < 0 ? boxTop + (blt.dst.top - y) : y;
        std::uint32_t s = 0;
        if (useSource) {
          bool inside = false;
          s = SourceAt(*source, dstOrdered, blt.src, blt.stretchMode, mx, my, &inside);
          if (!inside) continue;
          if (blt.transparent && s == ToPixel(*blt.transparent)) continue;
          if (source->monochrome && !m_surface->monochrome) {
            s = s ? bkPixel : textPixel;
          } else if (!source->monochrome && m_surface->monochrome) {
            s = s == sourceBk ? 0xFFFFFF : 0;
          }
        }
        std::uint32_t p = 0;
        if (usePattern && blt.pattern) {
          if (!PaintPixel(*blt.pattern, x, y, &p)) p = row[x] & 0xFFFFFF;
        }
        DWORD rop = blt.rop;
        if (blt.mask) {
          const int mxm = blt.maskOrigin.x + (x - box.left());
          const int mym = blt.maskOrigin.y + (y - box.top());
          bool fore = false;
          if (mxm >= 0 && mym >= 0 && mxm < blt.mask->width && mym < blt.mask->height) {
            fore = (blt.mask->Row(mym)[mxm] & 0xFFFFFF) != 0;
          }
          rop = fore ? (blt.rop & 0x00FFFFFF) : ((blt.rop >> 8) & 0x00FF0000);
        }
        std::uint32_t r = blt.transparent ? s : Rop3(rop, p, s, row[x] & 0xFFFFFF);
        if (m_surface->monochrome) r = r ? 0xFFFFFF : 0;
        row[x] = r;
      }
    }
  });
  return true;
}

// AlphaBlend over the destination: the source constant alpha scales the
// source, whose own alpha (premultiplied, in the pixels' top byte) says how
// much of the destination it covers.
bool RasterBackend::Blend(const GdiBlt& blt, const GdiSurface& source, const RECT& dst, const CRegionData* clip) {
  const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  const int sw = blt.src.right - blt.src.left, sh = blt.src.bottom - blt.src.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
  const std::uint32_t constant = *blt.constantAlpha;
  ForEachSpan(QRect(dst.left, dst.top, dw, dh), clip, [&](const QRect& span) {
    for (int y = span.top(); y <= span.bottom(); ++y) {
      const int sy = blt.src.top + static_cast<int>(static_cast<long long>(y - dst.top) * sh / dh);
      if (sy < 0 || sy >= source.height) continue;
      std::uint32_t* row = m_surface->Row(y);
      for (int x = span.left(); x <= span.right(); ++x) {
        const int sx = blt.src.left + static_cast<int>(static_cast<long long>(x - dst.left) * sw / dw);
        if (sx < 0 || sx >= source.width) continue;
        const std::uint32_t s = source.Row(sy)[sx];
        const std::uint32_t coverage = blt.sourceAlpha ? ((s >> 24) * constant + 127) / 255 : constant;
        const std::uint32_t d = row[x];
        std::uint32_t r = 0;
        for (int shift : {16, 8, 0}) {
          const std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
          const std::uint32_t v = (sc * constant + dc * (255 - coverage) + 127) / 255;
          r |= std::min<std::uint32_t>(v, 255) << shift;
        }
        row[x] = m_surface->monochrome ? (r ? 0xFFFFFF : 0) : r;
      }
    }
  });
  return true;
}

// Keeps the call log; draws nothing.
class RecordingBackend : public GdiBackend {
 public:
  bool Recording() const override { return true; }
  void Record(const std::string& line) override { log.push_back(line); }
  std::vector<std::string>* RecordedLog() override { return &log; }
  std::vector<std::string> log;
};

}  // namespace
}  // namespace gdi

std::unique_ptr<GdiBackend> MakeRasterBackend(std::shared_ptr<GdiSurface> surface) {
  return std::make_unique<gdi::RasterBackend>(std::move(surface));
}

std::unique_ptr<GdiBackend> MakeRecordingBackend(int width, int height, int dpi) {
  auto backend = std::make_unique<gdi::RecordingBackend>();
  backend->width = width;
  backend->height = height;
  backend->dpiX = backend->dpiY = dpi;
  return backend;
}

std::unique_ptr<GdiBackend> MakeScreenBackend() {
  auto backend = std::make_unique<GdiBackend>();
  backend->dpiX = backend->dpiY = ScreenDpi();
  backend->width = 1920;
  backend->height = 1080;
  return backend;
}
