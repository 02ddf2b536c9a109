// Drawing, handles and hit tests of a connector.
#include <cmath>
#include <new>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "core/NumericHelpers.h"
#include "geometry/CLineEndRecord.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/mapobject/HandleMarks.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/CGdiObject.h"

namespace {

// Draws a connector, its drag feedback and its handles, and finds which handle or line a page
// point hits. Connectors with m_Is2D set leave this work mostly to CShapeObject, and direct ones
// use it for their outline. Handles are drawn and tested under matching conditions, so a control
// handle that is not shown cannot be hit. Control and side handles are compared in local
// coordinates, the two ends in page coordinates. HitTest leaves the part it found in m_HitIndex,
// which a later drag reads to know which end to move.
constexpr int kOutputPrinter = 2;
constexpr int kToolRotate = 1;
constexpr int kToolConnectionPoint = 13;
constexpr int kHitSideHandle = 6;
constexpr int kTopSideHandle = 7;
constexpr int kBottomSideHandle = 3;
// Pens wider than the device's coordinate range draw nothing more.
constexpr double kMaxPenWidth = 32000.0;

int CurrentTool(const CPageContext* context) { return context != nullptr ? context->m_Tool : 0; }

double HitTolerance(const CPageContext* context) {
  // The reach follows the page's scale: a scale of 0.5 gives 5 page units. Without a page it is
  // 10.
  return 10.0 * (context != nullptr ? context->GetScalePerZoom() : 1.0);
}

// The tolerance t is half the side of the box, so the box is 2t wide and 2t high around the
// centre.
bool Within(CDoublePoint centre, CDoublePoint p, double t) {
  return IsPointInBox(centre.x - t, centre.y - t, centre.x + t, centre.y + t, p.x, p.y);
}

// A control row that shows a handle: both behaviours below 5 and active.
bool IsShownControl(const CControlRow& row) {
  return row.XBehaviour.GetValue() < 5 && row.YBehaviour.GetValue() < 5 && row.m_RowFlag != 0;
}

void FillHit(CHitInfo* info, int part, int code, CDoublePoint point) {
  // Callers that only want a yes or no may pass null. The point handed in is in page coordinates
  // for every kind of handle.
  if (info == nullptr) return;
  info->m_Index = part;
  info->m_Code = code;
  info->m_Point = point;
}

COLORREF LineColour(const CPageContext* context, int layer, BYTE index) {
  // The context is used without a test, so the caller must have one. A layer with its own colour
  // overrides the connector's palette index, and without a drawing the line is black.
  const CDrawing* drawing = context->GetDrawing();
  if (drawing == nullptr) return RGB(0, 0, 0);
  return drawing->LayerUsesColor(layer) ? drawing->GetLayerColor(layer) : drawing->GetPaletteColor(index);
}

// A printed hairline is one line scale wide; otherwise the weight times the
// line scale, rounded up, computed in doubles so no stored weight overflows.
int RoutePenWidth(int pattern, int weight, double lineScale, int outputKind) {
  if (pattern == 0) return 0;
  // At a line scale of 3.2 a weight of 0 gives a pen of 4 on a printer and 0 elsewhere. At a scale
  // of 1.6 a weight of 2 gives 3.2, rounded up to 4.
  const double width = weight == 0 && outputKind == kOutputPrinter ? std::ceil(lineScale)
                                                                   : std::ceil(static_cast<double>(weight) * lineScale);
  // Written as a negated test so that a result that is not a number also ends here instead of
  // reaching the cast to int.
  if (!(width > 0.0)) return 0;
  return width >= kMaxPenWidth ? static_cast<int>(kMaxPenWidth) : static_cast<int>(width);
}

// Pen, background mode and line style put back on every way out; the pen
// given is selected only through this scope, so it outlives the selection.
class RouteDrawScope {
 public:
  // The device must not be null, but gdi may be; the line style is then neither saved nor put
  // back.
  RouteDrawScope(COutputDevice* device, CGdiOutputDevice* gdi) : m_pDevice(device), m_pGdi(gdi) {
    m_OldBkMode = m_pDevice->SetBkMode(TRANSPARENT);
    if (m_pGdi != nullptr) m_OldLineStyle = m_pGdi->m_LineStyle;
  }
  RouteDrawScope(const RouteDrawScope&) = delete;
  RouteDrawScope& operator=(const RouteDrawScope&) = delete;
  ~RouteDrawScope() {
    if (m_PenSelected) m_pDevice->SelectObject(m_pOldPen);
    if (m_pGdi != nullptr) m_pGdi->m_LineStyle = m_OldLineStyle;
    m_pDevice->SetBkMode(m_OldBkMode);
  }
  void SelectPen(CPen* pen) {
    CGdiObject* old = m_pGdi != nullptr ? m_pGdi->SelectPen(pen) : m_pDevice->SelectObject(pen);
    // Only the first selection stores the old pen. A second call would otherwise store this
    // scope's own earlier pen and put that back at the end.
    if (!m_PenSelected) m_pOldPen = old;
    m_PenSelected = true;
  }

