// A topic's snap points on its box.
#include "view/snapping/TopicSnapBox.h"

#include <algorithm>
#include <utility>

#include "objects/mapobject/CMapObject.h"

namespace topic_snap {

bool BoxOf(CMapObject& object, CDoubleRect& box) {
  if (!object.IsIntactTopic()) return false;
  object.GetBranchGeometry(box);
  if (box.left > box.right) std::swap(box.left, box.right);
  if (box.top > box.bottom) std::swap(box.top, box.bottom);
  return true;
}

CDoublePoint Handle(const CDoubleRect& box, int index) {
  // As the handles of a topic stand: left, middle and right columns, top,
  // middle and bottom rows.
  static constexpr int kColumn[8] = {0, 0, 0, 1, 2, 2, 2, 1};
  static constexpr int kRow[8] = {0, 1, 2, 2, 2, 1, 0, 0};
  const double xs[3] = {box.left, (box.left + box.right) * 0.5, box.right};
  const double ys[3] = {box.top, (box.top + box.bottom) * 0.5, box.bottom};
  return CDoublePoint(xs[kColumn[index & 7]], ys[kRow[index & 7]]);
}

CDoublePoint Centre(const CDoubleRect& box) { return CDoublePoint(Handle(box, 3).x, Handle(box, 1).y); }

CDoublePoint NearestOutlinePoint(const CDoubleRect& box, const CDoublePoint& page) {
  const double x = std::clamp(page.x, box.left, box.right);
  const double y = std::clamp(page.y, box.top, box.bottom);
  // Outside the box the nearest point of the box lies on its outline.
  if (x != page.x || y != page.y) return CDoublePoint(x, y);
  const double toLeft = page.x - box.left;
  const double toRight = box.right - page.x;
  const double toTop = page.y - box.top;
  const double toBottom = box.bottom - page.y;
  const double nearest = std::min({toLeft, toRight, toTop, toBottom});
  if (nearest == toLeft) return CDoublePoint(box.left, page.y);
  if (nearest == toRight) return CDoublePoint(box.right, page.y);
  if (nearest == toTop) return CDoublePoint(page.x, box.top);
  return CDoublePoint(page.x, box.bottom);
}

}  // namespace topic_snap
