// The text box tool's side of a text block: handles, outline, hit tests and
// the three steps of a drag of the text box.
#include "objects/shape/CTextBlock.h"

#include <algorithm>
#include <cmath>

#include "core/CDrawing.h"
#include "core/COutputDevice.h"
#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "core/GeometryHelpers.h"
#include "core/NumericHelpers.h"
#include "geometry/CGeometryRow.h"
#include "objects/mapobject/HandleMarks.h"
#include "objects/shape/TextBlockCellState.h"

namespace {

// Edit modes of a text-box drag.
constexpr int kTurnTextBox = 2;
constexpr int kMoveTextBox = 4;
// HitTestHandle reports the same numbers as its hit kinds: 2 for a corner and 7 for an edge.
constexpr int kResizeTextBox = 7;

// Turns a point about (0, 0); a quarter turn of pi/2 takes (1, 0) to (0, 1). An angle of exactly 0
// returns the point untouched, free of rounding.
CDoublePoint Turn(CDoublePoint p, double angle) {
  if (angle == 0.0) return p;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return CDoublePoint(p.x * c - p.y * s, p.x * s + p.y * c);
}

// An all-zero rectangle stands for an empty area in the dirty rectangle handling of
// OnOwnerGlueUpdate.
bool IsAllZero(const CDoubleRect& r) { return r.left == 0.0 && r.right == 0.0 && r.top == 0.0 && r.bottom == 0.0; }

// The handle and frame tolerance: ten pixels of the current view.
double HitTolerance(const CPageContext* context) {
  // Without a context the scale counts as 1, which makes the tolerance 10 units.
  return 10.0 * (context != nullptr ? context->GetScalePerZoom() : 1.0);
}

}  // namespace

void CTextBlock::DrawHandles(const CPodArray* points, int state, int kind) {
  CPageContext* context = GetPageContext();
  if (context == nullptr) return;
  int oddSelected = -1;
  int evenSelected = -1;
  // Only the first point in the list can pick a highlighted handle; -1 matches no index, so
  // nothing is highlighted without one.
  const int first = points != nullptr && points->GetSize() > 0 ? points->GetAt(0).Index : -1;
  const bool bare = IsBareTextShape() != 0;
  // Kinds 5 and 6 choose between an odd and an even handle for any shape, while 1 and 2 do so only
  // for a bare text shape. Odd handles are edges and even ones corners, as in HitTestHandle.
  if (kind == 5 || (kind == 1 && bare)) {
    oddSelected = first;
  } else if (kind == 6 || (kind == 2 && bare)) {
    evenSelected = first;
  }
  for (int i = 0; i < m_Handles.GetSize(); ++i) {
    const CShapePoint handle = m_Handles.GetAt(i);
    // The handles in use stand at the front, so the first unused one ends the list.
    if (handle.InUse == 0) break;
    CDoublePoint page;
    TextToPage(&page, CDoublePoint(handle.X, handle.Y));
    const POINT at = context->PageToDevicePoint(page);
    if (i % 2 == 0) {
      DrawHandleMark64(at.x, at.y, context, i == evenSelected ? 5 : state);
    } else {
      DrawHandleMark0(at.x, at.y, context, i == oddSelected ? 5 : state);
    }
  }
  CDoublePoint anchor;
  GetAnchorPoint(&anchor);
  const POINT at = context->PageToDevicePoint(anchor);
  DrawHandleMark112(at.x, at.y, context, 3);
}

void CTextBlock::DrawOutline() {
  CPageContext* context = GetPageContext();
  COutputDevice* device = context != nullptr ? context->GetOutputDevice() : nullptr;
  if (device == nullptr) return;
  // Without an owner the mode is -1, which matches no drag, and the box is drawn from its cells.
  const int mode = m_Owner != nullptr ? m_Owner->GetGeometryEditMode() : -1;
  if (mode == kResizeTextBox) {
    // During a resize the cells still hold the old box until OnOwnerGlueUpdate, so the outline
    // comes from the drag's own size and origin.
    const CDoublePoint size = GetDragSize();
    const CDoublePoint corners[4] = {{0.0, 0.0}, {0.0, size.y}, {size.x, size.y}, {size.x, 0.0}};
    POINT at[4];
    for (int i = 0; i < 4; ++i) at[i] = context->PageToDevicePoint(MapDragPoint(corners[i], &m_Placement));
    device->MoveTo(at[0].x, at[0].y);
    for (int i = 1; i < 4; ++i) device->LineTo(at[i].x, at[i].y);
    device->LineTo(at[0].x, at[0].y);
    return;
  }
  DrawBoxOutline(*context, *device);
}

