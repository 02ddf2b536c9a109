// Selected points: whether one may move, where a resize handle or control
// point goes for an arrow-key step; and the small frames the selection and
// hover painting draw.
#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/IFormulaTextBlock.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CGdiObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {
using topic_formulas::IsGuarded;

// Behaviours 1 and 6 fix a control point's coordinate.
bool IsFixedBehaviour(const CByteCell& behaviour) {
  const int value = static_cast<int>(behaviour.GetValue());
  return value == 1 || value == 6;
}

// Slides p along the line through a and b for a purely horizontal or
// vertical step; p stays where it is when the line runs along the axis
// being solved.
CDoublePoint SlideAlong(CDoublePoint p, CDoublePoint a, CDoublePoint b, double dx, double dy) {
  // The vertical step is tested first, so when both steps are given dx is ignored. With a at (0,
  // 0), b at (10, 20) and p at (5, 10), a dy of 2 solves the line at y = 12 and gives (6, 12).
  if (dy != 0.0) {
    double x = p.x;
    if (InterpolateXAtY(a, b, p.y + dy, x)) return CDoublePoint(x, p.y + dy);
    return p;
  }
  double y = p.y;
  if (InterpolateYAtX(a, b, p.x + dx, y)) return CDoublePoint(p.x + dx, y);
  return p;
}
}  // namespace

// The meaning of index depends on kind, and only kinds 1, 2 and 3 look at it. A kind without a
// case of its own, such as 7, may move.
bool CMapObject::CanMovePoint(int kind, int index) {
  const bool shapeHandles = (GetDisplayFlags() & ShowShapeHandles) != 0;
  const int p = m_Protection;
  switch (kind) {
    case 0: return (p & LockVertex) == 0;
    case 1: {
      if (!shapeHandles) return false;
      // A one-dimensional object offers only handles 3 and 7 here, and the height lock or being a
      // smart connector withholds those too.
      if (m_Is2D == 0) return (p & LockHeight) == 0 && !IsSmartConnector() && (index == 3 || index == 7);
      const bool width = (p & LockWidth) != 0;
      const bool height = (p & LockHeight) != 0;
      // With the aspect kept, a change of one size changes the other, so a lock on either holds
      // all the handles.
      if ((p & LockAspect) != 0 && (width || height)) return false;
      if (IsLocked(10) != 0) return false;
      // The range is tested before GetAt, so an index from outside the array is refused and never
      // read.
      if (index < 0 || index >= m_ShapePoints.GetSize() || m_ShapePoints.GetAt(index).InUse == 0) return false;
      if (index == 1 || index == 5) return !width;
      if (index == 3 || index == 7) return !height;
      // The remaining handles change both sizes, so a lock on either one is enough to hold them.
      return !width && !height;
    }
    case 2:
      if (!shapeHandles || (p & LockRotate) != 0) return false;
      return m_Is2D != 0 ? index % 2 == 0 : (index == 0 || index == 1);
    case 3:
      if (m_Is2D != 0 || !shapeHandles) return false;
      if (index == 0) return (p & LockBegin) == 0;
      if (index == 1) return (p & LockEnd) == 0;
      return true;
    case 4: return shapeHandles && (p & LockRotate) == 0 && m_Is2D != 0;
    case 5:
    case 6: return shapeHandles && GetTextBlock(0) != nullptr;
    case 8: {
      CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
      return drawing != nullptr && drawing->m_ShowConnectionPoints != 0;
    }
    case 9: return (GetDisplayFlags() & ShowControlHandles) != 0;
    default: return true;
  }
}

