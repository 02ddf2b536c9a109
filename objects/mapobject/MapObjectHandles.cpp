// Selection handles: which handle lies under a page point, and drawing the
// same handles by the same tool and lock rules from the handle strip.
#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "core/NumericHelpers.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/HandleMarks.h"

namespace {

// A line's begin (0) or end (1) on the page: its ends are kept in the
// frame of the group that holds it.
CDoublePoint LineEndOnPage(CMapObject& line, int end) {
  // The two ends are stored as coordinates of the enclosing frame, not of the line itself. The
  // group that holds the line maps them to the page. Without such a group, the line's own world
  // transform does it.
  const CLineEndCells& ends = line.PeekLineEnds();
  CDoublePoint page(end == 0 ? ends.BeginX.GetValue() : ends.EndX.GetValue(),
                    end == 0 ? ends.BeginY.GetValue() : ends.EndY.GetValue());
  if (CMapObject* group = line.GetOwningGroup())
    group->LocalToWorld(&page, page);
  else
    page = line.m_WorldTransform.MapToEnclosing(page);
  return page;
}
// The select tool and the shape and connector tools show shape handles;
// the Rotate tool shows its own.
bool IsShapeTool(int tool) {
  return tool == 0 || tool == 8 || tool == 10 || tool == 12 || tool == 18 || tool == 19 || tool == 20;
}
// These three tools are also in the list of IsShapeTool, so they pass the general test and are
// then narrowed to corner handles by HitTest and DrawSelectionHandles.
bool IsConnectorTool(int tool) { return tool == 12 || tool == 18 || tool == 19; }
bool IsControlTool(int tool) { return tool == 1 || IsShapeTool(tool); }
constexpr int kRotateTool = 1;

// t is half the side: with t = 5 the square reaches from x - 5 to x + 5. The point and the centre
// must be in the same frame, either both local or both on the page.
bool InSquare(const CDoublePoint& point, double x, double y, double t) {
  return IsPointInBox(x - t, y - t, x + t, y + t, point.x, point.y) != 0;
}

// A control row has a handle only while both behaviours are 4 or less.
bool HasControlHandle(const CControlRow& row) { return row.XBehaviour.GetValue() <= 4 && row.YBehaviour.GetValue() <= 4; }

bool HoldsGlueFormula(const CCell& cell) { return cell.HasKind(CellGlueMark) && cell.HasKind(CellFormula); }

// The index of the first selected point when the points are of the kind.
int ActiveIndex(const CPodArray* points, int pointKind, int kind) {
  // Returns -1 for no list, another kind or an empty list. Handle indexes start at 0, so -1
  // matches no handle and the callers need no further test.
  if (points == nullptr || pointKind != kind || points->GetSize() == 0) return -1;
  return points->GetAt(0).Index;
}

// The resize handle points of the shape-point array: at most the first
// eight, up to the first one not shown.
int ShownHandleCount(CShapePointArray& points) {
  // Counting stops at the first gap. If point 5 of eight is not in use the result is 5, and points
  // 6 and 7 are left out even when they are in use themselves.
  const int count = points.GetSize() < 8 ? points.GetSize() : 8;
  for (int i = 0; i < count; ++i)
    if (points.GetAt(i).InUse == 0) return i;
  return count;
}
}  // namespace