// The box as it stands; a box thinner than half a pixel shows as one line.
void CTextBlock::DrawBoxOutline(CPageContext& pageContext, COutputDevice& output) {
  const double w = TextWidth.GetValue();
  const double h = TextHeight.GetValue();
  const CDoublePoint corners[4] = {{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}};
  POINT at[4];
  for (int i = 0; i < 4; ++i) {
    CDoublePoint page;
    TextToPage(&page, corners[i]);
    at[i] = pageContext.PageToDevicePoint(page);
  }
  output.MoveTo(at[0].x, at[0].y);
  // The conversion takes its argument by pointer, so it gets copies and the box's own width and
  // height are left alone.
  double pixelsX = w;
  double pixelsY = h;
  if (pageContext.PageToPixelsX(&pixelsX) > 0.5 && pageContext.PageToPixelsY(&pixelsY) > 0.5) {
    for (int i = 1; i < 4; ++i) output.LineTo(at[i].x, at[i].y);
    output.LineTo(at[0].x, at[0].y);
  } else {
    // One line from the first corner to the opposite one is enough here: with one side this thin
    // it nearly coincides with the long side.
    output.LineTo(at[2].x, at[2].y);
  }
}

int CTextBlock::HitTestFrame(const CDoublePoint* page) {
  const double t = HitTolerance(GetPageContext());
  CDoublePoint p;
  // In text coordinates the box is upright and starts at (0, 0), so a turned box needs no special
  // treatment below.
  PageToText(&p, *page);
  const double x = std::trunc(p.x);
  const double y = std::trunc(p.y);
  const double w = TextWidth.GetValue();
  const double h = TextHeight.GetValue();
  if (x < -t || x > w + t || y < -t || y > h + t) return 0;
  // A point counts when it is within t of some side. With t = 10 and a box of 200 by 100, (195,
  // 50) hits because 195 lies between 190 and 210, while (100, 50) does not. In a box narrower
  // than twice t, the bands of opposite sides meet and the whole inside hits.
  const bool onSide = (-t < x && x < t) || (w - t < x && x < w + t) || (-t < y && y < t) || (h - t < y && y < h + t);
  return onSide ? 1 : 0;
}

int CTextBlock::HitTestText(const CDoublePoint* page) {
  if (TheText.GetText().IsEmpty()) return 0;
  // The laid-out text must have some extent in both directions, or there is nothing to hit.
  if (!(m_TextMin.x < m_TextMax.x) || !(m_TextMin.y < m_TextMax.y)) return 0;
  constexpr double slack = 1e-8;
  const CPageContext* context = GetPageContext();
  // Without a hit rectangle the point is taken into text coordinates and tested there. With one,
  // the text's corners are taken to the page instead, because a turned text is no upright box on
  // the page.
  if (context == nullptr || !context->IsHitRectSet()) {
    CDoublePoint p;
    PageToText(&p, *page);
    MirrorPointInPlace(&p);
    return p.x >= m_TextMin.x - slack && p.x <= m_TextMax.x + slack && p.y >= m_TextMin.y - slack &&
                   p.y <= m_TextMax.y + slack
               ? 1
               : 0;
  }
  // Works on a copy, as the rectangle may have been drawn from any corner and its sides have to be
  // put in order first.
  CDoubleRect box = context->m_HitRect;
  if (box.left > box.right) std::swap(box.left, box.right);
  if (box.top > box.bottom) std::swap(box.top, box.bottom);
  // The corners follow each other round the text, so that each neighbouring pair, the last and
  // first included, forms an edge for the crossing test below.
  const CDoublePoint local[4] = {
      {m_TextMin.x, m_TextMin.y}, {m_TextMax.x, m_TextMin.y}, {m_TextMax.x, m_TextMax.y}, {m_TextMin.x, m_TextMax.y}};
  CDoublePoint corners[4];
  for (int i = 0; i < 4; ++i) {
    CDoublePoint mirrored;
    MirrorPoint(&mirrored, local[i]);
    TextToPage(&corners[i], mirrored);
    if (IsPointInBox(box.left - slack, box.top - slack, box.right + slack, box.bottom + slack, corners[i].x,
                     corners[i].y))
      return 1;
  }
  for (int i = 0; i < 4; ++i) {
    // Catches a rectangle that crosses an edge without holding a corner. All four page corners are
    // known here, as the loop above ran to its end.
    if (SegmentIntersectsBox(corners[i], corners[(i + 1) % 4], box)) return 1;
  }
  return 0;
}

