// The cheap tests every object answers: hidden or locked, points against
// the frame, box and bounds, segments of the outline, and whether it is to
// be drawn; and recompiling its formulas.
#include <cmath>
#include <utility>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/IFormulaTextBlock.h"
#include "objects/mapobject/BoundsHitTolerance.h"
#include "objects/mapobject/CMapObject.h"

namespace {
double DrawingScaleOf(CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

// A negative limit hides nothing. With a limit of 2, level 2 still shows and level 3 is hidden.
// The context must not be null; IsHidden tests that before calling.
bool HiddenByLevel(CPageContext* context, int level) {
  CMapPage* page = context->GetCurrentPage();
  if (page == nullptr) return false;
  const int limit = page->GetTopicLevelLimit();
  return limit >= 0 && limit < level;
}
}  // namespace

// Modes 1 and 3 also apply the level limit; every other mode is decided by the layer alone.
// Without a page context nothing counts as hidden.
int CMapObject::IsHidden(int mode) {
  if (m_pPageContext == nullptr) return 0;
  if (mode == 1 || mode == 3) {
    const int type = GetElementType();
    if (type >= 2 && type <= 17 && HiddenByLevel(m_pPageContext, m_TreeLevel)) return 1;
    // An object of type 24 goes by the level of the object it is attached to, not by its own.
    if (type == 24 && m_pAttachedTo != nullptr && HiddenByLevel(m_pPageContext, m_pAttachedTo->m_TreeLevel)) return 1;
    if (type == 21) {
      for (CMapObject* end : {m_pGluedBegin, m_pGluedEnd}) {
        // One hidden end is enough to hide the object. Ends that are themselves of type 21 are not
        // asked, which also keeps two such objects glued to each other from recursing without end.
        if (end != nullptr && end->GetElementType() != 21 && end->IsHidden(mode) != 0) return 1;
      }
    }
  }
  return m_pPageContext->IsLayerBlocked(m_LayerIndex, mode);
}

int CMapObject::IsOnFrameEdge(CDoublePoint page) {
  CDoublePoint local;
  WorldToLocal(&local, page);
  // The margin is 3 device units turned into page units, separately for each axis. The variable is
  // passed by address, so it is set afresh before the second call.
  double three = 3.0;
  const double bx = m_pPageContext != nullptr ? m_pPageContext->DeviceToPageX(&three) : 3.0;
  three = 3.0;
  const double by = m_pPageContext != nullptr ? m_pPageContext->DeviceToPageY(&three) : 3.0;
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  // Points beyond the outer margin go first, since the bands below test each axis alone and would
  // accept a point far along the extension of an edge. With w = 100 and bx = 3, x = 98 and x = 102
  // lie near the right edge and x = 50 near neither side.
  if (local.x < -bx || local.x > w + bx || local.y < -by || local.y > h + by) return 0;
  const bool nearX = (-bx < local.x && local.x < bx) || (w - bx < local.x && local.x < w + bx);
  const bool nearY = (-by < local.y && local.y < by) || (h - by < local.y && local.y < h + by);
  return nearX || nearY ? 1 : 0;
}

int CMapObject::HitTestBox(CDoublePoint page) {
  CDoublePoint local;
  WorldToLocal(&local, page);
  // Truncation goes toward zero, so the box takes in a little more than the frame: -0.7 becomes 0,
  // and with a width of 100 a point at 100.9 becomes 100, and both count as inside.
  const double ix = std::trunc(local.x);
  const double iy = std::trunc(local.y);
  if (ix >= 0 && ix <= m_Cells.Width.GetValue() && iy >= 0 && iy <= m_Cells.Height.GetValue()) return 1;
  IFormulaTextBlock* block = GetTextBlock(0);
  return block != nullptr ? block->HitTest(page) : 0;
}

void CMapObject::RecompileCells() {
  auto compile = [this](CCell& cell) {
    // A formula that does not compile is removed rather than left on the cell.
    if (!cell.CompileFormula(this)) cell.ClearFormula();
  };
  // A proportional cell is made again from its present value, so that a
  // base that changed since it was written does not move it.
  auto rebase = [&compile](CCell& cell, CCell& base) {
    if (!cell.HasKind(CellScaledReference)) {
      compile(cell);
      return;
    }
    // A value of 25 on a base of 100 is stored again as the ratio 0.25. A base of zero allows no
    // ratio, so the formula is cleared instead.
    const double baseValue = base.GetDouble();
    if (baseValue != 0.0)
      cell.SetScaledReference(&base, cell.GetDouble() / baseValue);
    else
      cell.ClearFormula();
  };
  // Width and Height must be compiled before the rebase calls below, which divide by their values.
  for (CCell* cell :
       {static_cast<CCell*>(&m_Cells.Width), static_cast<CCell*>(&m_Cells.Height), static_cast<CCell*>(&m_Cells.Angle),
        static_cast<CCell*>(&m_Cells.OriginX), static_cast<CCell*>(&m_Cells.OriginY),
        static_cast<CCell*>(&m_Cells.FlipX), static_cast<CCell*>(&m_Cells.FlipY), static_cast<CCell*>(&FillForegnd)})
    compile(*cell);
  rebase(m_Cells.LocPinX, m_Cells.Width);
  rebase(m_Cells.LocPinY, m_Cells.Height);
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
    rebase(m_ConnectionPoints[i]->X, m_Cells.Width);
    rebase(m_ConnectionPoints[i]->Y, m_Cells.Height);
  }
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
    CControlRow& row = *m_ControlRows[i];
    rebase(row.X, m_Cells.Width);
    rebase(row.Y, m_Cells.Height);
    rebase(row.XDyn, m_Cells.Width);
    rebase(row.YDyn, m_Cells.Height);
    compile(row.XBehaviour);
    compile(row.YBehaviour);
  }
  for (int i = 0; i < PeekExtras().m_Variables.GetSize(); ++i) {
    compile(PeekExtras().m_Variables[i]->X);
    compile(PeekExtras().m_Variables[i]->Y);
  }
  for (int i = 0; i < PeekExtras().m_Actions.GetSize(); ++i) {
    CActionRow& row = *PeekExtras().m_Actions[i];
    for (CCell* cell :
         {static_cast<CCell*>(&row.Action), static_cast<CCell*>(&row.Menu), static_cast<CCell*>(&row.Prompt),
          static_cast<CCell*>(&row.Checked), static_cast<CCell*>(&row.Disabled)})
      compile(*cell);
  }
  // Line ends not made yet hold no formula to compile.
  if (HasLineEnds()) {
    CLineEndCells& ends = LineEnds();
    for (CCell* cell : {&ends.BeginX, &ends.BeginY, &ends.EndX, &ends.EndY}) compile(*cell);
  }
}

