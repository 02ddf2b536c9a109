// One step of moving the selected objects with the keyboard.
#include <cmath>
#include <vector>

#include "app/controls/CChildFrame.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CrtCompat.h"
#include "platform/ui/WindowApi.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Moves the nudged objects, and the hit object's text block, by one displacement along one axis,
// then redraws or scrolls the view. GetNudgeStep derives the step from scale, zoom and resolution;
// when aligning, GetNudgeReference picks the edge to measure from and FirstNudgeDisplacement works
// out the distance from it. NudgeObjectsStep applies the result inside one batch edit and has
// RewriteBranchFormulas renew the control points of objects with a parent. Whether to scroll is
// decided after the batch has closed, from the moved positions.
constexpr int kGuideLine = 4;
// The state bits a moved object's pending glue and begin/end updates use;
// a keyboard move has put it where it belongs.
constexpr UINT kNudgeClearedBits = (1u << 19) | (1u << 22) | (1u << 23);
// How far inside the window an edge is scrolled that left it, in pixels.
constexpr int kScrollMargin = 10;

// Directions 0 and 2 run along x, 1 and 3 along y; 0 and 1 lower the coordinate, 2 and 3 raise it.
bool IsHorizontal(int direction) { return direction == 0 || direction == 2; }
bool IsForward(int direction) { return direction >= 2; }

CTextBlock* NudgeStepTextBlockOf(CMapObject* object) {
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

double AxisOf(const CDoublePoint& point, int direction) { return IsHorizontal(direction) ? point.x : point.y; }

// Whether the candidate lies further in the direction than the best so far.
bool IsFurther(double candidate, double best, int direction) {
  // Strict, so of two equal candidates the earlier one stays.
  return IsForward(direction) ? candidate > best : candidate < best;
}

// The cached bounds meet the visible area (edges touching count); an object
// without bounds yet is never visible.
bool IsVisible(CMapObject* object, const CDoubleRect& visible) {
  const CDoublePoint* a = object->GetBoundsCorner1();
  const CDoublePoint* b = object->GetBoundsCorner2();
  if ((a->x == 0.0 && a->y == 0.0 && b->x == 0.0 && b->y == 0.0) || visible.IsNull()) return false;
  return a->x <= visible.right && visible.left <= b->x && a->y <= visible.bottom && visible.top <= b->y;
}

// A topic's second control point keeps its offset from the first, and a
// subtopic follows the side its parent's branch runs to.
void RewriteBranchFormulas(CMapObject* object, CMapObject* parent) {
  CControlRow* first = object->GetControlRow(0);
  CControlRow* second = object->GetControlRow(1);
  if (first == nullptr || second == nullptr) return;
  object->NotifyCellsChanged({&second->Y, &second->X});
  const double x1 = first->X.GetValue();
  const double x2 = second->X.GetValue();
  // With first Y at 2 and second Y at 2.5 the formula becomes Controls.Y1+0.500000, which gives
  // the present value again.
  second->Y.SetFormula(CString(CrtFormat("Controls.Y1+%f", second->Y.GetValue() - first->Y.GetValue()).c_str()));
  second->Y.CompileFormula(object);
  CString formula;
  CControlRow* parentFirst = parent->GetControlRow(0);
  CControlRow* parentSecond = parent->GetControlRow(1);
  if (parent->IsBranchTopic() && parentFirst != nullptr && parentSecond != nullptr) {
    // The sign of d is chosen so that the formula yields x2 as things stand: with x1 = 3, x2 = 2
    // and a parent running left, d is 1 and X1-1 gives 2. Should the parent's branch later turn
    // right, the same formula gives 4.
    const double d = parentSecond->X.GetValue() >= parentFirst->X.GetValue() ? x2 - x1 : x1 - x2;
    const int id = parent->GetObjectId();
    formula = CrtFormat(
                  "_IF(ObjID%d.Controls.X2>=ObjID%d.Controls.X1;Controls."
                  "X1+%f;Controls.X1-%f)",
                  id, id, d, d)
                  .c_str();
  } else {
    formula = CrtFormat("Controls.X1+%f", x2 - x1).c_str();
  }
  second->X.SetFormula(formula);
  second->X.CompileFormula(object);
}

}  // namespace