int CTextBlock::HitTestHandle(CDoublePoint page, CHitResult* hit) {
  const double t = HitTolerance(GetPageContext());
  CDoublePoint p;
  PageToText(&p, page);
  const bool bare = IsBareTextShape() != 0;
  for (int i = 0; i < m_Handles.GetSize(); ++i) {
    const CShapePoint handle = m_Handles.GetAt(i);
    if (handle.InUse == 0) break;
    // The handle is a square reaching t to each side, measured in text coordinates, so it turns
    // with the box. Where squares overlap, the lowest index wins.
    if (!IsPointInBox(handle.X - t, handle.Y - t, handle.X + t, handle.Y + t, p.x, p.y)) continue;
    // The drag steps read this index to know which side is being moved, so it is set even when the
    // caller wants no details.
    if (m_Owner != nullptr) m_Owner->m_HitIndex = i;
    if (hit != nullptr) {
      hit->part = i;
      // Corners turn the text box, edges resize it; a bare text shape's
      // handles act on the shape itself.
      hit->kind = i % 2 == 0 ? (bare ? 0 : 2) : (bare ? 6 : 7);
    }
    return 1;
  }
  return 0;
}

// Only the text itself counts as a hit on the block; frame and handles have their own tests.
int CTextBlock::HitTest(const CDoublePoint& page) { return HitTestText(&page); }

// Takes a point of the dragged box, turns it by the text angle, adds the drag origin and then
// applies the given transform. Callers pass the placement to get page points, and nullptr when the
// result becomes the new drag origin, which is kept without the placement. With origin (100, 50)
// and angle 0, the point (20, 0) lands at (120, 50) before the transform.
CDoublePoint CTextBlock::MapDragPoint(CDoublePoint point, const CPointTransform* transform) const {
  const double angle = TextAngle.GetValue();
  const CDoublePoint turned = Turn(point, angle);
  const CDoublePoint origin = GetDragOrigin();
  CPointTransform record(origin.x + turned.x, origin.y + turned.y, angle, 1, 1);
  record.Apply(transform);
  return CDoublePoint(record.m_offsetX, record.m_offsetY);
}

// The way back from MapDragPoint with the placement: take off the placed origin, turn by the
// opposite angle, then undo the mirroring. The signs are applied last because mirroring comes
// before the turn on the way out.
CDoublePoint CTextBlock::PageToDragBox(CDoublePoint page) const {
  const CDoublePoint origin = GetDragOrigin();
  CPointTransform record(origin.x, origin.y, TextAngle.GetValue(), 1, 1);
  record.Apply(&m_Placement);
  const CDoublePoint turned = Turn(CDoublePoint(page.x - record.m_offsetX, page.y - record.m_offsetY), -record.m_angle);
  return CDoublePoint(record.m_signX * turned.x, record.m_signY * turned.y);
}

// First step of a drag: removes the formulas of the cells the drag is going to write, recorded for
// undo. Which cells those are depends on the mode and, for a resize, on the handle.
void CTextBlock::OnOwnerMoveEnds(const CPodArray* /*points*/) {
  if (m_Owner == nullptr) return;
  switch (m_Owner->GetGeometryEditMode()) {
    case kTurnTextBox:
      ClearFormulaOf(&TextAngle, 1);
      break;
    case kMoveTextBox:
      ClearFormulaOf(&TextOriginX, 1);
      ClearFormulaOf(&TextOriginY, 1);
      break;
    case kResizeTextBox: {
      CDoublePoint origin;
      // The resize works from the box's own (0, 0) corner, so its place in the shape is worked out
      // while the origin cells are still as they were.
      TextToShape(&origin, CDoublePoint(0.0, 0.0));
      SetDragOrigin(origin);
      SetDragSize(CDoublePoint(TextWidth.GetValue(), TextHeight.GetValue()));
      ClearFormulaOf(&TextOriginX, 1);
      ClearFormulaOf(&TextOriginY, 1);
      const int handle = m_Owner->m_HitIndex;
      // Handles 1 and 5 move the two sides that set the width, 3 and 7 those that set the height;
      // the other dimension keeps its formula.
      if (handle == 1 || handle == 5) ClearFormulaOf(&TextWidth, 1);
      if (handle == 3 || handle == 7) ClearFormulaOf(&TextHeight, 1);
      break;
    }
    default:
      break;
  }
}

