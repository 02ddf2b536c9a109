// Conversion of the layer's device paths to Qt paths.
#include "platform/gdi/GdiQtPath.h"

#include <algorithm>

namespace gdi {

// Turns each point into a move, line or cubic by its type, stopping at the shorter of the two
// lists.
QPainterPath ToQPath(const GdiPathData& path) {
  QPainterPath q;
  const std::size_t n = std::min(path.points.size(), path.types.size());
  bool started = false;
  for (std::size_t i = 0; i < n; ++i) {
    const BYTE type = path.types[i] & ~PT_CLOSEFIGURE;
    const auto& p = path.points[i];
    if (type == PT_MOVETO || !started) {
      q.moveTo(p.x, p.y);
      started = true;
    } else if (type == PT_BEZIERTO && i + 2 < n) {
      q.cubicTo(p.x, p.y, path.points[i + 1].x, path.points[i + 1].y, path.points[i + 2].x, path.points[i + 2].y);
      // Now at the curve's end point, whose close flag is tested below: from i = 4, types[6].
      i += 2;
    } else {
      // A Bezier point with fewer than two after it also becomes a line.
      q.lineTo(p.x, p.y);
    }
    if (path.types[i] & PT_CLOSEFIGURE) {
      q.closeSubpath();
      started = false;
    }
  }
  return q;
}

}  // namespace gdi