 private:
  COutputDevice* m_pDevice;
  CGdiOutputDevice* m_pGdi;
  int m_OldBkMode = 0;
  int m_OldLineStyle = 1;
  CGdiObject* m_pOldPen = nullptr;
  bool m_PenSelected = false;
};

}  // namespace

// Despite its name this draws the connector, and the result tells whether that succeeded. Only
// smart connectors are drawn here; for the others CShapeObject does it.
BOOL CConnectorObject::IsVisibleInView() {
  if (m_Is2D != 0) return CShapeObject::IsVisibleInView();
  if (!CMapObject::IsVisibleInView()) return FALSE;
  if (m_Smart == 0) return CShapeObject::IsVisibleInView();
  COutputDevice* device = m_pPageContext != nullptr ? m_pPageContext->GetOutputDevice() : nullptr;
  if (device == nullptr) return FALSE;
  auto* gdi = AsGdiOutputDevice(device);
  try {
    // Declared before the scope so that the scope puts the old pen back
    // before this one is deleted.
    CPen pen;
    {
      // The device's line style and background mode come back before the
      // text is drawn.
      RouteDrawScope scope(device, gdi);
      const double lineScale = m_pPageContext->GetPixelsPerTenthMmX();
      if (gdi != nullptr) {
        gdi->m_DashScale = lineScale;
        gdi->m_LineStyle = m_LinePattern;
      }
      // The shadow is drawn before the pen is selected and before the outline, so that the route
      // lies on top of it.
      if (m_ShadowPattern != 0) DrawShadow();
      // A device that is not a GDI device counts as kind 1, which is not the printer, so hairlines
      // keep width 0 on it.
      const int outputKind = gdi != nullptr ? gdi->m_PrintingMark : 1;
      const COLORREF colour = LineColour(m_pPageContext, m_LayerIndex, m_LineColor);
      // Every pattern but 0 gets a solid pen, because the pattern itself went to the device as
      // m_LineStyle. A failed creation throws, and the handler below turns that into FALSE after
      // the scope has restored the device.
      if (!pen.CreatePen(m_LinePattern == 0 ? PS_NULL : PS_SOLID,
                         RoutePenWidth(m_LinePattern, m_LineWeight, lineScale, outputKind), colour))
        throw std::bad_alloc();
      // The route is a line: its fill pattern, whatever it is, fills nothing.
      scope.SelectPen(&pen);
      DrawOutline(&colour, 1);
    }
    if (GetShowText() != 0) m_TextBlock->Draw(1, 0);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

void CConnectorObject::DrawDragFeedback(int kind) {
  const int mode = m_GeometryEditMode;
  if (m_Is2D != 0 || (mode != 0 && mode != 9 && mode != 14)) {
    CShapeObject::DrawDragFeedback(kind);
    return;
  }
  // In mode 0 a smart connector shows no feedback, and a direct one shows that of CShapeObject.
  if (mode == 0) {
    if (m_Smart == 0) CShapeObject::DrawDragFeedback(kind);
    return;
  }
  COutputDevice* device = m_pPageContext != nullptr ? m_pPageContext->GetOutputDevice() : nullptr;
  if (device == nullptr) return;
  auto* gdi = AsGdiOutputDevice(device);
  CPen pen;
  if (!pen.CreatePen(PS_DOT, 1, RGB(255, 255, 255))) return;
  RouteDrawScope scope(device, gdi);
  scope.SelectPen(&pen);
  if (m_Smart != 0) {
    // DragTo routes the connector again at each step, so m_RoutePath already holds the path for
    // the dragged end. Its nodes are in page coordinates and need no transform of the connector.
    for (int i = 0; i < m_RoutePath.GetSize(); ++i) {
      const CRouteNode* node = m_RoutePath[i];
      const POINT p = m_pPageContext->PageToDevicePoint(CDoublePoint(node->x, node->y));
      if (i == 0) device->MoveTo(p.x, p.y);
      else device->LineTo(p.x, p.y);
    }
  } else if (mode == 9) {
    // Runs while the dotted pen is selected and the scope is still open.
    CShapeObject::DrawDragFeedback(kind);
  } else {
    // The ends are in the owning group's frame, which m_WorldTransform
    // maps to the page.
    const POINT begin = m_pPageContext->PageToDevicePoint(
        m_WorldTransform.MapToEnclosing({PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue()}));
    const POINT end = m_pPageContext->PageToDevicePoint(
        m_WorldTransform.MapToEnclosing({PeekLineEnds().EndX.GetValue(), PeekLineEnds().EndY.GetValue()}));
    device->MoveTo(begin.x, begin.y);
    device->LineTo(end.x, end.y);
  }
}

void CConnectorObject::DrawSelectionHandles(const CPodArray* selectedPoints, int state, int pointKind) {
  // No handles appear while an edit is under way; MoveControlHandle and FinishDrag set the mode
  // back to -1 when they are done.
  if (IsHidden(1) != 0 || m_GeometryEditMode != -1) return;
  const int tool = CurrentTool(m_pPageContext);
  const CSelectedPoint* first =
      selectedPoints != nullptr && selectedPoints->GetSize() > 0 ? &selectedPoints->GetAt(0) : nullptr;
  if (m_Is2D != 0) {
    CShapeObject::DrawSelectionHandles(selectedPoints, state, pointKind);
  } else if (tool == kToolRotate) {
    if ((m_TypeWord & ShowAlignBox) != 0) CMapObject::DrawDragFeedback(state);
    if ((m_TypeWord & ShowShapeHandles) != 0) {
      auto toDevice = [this](CDoublePoint local) {
        POINT p{};
        LocalToDevice(&p, local);
        return p;
      };
      // Two mappings are needed: the pin and the side handles are local points, while the line
      // ends are kept in the owning group's frame.
      auto groupToDevice = [this](double x, double y) {
        return m_pPageContext->PageToDevicePoint(m_WorldTransform.MapToEnclosing({x, y}));
      };
      // A smart connector's height comes from its route, so it offers no top and bottom handles,
      // and neither does one with a locked height. HitTest applies the same conditions.
      if ((m_Protection & LockHeight) == 0 && m_Smart == 0) {
        const double w = m_Cells.Width.GetValue();
        const double h = m_Cells.Height.GetValue();
        const POINT top = toDevice({w / 2, 0});
        const POINT bottom = toDevice({w / 2, h});
        // A side handle is marked as picked, state 5, only if pointKind is 1 and the first
        // selected point has its part number, 7 for the top or 3 for the bottom. For the ends
        // below it is pointKind 2 with 0 for Begin and 1 for End.
        const bool pick = pointKind == 1 && first != nullptr;
        DrawHandleMark0(top.x, top.y, m_pPageContext, pick && first->Index == kTopSideHandle ? 5 : state);
        DrawHandleMark0(bottom.x, bottom.y, m_pPageContext, pick && first->Index == kBottomSideHandle ? 5 : state);
      }
      const POINT begin = groupToDevice(PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue());
      const POINT end = groupToDevice(PeekLineEnds().EndX.GetValue(), PeekLineEnds().EndY.GetValue());
      if (IsLocked(1) != 0) {
        DrawHandleMark128(begin.x, begin.y, m_pPageContext);
        DrawHandleMark128(end.x, end.y, m_pPageContext);
      } else {
        const bool pick = pointKind == 2 && first != nullptr;
        DrawHandleMark64(begin.x, begin.y, m_pPageContext, pick && first->Index == 0 ? 5 : state);
        DrawHandleMark64(end.x, end.y, m_pPageContext, pick && first->Index == 1 ? 5 : state);
      }
      const POINT pin = toDevice({m_Cells.LocPinX.GetValue(), m_Cells.LocPinY.GetValue()});
      DrawHandleMark112(pin.x, pin.y, m_pPageContext, 3);
    }
  } else if (tool == kToolConnectionPoint) {
    CMapObject::DrawDragFeedback(state);
  } else {
    CShapeObject::DrawSelectionHandles(selectedPoints, state, pointKind);
  }

  if ((m_TypeWord & ShowControlHandles) == 0 || tool != kToolRotate) return;
  // Several control points can be picked together, so the whole selection is searched here, not
  // just its first entry. For another pointKind the array is empty and every handle keeps the
  // given state.
  const CPodArray chosen = pointKind == 9 && selectedPoints != nullptr ? *selectedPoints : CPodArray();
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
    const CControlRow& row = *m_ControlRows[i];
    if (!IsShownControl(row)) continue;
    POINT p{};
    LocalToDevice(&p, CDoublePoint(row.X.GetValue(), row.Y.GetValue()));
    DrawHandleMark144(p.x, p.y, m_pPageContext, chosen.HoldsIndex(i) ? 5 : state);
  }
}

CMapObject* CConnectorObject::HitTestBounds(const CDoublePoint* point, int mode) {
  if (m_Is2D != 0) return CShapeObject::HitTestBounds(point, mode);
  // The base class's bounds test comes first, so the rows are examined only for points near the
  // connector.
  if (point == nullptr || CMapObject::HitTestBounds(point, mode) == nullptr) return nullptr;
  if (m_Smart == 0) return CShapeObject::HitTestBounds(point, 3);
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    if (section->LineEndsHit(*point)) return this;
  }
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    // The null first argument means no points are wanted; the call serves only to tell whether the
    // row is hit.
    for (int r = 0; r < section->GetRowCount(); ++r)
      if (section->GetRow(r)->CollectDevicePoints(nullptr, point) != 0) return this;
  }
  if (GetShowText() != 0 && m_TextBlock->HitTestText(point) != 0) return this;
  return nullptr;
}