// Works wholly in page coordinates and changes nothing: the caller gets the place the handle would
// go to, or its present place when the step is not allowed.
CDoublePoint CMapObject::NudgeHandlePosition(const double delta[2], int handle) {
  const double dx = delta[0];
  const double dy = delta[1];
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  // The handle points, or their places on the frame where they are missing.
  auto page = [this, w, h](int i) {
    CDoublePoint local = CShapePointArray::FramePoint(i, w, h);
    if (i < m_ShapePoints.GetSize()) {
      const CShapePoint point = m_ShapePoints.GetAt(i);
      local = CDoublePoint(point.X, point.Y);
    }
    CDoublePoint out;
    LocalToWorld(&out, local);
    return out;
  };
  // An index that names no handle gets the page position of the default local point, and delta is
  // not used.
  if (handle < 0 || handle > 7) {
    CDoublePoint out;
    LocalToWorld(&out, CDoublePoint());
    return out;
  }
  const CDoublePoint p = page(handle);
  const bool widthGuarded = IsGuarded(m_Cells.Width);
  const bool heightGuarded = IsGuarded(m_Cells.Height);
  // A side handle slides along the line to the opposite one, so on a rotated object it keeps to
  // the object's own axis. With handle 1 at (0, 0) and handle 5 at (8, 4), a dx of 2 gives (2, 1).
  if (handle == 1 || handle == 5) return widthGuarded ? p : SlideAlong(p, page(1), page(5), dx, dy);
  if (handle == 3 || handle == 7) return heightGuarded ? p : SlideAlong(p, page(3), page(7), dx, dy);
  const bool aspect = (m_Protection & LockAspect) != 0;
  if ((dy != 0.0 && heightGuarded) || (dx != 0.0 && widthGuarded) || (aspect && (widthGuarded || heightGuarded)))
    return p;
  // Only the corners get this far. Sliding along the diagonal keeps the proportions: with handle 0
  // at (0, 0) and handle 4 at (40, 20), a dx of 2 takes handle 4 to (42, 21).
  if (aspect) return handle == 2 || handle == 6 ? SlideAlong(p, page(2), page(6), dx, dy)
                                                : SlideAlong(p, page(0), page(4), dx, dy);
  return CDoublePoint(p.x + dx, p.y + dy);
}

CDoublePoint CMapObject::NudgeControlPosition(const double delta[2], int row) {
  const CControlRow* control = GetControlRow(row);
  if (control == nullptr) {
    CDoublePoint out;
    LocalToWorld(&out, CDoublePoint());
    return out;
  }
  const double x = control->X.GetValue();
  const double y = control->Y.GetValue();
  CDoublePoint p;
  LocalToWorld(&p, CDoublePoint(x, y));
  // A coordinate is free only when neither its behaviour nor a guarded formula holds it.
  const bool xFree = !IsFixedBehaviour(control->XBehaviour) && !IsGuarded(control->X);
  const bool yFree = !IsFixedBehaviour(control->YBehaviour) && !IsGuarded(control->Y);
  if (xFree && yFree) return CDoublePoint(p.x + delta[0], p.y + delta[1]);
  if (!xFree && !yFree) return p;
  CDoublePoint q;
  // With one coordinate free, q only gives the page direction of that local axis. The 10 is no
  // step size: the line runs through p, and delta alone decides how far along it the point goes.
  LocalToWorld(&q, xFree ? CDoublePoint(x + 10.0, y) : CDoublePoint(x, y + 10.0));
  return SlideAlong(p, p, q, delta[0], delta[1]);
}

void CMapObject::DrawIdleFeedback(int style) {
  if (m_DragPart == -1) DrawDragFeedback(style);
}

void CMapObject::DrawTopicFrame() {
  COutputDevice* device = m_pPageContext != nullptr ? m_pPageContext->GetOutputDevice() : nullptr;
  if (device == nullptr) return;
  auto* gdi = dynamic_cast<CGdiOutputDevice*>(device);
  CPen pen(PS_SOLID, 1, RGB(250, 0, 0));
  // The pen is a local object, so the previous one must be selected again before this method
  // returns, or the device would be left with a pen that no longer exists.
  CGdiObject* previousPen = device->SelectObject(&pen);
  const int previousStyle = gdi != nullptr ? gdi->m_LineStyle : 1;
  if (gdi != nullptr) gdi->m_LineStyle = 1;
  IFormulaTextBlock* block = IsBranchTopic() ? GetTextBlock(0) : nullptr;
  if (block != nullptr) block->DrawFrame(5);
  else DrawOutline();
  if (gdi != nullptr) gdi->m_LineStyle = previousStyle;
  device->SelectObject(previousPen);
}

void CMapObject::DrawSubtreePaths() {
  TraceOutline();
  // Attached objects get their own outline only, while children recurse and so bring in their
  // attached objects and children. Null entries are skipped in both lists.
  if (m_pAttachedObjects != nullptr)
    for (int i = 0; i < m_pAttachedObjects->GetSize(); ++i)
      if (CMapObject* attached = (*m_pAttachedObjects)[i]) attached->TraceOutline();
  for (int i = 0; i < m_Children.GetSize(); ++i)
    if (CMapObject* child = m_Children[i]) child->DrawSubtreePaths();
}