// The remembered index is cleared before the arguments are checked, so a miss or an early return
// leaves -1 and not the handle of an earlier call. With remember off, this method leaves
// m_HitIndex as it was.
BOOL CMapObject::HitTest(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) {
  if (remember) m_HitIndex = -1;
  if (point == nullptr || info == nullptr || m_pPageContext == nullptr) return FALSE;
  const int tool = m_pPageContext->m_Tool;
  // The reach is worked out once in page units and serves both the local and the page tests below.
  // GlueControlPoint builds its reach with the same factor of 10.
  const double t = 10.0 * m_pPageContext->GetScalePerZoom();
  const UINT display = GetDisplayFlags();
  // Two indexes are kept apart: info receives the one to report, m_HitIndex the position in the
  // array the handle came from. They differ only for a corner of a flipped object, at the end of
  // this method.
  auto hit = [&](int code, int index, int rawIndex) {
    info->m_Code = code;
    info->m_Index = index;
    if (remember) m_HitIndex = rawIndex;
    return TRUE;
  };
  // Handles kept in the object's own frame are compared with this local point. The ends of a line
  // are compared with the page point instead, because LineEndOnPage gives page coordinates.
  CDoublePoint local;
  WorldToLocal(&local, *point);

  // Control handles come first, so one that lies over a resize handle wins the click. This block
  // does not depend on ShowShapeHandles.
  if ((display & ShowControlHandles) != 0 && IsControlTool(tool)) {
    for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
      const CControlRow& row = *m_ControlRows[i];
      if (HasControlHandle(row) && InSquare(local, row.X.GetValue(), row.Y.GetValue(), t))
        return hit(HIT_CONTROL_HANDLE, i, i);
    }
  }
  if (HitTestExtraHandles(point, info, extra, remember)) return TRUE;
  if ((display & ShowShapeHandles) == 0) return FALSE;
  if (!IsShapeTool(tool) && tool != kRotateTool) return FALSE;

  const bool aspect = IsLocked(0) != 0;
  const bool rotation = IsLocked(1) != 0;
  const bool width = IsLocked(5) != 0;
  const bool height = IsLocked(6) != 0;
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  const int shown = ShownHandleCount(m_ShapePoints);
  auto handleHit = [&](int i) {
    const CShapePoint p = m_ShapePoints.GetAt(i);
    return InSquare(local, p.X, p.Y, t);
  };

  if (m_Is2D == 0) {
    const bool lockHeight = (m_Protection & LockHeight) != 0;
    auto middles = [&]() -> BOOL {
      if (lockHeight || IsSmartConnector()) return FALSE;
      // Handle 7 sits at y = 0 and handle 3 at y = h. On a low line their squares overlap and the
      // first one tested wins, so with the pin at y = h handle 7 is tried first, and otherwise
      // handle 3.
      const int order[2][2] = {{7, 3}, {3, 7}};
      const int* indexes = GetLocPinY() == h ? order[0] : order[1];
      for (int k = 0; k < 2; ++k) {
        const int i = indexes[k];
        if (InSquare(local, w / 2.0, i == 7 ? 0.0 : h, t)) return hit(HIT_RESIZE_HANDLE, i, i);
      }
      return FALSE;
    };
    auto endPoint = [&](int end) { return LineEndOnPage(*this, end); };
    if (tool == kRotateTool) {
      if (!rotation) {
        for (int end = 0; end < 2; ++end) {
          const CDoublePoint page = endPoint(end);
          if (InSquare(*point, page.x, page.y, t)) return hit(HIT_ROTATE_HANDLE, end, end);
        }
      }
      return middles();
    }
    auto ends = [&]() -> BOOL {
      for (int end = 0; end < 2; ++end) {
        if ((m_Protection & (end == 0 ? LockBegin : LockEnd)) != 0) continue;
        const CDoublePoint page = endPoint(end);
        if (InSquare(*point, page.x, page.y, t)) {
          // The caller gets the exact position of the end, not the clicked point, which may be up
          // to t away on either axis.
          info->m_Point = page;
          return hit(HIT_END_POINT, end, end);
        }
      }
      return FALSE;
    };
    // The order mirrors the drawing, where the marks drawn last lie on top. At h = 2 the middles
    // are drawn after the ends and must be hit before them; at h = 3 it is the other way round.
    // With the height locked there are no middles, so the order does not matter.
    if (h > 2.0 || lockHeight) return ends() || middles();
    return middles() || ends();
  }

  if (tool == kRotateTool) {
    // The pin is tried before the corners and sides, so it stays reachable where a small object
    // brings their squares together. It has no handle index, hence -1 for both.
    if (!rotation && InSquare(local, GetLocPinX(), GetLocPinY(), t)) return hit(HIT_ROTATION_PIN, -1, -1);
    for (int i = 0; i < shown; ++i) {
      // Under the Rotate tool the even indexes, the corners, turn the object, while the odd ones,
      // the sides, still resize it.
      if (i % 2 == 0) {
        if (!rotation && handleHit(i)) return hit(HIT_ROTATE_HANDLE, i, i);
        continue;
      }
      // With the proportions held, fixing one dimension fixes the other, so no side can move.
      if (aspect && (width || height)) continue;
      const bool allowed = (i == 1 || i == 5) ? !width : !height;
      if (allowed && handleHit(i)) return hit(HIT_RESIZE_HANDLE, i, i);
    }
    return FALSE;
  }

  // The same rule as for the Rotate tool, but here it ends the search, since corners resize too.
  if (aspect && (height || width)) return FALSE;
  if (IsLocked(10) != 0) return FALSE;
  // Sides and corners each stop at their own first point not shown.
  auto isShown = [this](int i) { return i < m_ShapePoints.GetSize() && m_ShapePoints.GetAt(i).InUse != 0; };
  // Sides are tested before corners and win where the squares overlap. The connector tools have
  // corner handles only, as in DrawSelectionHandles.
  if (!IsConnectorTool(tool)) {
    for (int i = 1; i < 8 && isShown(i); i += 2) {
      const bool allowed =
          (!width && !height) || ((i == 3 || i == 7) && width) || ((i == 1 || i == 5) && height);
      if (allowed && handleHit(i)) return hit(HIT_RESIZE_HANDLE, i, i);
    }
  }
  for (int i = 0; i < 8 && isShown(i); i += 2) {
    // A corner changes width and height together, so a lock on either one rules it out.
    if (width || height || !handleHit(i)) continue;
    // The reported corner is the one seen on the page: a flip that the
    // owning frame does not undo swaps the corners.
    int seen = i;
    // Example: corner 0 with a mismatch in X is reported as 6. With a mismatch in Y as well, the
    // second table takes 6 on to 4, the opposite corner. The tables keep the odd indexes
    // unchanged, and m_HitIndex still receives 0.
    if (m_Cells.FlipX.IsTrue() != (m_WorldTransform.m_signX == -1)) {
      const int swapX[8] = {6, 1, 4, 3, 2, 5, 0, 7};
      seen = swapX[seen];
    }
    if (m_Cells.FlipY.IsTrue() != (m_WorldTransform.m_signY == -1)) {
      const int swapY[8] = {2, 1, 0, 3, 6, 5, 4, 7};
      seen = swapY[seen];
    }
    return hit(HIT_RESIZE_HANDLE, seen, i);
  }
  return FALSE;
}