// Middle step, called with what the mode needs: for a turn, x is the angle to add; for a move, the
// distance; for a resize, the page position of the pointer.
void CTextBlock::OnOwnerResize(const CDoublePoint* page, int /*unused*/) {
  if (m_Owner == nullptr || page == nullptr) return;
  switch (m_Owner->GetGeometryEditMode()) {
    case kTurnTextBox: {
      // Mirroring in one direction reverses the sense of a turn, and mirroring in both cancels
      // out, which the product of the signs gives.
      const int sign = m_Placement.m_signX * m_Placement.m_signY;
      TextBlockCells::SetUnlessGuarded(TextAngle, NormalizeAngle(TextAngle.GetValue() + sign * page->x));
      break;
    }
    case kMoveTextBox:
      OffsetOrigin(*page);
      break;
    case kResizeTextBox: {
      const CDrawing* drawing = GetDrawing();
      // The smallest side a resize may leave, so that the box cannot shrink to nothing or turn
      // inside out.
      const double smallest = drawing != nullptr ? drawing->GetScale() : 1.0;
      const CDoublePoint q = PageToDragBox(*page);
      CEditState& drag = Edit();
      switch (m_Owner->m_HitIndex) {
        case 1: {
          // v is how far the near side moves along the box's own x axis. With width 100 and a
          // smallest side of 1, a pointer at 20 gives width 80, one at -30 gives 130, and one at
          // 150 is held at 99, which leaves 1.
          const double v = std::min(q.x, drag.dragSize.x - smallest);
          drag.dragSize.x -= v;
          // The origin moves by the same v along the turned axis, so the opposite side stays where
          // it is.
          drag.dragOrigin = MapDragPoint(CDoublePoint(v, 0.0), nullptr);
          break;
        }
        case 3:
          // The far side moves alone: the origin stays and the pointer's position is the new
          // height.
          drag.dragSize.y = std::max(q.y, smallest);
          break;
        case 5:
          drag.dragSize.x = std::max(q.x, smallest);
          break;
        case 7: {
          // The same as handle 1, along y: the side at the origin moves and the opposite one
          // stays.
          const double v = std::min(q.y, drag.dragSize.y - smallest);
          drag.dragSize.y -= v;
          drag.dragOrigin = MapDragPoint(CDoublePoint(0.0, v), nullptr);
          break;
        }
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
}

// Last step: writes the result of a resize into the cells and reports the changed cells. Turn and
// move have already changed theirs in OnOwnerResize, so they are only reported here.
void CTextBlock::OnOwnerGlueUpdate(const CPodArray* /*points*/) {
  if (m_Owner == nullptr) return;
  auto report = [this](CCell* cell) {
    AnnounceCell(cell);
    OnCellChanged(cell);
  };
  switch (m_Owner->GetGeometryEditMode()) {
    case kTurnTextBox:
      report(&TextAngle);
      break;
    case kMoveTextBox:
      report(&TextOriginX);
      report(&TextOriginY);
      m_Pending |= TextPending::OriginProportional;
      break;
    case kResizeTextBox: {
      TextBlockCells::SetUnlessGuarded(TextOriginX, GetDragOrigin().x);
      TextBlockCells::SetUnlessGuarded(TextOriginY, GetDragOrigin().y);
      // The drag origin is the place of the box's (0, 0) corner itself, so no offset may remain
      // beside it.
      m_Offset = CDoublePoint(0.0, 0.0);
      const CDoublePoint size = GetDragSize();
      const CDoublePoint corners[4] = {{0.0, 0.0}, {0.0, size.y}, {size.x, 0.0}, {size.x, size.y}};
      // All four corners are needed, since any of them can be the outermost one once the box is
      // turned.
      CDoublePoint low = MapDragPoint(corners[0], &m_Placement);
      CDoublePoint high = low;
      for (int i = 1; i < 4; ++i) {
        const CDoublePoint p = MapDragPoint(corners[i], &m_Placement);
        low = CDoublePoint(std::min(low.x, p.x), std::min(low.y, p.y));
        high = CDoublePoint(std::max(high.x, p.x), std::max(high.y, p.y));
      }
      if (CPageContext* context = GetPageContext()) {
        const CDoubleRect area(RoundToInt(low.x), RoundToInt(high.x), RoundToInt(low.y), RoundToInt(high.y + 0.5));
        CDoubleRect& dirty = context->m_DirtyRect;
        // An all-zero rectangle means nothing is marked yet and is replaced, not joined: joining
        // it with an area from 50 to 80 would give 0 to 80.
        if (IsAllZero(dirty)) {
          if (!IsAllZero(area)) dirty = area;
        } else if (!IsAllZero(area)) {
          dirty = CDoubleRect(std::min(dirty.left, area.left), std::max(dirty.right, area.right),
                              std::min(dirty.top, area.top), std::max(dirty.bottom, area.bottom));
        }
      }
      const int handle = m_Owner->m_HitIndex;
      // Only the dimension the handle moves is written and reported.
      if (handle == 1 || handle == 5) {
        TextBlockCells::SetUnlessGuarded(TextWidth, GetDragSize().x);
        report(&TextWidth);
        report(&TextOriginX);
      } else if (handle == 3 || handle == 7) {
        TextBlockCells::SetUnlessGuarded(TextHeight, GetDragSize().y);
        report(&TextHeight);
        report(&TextOriginY);
      }
      m_Pending |= TextPending::Reanchor | TextPending::SizeProportional | TextPending::OriginProportional;
      break;
    }
    default:
      break;
  }
}
