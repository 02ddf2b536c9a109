// The box behaviour shared by the raster and the vector picture.
#include "objects/picture/PictureFrame.h"

#include <algorithm>
#include <cmath>

#include "core/CCell.h"
#include "core/CDoublePoint.h"
#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicIcons.h"

namespace PictureFrame {
namespace {

constexpr int kSelectTool = 0;
constexpr int kResizeTool = 19;
constexpr int kBottomLeftHandle = 0;
constexpr int kTopRightHandle = 4;
// Half the side of the square around a handle that counts as a hit, in the picture's local units
// rather than screen pixels.
constexpr double kHandleReach = 5.0;

void SetUnlessGuarded(CCell& cell, double value) {
  if (!cell.HasState(CellUserFormula)) cell.SetDouble(value);
}

// Returns false and leaves out alone when the picture has too few shape points, so callers must
// check the result before using the point.
bool HandleAt(const CMapObject& picture, int index, CDoublePoint& out) {
  if (index >= picture.m_ShapePoints.GetSize()) return false;
  const CShapePoint point = picture.m_ShapePoints.GetAt(index);
  out = CDoublePoint(point.X, point.Y);
  return true;
}

}  // namespace

// The steps depend on their order: Width and Height first, then the local pin derived from them,
// then the child offset from the pin, and last the bounds, handles and repaint that read the
// finished cells.
void ApplyNaturalSize(CMapObject& picture, double width, double height, const CDoublePoint* pin) {
  CShapeCellBlock& cells = picture.m_Cells;
  if (pin != nullptr) {
    SetUnlessGuarded(cells.OriginX, pin->x);
    SetUnlessGuarded(cells.OriginY, pin->y);
  }
  const double scale = DrawingScaleOf(picture);
  // The comparison is written so that zero, negative and NaN widths all end up as scale. With a
  // scale of 100, a width of 50 becomes 100 and a width of 250 stays.
  SetUnlessGuarded(cells.Width, scale <= width ? width : scale);
  SetUnlessGuarded(cells.Height, scale <= height ? height : scale);
  cells.LocPinX.SetScaledReference(&cells.Width, 0.5);
  // Reads Width back from the cell instead of using the parameter, because a guarded cell may have
  // kept another value. A Width of 200 puts the pin at 100 and the child offset at -100.
  cells.LocPinX.SetDouble(cells.Width.GetValue() / 2);
  cells.LocPinY.SetScaledReference(&cells.Height, 0.5);
  cells.LocPinY.SetDouble(cells.Height.GetValue() / 2);
  picture.SetChildOffset(-cells.LocPinX.GetValue(), -cells.LocPinY.GetValue());
  picture.ComputeShadowRect();
  picture.UpdateHandlePoints();
  picture.InvalidateArea();
}

int GetBoundingBox(CMapObject& picture, const CPointTransform* parent, CDoublePoint* minCorner,
                   CDoublePoint* maxCorner) {
  const double w = picture.m_Cells.Width.GetValue();
  const double h = picture.m_Cells.Height.GetValue();
  // All four corners are needed, since under rotation any of them can be the extreme one. A 4 by 2
  // box turned by 45 degrees spans about -1.41 to 2.83 in x, and both ends come from the last two
  // corners.
  const CDoublePoint corners[4] = {{0, 0}, {w, h}, {0, h}, {w, 0}};
  for (int i = 0; i < 4; ++i) {
    CDoublePoint page;
    picture.LocalToOuter(&page, parent, corners[i].x, corners[i].y);
    if (i == 0) {
      *minCorner = *maxCorner = page;
      continue;
    }
    minCorner->x = std::min(minCorner->x, page.x);
    minCorner->y = std::min(minCorner->y, page.y);
    maxCorner->x = std::max(maxCorner->x, page.x);
    maxCorner->y = std::max(maxCorner->y, page.y);
  }
  // The call names the base class on purpose: a virtual call would reach the picture's own
  // OffsetByShadow, which calls this function again without end.
  return picture.CMapObject::OffsetByShadow(parent, minCorner, maxCorner, 0);
}

CMapObject* HitTestBounds(CMapObject& picture, const CDoublePoint* point, int mode) {
  CPageContext* context = picture.GetPageContext();
  const CDoubleRect hit = context != nullptr ? context->m_HitRect : CDoubleRect();
  CDoublePoint corner0;
  CDoublePoint corner4;
  const bool haveHandles = HandleAt(picture, kBottomLeftHandle, corner0) && HandleAt(picture, kTopRightHandle, corner4);
  // A hit rectangle without width or height means a point test; otherwise the picture is tested
  // against the rectangle further down.
  if (hit.left == hit.right || hit.top == hit.bottom) {
    if (picture.CMapObject::HitTestBounds(point, mode) == nullptr) return nullptr;
    if (!haveHandles) return nullptr;
    CDoublePoint local;
    picture.WorldToLocal(&local, *point);
    // The inside test is strict, so a point exactly on the outline is left to the four edge tests
    // below, which walk the corner handles 0, 2, 4 and 6 in a ring.
    if (local.x > 0 && local.x < corner4.x && local.y > 0 && local.y < corner4.y) return &picture;
    CDoublePoint corner2;
    CDoublePoint corner6;
    if (!HandleAt(picture, 2, corner2) || !HandleAt(picture, 6, corner6)) return nullptr;
    const CDoublePoint* edges[4][2] = {{&corner0, &corner2}, {&corner2, &corner4}, {&corner4, &corner6}, {&corner6, &corner0}};
    for (const auto& edge : edges)
      if (picture.HitTestSegment(&local, edge[0], edge[1])) return &picture;
    return nullptr;
  }
  if (!haveHandles) return nullptr;
  CDoublePoint a;
  CDoublePoint b;
  picture.LocalToWorld(&a, corner0);
  picture.LocalToWorld(&b, corner4);
  const double left = std::min(a.x, b.x);
  const double right = std::max(a.x, b.x);
  const double top = std::min(a.y, b.y);
  const double bottom = std::max(a.y, b.y);
  if (left == 0 && right == 0 && top == 0 && bottom == 0) return nullptr;
  if (hit.left == 0 && hit.right == 0 && hit.top == 0 && hit.bottom == 0) return nullptr;
  // Touching counts as overlap: a picture ending at 10 is hit by a rectangle starting at 10.
  const bool overlap = left <= hit.right && hit.left <= right && top <= hit.bottom && hit.top <= bottom;
  return overlap ? &picture : nullptr;
}

int HitTestResizeHandle(CMapObject& picture, double x, double y, int* result, int store) {
  // Reset before any of the early returns, so an index from an earlier test cannot outlive a miss.
  picture.m_HitIndex = -1;
  CDoublePoint local;
  picture.WorldToLocal(&local, CDoublePoint(x, y));
  const double px = std::trunc(local.x);
  const double py = std::trunc(local.y);
  CPageContext* context = picture.GetPageContext();
  const int tool = context != nullptr ? context->m_Tool : kSelectTool;
  if (tool != kSelectTool && tool != kResizeTool) return 0;
  const bool lockWidth = picture.IsLocked(5) != 0;
  const bool lockHeight = picture.IsLocked(6) != 0;
  if (picture.IsLocked(0) != 0 && (lockWidth || lockHeight)) return 0;
  if (lockWidth && lockHeight) return 0;
  for (int i = 0; i < picture.m_ShapePoints.GetSize(); ++i) {
    const CShapePoint handle = picture.m_ShapePoints.GetAt(i);
    // An unused point ends the whole search, not just this step, so handles after it are not
    // tested.
    if (handle.InUse == 0) return 0;
    double left = std::trunc(handle.X - kHandleReach);
    double right = std::trunc(handle.X + kHandleReach);
    double top = std::trunc(handle.Y - kHandleReach);
    double bottom = std::trunc(handle.Y + kHandleReach);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // The range includes its lower end but not its upper one. A handle at 10 covers 5 to 15: a
    // local 14.9 truncates to 14 and hits, while 15 misses. Where squares overlap, the lowest
    // index that the locks permit wins.
    if (!(px >= left && px < right && py >= top && py < bottom)) continue;
    // With one size locked, only two handles remain: 3 and 7 when lock 5 is set, 1 and 5 when lock
    // 6 is set. Any other handle is passed over and the search goes on.
    const bool taken = (!lockWidth && !lockHeight) || (lockWidth && (i == 3 || i == 7)) ||
                       (lockHeight && (i == 1 || i == 5));
    if (!taken) continue;
    if (store != 0) picture.m_HitIndex = i;
    result[0] = i;
    result[1] = HIT_RESIZE_HANDLE;
    return 1;
  }
  return 0;
}

}  // namespace PictureFrame