// Scale divided by zoom times resolution, for each axis: at scale 1, zoom 2 and resolution 100 the
// step is 0.005, and doubling the zoom halves it. Without a drawing or a scale cell the scale
// counts as 1.
CDoublePoint CPlexarView::GetNudgeStep() {
  CPlexarDoc* document = GetDocument();
  CDrawing* drawing = document != nullptr ? document->GetDrawing() : m_pPageContext->GetDrawing();
  const double scale =
      drawing != nullptr && drawing->GetScaleCell() != nullptr ? drawing->GetScaleCell()->GetValue() : 1.0;
  const double zoom = m_pPageContext->GetZoom();
  return CDoublePoint(scale / (zoom * m_pPageContext->GetResolutionX()),
                      scale / (zoom * m_pPageContext->GetResolutionY()));
}

double CPlexarView::FirstNudgeDisplacement(double value, double step, bool forward) {
  // Written as a negated comparison so that a NaN step is refused as well; the result 0 means no
  // movement.
  if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(value)) return 0.0;
  // Truncation goes towards zero, so just one sign needs a correction in each direction. With step
  // 1 going forward, 2.3 truncates to 2 and is raised to 3, while -2.3 truncates to -2, which
  // already lies ahead.
  double k = std::trunc(value / step);
  double target;
  if (forward) {
    if (value >= 0.0) k += 1.0;
    target = k * step;
    // A value within a hundredth of a step of its target counts as being there: 1.999 with step 1
    // aims at 2.999 instead of 2.
    if (std::fabs(target - value) <= 0.01 * step) target = value + step;
    double d = target - value;
    if (d <= 0.5) d += step;
    return d;
  }
  if (value < 0.0) k -= 1.0;
  target = k * step;
  if (std::fabs(target - value) <= 0.01 * step) target = value - step;
  double d = target - value;
  if (d >= -0.5) d -= step;
  return d;
}

// Gives the page point that lies furthest in the direction among the nudged objects, or among the
// text block's corners when there are none. The window's corner on that side is the fallback.
CDoublePoint CPlexarView::GetNudgeReference(int direction) {
  CRect client;
  GetClientRect(&client);
  CDoublePoint result =
      IsForward(direction) ? CDoublePoint(client.right, client.bottom) : CDoublePoint(client.left, client.top);
  m_pPageContext->DeviceToPagePoint(result);

  if (m_nudgeObjects.GetSize() == 0) {
    CTextBlock* block = NudgeStepTextBlockOf(m_pHitObject);
    if (block == nullptr) return result;
    const double w = block->TextWidth.GetValue();
    const double h = block->TextHeight.GetValue();
    const CDoublePoint corners[4] = {{0.0, 0.0}, {w, h}, {0.0, h}, {w, 0.0}};
    for (int i = 0; i < 4; ++i) {
      CDoublePoint corner;
      block->TextToPage(&corner, corners[i]);
      // The first corner replaces the window's corner unconditionally, as that could otherwise win
      // the comparison; the found flag below does the same for objects.
      if (i == 0 || IsFurther(AxisOf(corner, direction), AxisOf(result, direction), direction)) result = corner;
    }
    return result;
  }

  bool found = false;
  for (int i = 0; i < m_nudgeObjects.GetSize(); ++i) {
    CMapObject* object = m_nudgeObjects[i];
    if (object == nullptr) continue;
    if (object->GetType() == kGuideLine) {
      // A guide counts only on its own axis.
      const bool horizontalGuide = object->IsHorizontalGuide() != 0;
      // A horizontal guide has a say only in moves up or down, a vertical one only in moves left
      // or right. Just that coordinate of the result is written.
      if (horizontalGuide == IsHorizontal(direction)) continue;
      const CShapeCellBlock& cells = *object->GetTransformCells();
      const double value = horizontalGuide ? cells.OriginY.GetValue() : cells.OriginX.GetValue();
      double& axis = horizontalGuide ? result.y : result.x;
      if (!found || IsFurther(value, axis, direction)) axis = value;
      found = true;
      continue;
    }
    CDoublePoint low;
    CDoublePoint high;
    if (object->GetBounds(low, high) == 0) {
      low = *object->GetBoundsCorner1();
      high = *object->GetBoundsCorner2();
    }
    const CDoublePoint& corner = IsForward(direction) ? high : low;
    if (!found || IsFurther(AxisOf(corner, direction), AxisOf(result, direction), direction)) result = corner;
    found = true;
  }
  return result;
}