BOOL CConnectorObject::HitTest(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) {
  if (m_Is2D != 0) return CShapeObject::HitTest(point, info, extra, remember);
  if (point == nullptr) return FALSE;
  // The old hit is cleared before any test, so a miss leaves -1 behind. Without remember the
  // earlier hit stays untouched.
  if (remember) {
    m_HitIndex = -1;
    m_LastRow = nullptr;
  }
  CDoublePoint local;
  WorldToLocal(&local, *point);
  const int tool = CurrentTool(m_pPageContext);
  const double t = HitTolerance(m_pPageContext);
  // Records the part only when asked to. A hit on an end or a side also resets the current section
  // to 0, while a hit on a control point leaves it alone.
  auto commit = [&](int part, bool endOrSide) {
    if (!remember) return;
    m_HitIndex = part;
    if (endOrSide) m_CurrentSection = 0;
  };

  const bool controlTool = tool == 0 || tool == 1 || tool == 8 || tool == 10 || tool == 12 || tool == 18 || tool == 19;
  // Control handles are tried before all others and so win where they overlap an end. They are
  // compared in local coordinates but reported in page coordinates.
  if ((m_TypeWord & ShowControlHandles) != 0 && controlTool) {
    for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
      const CControlRow& row = *m_ControlRows[i];
      if (!IsShownControl(row)) continue;
      const CDoublePoint at(row.X.GetValue(), row.Y.GetValue());
      if (!Within(at, local, t)) continue;
      CDoublePoint page;
      LocalToWorld(&page, at);
      FillHit(info, i, HIT_CONTROL_HANDLE, page);
      commit(i, false);
      return TRUE;
    }
  }
  if ((m_TypeWord & ShowShapeHandles) == 0) return FALSE;

  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  // The ends are mapped to the page once, because they are compared with the untransformed point.
  const CDoublePoint beginPage =
      m_WorldTransform.MapToEnclosing({PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue()});
  const CDoublePoint endPage =
      m_WorldTransform.MapToEnclosing({PeekLineEnds().EndX.GetValue(), PeekLineEnds().EndY.GetValue()});
  const bool heightLocked = (m_Protection & LockHeight) != 0;
  auto sideHandles = [&]() -> BOOL {
    const CDoublePoint sides[2] = {{w / 2, 0}, {w / 2, h}};
    const int parts[2] = {kTopSideHandle, kBottomSideHandle};
    // The top is tried before the bottom, so it wins when a small height makes both boxes cover
    // the point.
    for (int i = 0; i < 2; ++i) {
      if (!Within(sides[i], local, t)) continue;
      CDoublePoint page;
      LocalToWorld(&page, sides[i]);
      FillHit(info, parts[i], kHitSideHandle, page);
      commit(parts[i], true);
      return TRUE;
    }
    return FALSE;
  };

  switch (tool) {
    case 0:
    case 8:
    case 10:
    case 12:
    case 18:
    case 19: {
      // lockedStops: a locked end ends the test at once instead of letting
      // the other end be tried.
      auto endHandles = [&](bool lockedStops) -> BOOL {
        if (IsLocked(8) != 0) {
          if (lockedStops) return FALSE;
        } else if (Within(beginPage, *point, t)) {
          FillHit(info, 0, HIT_END_POINT, beginPage);
          commit(0, true);
          return TRUE;
        }
        if (IsLocked(9) != 0) return FALSE;
        if (Within(endPage, *point, t)) {
          FillHit(info, 1, HIT_END_POINT, endPage);
          commit(1, true);
          return TRUE;
        }
        return FALSE;
      };
      // The height sets the order. At h = 10 the ends are tried first and then the sides. At h = 1
      // with the height unlocked the sides come first and the ends last. With the height locked
      // only the ends are tried.
      if ((h > 2.0 || heightLocked) && endHandles(false)) return TRUE;
      if (!heightLocked && m_Smart == 0 && sideHandles()) return TRUE;
      if (h <= 2.0 && !heightLocked) return endHandles(true);
      return FALSE;
    }
    case kToolRotate:
      // The same lock test decides in DrawSelectionHandles whether the ends are drawn as usable.
      // When it is locked, only the side handles can still be hit.
      if (IsLocked(1) == 0) {
        if (Within(beginPage, *point, t)) {
          FillHit(info, 0, HIT_ROTATE_HANDLE, beginPage);
          commit(0, true);
          return TRUE;
        }
        if (Within(endPage, *point, t)) {
          FillHit(info, 1, HIT_ROTATE_HANDLE, endPage);
          commit(1, true);
          return TRUE;
        }
      }
      if (!heightLocked && m_Smart == 0) return sideHandles();
      return FALSE;
    case 3:
    case 5:
    case 6:
    case 7:
    case 9:
    case 14:
      // CShapeObject gets the original page point and decides alone for these tools.
      return CShapeObject::HitTest(point, info, extra, remember);
    default:
      return FALSE;
  }
}