void CMapObject::DrawSelectionHandles(const CPodArray* selectedPoints, int state, int pointKind) {
  // Nothing is drawn while a part is being dragged; m_DragPart is -1 when there is no drag.
  if (m_pPageContext == nullptr || IsHidden(1) != 0 || m_DragPart != -1) return;
  CPageContext* context = m_pPageContext;
  const int tool = context->m_Tool;
  const UINT display = GetDisplayFlags();
  // This is drawn first, so that the handles come to lie over it.
  if ((display & ShowAlignBox) != 0) DrawDragFeedback(state);

  const bool aspect = IsLocked(0) != 0;
  const bool rotation = IsLocked(1) != 0;
  const bool width = IsLocked(5) != 0;
  const bool height = IsLocked(6) != 0;
  // pointKind has one value per call, so at most one of these three is other than -1: 1 stands for
  // resize handles, 2 for rotate handles and 3 for the ends of a line.
  const int active1 = ActiveIndex(selectedPoints, pointKind, 1);
  const int active2 = ActiveIndex(selectedPoints, pointKind, 2);
  const int active3 = ActiveIndex(selectedPoints, pointKind, 3);
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();

  auto device = [this](double x, double y) {
    POINT p;
    LocalToDevice(&p, CDoublePoint(x, y));
    return p;
  };
  auto locked = [context](POINT p) { DrawHandleMark128(p.x, p.y, context); };
  auto mark0 = [context](POINT p, int s) { DrawHandleMark0(p.x, p.y, context, s); };

  if ((display & ShowShapeHandles) != 0 && (IsShapeTool(tool) || tool == kRotateTool)) {
    const int shown = ShownHandleCount(m_ShapePoints);
    if (m_Is2D == 0) {
      const bool lockHeight = (m_Protection & LockHeight) != 0;
      const bool middlesShown = !lockHeight && !IsSmartConnector();
      auto middles = [&]() {
        mark0(device(w / 2.0, 0.0), active1 == 7 ? 5 : state);
        mark0(device(w / 2.0, h), active1 == 3 ? 5 : state);
      };
      auto endDevice = [&](int end) {
        return context->PageToDevicePoint(LineEndOnPage(*this, end));
      };
      if (tool == kRotateTool) {
        if (middlesShown) middles();
        for (int end = 0; end < 2; ++end) {
          const POINT p = endDevice(end);
          if (rotation) locked(p);
          else DrawHandleMark64(p.x, p.y, context, active2 == end ? 5 : state);
        }
        const POINT pin = device(GetLocPinX(), GetLocPinY());
        if (rotation) locked(pin);
        else DrawHandleMark112(pin.x, pin.y, context, 3);
      } else {
        if (middlesShown && h > 2.0) middles();
        for (int end = 0; end < 2; ++end) {
          const POINT p = endDevice(end);
          const bool endLocked = (m_Protection & (end == 0 ? LockBegin : LockEnd)) != 0;
          auto row = [&](int s) {
            if (end == 0) DrawHandleMark16(p.x, p.y, context, s);
            else DrawHandleMark32(p.x, p.y, context, s);
          };
          // The cases are in order of precedence: a lock hides everything else, a state other than
          // 1 or 2 is drawn as given, then the active end takes 5, and only then does glue show.
          if (endLocked) {
            locked(p);
          } else if (state != 1 && state != 2) {
            row(state);
          } else if (active3 == end) {
            row(5);
          } else if ((end == 0 ? m_pGluedBegin : m_pGluedEnd) != nullptr) {
            const int type = end == 0 ? m_ConnectTypeBegin : m_ConnectTypeEnd;
            if (type == 0) row(4);
            else DrawHandleMark176(p.x, p.y, context, 5);
          } else {
            row(state);
          }
        }
        if (middlesShown && h <= 2.0) middles();
      }
    } else if (tool == kRotateTool) {
      for (int i = 0; i < shown; ++i) {
        const CShapePoint point = m_ShapePoints.GetAt(i);
        const POINT p = device(point.X, point.Y);
        // GuideMark is set by MarkHandlesOnGuide. The active handle overrides it, since 5 is
        // assigned after this.
        int s = point.GuideMark != 0 ? 4 : state;
        if (i % 2 == 0) {
          if (i == active2) s = 5;
          if (rotation) locked(p);
          else DrawHandleMark64(p.x, p.y, context, s);
          continue;
        }
        if (i == active1) s = 5;
        const bool sideLocked = (aspect && (width || height)) || ((i == 1 || i == 5) ? width : height);
        if (sideLocked) locked(p);
        else mark0(p, s);
      }
      const POINT pin = device(GetLocPinX(), GetLocPinY());
      if (rotation) locked(pin);
      else DrawHandleMark112(pin.x, pin.y, context, pointKind == 4 ? 5 : state);
    } else {
      const bool layerLocked = IsHidden(2) != 0;
      for (int i = 0; i < shown; ++i) {
        if (IsConnectorTool(tool) && i % 2 != 0) continue;
        const CShapePoint point = m_ShapePoints.GetAt(i);
        const POINT p = device(point.X, point.Y);
        const int s = i == active1 ? 5 : (point.GuideMark != 0 ? 4 : state);
        bool isLocked = (aspect && (width || height)) || layerLocked;
        // Any size lock closes the corners. With the height alone locked, 3 and 7 get the locked
        // mark as well, while 1 and 5 stay live.
        if (!isLocked && (width || height)) isLocked = i % 2 == 0 || ((i == 1 || i == 5) ? width : height);
        if (isLocked) locked(p);
        else mark0(p, s);
      }
    }
    DrawExtraHandles(state);
  }

  if ((display & ShowControlHandles) != 0 && IsControlTool(tool)) {
    for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
      const CControlRow& row = *m_ControlRows[i];
      if (!HasControlHandle(row) || row.m_HandleShown == 0) continue;
      const POINT p = device(row.X.GetValue(), row.Y.GetValue());
      int s = state;
      // Several control rows can be selected at once, so the whole list is searched here, where
      // ActiveIndex looks at its first entry alone. Selection takes precedence over the glue mark.
      if (pointKind == 9 && selectedPoints != nullptr && selectedPoints->HoldsIndex(i)) s = 5;
      else if (HoldsGlueFormula(row.X) || HoldsGlueFormula(row.Y)) s = 4;
      DrawHandleMark144(p.x, p.y, context, s);
    }
  }
}