void CPlexarView::NudgeObjectsStep(int direction, int align) {
  if (m_nudgeObjects.GetSize() == 0 && m_pHitObject == nullptr) return;
  const CDoublePoint step = GetNudgeStep();
  CRect client;
  GetClientRect(&client);

  CDoublePoint delta;
  const bool horizontal = IsHorizontal(direction);
  const double axisStep = horizontal ? step.x : step.y;
  double d;
  if (align != 0)
    d = FirstNudgeDisplacement(AxisOf(GetNudgeReference(direction), direction), axisStep, IsForward(direction));
  else
    d = IsForward(direction) ? axisStep : -axisStep;
  (horizontal ? delta.x : delta.y) = d;

  m_pPageContext->BeginBatchEdit(nullptr);
  // Taken before any scrolling, so the test below asks whether the moved objects still meet the
  // area now on show.
  const CDoubleRect visible = m_pPageContext->DeviceToPageRect(client);
  for (int i = 0; i < m_nudgeObjects.GetSize(); ++i) {
    CMapObject* object = m_nudgeObjects[i];
    if (object == nullptr) continue;
    CMapObject* parent = object->GetParent();
    CControlRow* second = parent != nullptr ? object->GetControlRow(1) : nullptr;
    if (second != nullptr) {
      object->SetCellProportional(&second->X, &object->m_Cells.Width);
      object->SetCellProportional(&second->Y, &object->m_Cells.Height);
    }
    object->MoveWithSet(delta, &m_nudgeObjects);
    object->ClearStateFlags(kNudgeClearedBits);
    // Has to follow the move, since the offsets are read from the control rows as the move left
    // them. A second row is looked up only for an object with a parent, so parent is not null
    // here.
    if (second != nullptr) RewriteBranchFormulas(object, parent);
  }
  if (CTextBlock* block = NudgeStepTextBlockOf(m_pHitObject)) block->Move(delta);
  m_pPageContext->EndBatchEdit();

  // Accumulates the moves with reversed sign: two moves of 3 to the right change x by -6.
  m_ptNudgeOffset.x -= delta.x;
  m_ptNudgeOffset.y -= delta.y;
  CDoubleRect& dirty = m_pPageContext->m_DirtyRect;
  // Grown by one step on all four sides, whatever the direction; a null rectangle stays null.
  if (!dirty.IsNull()) {
    dirty.left -= step.x;
    dirty.right += step.x;
    dirty.top -= step.y;
    dirty.bottom += step.y;
  }

  // One object still in view is enough to leave the scroll position alone.
  bool anyVisible = false;
  for (int i = 0; i < m_nudgeObjects.GetSize() && !anyVisible; ++i)
    anyVisible = m_nudgeObjects[i] != nullptr && IsVisible(m_nudgeObjects[i], visible);
  if (!anyVisible && m_pHitObject != nullptr) anyVisible = IsVisible(m_pHitObject, visible);
  if (anyVisible) {
    RefreshPageViews();
    return;
  }

  int scrollX = 0;
  int scrollY = 0;
  if (align != 0) {
    // The reference is asked for again because the objects have moved since the displacement was
    // computed.
    const POINT edge = m_pPageContext->PageToDevicePoint(GetNudgeReference(direction));
    if (IsForward(direction)) {
      // An edge at 815 in a window whose right side is 800 gives 815 - 800 + 10 = 25.
      if (edge.x > client.right) scrollX = edge.x - client.right + kScrollMargin;
      if (edge.y > client.bottom) scrollY = edge.y - client.bottom + kScrollMargin;
    } else {
      if (edge.x < client.left) scrollX = edge.x - client.left - kScrollMargin;
      if (edge.y < client.top) scrollY = edge.y - client.top - kScrollMargin;
    }
    if (scrollX == 0 && scrollY == 0) {
      RefreshPageViews();
      return;
    }
  } else {
    // Without alignment the scroll amount is the move itself in pixels, cut towards zero. The
    // lengths are copies because the conversion takes a pointer, and delta stays untouched.
    double lengthX = delta.x;
    double lengthY = delta.y;
    scrollX = static_cast<int>(std::trunc(m_pPageContext->PageToDeviceLength(&lengthX, 0.0)));
    scrollY = static_cast<int>(std::trunc(m_pPageContext->PageToDeviceLength(&lengthY, 0.0)));
  }
  SetScrollPosition(scrollX, scrollY);
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
    for (CWnd* ruler : {static_cast<CWnd*>(frame->GetHorzRuler()), static_cast<CWnd*>(frame->GetVertRuler())}) {
      if (ruler != nullptr && ::IsWindow(ruler->GetSafeHwnd()))
        ruler->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
  }
  // Read after SetScrollPosition, so that the origin remembered is the one in force after
  // scrolling.
  m_ptLastOrigin = m_pPageContext->GetWindowOrigin();
  if (CPlexarDoc* document = GetDocument()) document->RedrawAllViews(FALSE, TRUE);
}