void CMapObject::RefreshLocalPin() {
  if (m_Cells.LocPinX.HasKind(CellScaledReference)) m_Cells.LocPinX.ForceEvaluate();
  if (m_Cells.LocPinY.HasKind(CellScaledReference)) m_Cells.LocPinY.ForceEvaluate();
}

CMapObject* CMapObject::HitTestBounds(const CDoublePoint* point, int mode) {
  if (IsHidden(mode) != 0) return nullptr;
  const CDoublePoint tolerance = BoundsHitTolerance(m_pPageContext);
  const double tx = tolerance.x;
  const double ty = tolerance.y;
  // While a hit rectangle is set on the page, every object that is not hidden is returned, and the
  // point is not looked at.
  if (m_pPageContext != nullptr && m_pPageContext->IsHitRectSet()) return this;
  double left = m_BoundsCorner1.x;
  double right = m_BoundsCorner2.x;
  double top = m_BoundsCorner1.y;
  double bottom = m_BoundsCorner2.y;
  // The two corners may stand in either order, so they are sorted before the tolerance widens the
  // box; otherwise it would shrink a reversed one.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left -= tx;
  right += tx;
  top -= ty;
  bottom += ty;
  const bool hit =
      point->x - right <= 1e-8 && point->x - left >= -1e-8 && point->y - top >= -1e-8 && point->y - bottom <= 1e-8;
  return hit ? this : nullptr;
}

BOOL CMapObject::HitTestSegment(const CDoublePoint* point, const CDoublePoint* a, const CDoublePoint* b) const {
  const int weight = m_LineWeight <= 1 ? 1 : m_LineWeight;
  const double scalePerZoom = m_pPageContext != nullptr ? m_pPageContext->GetScalePerZoom() : 1.0;
  // The reach is 10 scaled units plus half the line weight, halved as an integer: with both scales
  // at 1, a weight of 5 gives 10 + 2 = 12.
  const double t = 10.0 * scalePerZoom + (weight / 2) * DrawingScaleOf(m_pPageContext);
  if (a->x == b->x && a->y == b->y) return FALSE;
  const CDoublePoint& p = *point;
  double d = 0.0;
  if (a->x == b->x) {
    d = std::fabs(p.x - a->x);
  } else if (a->y == b->y) {
    d = std::fabs(p.y - a->y);
  } else {
    // Distance from p to the endless line through a and b. The branches above take the
    // axis-parallel cases, which would divide by zero here. With a at (0, 0), b at (3, 4) and p at
    // (0, 5), k is -1/4 and m is 1/3, so d = 1.25 / (5/12) = 3.
    const double k = 1.0 / (a->y - b->y);
    const double m = 1.0 / (b->x - a->x);
    d = std::fabs(k * p.y + m * p.x - k * a->y - m * a->x) / std::sqrt(k * k + m * m);
  }
  // Written as a negation so that a distance that is not a number also misses.
  if (!(d <= t)) return FALSE;
  auto sq = [](CDoublePoint u, CDoublePoint v) { return (u.x - v.x) * (u.x - v.x) + (u.y - v.y) * (u.y - v.y); };
  const double length = sq(*a, *b);
  const double toA = sq(p, *a);
  const double toB = sq(p, *b);
  // Being near the endless line is not enough. A point no farther from either end than the segment
  // is long counts as beside it; one past an end must lie within t of that end. All distances here
  // are squared, which saves the roots.
  if (toA <= length && toB <= length) return TRUE;
  return toA <= t * t || toB <= t * t ? TRUE : FALSE;
}

BOOL CMapObject::IsVisibleInView() {
  if (m_pPageContext == nullptr) return FALSE;
  // The rectangles first: every object of the page is asked on every
  // repaint, and most lie outside a small repainted area.
  const CDoubleRect& dirty = m_pPageContext->m_DirtyRect;
  // A dirty area without width or height needs no drawing, so it ends the test before any object
  // data is compared.
  if (dirty.left == dirty.right || dirty.top == dirty.bottom) return FALSE;
  if (m_ExtentRect.IsNull() || dirty.IsNull()) return FALSE;
  if (m_ExtentRect.IsApartFrom(dirty)) return FALSE;
  if (IsHidden(1) != 0) return FALSE;
  if ((m_TypeWord & NonPrinting) != 0) {
    const auto* device = AsGdiOutputDevice(m_pPageContext->GetOutputDevice());
    const bool printing = (device != nullptr && device->IsPrinting()) || m_pPageContext->GetOutputMode() != 0;
    if (printing) return FALSE;
  }
  return TRUE;
}
